#include "editor/views/property_choices.h"

#include "editor/core/catalogue.h"

namespace tovani {

namespace {

// Named values (size, radius, operator): the first name whose value matches
// the stored one is shown, else the fallback name.
ChoiceList named(const NamedValues& table, const std::string* stored, const char* fallback) {
    ChoiceList list;
    for (const auto& [name, value] : table) {
        list.entries.push_back({name, value});
        if (list.shown.empty() && stored && *stored == value) list.shown = name;
    }
    if (list.shown.empty()) list.shown = fallback;
    return list;
}

// A fixed list of texts; the stored text is shown even when not among them.
ChoiceList plain(const std::vector<std::string>& items, std::string shown) {
    ChoiceList list;
    for (const auto& item : items) list.entries.push_back({item, item});
    list.shown = std::move(shown);
    return list;
}

// Names found on the page; a placeholder stands in for an empty list and is
// stored like any other entry when chosen.
ChoiceList page_names(std::vector<std::string> names, const char* placeholder, const std::string* stored) {
    if (names.empty()) names.push_back(placeholder);
    ChoiceList list = plain(names, names.front());
    if (stored && !stored->empty()) list.shown = *stored;
    return list;
}

// What such a list shows before it is opened: the stored name, or the first
// on the page, or the placeholder; as page_names would, without the rest.
std::string first_shown(std::optional<std::string> first, const char* placeholder, const std::string* stored) {
    if (stored && !stored->empty()) return *stored;
    return first.value_or(placeholder);
}

constexpr const char* NO_ANIM = "（先在页面定义动画）";
constexpr const char* NO_FUNC = "（先在页面定义函数）";
constexpr const char* NO_INPUT = "（先放一个输入框）";

const ChoiceKind CHOICE_KINDS[] = {
    {"fontsize", 6, [](const BrickTree&, const std::string* v) { return named(FONTSIZES, v, "中"); }},
    {"radius", 6, [](const BrickTree&, const std::string* v) { return named(RADII, v, "中"); }},
    {"op", 5, [](const BrickTree&, const std::string* v) { return named(OPS, v, "大于"); }},
    {"varname", 6, [](const BrickTree&, const std::string* v) { return plain(VARNAMES, v ? *v : std::string()); }},
    {"yesno", 5, [](const BrickTree&, const std::string* v) { return plain(LOOPOPTS, v ? *v : std::string("无限")); }},
    {"animname", 12,
     [](const BrickTree& t, const std::string* v) { return page_names(t.anim_names(), NO_ANIM, v); },
     [](const BrickTree& t, const std::string* v) { return first_shown(t.first_anim_name(), NO_ANIM, v); }},
    {"funcname", 12,
     [](const BrickTree& t, const std::string* v) { return page_names(t.func_names(), NO_FUNC, v); },
     [](const BrickTree& t, const std::string* v) { return first_shown(t.first_func_name(), NO_FUNC, v); }},
    {"inputname", 12,
     [](const BrickTree& t, const std::string* v) { return page_names(t.input_names(), NO_INPUT, v); },
     [](const BrickTree& t, const std::string* v) { return first_shown(t.first_input_name(), NO_INPUT, v); }},
};

}  // namespace

const ChoiceKind* choice_kind(std::string_view kind) {
    for (const ChoiceKind& k : CHOICE_KINDS)
        if (kind == k.kind) return &k;
    return nullptr;
}

}  // namespace tovani
