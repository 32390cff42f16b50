/*
 * Queues hook calls with the output offset where each text belongs. `add` batches calls of one
 * hook group; `run` hands the waiting calls to one `generate_all` and stores each text.
 * `write_into` splices the stored texts into the output. `ran_` marks which calls already have
 * their text.
 */
#include "editor/generator/deferred_hooks.h"

#include <algorithm>
#include <cstring>
#include <exception>

#include "editor/generator/generation_error.h"

namespace tovani {

void DeferredHooks::add(const ExtensionRecord& record, const Brick& brick, int level, std::size_t at) {
    const void* group = record.hook_group();
    // One `generate_all` call covers a single group, so a call from another group flushes the
    // waiting batch first.
    if (ran_ < calls_.size() && calls_[ran_].call.record->hook_group() != group) run();
    calls_.push_back({HookCall{&record, &bricks_, &brick, level}, at, {}});
    if (!group) run();
}

void DeferredHooks::run() {
    if (ran_ == calls_.size()) return;
    std::vector<HookCall> waiting;
    waiting.reserve(calls_.size() - ran_);
    for (std::size_t i = ran_; i < calls_.size(); ++i) waiting.push_back(calls_[i].call);
    std::vector<std::string> texts;
    texts.reserve(waiting.size());
    try {
        waiting.front().record->generate_all(waiting, run_, texts);
    } catch (const std::exception& e) {
        // `texts` holds one entry per finished call, so the failing call is the next one. With 3
        // waiting and 1 text, index 1 is blamed; the index is clamped to the last call.
        const Brick& brick = *waiting[std::min(texts.size(), waiting.size() - 1)].brick;
        clear();
        throw GenerationError("积木「" + brick.display_name(catalogue_) + "」(" + brick.btype + ") 的扩展生成失败：" +
                              e.what());
    }
    for (std::size_t i = 0; i < texts.size() && ran_ + i < calls_.size(); ++i) calls_[ran_ + i].text = std::move(texts[i]);
    ran_ = calls_.size();
}

void DeferredHooks::write_into(std::string& out, std::size_t from) {
    run();
    // Calls are sorted by `at`, so this finds the first call at or after `from`.
    const auto first = std::lower_bound(calls_.begin(), calls_.end(), from,
                                        [](const Deferred& d, std::size_t at) { return d.at < at; });
    if (first == calls_.end()) return;
    std::size_t extra = 0;
    for (auto it = first; it != calls_.end(); ++it) extra += it->text.size();
    // From the back, each stretch of text moves once: a large page is not
    // copied into fresh memory.
    std::size_t source_end = out.size();
    out.resize(out.size() + extra);
    std::size_t target_end = out.size();
    // Working back to front keeps unmoved bytes intact. For "ab" with "XY" at 1: the buffer grows
    // to 4, "b" moves to index 3, and "XY" fills 1–2, giving "aXYb".
    for (auto it = calls_.end(); it != first;) {
        --it;
        const std::size_t stretch = source_end - it->at;
        std::memmove(out.data() + target_end - stretch, out.data() + it->at, stretch);
        target_end -= stretch + it->text.size();
        std::memcpy(out.data() + target_end, it->text.data(), it->text.size());
        source_end = it->at;
    }
    calls_.erase(first, calls_.end());
    ran_ = calls_.size();
}

void DeferredHooks::clear() {
    calls_.clear();
    ran_ = 0;
}

}  // namespace tovani
