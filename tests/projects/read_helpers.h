/*
 * Wraps each reader and writer so tests pass only a catalogue and a text, path or brick. Every
 * reader is handed scratch().batch_maker(), and its result goes through adopt to become a
 * TestBrick. The writing, picture, link and JSON helpers pass scratch() as the storage, so every
 * brick a test reads or writes lives in that one scratch storage.
 */
#pragma once
// The readers and the writer of project texts on the tests' scratch storage:
// a read gives a handle of its top brick (a null one when the quick reader
// declines). Header only.

#include <string>
#include <string_view>

#include "editor/projects/careful_reader.h"
#include "editor/projects/demo_page.h"
#include "editor/projects/project_file.h"
#include "editor/projects/project_reader.h"
#include "tests/support/json_nodes.h"
#include "tests/support/scratch_bricks.h"
#include "tests/support/tree_picture.h"

namespace tovani::testing {

inline TestBrick quick_read_project_text(const Catalogue& c, std::string_view text) {
    return adopt(tovani::quick_read_project_text(c, text, scratch().batch_maker()));
}
inline TestBrick quick_read_brick_text(const Catalogue& c, std::string_view text) {
    return adopt(tovani::quick_read_brick_text(c, text, scratch().batch_maker()));
}
inline TestBrick quick_read_project_file(const Catalogue& c, const std::string& path) {
    return adopt(tovani::quick_read_project_file(c, path, scratch().batch_maker()));
}
inline TestBrick careful_read_project_text(const Catalogue& c, std::string_view text) {
    return adopt(tovani::careful_read_project_text(c, text, scratch().batch_maker()));
}
inline TestBrick careful_read_brick_text(const Catalogue& c, std::string_view text) {
    return adopt(tovani::careful_read_brick_text(c, text, scratch().batch_maker()));
}
// The parse and read_project_file wrappers are the ones the tests expect to throw ProjectError on
// a refused text, where the quick wrappers return a null handle.
inline TestBrick parse_project_text(const Catalogue& c, std::string_view text) {
    return adopt(tovani::parse_project_text(c, text, scratch().batch_maker()));
}
inline TestBrick parse_brick_text(const Catalogue& c, std::string_view text) {
    return adopt(tovani::parse_brick_text(c, text, scratch().batch_maker()));
}
inline TestBrick read_project_file(const Catalogue& c, const std::string& path) {
    return adopt(tovani::read_project_file(c, path, scratch().batch_maker()));
}
inline std::string project_text(const Brick& root) { return tovani::project_text(scratch(), root); }
inline void write_project_file(const std::string& path, const Brick& root) {
    tovani::write_project_file(path, scratch(), root);
}
inline std::string picture(const Brick& b) { return picture(scratch(), b); }
inline std::string broken_links(const Brick& b) { return broken_links(scratch(), b); }
inline nlohmann::ordered_json json_node(const Brick& b) { return json_node(scratch(), b); }
// A local scratch builder assembles the demo tree, and the result is brace-initialised into a
// TestBrick.
inline TestBrick build_demo_tree(const Catalogue& c) {
    auto builder = scratch_builder();
    return {tovani::build_demo_tree(builder, c)};
}

}  // namespace tovani::testing
