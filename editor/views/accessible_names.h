#pragma once
// What a screen reader says for a block: the names and places of palette
// blocks and cards, made from the catalogue and the tree only when asked.

#include <string>

#include <QString>

#include "editor/core/brick.h"

namespace tovani {

class BrickReader;
class Catalogue;
struct BlockDef;

// "大标题，结构积木": the block's label and its category.
QString palette_block_name(const Catalogue& catalogue, const std::string& btype);
// "大标题：v7 新功能演示": the label and, when it has one, the card's main text.
QString card_name(const Catalogue& catalogue, const Brick& brick);
// "第 2 层，第 2 个，共 5 个": the card's depth (the page is 1) and its place among its siblings.
QString card_place(const BrickReader& bricks, const Brick& brick);
// The property whose text names a card (the first text property), or null.
const std::string* main_text_key(const BlockDef& def);
// A colour value as the picker names it ("蓝"), or the value itself.
QString colour_name(const QString& value);

}  // namespace tovani
