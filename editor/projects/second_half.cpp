#include "editor/projects/second_half.h"

#include <unistd.h>

#include <string>
#include <string_view>
#include <system_error>

namespace tovani {
namespace {

// Smaller files read in less time than a thread takes to pay off.
constexpr off_t kSplitFrom = off_t{4} << 20;

// The offset of a child of a page slot as the editor lays it out (a line
// of its '{' at six blanks, then its type at eight) in the 64 KiB after
// `from`, or -1. A line break cannot stand inside a JSON string, so the
// line is structure; whether it is a page slot's child the main reader
// sees when it gets there.
off_t top_child_after(int fd, off_t from) {
    static constexpr std::string_view kLine = "\n      {\n        \"btype\": \"";
    std::string chunk(std::size_t{64} << 10, '\0');
    const ssize_t n = ::pread(fd, chunk.data(), chunk.size(), from);
    if (n <= 0) return -1;
    chunk.resize(static_cast<std::size_t>(n));
    const std::size_t at = chunk.find(kLine);
    return at == std::string::npos ? -1 : from + static_cast<off_t>(at) + 7;
}

}  // namespace

SecondHalfThread::SecondHalfThread(int fd, off_t size, SecondHalf& half, BrickStore::Batch batch, ReadRun read_run)
    : half_(half) {
    if (size < kSplitFrom) return;
    half.start = top_child_after(fd, size / 2);
    if (half.start < 0) return;
    half.batch.emplace(std::move(batch));
    try {
        half.thread = std::thread([&half, read_run = std::move(read_run)] {
            try {
                half.end = read_run(half.start, half.stop, *half.batch, half.bricks);
                half.read = true;
            } catch (...) {
                // Declined, or out of memory: the main reader reads these bricks itself.
            }
        });
    } catch (const std::system_error&) {
        half.start = -1;  // no thread: one reader does it all
    }
}

SecondHalfThread::~SecondHalfThread() {
    half_.stop = true;
    if (half_.thread.joinable()) half_.thread.join();
}

}  // namespace tovani
