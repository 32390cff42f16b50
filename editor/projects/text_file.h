#pragma once
// Whole-file reading and crash-safe writing of the editor's text files
// (projects and exported pages). Failures are TovaniErrors in the product's
// words, naming the path.

#include <cstdint>
#include <string>

namespace tovani {

// Larger files are refused rather than read: a guard against reading a
// wrong file by mistake. Every project the editor writes stays below it
// (write_project_file refuses the rest).
inline constexpr std::uintmax_t MAX_TEXT_FILE_BYTES = std::uintmax_t{1} << 30;

// The file's bytes, unchanged. Throws TovaniError "打不开文件：<path>（reason）"
// when the file is missing, unreadable, a folder, not a regular file (a pipe
// or a device) or larger than MAX_TEXT_FILE_BYTES.
std::string read_text_file(const std::string& path);

// Whether a write waits until its bytes are on the disk before it renames.
// `Later` leaves that to the system: still atomic for every reader, but after
// a power cut the file may hold the old content or none. For output that can
// be made again (the page tovani-render writes), where the wait is most of
// the write.
enum class ToDisk { Now, Later };

// Replaces the file with `text`: the bytes go to a new file beside the target
// (".NAME.tovani-save-PID-RANDOM", locked until it is renamed), are flushed
// to disk (unless `Later`), and only then renamed over the target, so the
// target holds either its old content or the complete new one. A symbolic
// link is followed and its destination replaced; an existing file keeps its
// permissions. The temporary files of earlier writes of the same target that
// were killed half-way are removed first (stale_temp_files.h). On failure the
// temporary file is removed, the old file is left as it was, and a
// TovaniError "写不了文件：<path>（reason）" is thrown.
void write_text_file_atomically(const std::string& path, const std::string& text, ToDisk to_disk = ToDisk::Now);

}  // namespace tovani
