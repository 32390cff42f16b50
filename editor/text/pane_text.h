#pragma once
// The text of the code pane: one UTF-8 string and where each of its "\n"
// lines starts, with the steps the user typed since the last page.
//
// A page of a million bricks is some 40 MB of text in a million lines; a
// rich text document would spend hundreds of bytes on each line. Here a
// line costs one offset, and a new page replaces only the bytes of the
// lines that differ (line_diff.h), so a small edit of the tree is a small
// change here too.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tovani {

class PaneText {
public:
    // What one replacement did: `removed` bytes at `from` became `inserted`.
    struct Change {
        std::size_t from = 0, removed = 0, inserted = 0;
        // Where `offset` of the text before lands afterwards: before the
        // change it stays, after it it moves along, inside it it goes to
        // the change's start.
        std::size_t moved(std::size_t offset) const;
    };
    // Changes made one after another, each in the text the one before left.
    using Changes = std::vector<Change>;
    static std::size_t moved(std::size_t offset, const Changes& changes);
    // Whether one of the changes took away the bytes around `offset`.
    static bool replaced(std::size_t offset, const Changes& changes);

    PaneText();

    const std::string& text() const { return *text_; }
    std::size_t size() const { return text_->size(); }
    // The text as it is now, for reading on another thread: the pane writes
    // a copy of its own if it changes while the other thread reads.
    std::shared_ptr<const std::string> shared_text() const { return text_; }
    // Changes with every change of the text.
    std::uint64_t version() const { return version_; }

    // Lines end at "\n"; a text ending in "\n" has an empty last line.
    std::size_t line_count() const { return starts_.size(); }
    std::size_t line_start(std::size_t line) const { return starts_[line]; }
    // The offset of the line's "\n", or the text's end for the last line.
    std::size_t line_end(std::size_t line) const;
    std::string_view line(std::size_t line) const;
    std::size_t line_of(std::size_t offset) const;
    // At least the length in bytes of the longest line.
    std::size_t longest_line() const { return longest_; }

    // The text becomes `page`. Forgets the typed steps: there is nothing of
    // an old page to take back.
    Changes show(std::string_view page);

    // The same in two halves, for a large page: `prepare` does the work on
    // any thread, from the text it had (`shared_text`, `version`) and the
    // page, whose text it keeps without a copy; `adopt` takes the result at
    // once, unless the text changed since (then it returns nothing, and the
    // page must be prepared again).
    struct Prepared {
        std::uint64_t version = 0;
        std::shared_ptr<const std::string> text;
        std::vector<std::size_t> starts;
        std::size_t longest = 0;
        Changes changes;
    };
    static Prepared prepare(const std::shared_ptr<const std::string>& before, std::uint64_t version,
                            std::shared_ptr<const std::string> page);
    std::optional<Changes> adopt(Prepared prepared);

    // The user's replacement of [from, to) by `with`, a step of the pane's
    // undo. A key typed right after the previous one joins its step.
    Change type(std::size_t from, std::size_t to, std::string_view with, bool joins_typing = false);
    bool can_undo() const { return done_ > 0; }
    bool can_redo() const { return done_ < steps_.size(); }
    // Takes back the last step, or does the one taken back again.
    Change undo();
    Change redo();

private:
    struct Step {
        std::size_t from;
        std::string removed, inserted;
    };

    Change replace(std::size_t from, std::size_t to, std::string_view with);
    // The text for writing: a copy of its own when another holds it.
    std::string& writable();

    std::shared_ptr<const std::string> text_;
    bool own_text_ = true;  // text_ was made here, not handed over
    std::uint64_t version_ = 0;
    std::vector<std::size_t> starts_;  // the first offset of each line
    std::size_t longest_ = 0;
    std::vector<Step> steps_;
    std::size_t done_ = 0;  // steps_[0, done_) are in the text
};

// The UTF-16 index of byte `bytes` of UTF-8 `text`, and back; both count
// whole characters, as Qt's strings and text layouts do.
int utf16_index(std::string_view text, std::size_t bytes);
std::size_t utf8_offset(std::string_view text, int utf16);

}  // namespace tovani
