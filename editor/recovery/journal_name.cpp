#include "editor/recovery/journal_name.h"

#include <cerrno>
#include <charconv>
#include <climits>
#include <csignal>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace tovani {

namespace {

constexpr std::string_view PREFIX = "journal-";
// The boot time is known to the second: a process started this long after a
// name was taken may still be the one that took it.
constexpr long long START_SLACK_MS = 2000;

std::optional<std::string> read_small_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The numbers between "journal-" and the first '.', or nothing for another name.
std::optional<std::vector<unsigned long long>> name_numbers(std::string_view name) {
    if (!name.starts_with(PREFIX)) return std::nullopt;
    name.remove_prefix(PREFIX.size());
    const auto dot = name.find('.');
    if (dot == std::string_view::npos) return std::nullopt;
    name = name.substr(0, dot);
    std::vector<unsigned long long> numbers;
    for (;;) {
        const auto dash = name.find('-');
        const std::string_view part = name.substr(0, dash);
        unsigned long long value = 0;
        const auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
        if (part.empty() || ec != std::errc() || end != part.data() + part.size()) return std::nullopt;
        numbers.push_back(value);
        if (dash == std::string_view::npos) break;
        name.remove_prefix(dash + 1);
    }
    return numbers;
}

// Whether a process with this id exists, for when /proc does not show it.
bool process_exists(pid_t pid) { return ::kill(pid, 0) == 0 || errno == EPERM; }

// When the system started, in milliseconds since 1970.
std::optional<long long> boot_time_ms() {
    const auto stat = read_small_file("/proc/stat");
    if (!stat) return std::nullopt;
    const auto at = stat->find("\nbtime ");
    if (at == std::string::npos) return std::nullopt;
    const char* first = stat->data() + at + 7;
    long long seconds = 0;
    const auto [end, ec] = std::from_chars(first, stat->data() + stat->size(), seconds);
    if (ec != std::errc() || end == first) return std::nullopt;
    return seconds * 1000;
}

}  // namespace

std::optional<unsigned long long> process_start_ticks(pid_t pid) {
    if (pid <= 0) return std::nullopt;
    const auto stat = read_small_file("/proc/" + std::to_string(pid) + "/stat");
    if (!stat) return std::nullopt;
    // "PID (NAME) STATE PPID …": the name may hold blanks and ')', so the
    // fields are counted from its last ')'. The start is field 22.
    const auto name_end = stat->rfind(')');
    if (name_end == std::string::npos) return std::nullopt;
    std::istringstream fields(stat->substr(name_end + 1));
    std::string field;
    for (int number = 3; number <= 22; ++number)
        if (!(fields >> field)) return std::nullopt;
    unsigned long long ticks = 0;
    const auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), ticks);
    if (ec != std::errc() || end != field.data() + field.size()) return std::nullopt;
    return ticks;
}

ProcessStart this_process() {
    const pid_t pid = ::getpid();
    return {pid, process_start_ticks(pid).value_or(0)};
}

std::string journal_file_name(const ProcessStart& writer, long long ms, int counter, const std::string& suffix) {
    return std::string(PREFIX) + std::to_string(writer.pid) + "-" + std::to_string(writer.start_ticks) + "-" +
           std::to_string(ms) + "-" + std::to_string(counter) + suffix;
}

JournalWriter journal_writer(const std::string& file_name) {
    const auto numbers = name_numbers(file_name);
    if (!numbers || (numbers->size() != 3 && numbers->size() != 4)) return JournalWriter::Unnamed;
    const unsigned long long id = (*numbers)[0];
    if (id == 0 || id > static_cast<unsigned long long>(INT_MAX)) return JournalWriter::Unnamed;
    const auto pid = static_cast<pid_t>(id);

    const std::optional<unsigned long long> start = process_start_ticks(pid);
    if (!start) return process_exists(pid) ? JournalWriter::Running : JournalWriter::Gone;
    if (numbers->size() == 4) return *start == (*numbers)[1] ? JournalWriter::Running : JournalWriter::Gone;

    // An older name has no start: a process that started after the name was
    // taken has only been given the same id.
    const long long taken_ms = static_cast<long long>((*numbers)[1]);
    const std::optional<long long> boot = boot_time_ms();
    const long tick = ::sysconf(_SC_CLK_TCK);
    if (!boot || tick <= 0) return JournalWriter::Running;
    const long long started_ms = *boot + static_cast<long long>(*start * 1000 / static_cast<unsigned long long>(tick));
    return started_ms <= taken_ms + START_SLACK_MS ? JournalWriter::Running : JournalWriter::Gone;
}

}  // namespace tovani
