/*
 * Loads one extension script behind a busy window. The caller's `script` gives the text, then the
 * text is run off the interface thread within the registry's load budget, and the outcome is
 * registered after the busy window is gone. `extension_loader` wraps this flow in a closure that
 * holds `extensions` by reference, so the extensions must outlive the loader.
 */
#include "editor/window/extension_load.h"

#include "editor/extensions/background_load.h"
#include "editor/extensions/extensions.h"
#include "editor/views/busy_window.h"

namespace tovani {

std::string load_extension_behind_busy_window(Extensions& extensions, QWidget* parent, const QString& first_words,
                                              const std::function<std::string()>& script, const std::string& source) {
    HostLoad outcome;
    std::string code;
    {
        BusyScope busy(parent, first_words);
        code = script();
        busy.window()->set_text(QStringLiteral("正在加载扩展…"));
        outcome = load_off_thread(extensions.registry().link(), code, source, extensions.registry().budgets().load_seconds);
    }
    extensions.registry().register_outcome(outcome);
    return code;
}

ExtensionLoader extension_loader(Extensions& extensions) {
    return [&extensions](QWidget* parent, const QString& first_words, const std::function<std::string()>& script,
                         const std::string& source) {
        return load_extension_behind_busy_window(extensions, parent, first_words, script, source);
    };
}

}  // namespace tovani
