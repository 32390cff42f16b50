#include "editor/extensions/background_load.h"

#include <thread>

#include <QEventLoop>
#include <QMetaObject>

#include "editor/extensions/python_runtime.h"

namespace tovani {

python::ScriptOutcome run_script_off_thread(const std::string& code, const std::string& source, double budget_seconds) {
    python::ensure_started();
    python::ScriptOutcome outcome;
    QEventLoop loop;
    std::thread worker([&] {
        {
            python::PythonLock gil;
            outcome = python::run_extension_script(code, source, budget_seconds);
        }
        // Queued: the loop may not be running yet; the call waits for it.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    worker.join();
    return outcome;
}

}  // namespace tovani
