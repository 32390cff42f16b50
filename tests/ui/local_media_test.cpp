// "选择文件…" beside the picture and video addresses: a file of the computer,
// picked through the (scripted) chooser, becomes a data: address in the
// property, one undo step; the entry shows a short label, which typing
// replaces; files that cannot be used are refused and change nothing.
#include <functional>

#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QUndoStack>

#include "editor/core/media_address.h"
#include "editor/views/local_media.h"
#include "editor/views/prop_entry.h"
#include "ui_support.h"

namespace tovani::testing {
namespace {

// Each test writes its files into a temporary folder owned by the fixture and picks them through
// the dialogs' queued answers.
class LocalMediaTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // Without a usable temporary folder no file could be written, so the test stops here.
        ASSERT_TRUE(files_.isValid());
    }
    QString path(const QString& name) const { return files_.filePath(name); }

    // The brick of `btype` on a fresh page (the page itself for "page"), and
    // its card, with a clean history.
    BrickId fresh(const std::string& btype) {
        doc().start_fresh();
        if (btype != "page") doc().add_to_selected(btype);
        const BrickId brick = doc().selected_id();
        // Selecting the page keeps the new brick unselected, so a test's own actions decide what
        // happens next.
        doc().select(doc().root_id());
        // Clearing the history makes the undo count afterwards hold only the step the test itself
        // made, for example exactly 1 after a file is chosen.
        doc().undo_stack()->clear();
        // Lets the cards be built before entry_of looks for them.
        settle();
        return brick;
    }
    // prop_editor finds an editor by its shown label, so the key is first turned into that label
    // through the brick type's PropDef; returns null when the brick has no card.
    static PropEntry* entry_of(BrickId brick, const std::string& key) {
        CardFrame* card = win().stage_view()->card_of(brick);
        if (!card) return nullptr;
        const PropDef* prop = nullptr;
        for (const PropDef& p : catalogue().blocks().at(doc_at(brick).btype).props)
            if (p.key == key) prop = &p;
        return qobject_cast<PropEntry*>(prop_editor(card, QString::fromStdString(prop->label)));
    }
    // Looks for "选择文件…" among the buttons under the entry's parent widget; returns null if there
    // is none.
    static QPushButton* choose_button(PropEntry* entry) {
        for (auto* button : entry->parentWidget()->findChildren<QPushButton*>())
            if (button->text() == QStringLiteral("选择文件…")) return button;
        return nullptr;
    }
    // Clicks "选择文件…" beside `key` of `brick`; the chooser answers `file`.
    static void choose(BrickId brick, const std::string& key, const QString& file) {

        PropEntry* entry = entry_of(brick, key);
        ASSERT_NE(entry, nullptr);
        QPushButton* button = choose_button(entry);
        ASSERT_NE(button, nullptr);
        // The queued path is what the chooser returns when the button opens it; the cancelled case
        // queues an empty QString.
        dialogs().open_paths.push_back(file);
        QTest::mouseClick(button, Qt::LeftButton);
        settle();
    }

private:
    // QTemporaryDir deletes the folder and its files when the fixture is destroyed.
    QTemporaryDir files_;
};

// Pixels that do not compress: a photo's worth of bytes.
QImage noise(int width, int height, QImage::Format format) {
    QImage image(width, height, format);
    // A fixed seed writes the same bytes on every run.
    QRandomGenerator random(7);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        // For RGB32 the top byte is forced to 0xff so every pixel is opaque; ARGB32 keeps random
        // alpha.
        for (int x = 0; x < width; ++x) line[x] = random.generate() | (format == QImage::Format_RGB32 ? 0xff000000u : 0u);
    }
    return image;
}

bool save(const QImage& image, const QString& path, const char* format, int quality = -1) {
    QImageWriter writer(path, format);
    // -1 leaves the writer's default quality; the JPEG case passes 95.
    writer.setQuality(quality);
    return writer.write(image);
}

// The picture a data: address holds.
QImage decoded(const std::string& address) {
    // The base64 data follows the first comma, as in "data:image/png;base64,<data>"; with no
    // comma, npos + 1 wraps to 0 and the whole string is decoded.
    const std::size_t comma = address.find(',');
    return QImage::fromData(QByteArray::fromBase64(QByteArray::fromStdString(address.substr(comma + 1))));
}

