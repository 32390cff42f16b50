#pragma once
// The addresses a page uses: where a link or 打开网页 may go, where a picture
// or a video may come from, and what a data: address (a file of the computer
// kept in the project) holds. Every address field asks here, the generator
// and the stage's warning alike.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tovani {

// What an address is for; each use allows its own kinds of address.
enum class AddressUse {
    Link,     // a link's address, 打开网页: http, https, mailto, tel, relative
    Picture,  // http, https, file, relative, data: of a picture
    Video,    // http, https, file, relative, data: of a video
};

// Why the page leaves an address out.
enum class AddressRefusal {
    None,              // the page uses it
    Script,            // javascript:, vbscript:
    ControlCharacter,  // a character that cannot be seen (a tab, a line break, U+0000..U+001F, U+007F..U+009F)
    File,              // file: in a link
    Data,              // data: of anything but the field's pictures or videos
    OtherScheme,       // any other scheme (blob:, about:, ftp:, c:\...)
};

// Whether the page may use `address` for `use`, and if not, why. The
// address is read as a browser reads it: white space at both ends, control
// characters at its start, tabs and line breaks inside the scheme and the
// case of the scheme do not hide what it is ("java⇥script:" is a script
// address); a control character anywhere refuses it.
AddressRefusal address_refusal(AddressUse use, std::string_view address);

inline bool is_allowed_address(AddressUse use, std::string_view address) {
    return address_refusal(use, address) == AddressRefusal::None;
}

enum class MediaKind { Picture, Video };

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
