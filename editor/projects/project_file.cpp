/*
 * Writes a brick tree as project text and reads project text back into bricks. ProjectWriter walks
 * from the root through the BrickReader and appends each brick's btype, props, slots and set marks
 * straight to one string, and can report its progress through an atomic counter. Each read entry
 * point tries the quick reader first and falls back to the careful one when that gives nothing;
 * for a file, the fallback loads the whole text first. Saving builds the entire text and checks
 * its size before writing it.
 */
#include "editor/projects/project_file.h"

#include <atomic>
#include <optional>

#include "editor/core/unicode.h"
#include "editor/projects/careful_reader.h"
#include "editor/projects/project_reader.h"
#include "editor/projects/text_file.h"

namespace tovani {

namespace {

// The file text is written straight from the bricks, in the form the JSON
// library's dump(2) gives for the same nodes: building the JSON value first
// costs more than the writing itself on large pages.
class ProjectWriter {
public:
    // `written` may be null; every store to it is guarded, so writing works the same without a
    // progress counter.
    ProjectWriter(const BrickReader& bricks, std::atomic<std::size_t>* written) : bricks_(bricks), written_(written) {}
    std::string text(const Brick& root) {
        write_node(root, 0);
        // The final count is stored after the whole tree, since write_node only reports every
        // 4096th brick.
        if (written_) written_->store(count_, std::memory_order_relaxed);
        return std::move(out_);
    }

private:
    // Two blanks per level: depth 3 gives a line break and six blanks.
    void newline(int depth) {
        out_ += '\n';
        out_.append(static_cast<std::size_t>(depth) * 2, ' ');
    }

    void write_string(std::string_view value) {
        // Invalid UTF-8 would make a file nobody can open.
        if (!unicode::is_valid_utf8(value)) throw TovaniError("工程里有不是有效 UTF-8 的文字，无法保存");
        static constexpr char kHex[] = "0123456789abcdef";
        out_ += '"';
        // Plain characters go out in runs; only quotes, backslashes and
        // control characters are escaped.
        std::size_t run = 0;
        // `run` is where the pending plain bytes start; bytes of 0x20 and above, UTF-8 sequences
        // included, pass through unescaped.
        for (std::size_t i = 0; i < value.size(); ++i) {
            const char c = value[i];
            if (static_cast<unsigned char>(c) >= 0x20 && c != '"' && c != '\\') continue;
            // The pending run goes out before the escape that ends it.
            out_.append(value, run, i - run);
            run = i + 1;
            switch (c) {
            case '"': out_ += "\\\""; break;
            case '\\': out_ += "\\\\"; break;
            case '\b': out_ += "\\b"; break;
            case '\f': out_ += "\\f"; break;
            case '\n': out_ += "\\n"; break;
            case '\r': out_ += "\\r"; break;
            case '\t': out_ += "\\t"; break;
            default:
                out_ += "\\u00";
                out_ += kHex[(c >> 4) & 0xF];
                out_ += kHex[c & 0xF];
            }
        }
        // The trailing run; a value with nothing to escape is appended whole by this one call.
        out_.append(value, run, value.size() - run);
        out_ += '"';
    }

    void member(std::string_view name, int depth) {
        newline(depth);
        write_string(name);
        out_ += ": ";
    }

    // `{…}` with one member per item, or `{}`; `value` writes an item's value.
    template <class Items, class WriteValue>
    void write_object(const Items& items, int depth, WriteValue value) {
        // An empty map becomes `{}` on the same line, with no line break inside.
        if (items.empty()) {
            out_ += "{}";
            return;
        }
        out_ += '{';
        bool first = true;
        // Members go out in the container's own iteration order.
        for (const auto& [name, item] : items) {
            if (!first) out_ += ',';
            first = false;
            member(name, depth + 1);
            value(item);
        }
        newline(depth);
        out_ += '}';
    }

