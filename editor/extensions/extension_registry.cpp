#include "editor/extensions/extension_registry.h"


#include "editor/core/catalogue.h"
#include "editor/core/errors.h"
#include "editor/core/unicode.h"
#include "editor/extensions/extension_script.h"
#include "editor/extensions/py_extension_record.h"
#include "editor/extensions/python_runtime.h"
#include "editor/extensions/run_budget.h"
#include "editor/projects/text_file.h"

namespace tovani {

ExtensionBudgets default_extension_budgets() {
    return {python::LOAD_BUDGET_SECONDS, python::HOOK_BUDGET_SECONDS};
}

ExtensionRegistry::ExtensionRegistry(Catalogue& catalogue, ExtensionBudgets budgets)
    : catalogue_(catalogue), budgets_(budgets) {}

std::string read_extension_file(const std::string& path) {
    std::string text = read_text_file(path);
    if (!unicode::is_valid_utf8(text)) throw TovaniError("扩展文件不是有效的 UTF-8 文本：" + path);
    return text;
}

void ExtensionRegistry::load_extension_from_code(const std::string& code, const std::string& source) {
    python::ensure_started();
    python::PythonLock gil;
    python::ScriptOutcome outcome = python::run_extension_script(code, source, budgets_.load_seconds);
    register_outcome(outcome);
}

void ExtensionRegistry::load_extension_from_file(const std::string& path) {
    load_extension_from_code(read_extension_file(path), path);
}

void ExtensionRegistry::register_one_extension(const pybind11::handle& record) {
    python::ScriptOutcome outcome;
    try {
        python::run_with_budget(budgets_.load_seconds, [&] {
            outcome.records.push_back(python::read_record(record, outcome.failed_btype));
            outcome.failed_btype.reset();
        });
    } catch (const TovaniError& e) {
        outcome.failure = e.what();
    }
    register_outcome(outcome);
}

void ExtensionRegistry::register_outcome(python::ScriptOutcome& outcome) {
    // One announcement for the script, whatever of it registered.
    const Catalogue::ChangeBatch batch(catalogue_);
    for (python::RecordData& entry : outcome.records) {
        auto record = std::make_shared<python::PyExtensionRecord>(entry.btype, std::move(entry.record), &catalogue_,
                                                                  budgets_.hook_seconds);
        catalogue_.add_type(entry.btype, std::move(entry.def), std::move(entry.defaults), std::move(record));
    }
    // The failing record's type is checked first, as for any record.
    if (outcome.failed_btype && catalogue_.contains(*outcome.failed_btype))
        throw TovaniError("积木类型已存在：" + *outcome.failed_btype);
    if (outcome.failure) throw TovaniError(*outcome.failure);
}

bool ExtensionRegistry::uninstall_ext_by_type(const std::string& btype) {
    if (!catalogue_.extension_records().contains(btype)) return false;
    return catalogue_.remove_type(btype);
}

}  // namespace tovani
