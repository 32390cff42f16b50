/*
 * Serves an extension record whose hooks live in the extension host. The css and js texts come
 * from the RecordInfo received at load, while generate and template filling are forwarded through
 * the shared HostLink. A single generate call is sent as a batch of one with no run. generate_all
 * turns the generator's calls into one link request that carries the catalogue's extension names.
 */
#include "editor/extensions/host_record.h"

#include "editor/core/errors.h"
#include "editor/extensions/host_link.h"
#include "editor/extensions/run_budget.h"

namespace tovani {

HostRecord::HostRecord(std::shared_ptr<HostLink> link, host::RecordInfo info, const Catalogue* catalogue,
                       double hook_budget_seconds)
    : link_(std::move(link)), info_(std::move(info)), catalogue_(catalogue), hook_budget_seconds_(hook_budget_seconds) {}

// Absent and empty text both give nullopt, so an empty css string counts as none; only a value
// that is not text throws, naming the btype and the key.
std::optional<std::string> HostRecord::text_item(const host::TextItem& item, const char* key) const {
    switch (item.state) {
    case host::TextItem::Absent: return std::nullopt;
    case host::TextItem::NotText: throw TovaniError("扩展积木 " + info_.btype + " 的 " + key + " 不是文本");
    case host::TextItem::Text: break;
    }
    if (item.text.empty()) return std::nullopt;
    return item.text;
}

std::optional<std::string> HostRecord::css() const { return text_item(info_.css, "css"); }
std::optional<std::string> HostRecord::js() const { return text_item(info_.js, "js"); }

std::string HostRecord::generate(const BrickReader& bricks, const Brick& brick, int level) const {
    std::vector<std::string> texts;
    // A null run gives this lone call the full hook budget.
    generate_all({HookCall{this, &bricks, &brick, level}}, nullptr, texts);
    return std::move(texts.front());
}

void HostRecord::generate_all(const std::vector<HookCall>& calls, HookRun* run, std::vector<std::string>& texts) const {
    // The calls share what is left of the run's budget, as one call would.
    const HookAllowance allowance = next_hook_allowance(run, hook_budget_seconds_);
    // The names are listed once for the whole batch; with no catalogue, hooks see an empty list.
    const std::vector<std::string> names = catalogue_ ? catalogue_->extension_records().keys() : std::vector<std::string>{};
    std::vector<HostLink::HookCall> host_calls;
    host_calls.reserve(calls.size());
    for (const HookCall& call : calls) {
        // The group is the link, and only host records answer it.
        const auto& record = static_cast<const HostRecord&>(*call.record);
        host_calls.push_back({&record.info_.btype, call.bricks, call.brick, call.level});
    }
    link_->generate_all(host_calls, names, allowance, texts);
}

std::optional<std::string> HostRecord::fill_template(const Brick& brick) const {
    // Without a template the host is not asked at all; otherwise the fill runs under the full
    // per-hook budget, outside any run.
    if (!info_.has_template) return std::nullopt;
    return link_->fill(info_.btype, brick, hook_budget_seconds_);
}

}  // namespace tovani