    // Called with the node's depth plus two, so the items sit one level deeper than the slot name
    // and the closing bracket lines up with it.
    void write_children(const BrickIds& children, int depth) {
        if (children.empty()) {
            out_ += "[]";
            return;
        }
        out_ += '[';
        bool first = true;
        for (BrickId child : children) {
            if (!first) out_ += ',';
            first = false;
            newline(depth + 1);
            // Ids are resolved through the reader; the recursion is as deep as the tree.
            write_node(bricks_.at(child), depth + 1);
        }
        newline(depth);
        out_ += ']';
    }

    void write_node(const Brick& brick, int depth) {
        // Told now and then, not per brick: the count is for a progress line.
        if (written_ && (++count_ & 0xFFF) == 0) written_->store(count_, std::memory_order_relaxed);
        out_ += '{';
        // btype, props and slots are written for every brick, always in this order; the optional
        // marks come after them.
        member("btype", depth + 1);
        write_string(brick.btype);
        out_ += ',';
        member("props", depth + 1);
        write_object(brick.props, depth + 1, [&](const std::string& value) { write_string(value); });
        out_ += ',';
        member("slots", depth + 1);
        write_object(brick.slots, depth + 1, [&](const BrickIds& children) { write_children(children, depth + 2); });
        // The marks of the card follow, each only when set: a file without
        // them reads as it always did.
        if (brick.collapsed) {
            out_ += ',';
            member("collapsed", depth + 1);
            out_ += "true";
        }
        // The comment comes from the reader, not the brick; a null pointer means there is none and
        // no member is written.
        if (const std::string* note = bricks_.comment(brick)) {
            out_ += ',';
            member("comment", depth + 1);
            write_string(*note);
        }
        if (brick.disabled) {
            out_ += ',';
            member("disabled", depth + 1);
            out_ += "true";
        }
        newline(depth);
        out_ += '}';
    }

    const BrickReader& bricks_;
    std::atomic<std::size_t>* written_;
    std::size_t count_ = 0;
    std::string out_;
};

}  // namespace

// A fresh writer per call, so the count starts at zero every time.
std::string project_text(const BrickReader& bricks, const Brick& root, std::atomic<std::size_t>* written) {
    return ProjectWriter(bricks, written).text(root);
}

ReadBricks parse_project_text(const Catalogue& catalogue, std::string_view text, const BrickStore::BatchMaker& bricks) {
    // An empty optional means the quick reader declined; the careful reader then reads the same
    // text again from its start.
    if (std::optional<ReadBricks> read = quick_read_project_text(catalogue, text, bricks)) return std::move(*read);
    return careful_read_project_text(catalogue, text, bricks);
}

ReadBricks parse_brick_text(const Catalogue& catalogue, std::string_view text, const BrickStore::BatchMaker& bricks) {
    if (std::optional<ReadBricks> read = quick_read_brick_text(catalogue, text, bricks)) return std::move(*read);
    return careful_read_brick_text(catalogue, text, bricks);
}

ReadBricks read_project_file(const Catalogue& catalogue, const std::string& path, const BrickStore::BatchMaker& bricks,
                             UnknownTypes unknown) {
    // When the quick reader declines, the file is loaded whole into memory for the careful reader.
    if (std::optional<ReadBricks> read = quick_read_project_file(catalogue, path, bricks)) return std::move(*read);
    std::string text;
    try {
        text = read_text_file(path);
    } catch (const TovaniError& e) {
        // Read failures are turned into ProjectError, so a caller catches one type for every
        // failed read; only TovaniError is converted here.
        throw ProjectError(e.what());
    }
    return careful_read_project_text(catalogue, text, bricks, unknown);
}

void write_project_file(const std::string& path, const BrickReader& bricks, const Brick& root,
                        std::atomic<std::size_t>* written) {
    // The whole text is built in memory first, so a throw while writing, such as invalid UTF-8,
    // happens before any file is touched.
    write_project_text(path, project_text(bricks, root, written));
}

void write_project_text(const std::string& path, const std::string& text) {
    // What is saved must open again.
    if (text.size() > MAX_TEXT_FILE_BYTES)
        throw TovaniError("写不了文件：" + path + "（工程太大，超过 " + std::to_string(MAX_TEXT_FILE_BYTES >> 20) +
                          " MB，存了也打不开）");
    write_text_file_atomically(path, text);
}

}  // namespace tovani
