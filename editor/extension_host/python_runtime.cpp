#include "editor/extension_host/python_runtime.h"

#include "editor/core/errors.h"
#include "editor/extension_host/remote_views.h"

// Defined here, next to the start, so that the linker keeps it.
PYBIND11_EMBEDDED_MODULE(_tovani_views, m) {
    tovani::python::define_view_types(m);
}

namespace tovani::python {

void ensure_started() {
    if (Py_IsInitialized()) return;
    // Scripts see the process's real signal handlers unchanged.
    py::initialize_interpreter(false);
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
