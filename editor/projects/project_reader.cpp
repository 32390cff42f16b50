// The quick reader's brick building: nodes straight into bricks of a batch,
// with no JSON value in between. The bytes and tokens are json_tokens.h's,
// the second thread of a large file second_half.h's.
#include "editor/projects/project_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "editor/core/brick_builder.h"
#include "editor/core/catalogue.h"
#include "editor/core/name_cache.h"
#include "editor/core/short_text.h"
#include "editor/core/text_hash.h"
#include "editor/projects/file_descriptor.h"
#include "editor/projects/json_tokens.h"
#include "editor/projects/second_half.h"
#include "editor/projects/text_file.h"

namespace tovani {
namespace {

using Batch = BrickStore::Batch;

// What the reader learns of a type once: the catalogue's properties, which
// every brick of the type that names none shares, and the declared slots.
// The result is the brick BrickBuilder::create gives with the file's values
// put in, as the careful reader builds it.
struct TypeInfo {
    Name btype;
    BrickProps defaults;
    std::vector<Name> slots;
};

class Reader : public JsonTokens {
public:
    Reader(const Catalogue& catalogue, Batch& batch, std::string_view text)
        : JsonTokens(text), catalogue_(catalogue), builder_(batch) {}
    Reader(const Catalogue& catalogue, Batch& batch, int fd, off_t offset = 0,
           const std::atomic<bool>* stop = nullptr)
        : JsonTokens(fd, offset, stop), catalogue_(catalogue), builder_(batch) {}

    // Lets `half`, read on another thread, stand in for its bricks.
    void take_second_half(SecondHalf* half) { half_ = half; }

    // The run of a second half: bricks up to the ']' that closes their list,
    // which is left unread.
    BrickIds read_run() {
        BrickIds bricks;
        for (;;) {
            expect('{');
            bricks.push_back(read_node(kTopChildDepth, kTopChildLevel));
            skip_ws();
            if (peek() == ']') return bricks;
            if (next_char() != ',') decline();
        }
    }

    // The top brick; `page_only` declines any other type there.
    BrickId read_root(bool page_only = true) {
        skip_ws();
        if (next_char() != '{') decline();
        const BrickId root = read_node(1, 1);
        skip_ws();
        if (more()) decline();  // text after the root
        if (page_only && builder_.bricks().at(root).btype != "page") decline();
        return root;
    }

private:
    const TypeInfo& type_of(std::string_view btype) {
        if (const TypeInfo* known = recent_types_.find(btype)) return *known;
        if (const auto it = types_.find(btype); it != types_.end()) {
            recent_types_.remember(btype, &it->second);
            return it->second;
        }
        TypeInfo info;
        try {
            info.defaults = BrickBuilder<Batch>::default_props(catalogue_, btype);
        } catch (const TovaniError&) {
            decline();  // an unknown type, or a property of an unknown kind
        }
        info.btype = builder_.bricks().name(btype);
        for (const SlotDef& slot : catalogue_.find(btype)->slots) {
            const Name name = builder_.bricks().name(slot.name);
            bool repeated = false;
            for (const Name& seen : info.slots) repeated = repeated || seen == name;
            if (!repeated) info.slots.push_back(name);
        }
        TypeInfo& kept = types_.emplace(std::string(btype), std::move(info)).first->second;
        recent_types_.remember(btype, &kept);
        return kept;
    }

