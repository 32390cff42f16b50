#include "editor/recovery/journal_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string_view>

#include <nlohmann/json.hpp>

#include "editor/projects/file_descriptor.h"
#include "editor/projects/project_file.h"

namespace tovani {

namespace {

// The member as it stands in the file: last in the page's node, two blanks in.
constexpr std::string_view MEMBER = "\n  \"project_file\": ";
constexpr std::string_view NODE_END = "\n}";
// A path is at most 4096 bytes; escaped, it may take a few times that.
constexpr off_t TAIL_BYTES = 64 * 1024;

}  // namespace

std::string journal_text(const Brick& root, const std::string& project_file) {
    std::string text = project_text(root);
    if (project_file.empty() || !std::string_view(text).ends_with(NODE_END)) return text;
    std::string value;
    try {
        value = nlohmann::json(project_file).dump();
    } catch (const nlohmann::json::exception&) {
        return text;  // a path that is no UTF-8 cannot be written down; the work itself can
    }
    std::string member = ",";
    member += MEMBER;
    member += value;
    text.insert(text.size() - NODE_END.size(), member);
    return text;
}

void write_journal_file(const std::string& path, const Brick& root, const std::string& project_file) {
    write_project_text(path, journal_text(root, project_file));
}

std::string remembered_project_file(const std::string& path) {
    Fd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    struct stat st {};
    if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
    const off_t length = std::min<off_t>(st.st_size, TAIL_BYTES);
    std::string tail(static_cast<std::size_t>(length), '\0');
    if (::pread(fd.get(), tail.data(), tail.size(), st.st_size - length) != length) return {};

    const std::string_view text = tail;
    if (!text.ends_with(NODE_END)) return {};
    const auto at = text.rfind(MEMBER);
    if (at == std::string_view::npos) return {};
    const std::string_view value = text.substr(at + MEMBER.size(), text.size() - NODE_END.size() - at - MEMBER.size());
    try {
        const nlohmann::json parsed = nlohmann::json::parse(value);
        if (parsed.is_string()) return parsed.get<std::string>();
    } catch (const nlohmann::json::exception&) {
    }
    return {};
}

}  // namespace tovani
