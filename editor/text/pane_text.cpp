/*
 * Keeps the pane's text as a shared string plus the start offset of each line, and keeps the two
 * in step through replace, which every edit path ends in. show and type call replace directly, and
 * undo and redo replay stored steps through it. A new page is compared line by line, and only the
 * differing bytes are replaced, from the last hunk back. prepare does that comparison and the line
 * scan on any thread, and adopt installs the result only while version_ is still the one prepare
 * saw.
 */
#include "editor/text/pane_text.h"

#include <algorithm>
#include <atomic>

#include "editor/core/unicode.h"
#include "editor/text/line_diff.h"

namespace tovani {

// Example: from 10, removed 4, inserted 2. Offset 5 stays, 14 becomes 12, and 11 to 13 all go to
// 10. An offset equal to from stays put.
std::size_t PaneText::Change::moved(std::size_t offset) const {
    if (offset <= from) return offset;
    if (offset >= from + removed) return offset - removed + inserted;
    return from;
}

std::size_t PaneText::moved(std::size_t offset, const Changes& changes) {
    for (const Change& change : changes) offset = change.moved(offset);
    return offset;
}

// Only offsets strictly inside a removed range count, so a change's two edges do not. Each later
// change is tested against the offset as the earlier ones moved it.
bool PaneText::replaced(std::size_t offset, const Changes& changes) {
    for (const Change& change : changes) {
        if (offset > change.from && offset < change.from + change.removed) return true;
        offset = change.moved(offset);
    }
    return false;
}

PaneText::PaneText() : text_(std::make_shared<const std::string>()), starts_{0} {}

std::size_t PaneText::line_end(std::size_t line) const {
    return line + 1 < starts_.size() ? starts_[line + 1] - 1 : text_->size();
}

std::string_view PaneText::line(std::size_t line) const {
    return std::string_view(*text_).substr(starts_[line], line_end(line) - starts_[line]);
}

std::string& PaneText::writable() {
    // A handed-over text, or one that another holder still shares, is copied once; after that the
    // same string is written in place.
    if (!own_text_ || text_.use_count() > 1) {
        text_ = std::make_shared<const std::string>(*text_);
        own_text_ = true;
    } else {
        // The last other holder may just have let go on another thread.
        std::atomic_thread_fence(std::memory_order_acquire);
    }
    // Every write bumps version_, so adopt refuses a Prepared made from the text before it.
    ++version_;
    // Made here as a string that may change; shared as const only for reading.
    return const_cast<std::string&>(*text_);
}

namespace {

// What replacing the lines of each hunk, from the last back, changes: within
// the lines only the bytes that differ, on whole characters, so that a
// cursor before or after them on the same line stays where it is.
// Each change comes with where its inserted bytes start in the page.
struct PageChange {
    PaneText::Change change;
    std::size_t in_page;
};

std::vector<PageChange> changes_between(std::string_view text, std::string_view page) {
    std::vector<PageChange> changes;
    const std::vector<LineHunk> hunks = line_hunks(text, page);
    for (auto hunk = hunks.rbegin(); hunk != hunks.rend(); ++hunk) {
        const std::string_view before = text.substr(hunk->old_begin, hunk->old_end - hunk->old_begin);
        const std::string_view after = page.substr(hunk->new_begin, hunk->new_end - hunk->new_begin);
        std::size_t head = common_prefix(before, after);
        head = unicode::character_start(after, head);
        // The suffix may not reach into the prefix, so no byte is counted twice.
        std::size_t tail = common_suffix(before, after, std::min(before.size(), after.size()) - head);
        while (tail > 0 && unicode::is_continuation(after[after.size() - tail])) --tail;
        const std::size_t from = hunk->old_begin + head;
        // For old "int x;\n" and new "int y;\n", head is 4 and tail is 2, so one byte at old_begin
        // + 4 becomes one byte.
        changes.push_back({{from, hunk->old_end - tail - from, after.size() - head - tail}, hunk->new_begin + head});
    }
    return changes;
}

}  // namespace

PaneText::Prepared PaneText::prepare(const std::shared_ptr<const std::string>& before, std::uint64_t version,
                                     std::shared_ptr<const std::string> page) {
    Prepared prepared;
    prepared.version = version;
    for (const PageChange& change : changes_between(*before, *page)) prepared.changes.push_back(change.change);
    const std::string& text = *page;
    prepared.starts.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
    prepared.starts.push_back(0);
    for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1)) {
        // longest is measured without the "\n". The part after the last "\n" is measured after the
        // loop.
        prepared.longest = std::max(prepared.longest, at - prepared.starts.back());
        prepared.starts.push_back(at + 1);
    }
    prepared.longest = std::max(prepared.longest, text.size() - prepared.starts.back());
    prepared.text = std::move(page);
    return prepared;
}

