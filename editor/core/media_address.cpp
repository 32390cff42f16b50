#include "editor/core/media_address.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "editor/core/unicode.h"

namespace tovani {
namespace {

bool is_ascii_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string lower_text(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = lower(c);
    return out;
}

bool is_tab_or_line_break(char c) { return c == '\t' || c == '\n' || c == '\r'; }

// The scheme of an address as a browser's address reader finds it: control
// characters and blanks at both ends, tabs and line breaks anywhere and case
// do not count ("java\tscript:" is a script address). `scheme` is empty for a
// relative address; `rest` is what follows the scheme's ":", as it stands.
struct SchemeAndRest {
    std::string scheme;
    std::string_view rest;
};

SchemeAndRest read_scheme(std::string_view address) {
    const auto outer = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
    while (!address.empty() && outer(address.front())) address.remove_prefix(1);
    while (!address.empty() && outer(address.back())) address.remove_suffix(1);
    SchemeAndRest read;
    for (std::size_t i = 0; i < address.size(); ++i) {
        const char c = address[i];
        if (is_tab_or_line_break(c)) continue;
        if (c == ':' && !read.scheme.empty()) {
            read.rest = address.substr(i + 1);
            return read;
        }
        const bool fits = is_ascii_alpha(c) || (!read.scheme.empty() && (is_ascii_digit(c) || c == '+' || c == '-' || c == '.'));
        if (!fits) break;
        // A longer scheme is no known one, whatever follows.
        if (read.scheme.size() < 32) read.scheme += lower(c);
    }
    return {};
}

std::string_view trim_ascii_space(std::string_view text) {
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; };
    while (!text.empty() && space(text.front())) text.remove_prefix(1);
    while (!text.empty() && space(text.back())) text.remove_suffix(1);
    return text;
}

bool starts_with(std::string_view text, std::string_view start) { return text.substr(0, start.size()) == start; }

// A data: address after "data:", split as a browser splits it: the media
// type before the first ",", the content after it (up to a "#").
std::optional<DataAddress> read_data_part(std::string_view rest) {
    const std::size_t comma = rest.find(',');
    // Without a "," a browser loads nothing.
    if (comma == std::string_view::npos) return std::nullopt;
    std::string cleaned;
    for (char c : rest.substr(0, comma))
        if (!is_tab_or_line_break(c)) cleaned += c;
    std::string_view head = trim_ascii_space(cleaned);
    std::string_view content = rest.substr(comma + 1);
    content = content.substr(0, content.find('#'));
    bool base64 = false;
    if (const std::size_t semicolon = head.rfind(';'); semicolon != std::string_view::npos) {
        base64 = lower_text(trim_ascii_space(head.substr(semicolon + 1))) == "base64";
        if (base64) head = trim_ascii_space(head.substr(0, semicolon));
    }
    DataAddress data;
    data.media_type = lower_text(trim_ascii_space(head.substr(0, head.find(';'))));
    if (base64) {
        while (!content.empty() && content.back() == '=') content.remove_suffix(1);
        data.bytes = static_cast<std::uint64_t>(content.size()) * 3 / 4;
    } else {
        data.bytes = content.size();
    }
    return data;
}

// A media type "image/png": the given top-level type and a subtype.
bool is_media_type_of(std::string_view media_type, std::string_view top) {
    return media_type.size() > top.size() + 1 && starts_with(media_type, top) && media_type[top.size()] == '/';
}

std::string_view top_type(MediaKind kind) { return kind == MediaKind::Picture ? "image" : "video"; }

// U+0000..U+001F, U+007F and U+0080..U+009F (as UTF-8: C2 80..C2 9F). A
// picture's or video's address can be megabytes long, and the page is made
// after every key: 64 bytes are looked at together, and closely only when
// one of them may be such a character.
bool has_control_character(std::string_view text) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    const auto exact = [&](std::size_t from, std::size_t to) {
        for (std::size_t j = from; j < to; ++j) {
            const unsigned char c = bytes[j];
            if (c < 0x20 || c == 0x7F) return true;
            if (c == 0xC2 && j + 1 < n && bytes[j + 1] >= 0x80 && bytes[j + 1] <= 0x9F) return true;
        }
        return false;
    };
    // Sixteen bytes at a time in the vector registers, four such at once.
    using Bytes = unsigned char __attribute__((vector_size(16)));
    const auto suspect = [&](std::size_t at) {
        Bytes v;
        std::memcpy(&v, bytes + at, sizeof v);
        return (v < 0x20) | (v == 0x7F) | (v == 0xC2);
    };
    std::size_t i = 0;
    for (; i + 64 <= n; i += 64) {
        const auto marks = suspect(i) | suspect(i + 16) | suspect(i + 32) | suspect(i + 48);
        std::uint64_t halves[2];
        std::memcpy(halves, &marks, sizeof halves);
        if ((halves[0] | halves[1]) && exact(i, i + 64)) return true;
    }
    return exact(i, n);
}

}  // namespace