QByteArray file_bytes(const QString& path) {
    QFile file(path);
    // Returns an empty array if the file cannot be opened.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The expected sizes keep the longer side at most 1600: 3000x2000 becomes 1600x1066
// (2000·1600/3000 rounded down), 900x1800 becomes 800x1600, and 4000x100 becomes 1600x40.
TEST_F(LocalMediaTest, PicturesBecomeDataAddressesNoLargerThanTheLimit) {
    const struct {
        const char* name;
        const char* btype;
        const char* key;
        std::function<bool(const QString&)> make;  // writes the file
        const char* starts;                         // the address's beginning
        QSize size;                                 // of the picture in the address
        bool own_bytes;                             // the file's bytes, unchanged
    } cases[] = {
        {"small.png", "img", "src",
         [](const QString& p) {
             QImage image(120, 80, QImage::Format_ARGB32);
             image.fill(QColor(200, 40, 40, 128));
             return save(image, p, "png");
         },
         "data:image/png;base64,", {120, 80}, true},
        {"photo.jpg", "img", "src", [](const QString& p) { return save(noise(3000, 2000, QImage::Format_RGB32), p, "jpeg", 95); },
         "data:image/jpeg;base64,", {1600, 1066}, false},
        {"sticker.png", "page", "bgimage",
         [](const QString& p) { return save(noise(900, 1800, QImage::Format_ARGB32), p, "png"); },
         "data:image/png;base64,", {800, 1600}, false},
        // Few bytes, but wider than any page.
        {"banner.png", "img", "src",
         [](const QString& p) {
             QImage image(4000, 100, QImage::Format_RGB32);
             image.fill(Qt::darkGreen);
             return save(image, p, "png");
         },
         "data:image/jpeg;base64,", {1600, 40}, false},
        // A format browsers do not show is written anew.
        {"old.ppm", "img", "src",
         [](const QString& p) {
             QImage image(64, 48, QImage::Format_RGB32);
             image.fill(Qt::blue);
             return save(image, p, "ppm");
         },
         "data:image/jpeg;base64,", {64, 48}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path(QString::fromLatin1(c.name));
        ASSERT_TRUE(c.make(file));
        const BrickId brick = fresh(c.btype);
        const std::string before = *doc_at(brick).prop(c.key);

        choose(brick, c.key, file);
        // The message after << is built only when the check fails, that is, only when boxes holds
        // at least one element, so front() has something to return.
        EXPECT_TRUE(dialogs().boxes.empty()) << dialogs().boxes.front().text.toStdString();
        EXPECT_TRUE(dialogs().last_filters.front().startsWith(QStringLiteral("图片 (")));
        EXPECT_TRUE(dialogs().last_filters.front().contains(QStringLiteral("*.png")));
        const std::string address = *doc_at(brick).prop(c.key);
        // rfind with position 0 can only match at the start, so a result of 0 means the address
        // begins with c.starts.
        ASSERT_EQ(address.rfind(c.starts, 0), 0u) << address.substr(0, 40);
        const QImage picture = decoded(address);
        EXPECT_EQ(picture.size(), c.size);
        const QByteArray content = QByteArray::fromBase64(QByteArray::fromStdString(address.substr(address.find(',') + 1)));
        // Only small.png is expected to come through unchanged; every other case is expected to be
        // written anew.
        EXPECT_EQ(content == file_bytes(file), c.own_bytes);
        EXPECT_NE(pages().page().find(address), std::string::npos) << "the page shows it";

        // The entry names it; the value is whole.
        PropEntry* entry = entry_of(brick, c.key);
        ASSERT_NE(entry, nullptr);
        EXPECT_TRUE(entry->stand_in());
        EXPECT_FALSE(entry->isReadOnly());
        // The label gives the size of the decoded bytes, not the length of the base64 text.
        EXPECT_EQ(entry->text(), QStringLiteral("本地图片 · ") + QString::fromStdString(size_text(content.size())));

        // One step, and undo brings the address back.
        ASSERT_EQ(doc().undo_stack()->count(), 1);
        doc().undo_stack()->undo();
        EXPECT_EQ(*doc_at(brick).prop(c.key), before);
        // The entry is looked up again after undo, and with the old value back it shows that value
        // as plain text.
        EXPECT_FALSE(entry_of(brick, c.key)->stand_in());
        EXPECT_EQ(entry_of(brick, c.key)->text(), QString::fromStdString(before));
    }
}

TEST_F(LocalMediaTest, ASmallVideoIsKeptWholeAndNamed) {
    const QString file = path(QStringLiteral("clip.mp4"));
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    // The length 12 is given explicitly because the header starts with zero bytes; the file is 12
    // + 3000 = 3012 bytes, which the label shows as "3 KB".
    const QByteArray bytes = QByteArray("\0\0\0\x20" "ftypisom", 12) + QByteArray(3000, 'v');
    out.write(bytes);
    out.close();
    const BrickId video = fresh("video");

    choose(video, "src", file);
    EXPECT_TRUE(dialogs().boxes.empty());
    EXPECT_TRUE(dialogs().last_filters.front().contains(QStringLiteral("*.mp4")));
    // Kept whole: the address holds the base64 of every byte of the file.
    EXPECT_EQ(*doc_at(video).prop("src"), "data:video/mp4;base64," + bytes.toBase64().toStdString());
    EXPECT_EQ(entry_of(video, "src")->text(), QStringLiteral("本地视频 · 3 KB"));
    EXPECT_NE(pages().page().find("<video src=\"data:video/mp4;base64,"), std::string::npos);
}

TEST_F(LocalMediaTest, FilesThatCannotBeUsedAreRefusedAndChangeNothing) {
    // Writes the first bytes, grows the file to size, and returns its path.
    const auto write = [this](const char* name, qint64 size, const QByteArray& start) {
        QFile file(path(QString::fromLatin1(name)));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(start);
        EXPECT_TRUE(file.resize(size));
        return file.fileName();
    };
    const struct {
        const char* name;
        const char* btype;
        QString file;
        const char* title;
        QStringList says;
    } cases[] = {
        {"a text named .png", "img", write("notes.png", 40, "only words, no picture"), "不能用这张图片",
         {QStringLiteral("“notes.png”不是能用的图片")}},
        {"a broken picture", "img", write("broken.png", 2000, QByteArray("\x89PNG\r\n\x1a\n", 8)), "不能用这张图片",
         {QStringLiteral("broken.png")}},
        {"a video over the limit", "video", write("long.mp4", MAX_VIDEO_BYTES + 1024 * 1024, "\0\0\0\x20" "ftyp"),
         "不能用这个视频", {QStringLiteral("“long.mp4”有 21 MB"), QStringLiteral("最大 20 MB")}},
        {"no video at all", "video", write("song.txt", 100, "la la la"), "不能用这个视频",
         {QStringLiteral("“song.txt”不是视频文件")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const BrickId brick = fresh(c.btype);
        const std::string before = *doc_at(brick).prop("src");
        // Cleared so that the count below holds only this case's boxes.
        dialogs().boxes.clear();
        choose(brick, "src", c.file);
        ASSERT_EQ(dialogs().boxes.size(), 1u);
        EXPECT_EQ(dialogs().boxes[0].kind, QStringLiteral("error"));
        EXPECT_EQ(dialogs().boxes[0].title, QString::fromUtf8(c.title));
        for (const QString& words : c.says)
            EXPECT_TRUE(dialogs().boxes[0].text.contains(words)) << dialogs().boxes[0].text.toStdString();
        EXPECT_EQ(*doc_at(brick).prop("src"), before);
        // A refused file adds no step to the history that fresh cleared.
        EXPECT_EQ(doc().undo_stack()->count(), 0);
        EXPECT_FALSE(entry_of(brick, "src")->stand_in());
    }
    // A cancelled chooser neither.
    const BrickId img = fresh("img");
    const std::string before = *doc_at(img).prop("src");
    dialogs().boxes.clear();
    // An empty answer is what a cancelled chooser gives: no box and no change.
    choose(img, "src", QString());
    EXPECT_TRUE(dialogs().boxes.empty());
    EXPECT_EQ(*doc_at(img).prop("src"), before);
    EXPECT_EQ(doc().undo_stack()->count(), 0);
}

// The chooser offers every format that the refusal asks for.
TEST_F(LocalMediaTest, ThePictureFilterListsEveryFormatTheRefusalNames) {
    QFile file(path(QStringLiteral("notes.png")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("only words, no picture");
    file.close();
    const BrickId img = fresh("img");
    dialogs().boxes.clear();
    choose(img, "src", file.fileName());
    ASSERT_EQ(dialogs().boxes.size(), 1u);
    const QString& text = dialogs().boxes[0].text;
    // The refusal reads like "请选 PNG、JPEG、GIF、WebP 或 BMP 图片"; the text between "请选 " and " 图片" is
    // taken, " 或 " is turned into "、", and the result is split into names.
    const qsizetype from = text.indexOf(QStringLiteral("请选 ")) + 3;
    const QStringList names = text.mid(from, text.indexOf(QStringLiteral(" 图片"), from) - from)
                                  .replace(QStringLiteral(" 或 "), QStringLiteral("、"))
                                  .split(QStringLiteral("、"));
    EXPECT_EQ(names, (QStringList{"PNG", "JPEG", "GIF", "WebP", "BMP"})) << text.toStdString();
    // From a filter like "图片 (*.png *.jpg …)", the text after the first '(' loses its closing ')'
    // and is split on spaces; each name in lowercase must appear, for example "*.webp".
    const QStringList patterns = dialogs().last_filters.front().section(QLatin1Char('('), 1).chopped(1).split(QLatin1Char(' '));
    for (const QString& name : names)
        EXPECT_TRUE(patterns.contains(QStringLiteral("*.") + name.toLower())) << name.toStdString();
}

// The label is never part of the value: a key that edits starts a new value,
// keys that only move or copy leave the picture as it is.
TEST_F(LocalMediaTest, TypingOverTheLabelReplacesTheValue) {
    const BrickId img = fresh("img");
    // Far beyond what an entry edits, yet named, not shown read only.
    const std::string kept = "data:image/png;base64," + std::string(1'500'000, 'A');
    // 1,500,000 base64 characters decode to 1,125,000 bytes, which the label shows as 1.1 MB.
    doc().set_prop(img, "src", kept, Document::PropEdit::Choice);
    PropEntry* entry = entry_of(img, "src");
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->stand_in());
    EXPECT_FALSE(entry->too_long());
    EXPECT_FALSE(entry->isReadOnly());
    EXPECT_EQ(entry->text(), QStringLiteral("本地图片 · 1.1 MB"));

    entry->setFocus();
    for (const auto& [key, modifiers] : {std::pair{Qt::Key_End, Qt::NoModifier}, {Qt::Key_Left, Qt::ShiftModifier},
                                         {Qt::Key_C, Qt::ControlModifier}, {Qt::Key_X, Qt::ControlModifier},
                                         {Qt::Key_Shift, Qt::NoModifier}}) {
        // End, Shift+Left, Ctrl+C, Ctrl+X and Shift on its own must each leave the value and its
        // label alone.
        QTest::keyClick(entry, key, modifiers);
        EXPECT_EQ(*doc_at(img).prop("src"), kept) << key;
        EXPECT_TRUE(entry->stand_in()) << key;
    }
    // The first typed character replaces the whole value instead of adding to the label, so the
    // value becomes exactly "cat.png".
    QTest::keyClicks(entry, QStringLiteral("cat.png"));
    EXPECT_EQ(*doc_at(img).prop("src"), "cat.png");
    EXPECT_FALSE(entry->stand_in());
    EXPECT_EQ(entry->text(), QStringLiteral("cat.png"));

    // The typing is one step; undoing it names the picture again.
    doc().undo_stack()->undo();
    // All seven typed characters undo as one step, back to the picture.
    EXPECT_EQ(*doc_at(img).prop("src"), kept);
    EXPECT_TRUE(entry_of(img, "src")->stand_in());

    // Backspace clears it.
    entry = entry_of(img, "src");
    entry->setFocus();
    QTest::keyClick(entry, Qt::Key_Backspace);
    // Backspace on the label empties the value instead of removing one character of it.
    EXPECT_EQ(*doc_at(img).prop("src"), "");
}

}  // namespace
}  // namespace tovani::testing
