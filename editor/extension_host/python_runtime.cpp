#include "editor/extension_host/python_runtime.h"

#include <stdexcept>

#include "editor/core/errors.h"
#include "editor/extension_host/remote_views.h"

// Defined here, next to the start, so that the linker keeps it.
PYBIND11_EMBEDDED_MODULE(_tovani_views, m) {
    tovani::python::define_view_types(m);
}

namespace tovani::python {

void ensure_started() {
    if (Py_IsInitialized()) return;
    // Text is UTF-8 whatever the locale: standard output, file names and
    // open() (an extension's print("你好") must not fail in a C locale).
    PyPreConfig pre;
    PyPreConfig_InitIsolatedConfig(&pre);
    pre.utf8_mode = 1;
    if (PyStatus status = Py_PreInitialize(&pre); PyStatus_Exception(status))
        throw std::runtime_error(status.err_msg ? status.err_msg : "Python could not start");
    PyConfig config;
    PyConfig_InitIsolatedConfig(&config);
    config.isolated = 0;
    config.use_environment = 1;
    // Scripts see the process's real signal handlers unchanged.
    config.install_signal_handlers = 0;
    // What a script prints reaches the log at once, not when a buffer fills.
    config.buffered_stdio = 0;
    py::initialize_interpreter(&config);
    {
        py::module_::import(VIEW_MODULE);
    }
    // The interface thread gives the GIL back; every use takes it again.
    PyEval_SaveThread();
    // The first pybind11 acquisition of the process, on this thread.
    py::gil_scoped_acquire first;
}

PythonLock::PythonLock() : state_(PyGILState_Ensure()) {}

PythonLock::~PythonLock() { PyGILState_Release(static_cast<PyGILState_STATE>(state_)); }

std::string error_text(py::error_already_set& error) {
    try {
        // Exceptions that are no error of the script's code but a wish to
        // stop: said plainly, as their messages are a number or nothing.
        if (error.matches(PyExc_SystemExit)) {
            std::string text = "扩展调用了 exit() 要求退出，已停止";
            py::object code = error.value().attr("code");
            if (PyUnicode_Check(code.ptr()) && !py::str(code).cast<std::string>().empty())
                text += "：" + py::str(code).cast<std::string>();
            return text;
        }
        if (error.matches(PyExc_KeyboardInterrupt)) return "扩展被中断了（KeyboardInterrupt），已停止";
        const std::string type = py::str(error.type().attr("__name__"));
        std::string message = py::str(error.value());
        if (message.empty()) return type;
        if (error.matches(PyExc_KeyError)) return type + ": " + message;
        return message;
    } catch (py::error_already_set&) {
        return "Python 出错（错误信息无法显示）";
    } catch (const std::exception&) {
        return "Python 出错（错误信息无法显示）";
    }
}

std::string utf8_of_str(py::handle text, const std::string& what) {
    Py_ssize_t size = 0;
    const char* data = PyUnicode_Check(text.ptr()) ? PyUnicode_AsUTF8AndSize(text.ptr(), &size) : nullptr;
    if (!data) {
        PyErr_Clear();
        throw TovaniError(what);
    }
    return std::string(data, static_cast<std::size_t>(size));
}

}  // namespace tovani::python
