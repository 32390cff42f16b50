#pragma once
// Type and slot names, each kept once: a brick holds a pointer to its
// type's name and each slot to its name, instead of a text of its own.
// Names are never removed, so a pointer stays good as long as the table,
// which every tree and frozen copy that uses it shares. Adding a name may
// happen on any thread (a project is read on a worker).

#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "editor/core/text_hash.h"

namespace tovani {

class NameTable {
public:
    // The kept copy of `name`, added on first use.
    const std::string* intern(std::string_view name);

private:
    std::mutex mutex_;
    std::deque<std::string> names_;  // never moves its elements
    std::unordered_map<std::string_view, const std::string*, TextHash, std::equal_to<>> index_;
};

// A kept name that reads like the text it stands for.
class Name {
public:
    Name() = default;
    explicit Name(const std::string* text) : text_(text) {}

    const std::string& str() const { return text_ ? *text_ : no_text(); }
    operator const std::string&() const { return str(); }
    operator std::string_view() const { return str(); }
    const char* c_str() const { return str().c_str(); }
    bool empty() const { return str().empty(); }
    std::size_t size() const { return str().size(); }
    const std::string* kept() const { return text_; }

    friend bool operator==(const Name& a, const Name& b) { return a.text_ == b.text_ || a.str() == b.str(); }
    friend bool operator==(const Name& a, std::string_view b) { return a.str() == b; }
    friend bool operator==(const Name& a, const std::string& b) { return a.str() == b; }
    friend bool operator==(const Name& a, const char* b) { return a.str() == b; }
    friend std::string operator+(const std::string& a, const Name& b) { return a + b.str(); }
    friend std::string operator+(const Name& a, const std::string& b) { return a.str() + b; }
    friend std::string operator+(const char* a, const Name& b) { return a + b.str(); }
    friend std::string operator+(const Name& a, const char* b) { return a.str() + b; }

private:
    static const std::string& no_text() {
        static const std::string none;
        return none;
    }
    const std::string* text_ = nullptr;
};

}  // namespace tovani
