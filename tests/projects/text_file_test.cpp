#include "editor/projects/text_file.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <fstream>

#include "editor/core/errors.h"
#include "editor/projects/project_file.h"
#include "editor/projects/stale_temp_files.h"
#include "tests/support/builtin_catalogue.h"

using tovani::testing::builtin_catalogue;

namespace tovani {
namespace {

namespace fs = std::filesystem;

class TextFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/tovani-text-file-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(dir_);
    }
    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    static void put(const std::string& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }
    std::size_t entries() const { return std::distance(fs::directory_iterator(dir_), fs::directory_iterator{}); }

    fs::path dir_;
};

std::string message_of(const std::function<void()>& action) {
    try {
        action();
    } catch (const TovaniError& e) {
        return e.what();
    }
    return "(no failure)";
}

// A write that waits for the disk renames over the old file; one that does
// not swaps the two and removes the old one: both must leave the same files.
constexpr ToDisk kBothWays[] = {ToDisk::Now, ToDisk::Later};

TEST_F(TextFileTest, WritesReplacesAndReadsBackExactBytes) {
    for (const ToDisk to_disk : kBothWays) {
        const std::string p = path("页面.html");
        const std::string text = std::string("第一行\n\0第二行\r\n", 22);
        write_text_file_atomically(p, text, to_disk);
        EXPECT_EQ(read_text_file(p), text);
        write_text_file_atomically(p, "short", to_disk);
        EXPECT_EQ(read_text_file(p), "short");
        EXPECT_EQ(entries(), 1u);  // no temporary and no old file left behind
        fs::remove(p);
    }
}

TEST_F(TextFileTest, KeepsPermissionsOfAnExistingFile) {
    for (const ToDisk to_disk : kBothWays) {
        const std::string p = path("a.brick");
        put(p, "old");
        ::chmod(p.c_str(), 0640);
        write_text_file_atomically(p, "new", to_disk);
        struct stat st {};
        ASSERT_EQ(::stat(p.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0640u);
        fs::remove(p);
    }
}

TEST_F(TextFileTest, WritesThroughASymbolicLink) {
    for (const ToDisk to_disk : kBothWays) {
        const std::string real = path("real.brick"), link = path("link.brick");
        put(real, "old");
        fs::create_symlink(real, link);
        write_text_file_atomically(link, "new", to_disk);
        EXPECT_TRUE(fs::is_symlink(link));
        EXPECT_EQ(read_text_file(real), "new");
        EXPECT_EQ(entries(), 2u);
        fs::remove(link);
        fs::remove(real);
    }
}

TEST_F(TextFileTest, FailedWriteLeavesTheOldFileAndNoTemporary) {
    const std::string p = path("keep.brick");
    put(p, "old content");
    if (::geteuid() != 0) {  // root writes anywhere
        fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
        const std::string message = message_of([&] { write_text_file_atomically(p, "new"); });
        EXPECT_EQ(message, "写不了文件：" + p + "（没有权限）");
        fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add);
        EXPECT_EQ(read_text_file(p), "old content");
    }
    const std::string folder = path("folder");
    fs::create_directory(folder);
    put(folder + "/inside", "x");
    EXPECT_EQ(message_of([&] { write_text_file_atomically(folder, "new"); }), "写不了文件：" + folder + "（这是一个文件夹）");
    EXPECT_EQ(read_text_file(folder + "/inside"), "x");
    EXPECT_EQ(message_of([&] { write_text_file_atomically(path("nowhere/x.html"), "new"); }),
              "写不了文件：" + path("nowhere/x.html") + "（文件或文件夹不存在）");
    EXPECT_EQ(read_text_file(p), "old content");
    EXPECT_EQ(entries(), 2u);
}

TEST_F(TextFileTest, ReadFailuresNameThePath) {
    EXPECT_EQ(message_of([&] { read_text_file(path("missing.brick")); }),
              "打不开文件：" + path("missing.brick") + "（文件或文件夹不存在）");
    EXPECT_EQ(message_of([&] { read_text_file(dir_.string()); }), "打不开文件：" + dir_.string() + "（这是一个文件夹）");

    // A pipe would block the open, a device or a huge file the reading.
    const std::string pipe = path("pipe.brick");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    EXPECT_EQ(message_of([&] { read_text_file(pipe); }), "打不开文件：" + pipe + "（不是普通文件）");
    EXPECT_EQ(message_of([&] { read_text_file("/dev/zero"); }), "打不开文件：/dev/zero（不是普通文件）");
    const std::string huge = path("huge.brick");
    put(huge, "");
    fs::resize_file(huge, MAX_TEXT_FILE_BYTES + 1);  // sparse: costs no disk
    EXPECT_EQ(message_of([&] { read_text_file(huge); }), "打不开文件：" + huge + "（文件太大，超过 1024 MB）");
}

