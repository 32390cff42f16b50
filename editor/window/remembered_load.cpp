/*
 * Loads remembered extensions that define block types a project needs but the catalogue lacks.
 * load_extensions_for first drops the types that are already known, then asks the extension memory
 * which remembered extensions define the rest. It walks those candidates in order, putting each
 * through the safety question, and load reads and installs the trusted ones behind the busy
 * window. A failed load shows its own error dialog. At the end the missing types are worked out
 * again: empty text means the caller may retry, otherwise the text says what is still missing.
 */
#include "editor/window/remembered_load.h"

#include <algorithm>

#include "editor/core/catalogue.h"
#include "editor/extensions/extension_registry.h"
#include "editor/extensions/host_link.h"
#include "editor/extensions/extension_safety.h"
#include "editor/extensions/extensions.h"
#include "editor/projects/unknown_types.h"
#include "editor/ui/dialogs.h"
#include "editor/window/extension_load.h"

namespace tovani {

namespace {

// Keeps the order of `types`, and a duplicate stays duplicated; an empty list gives an empty
// result.
std::vector<std::string> still_unknown(const Catalogue& catalogue, const std::vector<std::string>& types) {
    std::vector<std::string> unknown;
    for (const std::string& type : types)
        if (!catalogue.contains(type)) unknown.push_back(type);
    return unknown;
}

// False for an empty `types`; true as soon as one type is in the remembered extension's set of
// types.
bool defines_any(const RememberedExtension& remembered, const std::vector<std::string>& types) {
    return std::any_of(types.begin(), types.end(),
                       [&](const std::string& type) { return remembered.types.contains(QString::fromStdString(type)); });
}

QString names(const std::vector<std::string>& types) {
    QStringList list;
    for (const std::string& type : types) list << QString::fromStdString(type);
    // Joined with the Chinese enumeration comma: {"a", "b"} gives "a、b".
    return list.join(QStringLiteral("、"));
}

void load(const RememberedExtension& remembered, Extensions& extensions, Dialogs& dialogs, QWidget* parent) {
    try {
        // Only the text after the first full-width colon is passed on as the source: "x：y" gives
        // "y", and with no colon the section is empty.
        const std::string source = remembered.source.section(QStringLiteral("："), 1).toStdString();
        load_extension_behind_busy_window(
            extensions, parent, QStringLiteral("正在加载扩展…"),
            [&] { return read_extension_file(remembered.code_path.toStdString()); }, source);
    } catch (const std::exception& e) {
        // A failed load is only reported here; the caller's next catalogue check still finds its
        // types missing.
        dialogs.error(parent, QStringLiteral("加载失败"),
                      QStringLiteral("扩展加载出错：\n") + QString::fromUtf8(e.what()));
    }
}

}  // namespace

QString load_extensions_for(const std::vector<std::string>& types, Extensions& extensions, Dialogs& dialogs,
                            QWidget* parent) {
    std::vector<std::string> missing = still_unknown(extensions.catalogue().catalogue(), types);
    // Empty text means nothing stands in the way, so a caller that retries just goes on.
    if (missing.empty()) return {};
    const std::vector<RememberedExtension> remembered = extensions.memory().defining(missing);
    // No remembered extension defines any of them, so the plain message is returned and nothing is
    // asked.
    if (remembered.empty()) return QString::fromStdString(extension_blocks_message(missing));

    QStringList not_loaded;
    for (const RememberedExtension& candidate : remembered) {
        // Worked out again before each candidate, so a later candidate whose types an earlier one
        // already supplied is skipped without a question. For example, if A and B both define x,
        // then after A loads, B is passed over.
        missing = still_unknown(extensions.catalogue().catalogue(), missing);
        if (!defines_any(candidate, missing)) continue;
        if (confirm_extension_safety(dialogs, parent, candidate.source,
                                     extensions.registry().link().files_fenced() != false))
            load(candidate, extensions, dialogs, parent);
        else
            not_loaded << candidate.source;
    }
    missing = still_unknown(extensions.catalogue().catalogue(), missing);
    if (missing.empty()) return {};
    // Nothing was declined, because every load that was tried failed, so only the generic message
    // applies. Otherwise the message lists the missing types and the declined sources, one per
    // line.
    if (not_loaded.isEmpty()) return QString::fromStdString(extension_blocks_message(missing));
    return QStringLiteral("这个工程用到了扩展积木：%1。定义它们的扩展没有加载：\n%2\n\n加载以后才能打开。")
        .arg(names(missing), not_loaded.join(QLatin1Char('\n')));
}

}  // namespace tovani
