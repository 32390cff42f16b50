/*
 * Turns the records that an extension script produced in the host into catalogue block types, and
 * takes them out again. register_outcome converts each record into a BlockDef, its defaults and a
 * HostRecord that shares the registry's link. It adds them within one catalogue change batch and
 * then tells the link which types joined. Loading from code or from a file runs the script through
 * the link and hands the result to register_outcome; removals after a host restart or by the user
 * drop types from the catalogue.
 */
#include "editor/extensions/extension_registry.h"

#include "editor/core/catalogue.h"
#include "editor/core/errors.h"
#include "editor/core/unicode.h"
#include "editor/extensions/host_link.h"
#include "editor/extensions/host_record.h"
#include "editor/extensions/run_budget.h"
#include "editor/projects/text_file.h"

namespace tovani {
namespace {

BlockDef block_def(const host::RecordInfo& info) {
    BlockDef def;
    def.cat = info.cat;
    def.label = info.label;
    // Each prop is a triple taken by position; at() throws std::out_of_range if a prop has fewer
    // than three entries.
    for (const auto& prop : info.props) def.props.push_back(PropDef{prop.at(0), prop.at(1), prop.at(2)});
    for (const auto& [names, allowed] : info.slots) def.slots.push_back(SlotDef{names.first, names.second, allowed});
    return def;
}

}  // namespace

ExtensionBudgets default_extension_budgets() {
    return {LOAD_BUDGET_SECONDS, HOOK_BUDGET_SECONDS};
}

ExtensionRegistry::ExtensionRegistry(Catalogue& catalogue, ExtensionBudgets budgets)
    : ExtensionRegistry(catalogue, budgets, std::make_shared<HostLink>()) {}

ExtensionRegistry::ExtensionRegistry(Catalogue& catalogue, ExtensionBudgets budgets, std::shared_ptr<HostLink> link)
    : catalogue_(catalogue), budgets_(budgets), link_(std::move(link)) {}

std::string read_extension_file(const std::string& path) {
    std::string text = read_text_file(path);
    if (!unicode::is_valid_utf8(text)) throw TovaniError("扩展文件不是有效的 UTF-8 文本：" + path);
    return text;
}

void ExtensionRegistry::load_extension_from_code(const std::string& code, const std::string& source) {
    // Checked here, so that no host starts for it.
    if (!unicode::is_valid_utf8(code)) throw TovaniError("扩展文件不是有效的 UTF-8 文本");
    HostLoad outcome = link_->load(code, source, budgets_.load_seconds);
    register_outcome(outcome);
}

void ExtensionRegistry::load_extension_from_file(const std::string& path) {
    load_extension_from_code(read_extension_file(path), path);
}

void ExtensionRegistry::register_outcome(HostLoad& outcome) {
    // One announcement for the script, whatever of it registered.
    const Catalogue::ChangeBatch batch(catalogue_);
    // The link learns which types joined before the announcement, which
    // generates the page and so may call their hooks already.
    struct Adoption {
        HostLink& link;
        std::uint64_t script;
        std::vector<std::string> joined;
        // Runs on any exit, a throw included; since it is declared after the batch, it is
        // destroyed before the batch, so adoption comes before the announcement.
        ~Adoption() { link.adopt(script, joined); }
    } adoption{*link_, outcome.script, {}};
    for (host::RecordInfo& info : outcome.records) {
        // Copied first because info is moved into the record below.
        const std::string btype = info.btype;
        BlockDef def = block_def(info);
        TypeDefaults defaults(info.defaults.begin(), info.defaults.end());
        auto record = std::make_shared<HostRecord>(link_, std::move(info), &catalogue_, budgets_.hook_seconds);
        catalogue_.add_type(btype, std::move(def), std::move(defaults), std::move(record));
        // Only types that add_type accepted are listed for adoption.
        adoption.joined.push_back(btype);
    }
    // The failing record's type is checked first, as for any record.
    if (outcome.failed_btype && catalogue_.contains(*outcome.failed_btype))
        throw TovaniError("积木类型已存在：" + *outcome.failed_btype);
    // Reached when the failing record's type was not already present; the run's own failure text
    // is used.
    if (outcome.failure) throw TovaniError(*outcome.failure);
}

std::vector<std::string> ExtensionRegistry::remove_scripts_not_reloaded() {
    std::vector<std::string> messages;
    const Catalogue::ChangeBatch batch(catalogue_);
    for (ReloadFailure& failure : link_->take_reload_failures()) {
        std::vector<std::string> loaded;
        for (const std::string& btype : failure.btypes)
            if (catalogue_.extension_records().contains(btype)) loaded.push_back(btype);
        // Only types still in the catalogue are removed; those the user removed in the meantime
        // are skipped.
        catalogue_.remove_types(loaded);
        messages.push_back(std::move(failure.message));
    }
    return messages;
}

bool ExtensionRegistry::uninstall_ext_by_type(const std::string& btype) {
    // Only types with an extension record can be removed.
    if (!catalogue_.extension_records().contains(btype)) return false;
    const bool removed = catalogue_.remove_type(btype);
    // The link forgets the type too, whatever remove_type returned.
    link_->forget_type(btype);
    return removed;
}

}  // namespace tovani
