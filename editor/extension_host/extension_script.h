#pragma once
// Running one extension script: compile it under its source name, run its
// top level in a fresh namespace, call register() and read the records it
// returns into plain catalogue data. This is the part that runs the script's
// own code, so it runs under a time budget and may run on any thread that
// holds the GIL; putting the records into the catalogue is the registry's
// job, on the interface thread.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "editor/core/catalogue.h"
#include "editor/extension_host/python_object.h"

namespace tovani::python {

// One record of register(), read and checked.
struct RecordData {
    std::string btype;
    BlockDef def;
    std::map<std::string, std::string> defaults;
    PyRef record;  // a dict, kept for css, js, generate and html_template
};

// The result of one run. `records` holds the records read before the first
// failure; `failure` is that failure's text. `failed_btype` is the type of
// the record that failed, when it could be read, so that the registry can
// report an existing type first, as it checks that before anything else.
struct ScriptOutcome {
    std::vector<RecordData> records;
    std::optional<std::string> failure;
    std::optional<std::string> failed_btype;
};

// Needs the GIL; never throws.
ScriptOutcome run_extension_script(const std::string& code, const std::string& source, double budget_seconds);

// Reads one record; throws TovaniError (or py::error_already_set). Needs the GIL.
RecordData read_record(pybind11::handle record, std::optional<std::string>& btype_seen);

// The source name used when none is given.
inline constexpr const char* DEFAULT_SOURCE = "<extension>";

}  // namespace tovani::python