    // A node whose `{` is read. `level` is its JSON nesting level.
    BrickId read_node(int depth, int level) {
        if (depth > MAX_BRICK_DEPTH) decline();
        if (stopped()) decline();
        // The editor writes "btype" first; a node that names its type later
        // is left to the careful reader.
        expect('"');
        if (read_key() != "btype") decline();
        expect(':');
        expect('"');
        const TypeInfo& type = type_of(read_key());

        const BrickId brick = builder_.make(type.btype);
        builder_.reserve_slots(brick, type.slots.size());
        bool has_props = false, has_slots = false;
        bool has_collapsed = false, has_comment = false, has_disabled = false;
        for (;;) {
            skip_ws();
            const char c = next_char();
            if (c == '}') break;
            if (c != ',') decline();
            expect('"');
            const std::string_view name = read_key();
            const bool props = name == "props", slots = name == "slots";
            if (name == "btype") decline();
            expect(':');
            // A repeated member counts with its last value in the JSON
            // library; the careful reader handles that.
            if (props) {
                if (has_props) decline();
                has_props = true;
                read_props(brick, type);
            } else if (slots) {
                if (has_slots) decline();
                has_slots = true;
                read_slots(brick, type, depth, level);
            } else if (name == "collapsed") {
                builder_.set_collapsed(brick, read_flag(has_collapsed));
            } else if (name == "disabled") {
                builder_.set_disabled(brick, read_flag(has_disabled));
            } else if (name == "comment") {
                if (has_comment) decline();
                has_comment = true;
                skip_ws();
                if (next_char() != '"') decline();  // the careful reader names the fault
                builder_.set_comment(brick, read_text());
            } else {
                skip_value(level + 1);  // other members are ignored
            }
        }
        if (!has_props) builder_.set_props(brick, type.defaults);
        if (!has_slots)
            for (const Name& slot : type.slots) builder_.add_slot(brick, slot);
        return brick;
    }

    // A mark's true or false; anything else, or a second one, is the
    // careful reader's to name.
    bool read_flag(bool& seen) {
        if (seen) decline();
        seen = true;
        skip_ws();
        switch (peek()) {
        case 't': read_word("true"); return true;
        case 'f': read_word("false"); return false;
        default: decline();
        }
    }

    // The editor writes every declared property once, in the catalogue's
    // order: those go straight into the brick, with no look-up. Otherwise the
    // file's own properties count in file order (a repeated key keeps its
    // first place and its last value), then what the catalogue declares and
    // the file lacks.
    void read_props(BrickId brick, const TypeInfo& type) {
        const BrickProps::Map& declared = type.defaults.map();
        auto next = declared.begin();
        bool in_order = true;
        // Built here and handed over whole: the brick's set is made once.
        BrickProps::Map props;
        props.reserve(declared.size());
        read_members([&](std::string_view key) {
            if (in_order && next != declared.end() && same_text(key, next->first)) {
                const std::string& name = (next++)->first;
                props.append_absent(name, read_property_value());
                return;
            }
            in_order = false;
            std::string own(key);
            props.set(std::move(own), read_property_value());
        });
        if (!in_order || next != declared.end())
            for (const auto& [key, value] : declared)
                if (!props.contains(key)) props.set(key, value);
        builder_.set_props(brick, std::move(props));
    }

    // The same for slots: the editor's form goes straight in; otherwise a
    // declared slot keeps its place and other names follow in file order (a
    // repeated name keeps its last list).
    void read_slots(BrickId brick, const TypeInfo& type, int depth, int level) {
        auto next = type.slots.begin();
        bool in_order = true;
        read_members([&](std::string_view name) {
            if (in_order && next != type.slots.end() && same_text(name, next->str())) {
                const Name slot = *next++;
                expect('[');
                BrickIds children = read_children(depth + 1, level + 3);
                builder_.set_children(brick, builder_.add_slot(brick, slot), std::move(children));
                return;
            }
            if (in_order) {
                // The declared slots not read yet take their places now.
                in_order = false;
                for (; next != type.slots.end(); ++next) builder_.add_slot(brick, *next);
            }
            const Name own = builder_.bricks().name(name);
            expect('[');
            BrickIds children = read_children(depth + 1, level + 3);
            const auto existing = builder_.bricks().at(brick).slots.index_of(own.str());
            builder_.set_children(brick, existing ? *existing : builder_.add_slot(brick, own), std::move(children));
        });
        for (; next != type.slots.end(); ++next) builder_.add_slot(brick, *next);
    }

