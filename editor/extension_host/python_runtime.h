#pragma once
// The embedded interpreter. It is started on first use, on the interface
// thread, and then lives until the process ends: records hold Python objects
// that may be dropped late during exit, and extension modules do not survive
// a restart of the interpreter, so it is deliberately never shut down.
//
// After start the interface thread does not keep the GIL; every use takes it
// for the time it needs (PythonLock), so that a worker thread can run a
// script while the interface keeps its event loop.

#include <string>

#include <pybind11/embed.h>

namespace tovani::python {

namespace py = pybind11;

// Starts the interpreter when it does not run yet. Call on the interface
// thread: the first GIL acquisition of the process must happen there.
void ensure_started();

// Holds the GIL on the calling thread; works on any thread once the
// interpreter has been started, and nests.
class PythonLock {
public:
    PythonLock();
    ~PythonLock();
    PythonLock(const PythonLock&) = delete;
    PythonLock& operator=(const PythonLock&) = delete;

private:
    int state_;  // PyGILState_STATE
};

// The user-facing text of a Python failure: the interpreter's own message,
// with the type name in front where the message alone says little (a
// KeyError's message is only the key). Needs the GIL; never throws.
std::string error_text(py::error_already_set& error);

// UTF-8 of a str object (subclasses too, without running their code);
// nullopt-like failure is reported by throwing TovaniError(`what`).
std::string utf8_of_str(py::handle text, const std::string& what);

}  // namespace tovani::python
