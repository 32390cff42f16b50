// Picture and video addresses: what the page may load, read as a browser
// reads an address, and what the entry says of a picture kept in the project.
#include <gtest/gtest.h>

#include "editor/core/media_address.h"
#include "editor/core/value_rules.h"

namespace tovani {
namespace {

TEST(MediaAddress, ThePageLoadsPicturesAndVideosButNoScriptsOrPages) {
    const struct {
        const char* address;
        bool picture;  // fits a picture field
        bool video;    // fits a video field
    } cases[] = {
        {"", true, true},
        {"cat.png", true, true},
        {"图片/猫 1.png", true, true},
        {"//example.com/a.png", true, true},
        {"https://example.com/a.png?x=1:2", true, true},
        {"HTTP://example.com/a.mp4", true, true},
        {"file:///home/pupil/cat.png", true, true},
        {"a b:c", true, true},  // a blank before the ":" makes it a relative path
        {"data:image/png;base64,iVBORw0KGgo=", true, false},
        {"DATA:Image/JPEG;BASE64,/9j/", true, false},
        {" data:image/png;base64,AAAA#背景 <b>", true, false},
        {"data:image/svg+xml,%3Csvg%3E", true, false},
        {"data:video/mp4;base64,AAAAIGZ0eXA=", false, true},
        {"data:video/webm,x", false, true},
        {"javascript:alert(1)", false, false},
        {"JavaScript:alert(1)", false, false},
        {"  javascript:alert(1)", false, false},
        {"java\tscript:alert(1)", false, false},
        {"java\nscript:alert(1)", false, false},
        {"\x01javascript:alert(1)", false, false},
        {"vbscript:msgbox(1)", false, false},
        {"data:text/html,<script>alert(1)</script>", false, false},
        {"data:text/html;base64,PHNjcmlwdD4=", false, false},
        {"data:,hello", false, false},
        {"data:;base64,AAAA", false, false},
        {"data:image/,x", false, false},
        {"data:image/png;base64", false, false},  // no content: a browser loads nothing
        {"data:application/javascript,alert(1)", false, false},
        {"blob:https://example.com/1", false, false},
        {"c:\\pictures\\cat.png", false, false},
        {"x-very-long-scheme-of-more-than-thirty-two-letters:x", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(is_media_address(MediaKind::Picture, c.address), c.picture) << c.address;
        EXPECT_EQ(is_media_address(MediaKind::Video, c.address), c.video) << c.address;
        // The fields ask the same rule.
        EXPECT_EQ(value_fits(value_kind("img", "src"), c.address), c.picture) << c.address;
        EXPECT_EQ(value_fits(value_kind("page", "bgimage"), c.address), c.picture) << c.address;
        EXPECT_EQ(value_fits(value_kind("video", "src"), c.address), c.video) << c.address;
    }
    EXPECT_EQ(value_warning("img", "src", "javascript:alert(1)"), "图片地址要填网址，或者点「选择文件…」选一张图片");
    EXPECT_EQ(value_warning("video", "src", "data:image/png;base64,AAAA"),
              "视频地址要填网址，或者点「选择文件…」选一个视频");
    EXPECT_EQ(value_kind("a", "href"), ValueKind::Free);
}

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
        const std::optional<std::string> label = local_media_label(c.address);
        ASSERT_EQ(label.has_value(), c.label != nullptr) << c.address;
        if (label) EXPECT_EQ(*label, c.label) << c.address;
    }
    // 120 KB of picture: 163,840 characters of base64.
    EXPECT_EQ(local_media_label("data:image/jpeg;base64," + std::string(163840, 'A')), "本地图片 · 120 KB");
}

TEST(MediaAddress, SizesReadInKilobytesThenMegabytes) {
    const std::pair<std::uint64_t, const char*> cases[] = {
        {0, "0 KB"},          {1, "1 KB"},          {511, "1 KB"},         {1536, "2 KB"},
        {122880, "120 KB"},   {1048063, "1023 KB"}, {1048064, "1 MB"},     {1048576, "1 MB"},
        {3355443, "3.2 MB"},  {20971520, "20 MB"},  {26843546, "25.6 MB"},
    };
    for (const auto& [bytes, text] : cases) EXPECT_EQ(size_text(bytes), text) << bytes;
}

}  // namespace
}  // namespace tovani
