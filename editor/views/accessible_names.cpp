/*
 * Builds the Chinese phrases a screen reader speaks for palette blocks and cards. Each block type
 * is looked up in the catalogue, and places are found by walking the tree through BrickReader;
 * unknown types fall back to the raw type name.
 */
#include "editor/views/accessible_names.h"

#include <algorithm>

#include "editor/core/brick_store.h"
#include "editor/core/catalogue.h"

namespace tovani {

namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }

// A main text longer than this is cut: a screen reader reads the name on every step.
constexpr qsizetype NAME_TEXT_CHARS = 40;

}  // namespace

QString palette_block_name(const Catalogue& catalogue, const std::string& btype) {
    const BlockDef* def = catalogue.find(btype);
    if (!def) return qs(btype);
    return qs(def->label) + QStringLiteral("，") + qs(def->cat) + QStringLiteral("积木");
}

const std::string* main_text_key(const BlockDef& def) {
    for (const PropDef& prop : def.props)
        if (prop.kind == "text") return &prop.key;
    return nullptr;
}

QString card_name(const Catalogue& catalogue, const Brick& brick) {
    const BlockDef* def = catalogue.find(brick.btype);
    if (!def) return QStringLiteral("未知积木 ") + qs(brick.btype);
    const QString label = qs(def->label);
    // A card whose definition has no text property, or that has no value for it, is named by its
    // label alone.
    const std::string* key = main_text_key(*def);
    const std::string* text = key ? brick.prop(*key) : nullptr;
    if (!text) return label;
    // simplified() collapses runs of white space, so a text of only blanks counts as empty; a
    // longer one is cut to 40 characters plus …, 41 in all.
    QString shown = qs(*text).simplified();
    if (shown.isEmpty()) return label;
    if (shown.size() > NAME_TEXT_CHARS) shown = shown.left(NAME_TEXT_CHARS) + QStringLiteral("…");
    return label + QStringLiteral("：") + shown;
}

QString card_place(const BrickReader& bricks, const Brick& brick) {
    int level = 1;
    // The loop climbs parent_of until it returns null, adding one level per ancestor.
    for (const Brick* up = bricks.parent_of(brick); up; up = bricks.parent_of(*up)) ++level;
    QString place = QStringLiteral("第 %1 层").arg(level);
    if (const BrickIds* siblings = bricks.siblings(brick)) {
        const auto at = std::find(siblings->begin(), siblings->end(), brick.id);
        place += QStringLiteral("，第 %1 个，共 %2 个").arg(at - siblings->begin() + 1).arg(siblings->size());
    }
    return place;
}

QString colour_name(const QString& value) {
    for (const auto& [name, colour] : PALETTE)
        if (value.compare(qs(colour), Qt::CaseInsensitive) == 0) return qs(name);
    return value;
}

}  // namespace tovani
