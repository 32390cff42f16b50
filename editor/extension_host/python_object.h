#pragma once
// An owned reference to a Python object that may be released on any thread:
// it takes the GIL itself when it lets go, so records can be dropped from
// C++ code that knows nothing of Python.

#include <utility>

#include <pybind11/pybind11.h>

namespace tovani::python {

class PyRef {
public:
    PyRef() = default;
    // Takes a new reference to `object`; the caller holds the GIL.
    explicit PyRef(pybind11::handle object) : ptr_(object.inc_ref().ptr()) {}
    PyRef(PyRef&& other) noexcept : ptr_(std::exchange(other.ptr_, nullptr)) {}
    PyRef& operator=(PyRef&& other) noexcept {
        if (this != &other) {
            reset();
            ptr_ = std::exchange(other.ptr_, nullptr);
        }
        return *this;
    }
    PyRef(const PyRef&) = delete;
    PyRef& operator=(const PyRef&) = delete;
    ~PyRef() { reset(); }

    pybind11::handle get() const { return ptr_; }
    explicit operator bool() const { return ptr_ != nullptr; }

    void reset() {
        if (!ptr_) return;
        PyGILState_STATE state = PyGILState_Ensure();
        Py_DECREF(ptr_);
        PyGILState_Release(state);
        ptr_ = nullptr;
    }

private:
    PyObject* ptr_ = nullptr;
};

}  // namespace tovani::python
