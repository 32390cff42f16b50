/*
 * Gives extension tests a fresh catalogue and a registry bound to it, so records loaded by one
 * test never reach another; the load helpers turn a thrown TovaniError into its message, and
 * scripts come from the fixture files or are written to a temporary directory.
 */
#pragma once
// Shared set-up: a catalogue of its own, an empty registry and helpers to
// write scripts to files.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "editor/core/catalogue.h"
#include "editor/core/errors.h"
#include "editor/extensions/extension_registry.h"
#include "editor/extensions/run_budget.h"

namespace tovani::testing {

inline std::string fixture_path(const std::string& name) { return std::string(TOVANI_EXT_FIXTURES) + "/" + name; }

class ExtensionTest : public ::testing::Test {
protected:
    // The failure text of a load, or "" when it succeeded.
    std::string load_error(const std::string& code, const std::string& source = "") {
        try {
            registry.load_extension_from_code(code, source);
        } catch (const TovaniError& e) {
            return e.what();
        }
        return "";
    }

    std::string load_error_of_file(const std::string& path) {
        try {
            registry.load_extension_from_file(path);
        } catch (const TovaniError& e) {
            return e.what();
        }
        return "";
    }

    std::string write_temp(const std::string& name, const std::string& bytes) {
        // The process id in the directory name keeps test processes running side by side apart;
        // writing a name twice in one process overwrites the earlier file.
        auto dir = std::filesystem::temp_directory_path() / ("tovani_ext_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        auto path = (dir / name).string();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    Catalogue catalogue;
    // Declared after the catalogue because members are built in order; both budgets here are one
    // second.
    const ExtensionRecords& extensions = catalogue.extension_records();
    ExtensionRegistry registry{catalogue, ExtensionBudgets{1.0, 1.0}};
};

}  // namespace tovani::testing