    // The nodes of a slot whose `[` is read, in a list of their exact number.
    BrickIds read_children(int depth, int level) {
        skip_ws();
        if (peek() == ']') {
            ++p_;
            return {};
        }
        const std::size_t first = pending_.size();
        for (;;) {
            if (!(half_ && depth == kTopChildDepth && level == kTopChildLevel && took_second_half())) {
                expect('{');
                pending_.push_back(read_node(depth, level));
            }
            skip_ws();
            const char c = next_char();
            if (c == ']') break;
            if (c != ',') decline();
        }
        BrickIds children(pending_.begin() + static_cast<std::ptrdiff_t>(first), pending_.end());
        pending_.resize(first);
        return children;
    }

    // At the second half's first brick: its bricks join the list and the
    // reading goes on at the ']' after them. False, and nothing read, anywhere
    // else or when the other thread declined.
    bool took_second_half() {
        skip_ws();
        if (offset() != half_->start) return false;
        SecondHalf& half = *half_;
        half_ = nullptr;
        half.thread.join();
        if (!half.read) return false;
        builder_.bricks().take_in(std::move(*half.batch));
        pending_.insert(pending_.end(), half.bricks.begin(), half.bricks.end());
        // Its bytes were checked there: the next window starts at the ']'.
        jump_to(half.end);
        return true;
    }

    const Catalogue& catalogue_;
    BrickBuilder<Batch> builder_;
    SecondHalf* half_ = nullptr;
    std::unordered_map<std::string, TypeInfo, TextHash, std::equal_to<>> types_;
    NameCache<const TypeInfo> recent_types_;
    // A stack shared by all levels of the tree, so that each list is built once at its size.
    BrickIds pending_;
};

bool readable_kind(const struct stat& st) {
    return S_ISREG(st.st_mode) && static_cast<std::uintmax_t>(st.st_size) <= MAX_TEXT_FILE_BYTES;
}

std::optional<ReadBricks> quick_read_text(const Catalogue& catalogue, std::string_view text, bool page_only,
                                          const BrickStore::BatchMaker& bricks) {
    if (!simdjson::validate_utf8(text.data(), text.size())) return std::nullopt;
    Batch batch = bricks.batch();
    try {
        const BrickId root = Reader(catalogue, batch, text).read_root(page_only);
        return ReadBricks{std::move(batch), root};
    } catch (const Decline&) {
        return std::nullopt;
    }
}

}  // namespace

std::optional<ReadBricks> quick_read_project_text(const Catalogue& catalogue, std::string_view text,
                                                  const BrickStore::BatchMaker& bricks) {
    return quick_read_text(catalogue, text, true, bricks);
}

std::optional<ReadBricks> quick_read_brick_text(const Catalogue& catalogue, std::string_view text,
                                                const BrickStore::BatchMaker& bricks) {
    return quick_read_text(catalogue, text, false, bricks);
}

std::optional<ReadBricks> quick_read_project_file(const Catalogue& catalogue, const std::string& path,
                                                  const BrickStore::BatchMaker& bricks) {
    // The same looks as read_text_file, so that nothing is opened that the
    // careful reader would not open.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !readable_kind(st)) return std::nullopt;
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0 || !readable_kind(st)) return std::nullopt;
    ::posix_fadvise(fd.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
    SecondHalf half;
    SecondHalfThread second(fd.get(), st.st_size, half, bricks.batch(),
                            [&catalogue, fd = fd.get()](off_t start, const std::atomic<bool>& stop, Batch& batch,
                                                        BrickIds& run) {
                                Reader reader(catalogue, batch, fd, start, &stop);
                                run = reader.read_run();
                                return reader.offset();
                            });
    Batch batch = bricks.batch();
    try {
        Reader reader(catalogue, batch, fd.get());
        if (second.started()) reader.take_second_half(&half);
        const BrickId root = reader.read_root();
        return ReadBricks{std::move(batch), root};
    } catch (const Decline&) {
        return std::nullopt;
    }
}

}  // namespace tovani
