/*
 * Keeps a pane's text with an index of line starts, the widest line's width and an undo list. show
 * brings in a new page by line diff, replaces only the differing bytes of each hunk, and clears
 * the undo list. type records an edit as a step that undo and redo play back through replace,
 * which alone changes the text and the index. Each edit returns Change records that callers can
 * carry offsets across with moved. The free functions convert between UTF-8 byte offsets and
 * UTF-16 indices.
 */
#include "editor/views/pane_text.h"

#include <algorithm>

#include "editor/core/unicode.h"
#include "editor/views/line_diff.h"

namespace tovani {

// Offsets at or before the change stay, those past the removed bytes shift by the size difference,
// and those inside collapse to its start: with from 4, removed 3 and inserted 5, offset 10 becomes
// 12 and offset 5 becomes 4.
std::size_t PaneText::Change::moved(std::size_t offset) const {
    if (offset <= from) return offset;
    if (offset >= from + removed) return offset - removed + inserted;
    return from;
}

// Each change applies to the offset already moved by those before it; show returns its changes
// last hunk first, so each still fits.
std::size_t PaneText::moved(std::size_t offset, const Changes& changes) {
    for (const Change& change : changes) offset = change.moved(offset);
    return offset;
}

// Only offsets strictly inside a removed range count; its two ends survive.
bool PaneText::replaced(std::size_t offset, const Changes& changes) {
    for (const Change& change : changes) {
        if (offset > change.from && offset < change.from + change.removed) return true;
        offset = change.moved(offset);
    }
    return false;
}

// The first line starts at 0, so starts_ is never empty and line_of never falls below zero.
PaneText::PaneText() : starts_{0} {}

std::size_t PaneText::line_end(std::size_t line) const {
    return line + 1 < starts_.size() ? starts_[line + 1] - 1 : text_.size();
}

std::string_view PaneText::line(std::size_t line) const {
    return std::string_view(text_).substr(starts_[line], line_end(line) - starts_[line]);
}

std::size_t PaneText::line_of(std::size_t offset) const {
    // Takes the last start not greater than offset, so an offset on a '\n' belongs to the line
    // that '\n' ends.
    return static_cast<std::size_t>(std::upper_bound(starts_.begin(), starts_.end(), offset) - starts_.begin()) - 1;
}

PaneText::Changes PaneText::show(std::string_view page) {
    steps_.clear();
    done_ = 0;
    Changes changes;
    const std::vector<LineHunk> hunks = line_hunks(text_, page);
    // From the last back, so that each hunk's place in the old text holds.
    for (auto hunk = hunks.rbegin(); hunk != hunks.rend(); ++hunk) {
        const std::string_view before = std::string_view(text_).substr(hunk->old_begin, hunk->old_end - hunk->old_begin);
        const std::string_view after = page.substr(hunk->new_begin, hunk->new_end - hunk->new_begin);
        // Within the lines only the bytes that differ, on whole characters:
        // a cursor before or after them on the same line stays where it is.
        std::size_t head = common_prefix(before, after);
        head = unicode::character_start(after, head);
        // The suffix may not reach into the prefix: for before "aa" and after "aaa", head is 2,
        // tail is 0, and the change inserts one "a".
        std::size_t tail = common_suffix(before, after, std::min(before.size(), after.size()) - head);
        while (tail > 0 && unicode::is_continuation(after[after.size() - tail])) --tail;
        changes.push_back(replace(hunk->old_begin + head, hunk->old_end - tail,
                                  after.substr(head, after.size() - head - tail)));
    }
    return changes;
}

PaneText::Change PaneText::replace(std::size_t from, std::size_t to, std::string_view with) {
    const Change change{from, to - from, with.size()};
    if (change.removed == 0 && change.inserted == 0) return change;
    const bool whole = from == 0 && to == text_.size();
    text_.replace(from, to - from, with);

    // Starts after a removed "\n" go; those after the change move along;
    // each inserted "\n" brings one.
    const auto first_gone = std::upper_bound(starts_.begin(), starts_.end(), from);
    // Starts in (from, to] followed a removed '\n'. For "ab\ncd", replace(1, 4, "X\nY") drops
    // start 3, and the inserted '\n' adds 3 again for "aX\nYd".
    const auto first_kept = std::upper_bound(first_gone, starts_.end(), to);
    for (auto start = first_kept; start != starts_.end(); ++start) *start = *start - change.removed + change.inserted;
    std::vector<std::size_t> added;
    for (std::size_t at = with.find('\n'); at != std::string_view::npos; at = with.find('\n', at + 1))
        added.push_back(from + at + 1);
    const auto place = starts_.erase(first_gone, first_kept);
    starts_.insert(place, added.begin(), added.end());

    // The longest line only grows here, except when everything was new:
    // it sets how far the pane may scroll sideways.
    if (whole) longest_ = 0;
    // Only the lines the new text spans can have grown, unless everything was replaced, when every
    // line is measured afresh.
    const std::size_t first = line_of(from), last = whole ? line_count() - 1 : line_of(from + with.size());
    for (std::size_t line = first; line <= last; ++line)
        longest_ = std::max(longest_, line_end(line) - starts_[line]);
    return change;
}

PaneText::Change PaneText::type(std::size_t from, std::size_t to, std::string_view with, bool joins_typing) {
    // A new edit drops the undone steps that redo could have replayed.
    steps_.resize(done_);
    Step* last = steps_.empty() ? nullptr : &steps_.back();
    // A plain insertion right where the last step's insertion ended joins that step, so one undo
    // takes back a typed run.
    if (joins_typing && last && from == to && last->from + last->inserted.size() == from) {
        last->inserted.append(with);
    } else {
        steps_.push_back({from, text_.substr(from, to - from), std::string(with)});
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

int utf16_index(std::string_view text, std::size_t bytes) {
    int index = 0;
    for (std::size_t at = 0; at < bytes && at < text.size(); ++at) {
        const auto byte = static_cast<unsigned char>(text[at]);
        // Continuation bytes count nothing, so an offset in the middle of a character still counts
        // that character.
        if (!unicode::is_continuation(text[at])) index += byte >= 0xF0 ? 2 : 1;  // four bytes are a surrogate pair
    }
    return index;
}

std::size_t utf8_offset(std::string_view text, int utf16) {
    std::size_t at = 0;
    // A target index inside a surrogate pair lands after the whole character.
    for (int index = 0; at < text.size() && index < utf16;) {
        const auto byte = static_cast<unsigned char>(text[at]);
        index += byte >= 0xF0 ? 2 : 1;
        ++at;
        while (at < text.size() && unicode::is_continuation(text[at])) ++at;
    }
    return at;
}

}  // namespace tovani
