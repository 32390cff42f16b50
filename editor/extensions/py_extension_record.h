#pragma once
// A loaded extension record as the page generator reads it. The record's
// dict is read on every call, so `css`, `js`, `generate` and
// `html_template` are always its current values.

#include <string>

#include "editor/core/catalogue.h"
#include "editor/core/extension_record.h"
#include "editor/extensions/python_object.h"

namespace tovani::python {

class PyExtensionRecord : public ExtensionRecord {
public:
    // `registry` is the map this record is kept in; its names are what
    // hooks see as app.extensions. It must outlive every generation run.
    PyExtensionRecord(std::string btype, PyRef record, const Catalogue* catalogue, double hook_budget_seconds);

    std::optional<std::string> css() const override;
    std::optional<std::string> js() const override;
    bool has_generate() const override;
    std::string generate(const Brick& brick, int level) const override;
    bool has_html_template() const override;
    std::optional<std::string> fill_template(const Brick& brick) const override;

private:
    std::optional<std::string> text_item(const char* key) const;
    bool has(const char* key) const;

    std::string btype_;
    PyRef record_;
    const Catalogue* catalogue_;  // app.extensions lists its extension types
    double hook_budget_seconds_;
};

}  // namespace tovani::python
