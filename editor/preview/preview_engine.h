#pragma once
// The seam between the preview's frame, which is part of the editor, and the
// web engine, which lives in a module of its own. The editor loads the module
// the first time "预览" is shown, so an editor whose preview is never opened
// neither maps Qt WebEngine nor creates its OpenGL context. Nothing here
// names a web engine type.

#include <functional>

#include <QByteArray>
#include <QString>
#include <QVariant>

class QWidget;

namespace tovani {

class Dialogs;

class PreviewEngine {
public:
    // Called on the interface thread.
    struct Events {
        std::function<void(bool ok)> finished;  // a load ended; false when cut short or failed
        std::function<void()> failed;  // the page's process crashed or stopped answering
    };

    virtual ~PreviewEngine() = default;

    // The web view: a child of the parent given at creation.
    virtual QWidget* view() const = 0;
    // Shows `html` (UTF-8) in place of the current page, keeping the scroll
    // position where the new page allows. Never waits for the page.
    virtual void load(const QByteArray& html) = 0;
    // Runs `script` in the page's own world; `done` gets the result, or an
    // invalid value when the page cannot answer.
    virtual void evaluate(const QString& script, std::function<void(const QVariant&)> done) = 0;
    // The process id of the page's renderer; 0 while there is none.
    virtual qint64 renderer_pid() const = 0;
};

// The module's one entry point, looked up by name after loading it.
using CreatePreviewEngine = PreviewEngine* (*)(QWidget* parent, Dialogs& dialogs, PreviewEngine::Events events);
inline constexpr const char* CREATE_PREVIEW_ENGINE = "tovani_create_preview_engine_v1";

}  // namespace tovani