// A save killed half-way leaves its temporary file; the next write of the
// same file removes it. Everything else stays: a write that still holds its
// file or has just made it, other programs' files, the temporary files of
// other projects and of other users, and whatever is named like ours but is
// no file of ours (a link, a folder, a pipe).
TEST_F(TextFileTest, AWriteRemovesOnlyItsOwnKilledTemporaryFiles) {
    enum Kind { File, Held, Fresh, Link, HardLink, Folder, Pipe, OtherUser };
    struct Case {
        const char* name;
        Kind kind;
        bool removed;
    };
    const Case cases[] = {
        {".作品.brick.tovani-save-123-0000000000000abc", File, true},
        {".作品.brick.tovani-save-456-00000000000000de", Held, false},
        {".作品.brick.tovani-save-789-00000000000000f1", Fresh, false},
        {".论文.docx.tmp-3", File, false},
        {".作品.brick.tmp-123", File, false},
        {".作品.brick.swp", File, false},
        {".其他.brick.tovani-save-123-0000000000000abc", File, false},
        {".作品.brick.tovani-save-x-0000000000000abc", File, false},
        {".作品.brick.tovani-save-12-notours", File, false},
        {".作品.brick.tovani-save-1-0000000000000001", Link, false},
        {".作品.brick.tovani-save-5-0000000000000005", HardLink, false},
        {".作品.brick.tovani-save-2-0000000000000002", Folder, false},
        {".作品.brick.tovani-save-3-0000000000000003", Pipe, false},
        {".作品.brick.tovani-save-4-0000000000000004", OtherUser, false},
    };
    const std::string elsewhere = path("elsewhere");
    fs::create_directory(elsewhere);
    const std::string victim = elsewhere + "/论文.docx";
    put(victim, "不是我们的");
    const auto old = fs::file_time_type::clock::now() - std::chrono::minutes(1);
    int holder = -1;
    for (const Case& c : cases) {
        const std::string p = path(c.name);
        switch (c.kind) {
        case Link: fs::create_symlink(victim, p); continue;
        case HardLink: fs::create_hard_link(victim, p); break;
        case Folder: fs::create_directory(p); put(p + "/inside", "x"); break;
        case Pipe: ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); break;
        default: put(p, "half");
        }
        if (c.kind != Fresh) fs::last_write_time(p, old);
        if (c.kind == Held) {
            holder = ::open(p.c_str(), O_RDONLY);
            ASSERT_EQ(::flock(holder, LOCK_EX), 0);
        }
        if (c.kind == OtherUser && ::chown(p.c_str(), 65534, 65534) != 0) fs::remove(p);  // not root: no such file
    }

    write_text_file_atomically(path("作品.brick"), "{}");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool exists = fs::exists(fs::symlink_status(path(c.name)));
        if (c.kind == OtherUser && ::geteuid() != 0) continue;
        EXPECT_EQ(exists, !c.removed);
    }
    EXPECT_EQ(read_text_file(victim), "不是我们的");
    EXPECT_EQ(read_text_file(path(".作品.brick.tovani-save-2-0000000000000002/inside")), "x");
    EXPECT_EQ(read_text_file(path("作品.brick")), "{}");
    // The write itself left nothing behind.
    std::set<std::string> expected = {"作品.brick", "elsewhere"};
    for (const Case& c : cases)
        if (!c.removed) expected.insert(c.name);
    for (const auto& entry : fs::directory_iterator(dir_))
        EXPECT_TRUE(expected.contains(entry.path().filename().string())) << entry.path();
    ::close(holder);
}

// The name carries the target's name, the mark, the process and a random
// part; a long name is cut so the whole fits 255 bytes, at a character's
// boundary, the same way for every write of the same file.
TEST_F(TextFileTest, TemporaryNamesAreMarkedAndFitTheFileSystem) {
    EXPECT_EQ(temp_file_name("作品.brick", 4321, 0xabcULL), ".作品.brick.tovani-save-4321-0000000000000abc");
    EXPECT_TRUE(is_temp_file_of(".作品.brick.tovani-save-4321-0000000000000abc", "作品.brick"));
    EXPECT_TRUE(is_temp_file_of(".作品.brick.tovani-save-4321-0000000000000abc", ""));
    EXPECT_FALSE(is_temp_file_of(".作品.brick.tovani-save-4321-0000000000000abc", "品.brick"));
    EXPECT_FALSE(is_temp_file_of(".论文.docx.tmp-3", ""));

    std::string long_name;
    while (long_name.size() < 240) long_name += "长";
    long_name += ".brick";  // 246 bytes: with the mark, too long for a name
    const std::string temp = temp_file_name(long_name, 2147483647, ~0ULL);
    EXPECT_LE(temp.size(), 255u);
    EXPECT_TRUE(temp.starts_with(".长长"));
    EXPECT_TRUE(temp.ends_with("长.tovani-save-2147483647-ffffffffffffffff")) << "cut between characters";
    EXPECT_TRUE(is_temp_file_of(temp, long_name));
    // Written there, it is a real name the file system takes.
    write_text_file_atomically(path(long_name), "{}");
    EXPECT_EQ(read_text_file(path(long_name)), "{}");
}

TEST_F(TextFileTest, ProjectFileRoundTripAndUnreadableFileIsAProjectError) {
    BrickPtr root = Brick::create(builtin_catalogue(), "page");
    root->append_child("body", Brick::create(builtin_catalogue(), "h2"));
    write_project_file(path("p.brick"), *root);
    EXPECT_EQ(read_text_file(path("p.brick")), project_text(*root));
    EXPECT_EQ(project_text(*read_project_file(builtin_catalogue(), path("p.brick"))), project_text(*root));
    EXPECT_THROW(read_project_file(builtin_catalogue(), path("missing.brick")), ProjectError);
}

}  // namespace
}  // namespace tovani
