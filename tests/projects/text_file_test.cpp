#include "editor/projects/text_file.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "editor/core/errors.h"
#include "editor/projects/project_file.h"
#include "tests/support/builtin_catalogue.h"
#include "tests/projects/read_helpers.h"

using tovani::testing::builtin_catalogue;

namespace tovani {
namespace {

using testing::read_project_file;
using testing::project_text;
using testing::write_project_file;
using testing::TestBrick;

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

// A save killed half-way leaves its temporary file; the next write into the
// folder removes it, but never one that a writer still holds or has just made.
TEST_F(TextFileTest, AWriteRemovesTheTemporaryFilesOfKilledWrites) {
    const std::string killed = path(".p.brick.tmp-123"), other_killed = path(".other.html.tmp-9");
    const std::string held = path(".q.brick.tmp-456"), fresh = path(".r.brick.tmp-789");
    const std::string lookalike = path(".notes.tmp-draft");
    for (const std::string& p : {killed, other_killed, held, fresh, lookalike}) put(p, "half");
    const auto old = fs::file_time_type::clock::now() - std::chrono::minutes(1);
    for (const std::string& p : {killed, other_killed, held, lookalike}) fs::last_write_time(p, old);
    const int holder = ::open(held.c_str(), O_RDONLY);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);

    write_text_file_atomically(path("p.brick"), "{}");
    EXPECT_FALSE(fs::exists(killed));
    EXPECT_FALSE(fs::exists(other_killed));
    EXPECT_TRUE(fs::exists(held));
    EXPECT_TRUE(fs::exists(fresh));
    EXPECT_TRUE(fs::exists(lookalike));
    ::close(holder);
}

TEST_F(TextFileTest, ProjectFileRoundTripAndUnreadableFileIsAProjectError) {
    TestBrick root = testing::make("page");
    testing::add(root, "body", testing::make("h2"));
    write_project_file(path("p.brick"), *root);
    EXPECT_EQ(read_text_file(path("p.brick")), project_text(*root));
    EXPECT_EQ(project_text(*read_project_file(builtin_catalogue(), path("p.brick"))), project_text(*root));
    EXPECT_THROW(read_project_file(builtin_catalogue(), path("missing.brick")), ProjectError);
}

}  // namespace
}  // namespace tovani
