// The palette: the blocks of the chosen category as coloured labels.
#include <QLayout>
#include <QScrollArea>

#include "editor/core/app.h"
#include "editor/panels/palette_label.h"
#include "editor/core/wheel_redirect.h"

namespace tovani {

namespace {

struct PaletteEntry {
    std::string btype;
    std::string label;
    std::string colour;
};

std::vector<PaletteEntry> palette_entries(const App& app, const std::string& category) {
    std::vector<PaletteEntry> entries;
    if (category == EXTENSION_CAT) {
        // Every loaded extension type, in load order, in the extension grey.
        for (const auto& [btype, record] : app.extensions)
            if (const BlockDef* def = find_block(btype)) entries.push_back({btype, def->label, EXTENSION_CAT_COLOR});
        return entries;
    }
    const std::string& colour = category_colour(category);
    for (const std::string& btype : types_in_category(category))
        entries.push_back({btype, find_block(btype)->label, colour});
    return entries;
}

}  // namespace

void App::_render_palette() {
    QLayout* layout = palette->layout();
    // Labels are replaced wholesale; deleteLater keeps a label that is
    // handling its own event alive until that event is done.
    const QObjectList children = palette->children();  // a copy: the loop reparents
    for (QObject* child : children) {
        if (!child->isWidgetType()) continue;
        auto* widget = static_cast<QWidget*>(child);
        layout->removeWidget(widget);
        widget->hide();
        widget->setParent(nullptr);
        widget->deleteLater();
    }
    for (const auto& entry : palette_entries(*this, cat_var.toStdString())) {
        auto* label = new PaletteLabel(*this, entry.btype, QStringLiteral("  ") + QString::fromStdString(entry.label),
                                       QColor(QString::fromStdString(entry.colour)), palette);
        // Labels do not scroll the palette: only the canvas background does.
        label->installEventFilter(palette_wheel_sink_);
        layout->addWidget(label);
    }
    layout->activate();
    palette->adjustSize();
}

}  // namespace tovani
