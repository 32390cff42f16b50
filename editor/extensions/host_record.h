#pragma once
// A loaded extension record as the page generator reads it. Its texts came
// over once, at load; its `generate` hook and its template stay in the
// extension host and are run there.

#include <memory>
#include <string>

#include "editor/core/catalogue.h"
#include "editor/core/extension_record.h"
#include "editor/extension_host/protocol.h"

namespace tovani {

class HostLink;

class HostRecord : public ExtensionRecord {
public:
    // `catalogue` lists what hooks see as app.extensions; it must outlive
    // every generation run.
    HostRecord(std::shared_ptr<HostLink> link, host::RecordInfo info, const Catalogue* catalogue,
               double hook_budget_seconds);

    std::optional<std::string> css() const override;
    std::optional<std::string> js() const override;
    bool has_generate() const override { return info_.has_generate; }
    std::string generate(const BrickReader& bricks, const Brick& brick, int level) const override;
    // Hooks of one host go to it together.
    const void* hook_group() const override { return link_.get(); }
    void generate_all(const std::vector<HookCall>& calls, HookRun* run, std::vector<std::string>& texts) const override;
    bool has_html_template() const override { return info_.has_template; }
    std::optional<std::string> fill_template(const Brick& brick) const override;

private:
    std::optional<std::string> text_item(const host::TextItem& item, const char* key) const;

    std::shared_ptr<HostLink> link_;
    host::RecordInfo info_;
    const Catalogue* catalogue_;
    double hook_budget_seconds_;
};

}  // namespace tovani
