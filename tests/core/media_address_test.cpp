// Addresses: where links go and what the page may load, read as a browser
// reads an address, why the stage marks one the page leaves out, and what
// the entry says of a picture kept in the project.
#include <gtest/gtest.h>

#include "editor/core/media_address.h"
#include "editor/core/value_rules.h"

namespace tovani {
namespace {

// The table pins down one rule for three uses. Plain paths, anchors, queries, protocol-relative
// and http(s) addresses fit all three, with surrounding blanks (including U+3000) trimmed. mailto:
// and tel: fit links only, and file: fits pictures and videos but not links. data: fits only
// through its media type: image for pictures, video for videos. Any other scheme fits nothing, and
// that includes "localhost:8080" and "c:\\…", which read as schemes, and javascript: split by a
// tab or newline. A control character anywhere refuses the address.
TEST(MediaAddress, EveryAddressFieldFollowsOneRuleReadAsABrowserReadsIt) {
    const struct {
        const char* address;
        bool link;     // fits a link's address and 打开网页
        bool picture;  // fits a picture field and the page's background
        bool video;    // fits a video field
    } cases[] = {
        {"", true, true, true},
        {"cat.png", true, true, true},
        {"图片/猫 1.png", true, true, true},
        {"#锚点", true, true, true},
        {"?q=1", true, true, true},
        {"//example.com/a.png", true, true, true},
        {"https://example.com/a.png?x=1:2", true, true, true},
        {"HTTP://example.com/a.mp4", true, true, true},
        {" https://example.com/ ", true, true, true},
        {"\u3000https://example.com/\u3000", true, true, true},
        {"mailto:laoshi@example.com", true, false, false},
        {"tel:+86-10-1234", true, false, false},
        {"file:///home/pupil/cat.png", false, true, true},
        {"FILE:///etc/passwd", false, true, true},
        {"a b:c", true, true, true},  // a blank before the ":" makes it a relative path
        // No scheme for a browser either: written escaped, they stay texts.
        {"javascript&colon;alert(1)", true, true, true},
        {"javascript%3Aalert(1)", true, true, true},
        {"\uff4a\uff41\uff56\uff41script:alert(1)", true, true, true},  // full-width letters
        {"data:image/png;base64,iVBORw0KGgo=", false, true, false},
        {"DATA:Image/JPEG;BASE64,/9j/", false, true, false},
        {" data:image/png;base64,AAAA#背景 <b>", false, true, false},
        {"data:image/svg+xml,%3Csvg%3E", false, true, false},
        {"data:video/mp4;base64,AAAAIGZ0eXA=", false, false, true},
        {"data:video/webm,x", false, false, true},
        {"javascript:alert(1)", false, false, false},
        {"JavaScript:alert(1)", false, false, false},
        {"  javascript:alert(1)", false, false, false},
        {"\u3000javascript:alert(1)", false, false, false},  // the background is written trimmed
        {"java\tscript:alert(1)", false, false, false},
        {"java\nscript:alert(1)", false, false, false},
        {"java\r\nscript:alert(1)", false, false, false},
        {"\x01javascript:alert(1)", false, false, false},
        {"vbscript:msgbox(1)", false, false, false},
        {"data:text/html,<script>alert(1)</script>", false, false, false},
        {"data:text/html;base64,PHNjcmlwdD4=", false, false, false},
        {"data:,hello", false, false, false},
        {"data:;base64,AAAA", false, false, false},
        {"data:image/,x", false, false, false},
        {"data:image/png;base64", false, false, false},  // no content: a browser loads nothing
        {"data:application/javascript,alert(1)", false, false, false},
        {"blob:https://example.com/1", false, false, false},
        {"about:blank", false, false, false},
        {"sms:10086", false, false, false},
        {"localhost:8080", false, false, false},
        {"c:\\pictures\\cat.png", false, false, false},
        {"x-very-long-scheme-of-more-than-thirty-two-letters:x", false, false, false},
        // Control characters anywhere.
        {"https://example.com/\n", false, false, false},
        {"https://exa\tmple.com/", false, false, false},
        {"cat.png\x7f", false, false, false},
        {"cat\u0085.png", false, false, false},
        {"data:image/png;base64,AA\nAA", false, false, false},
    };
    // Each address is asked directly for each use and then through five fields: a.href and
    // goto.url take the link rule, img.src and page.bgimage the picture rule, and video.src the
    // video rule.
    for (const auto& c : cases) {
        EXPECT_EQ(is_allowed_address(AddressUse::Link, c.address), c.link) << c.address;
        EXPECT_EQ(is_allowed_address(AddressUse::Picture, c.address), c.picture) << c.address;
        EXPECT_EQ(is_allowed_address(AddressUse::Video, c.address), c.video) << c.address;
        // The fields ask the same rule.
        EXPECT_EQ(value_fits(value_kind("a", "href"), c.address), c.link) << c.address;
        EXPECT_EQ(value_fits(value_kind("goto", "url"), c.address), c.link) << c.address;
        EXPECT_EQ(value_fits(value_kind("img", "src"), c.address), c.picture) << c.address;
        EXPECT_EQ(value_fits(value_kind("page", "bgimage"), c.address), c.picture) << c.address;
        EXPECT_EQ(value_fits(value_kind("video", "src"), c.address), c.video) << c.address;
    }
    // The length 8 keeps the embedded NUL in the string; built from the literal alone, the string
    // would end before it.
    EXPECT_EQ(address_refusal(AddressUse::Picture, std::string("cat\0.png", 8)), AddressRefusal::ControlCharacter);
}

TEST(MediaAddress, AControlCharacterIsFoundAnywhereInAMegabyteAddress) {
    const std::string head = "data:image/png;base64,";
    // 2 << 20 is 2,097,152 bytes of 'A', a long base64 body that must pass when it has no control
    // character.
    const std::string body(2 << 20, 'A');
    EXPECT_TRUE(is_allowed_address(AddressUse::Picture, head + body));
    // Around the chunks the check reads, and a character that shares the
    // first byte of the control characters beyond ASCII (U+00A0, U+00B7).
    for (std::size_t at : {std::size_t{0}, std::size_t{62}, std::size_t{63}, std::size_t{64}, body.size() - 2}) {
        std::string address = head + body;
        // Each replace swaps exactly two bytes, so the length stays the same and each step
        // overwrites the one before. U+0085 is C2 85 in UTF-8 and must be refused, while U+00A0
        // (C2 A0) and U+00B7 (C2 B7) share its first byte and must pass.
        address.replace(head.size() + at, 2, "\u0085");
        EXPECT_EQ(address_refusal(AddressUse::Picture, address), AddressRefusal::ControlCharacter) << at;
        address.replace(head.size() + at, 2, "\u00a0");
        EXPECT_TRUE(is_allowed_address(AddressUse::Picture, address)) << at;
        address.replace(head.size() + at, 2, "\u00b7");
        EXPECT_TRUE(is_allowed_address(AddressUse::Picture, address)) << at;
    }
    // A lone trailing 0xC2 starts a sequence that never finishes, and it must not be taken for a
    // control character.
    EXPECT_TRUE(is_allowed_address(AddressUse::Picture, head + body + "\xc2"));  // a broken end is no control
}

TEST(MediaAddress, ARefusedAddressSaysWhyInPlainWords) {
    const struct {
        const char* btype;
        const char* key;
        const char* address;
        const char* warning;
    } cases[] = {
        {"a", "href", "javascript:alert(1)", "地址不能是 javascript: 这样的脚本，网页里不会用它"},
        {"goto", "url", "VBScript:msgbox(1)", "地址不能是 javascript: 这样的脚本，网页里不会用它"},
        {"img", "src", "java\tscript:alert(1)", "地址不能是 javascript: 这样的脚本，网页里不会用它"},
        {"goto", "url", "file:///C:/作业.doc", "链接不能打开电脑里的文件（file:），网页里不会用它"},
        {"a", "href", "data:text/html,<b>", "链接不能用 data: 地址，网页里不会用它"},
        {"a", "href", "about:blank", "网址要以 http:// 或 https:// 开头，网页里不会用这个网址"},
        {"a", "href", "https://example.com/\n", "地址里有看不见的控制字符（比如换行），网页里不会用它"},
        {"page", "bgimage", "bg.png\x01", "地址里有看不见的控制字符（比如换行），网页里不会用它"},
        {"img", "src", "blob:x", "图片地址要填网址，或者点「选择文件…」选一张图片"},
        {"video", "src", "data:image/png;base64,AAAA", "视频地址要填网址，或者点「选择文件…」选一个视频"},
        {"page", "bgimage", "data:text/html,x", "背景图片要填网址，或者点「选择文件…」选一张图片"},
        {"a", "href", "mailto:laoshi@example.com", ""},
        {"goto", "url", "https://", ""},
        {"img", "src", "file:///home/pupil/cat.png", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(value_warning(c.btype, c.key, c.address), c.warning) << c.address;
}

// Worked base64 sizes: "AAAA" is 4 characters and gives 3 bytes; "AAAAAA==" is 8 characters with
// two padding marks and gives 4 bytes; in "AAAAAAAA#t=5" the fragment is not counted, so 8
// characters give 6 bytes. The media type comes back lower-cased with blanks around it dropped, so
// "Video/MP4 " becomes "video/mp4".
TEST(MediaAddress, ADataAddressSaysItsTypeAndDecodedSize) {
    const struct {
        const char* address;
        const char* media_type;  // nullptr: no data: address
        std::uint64_t bytes;
        const char* label;  // nullptr: the value itself is shown
    } cases[] = {
        {"data:image/png;base64,AAAA", "image/png", 3, "本地图片 · 1 KB"},
        {"data:image/png;base64,AAAAAA==", "image/png", 4, "本地图片 · 1 KB"},
        {"data:Video/MP4 ; base64,AAAAAAAA#t=5", "video/mp4", 6, "本地视频 · 1 KB"},
        {"data:image/svg+xml;charset=utf-8,%3Csvg%3E", "image/svg+xml", 9, "本地图片 · 1 KB"},
        {"data:text/plain,hello", "text/plain", 5, nullptr},
        {"data:image/png;base64,", "image/png", 0, "本地图片 · 0 KB"},
        {"https://example.com/a.png", nullptr, 0, nullptr},
        {"data:image/png", nullptr, 0, nullptr},
    };
    for (const auto& c : cases) {
        const std::optional<DataAddress> data = read_data_address(c.address);
        ASSERT_EQ(data.has_value(), c.media_type != nullptr) << c.address;
        if (data) {
            EXPECT_EQ(data->media_type, c.media_type) << c.address;
            EXPECT_EQ(data->bytes, c.bytes) << c.address;
        }
        // Only image and video data addresses get a label (本地图片 or 本地视频 plus a size); text/plain
        // and ordinary addresses give none.
        const std::optional<std::string> label = local_media_label(c.address);
        ASSERT_EQ(label.has_value(), c.label != nullptr) << c.address;
        if (label) EXPECT_EQ(*label, c.label) << c.address;
    }
    // 120 KB of picture: 163,840 characters of base64.
    EXPECT_EQ(local_media_label("data:image/jpeg;base64," + std::string(163840, 'A')), "本地图片 · 120 KB");
}

TEST(MediaAddress, SizesReadInKilobytesThenMegabytes) {
    // Worked cases: 1536 bytes is 1.5 KB and shows as 2 KB, while 511 bytes shows as 1 KB, so any
    // nonzero size reads as at least 1 KB. 1,048,064 bytes is 1023.5 KB and reaches 1 MB.
    // 3,355,443 bytes is 3.2 MB with one decimal, and 20,971,520 bytes is exactly 20 MB, written
    // without ".0".
    const std::pair<std::uint64_t, const char*> cases[] = {
        {0, "0 KB"},          {1, "1 KB"},          {511, "1 KB"},         {1536, "2 KB"},
        {122880, "120 KB"},   {1048063, "1023 KB"}, {1048064, "1 MB"},     {1048576, "1 MB"},
        {3355443, "3.2 MB"},  {20971520, "20 MB"},  {26843546, "25.6 MB"},
    };
    for (const auto& [bytes, text] : cases) EXPECT_EQ(size_text(bytes), text) << bytes;
}

}  // namespace
}  // namespace tovani