AddressRefusal address_refusal(AddressUse use, std::string_view address) {
    // The page writes the background picture trimmed, and a browser reads no
    // scheme behind other white space: the trimmed address decides.
    const SchemeAndRest read = read_scheme(unicode::trim_view(address));
    const std::string& scheme = read.scheme;
    if (scheme == "javascript" || scheme == "vbscript") return AddressRefusal::Script;
    if (has_control_character(address)) return AddressRefusal::ControlCharacter;
    if (scheme.empty() || scheme == "http" || scheme == "https") return AddressRefusal::None;
    if (use == AddressUse::Link) {
        if (scheme == "mailto" || scheme == "tel") return AddressRefusal::None;
        if (scheme == "file") return AddressRefusal::File;
        if (scheme == "data") return AddressRefusal::Data;
        return AddressRefusal::OtherScheme;
    }
    if (scheme == "file") return AddressRefusal::None;
    if (scheme != "data") return AddressRefusal::OtherScheme;
    const std::optional<DataAddress> data = read_data_part(read.rest);
    const MediaKind kind = use == AddressUse::Picture ? MediaKind::Picture : MediaKind::Video;
    return data && is_media_type_of(data->media_type, top_type(kind)) ? AddressRefusal::None : AddressRefusal::Data;
}

std::optional<DataAddress> read_data_address(std::string_view address) {
    const SchemeAndRest read = read_scheme(address);
    if (read.scheme != "data") return std::nullopt;
    return read_data_part(read.rest);
}

std::optional<std::string> local_media_label(std::string_view address) {
    const std::optional<DataAddress> data = read_data_address(address);
    if (!data) return std::nullopt;
    const char* word = is_media_type_of(data->media_type, top_type(MediaKind::Picture))  ? "本地图片"
                       : is_media_type_of(data->media_type, top_type(MediaKind::Video)) ? "本地视频"
                                                                                         : nullptr;
    if (!word) return std::nullopt;
    return std::string(word) + " · " + size_text(data->bytes);
}

std::string size_text(std::uint64_t bytes) {
    constexpr std::uint64_t KB = 1024, MB = 1024 * 1024;
    char text[32];
    // Rounded, and never "0 KB" for a file that holds something.
    const std::uint64_t kb = bytes == 0 ? 0 : std::max<std::uint64_t>(1, (bytes + KB / 2) / KB);
    if (kb < KB) {
        std::snprintf(text, sizeof text, "%llu KB", static_cast<unsigned long long>(kb));
        return text;
    }
    const std::uint64_t tenths = (bytes * 10 + MB / 2) / MB;
    if (tenths % 10 == 0)
        std::snprintf(text, sizeof text, "%llu MB", static_cast<unsigned long long>(tenths / 10));
    else
        std::snprintf(text, sizeof text, "%llu.%llu MB", static_cast<unsigned long long>(tenths / 10),
                      static_cast<unsigned long long>(tenths % 10));
    return text;
}

}  // namespace tovani