std::optional<PaneText::Changes> PaneText::adopt(Prepared prepared) {
    // Any edit made since prepare read the text makes its changes stale.
    if (prepared.version != version_) return std::nullopt;
    steps_.clear();
    done_ = 0;
    text_ = std::move(prepared.text);
    own_text_ = false;
    starts_ = std::move(prepared.starts);
    longest_ = prepared.longest;
    ++version_;
    return std::move(prepared.changes);
}

std::size_t PaneText::line_of(std::size_t offset) const {
    // Gives the last start not after offset, so an offset right after a "\n" belongs to the next
    // line.
    return static_cast<std::size_t>(std::upper_bound(starts_.begin(), starts_.end(), offset) - starts_.begin()) - 1;
}

PaneText::Changes PaneText::show(std::string_view page) {
    steps_.clear();
    done_ = 0;
    Changes changes;
    // From the last back, so that each change's place in the old text holds.
    for (const auto& [change, in_page] : changes_between(*text_, page))
        changes.push_back(replace(change.from, change.from + change.removed, page.substr(in_page, change.inserted)));
    return changes;
}

PaneText::Change PaneText::replace(std::size_t from, std::size_t to, std::string_view with) {
    const Change change{from, to - from, with.size()};
    // An empty replacement leaves the text, the version and the line starts untouched.
    if (change.removed == 0 && change.inserted == 0) return change;
    const bool whole = from == 0 && to == text_->size();
    writable().replace(from, to - from, with);

    // Starts after a removed "\n" go; those after the change move along;
    // each inserted "\n" brings one.
    const auto first_gone = std::upper_bound(starts_.begin(), starts_.end(), from);
    // Starts in (from, to] follow a removed "\n". For "ab\ncd" with starts {0, 3}, replacing [1,
    // 3) by "X\nY\n" erases 3 and adds 3 and 5.
    const auto first_kept = std::upper_bound(first_gone, starts_.end(), to);
    for (auto start = first_kept; start != starts_.end(); ++start) *start = *start - change.removed + change.inserted;
    std::vector<std::size_t> added;
    for (std::size_t at = with.find('\n'); at != std::string_view::npos; at = with.find('\n', at + 1))
        added.push_back(from + at + 1);
    const auto place = starts_.erase(first_gone, first_kept);
    // The added starts lie in (from, from + inserted] and the shifted kept starts lie beyond that,
    // so the vector stays sorted.
    starts_.insert(place, added.begin(), added.end());

    // The longest line only grows here, except when everything was new:
    // it sets how far the pane may scroll sideways.
    if (whole) longest_ = 0;
    // Only lines touched by the inserted bytes are measured, or every line when the whole text was
    // replaced.
    const std::size_t first = line_of(from), last = whole ? line_count() - 1 : line_of(from + with.size());
    for (std::size_t line = first; line <= last; ++line)
        longest_ = std::max(longest_, line_end(line) - starts_[line]);
    return change;
}

PaneText::Change PaneText::type(std::size_t from, std::size_t to, std::string_view with, bool joins_typing) {
    // A new step drops any steps that were undone.
    steps_.resize(done_);
    Step* last = steps_.empty() ? nullptr : &steps_.back();
    // Joins only a pure insertion placed right where the last step's inserted text ends.
    if (joins_typing && last && from == to && last->from + last->inserted.size() == from) {
        last->inserted.append(with);
    } else {
        steps_.push_back({from, text_->substr(from, to - from), std::string(with)});
    }
    done_ = steps_.size();
    return replace(from, to, with);
}

PaneText::Change PaneText::undo() {
    if (!can_undo()) return {};
    const Step& step = steps_[--done_];
    return replace(step.from, step.from + step.inserted.size(), step.removed);
}

PaneText::Change PaneText::redo() {
    if (!can_redo()) return {};
    const Step& step = steps_[done_++];
    return replace(step.from, step.from + step.removed.size(), step.inserted);
}

// Counts one unit per character and two for a four-byte one. For "a€😀" (1, 3 and 4 bytes), byte 8
// is index 4.
int utf16_index(std::string_view text, std::size_t bytes) {
    int index = 0;
    for (std::size_t at = 0; at < bytes && at < text.size(); ++at) {
        const auto byte = static_cast<unsigned char>(text[at]);
        if (!unicode::is_continuation(text[at])) index += byte >= 0xF0 ? 2 : 1;  // four bytes are a surrogate pair
    }
    return index;
}

std::size_t utf8_offset(std::string_view text, int utf16) {
    std::size_t at = 0;
    // Steps one whole character at a time, so an index inside a surrogate pair lands after it:
    // index 3 in "a€😀" gives byte 8.
    for (int index = 0; at < text.size() && index < utf16;) {
        const auto byte = static_cast<unsigned char>(text[at]);
        index += byte >= 0xF0 ? 2 : 1;
        ++at;
        while (at < text.size() && unicode::is_continuation(text[at])) ++at;
    }
    return at;
}

}  // namespace tovani
