#pragma once
// Addresses of the page's pictures and videos: which ones the page may load,
// and what a data: address (a file of the computer kept in the project)
// holds.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tovani {

enum class MediaKind { Picture, Video };

// Whether the page may load `address` as a picture (a video): an address of
// the web (http, https), a file, a relative one, or a data: address of a
// picture (a video). Script addresses (javascript:) and data: addresses of
// pages, scripts or anything else are not. The address is read as a browser
// reads it: blanks and control characters at both ends, tabs and line breaks
// inside, and the case of the scheme do not count.
bool is_media_address(MediaKind kind, std::string_view address);

struct DataAddress {
    std::string media_type;   // in lower case, "image/png"
    std::uint64_t bytes = 0;  // of the content once decoded
};
// What the data: address `address` holds, or nothing for any other address.
std::optional<DataAddress> read_data_address(std::string_view address);

// The short text an entry shows instead of a data: address of a picture or a
// video ("本地图片 · 120 KB"), or nothing for any other value.
std::optional<std::string> local_media_label(std::string_view address);

// A size as a user reads it: "120 KB", "3.2 MB", "20 MB".
std::string size_text(std::uint64_t bytes);

}  // namespace tovani
