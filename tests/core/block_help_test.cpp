// The words of "这是什么？": one row for each built-in type, and none for
// a type an extension adds.
#include <gtest/gtest.h>

#include "editor/core/block_help.h"
#include "editor/core/catalogue.h"

namespace tovani {
namespace {

TEST(BlockHelpTest, EveryBuiltInTypeHasItsOwnRowInCatalogueOrder) {
    Catalogue catalogue;
    ASSERT_EQ(block_help_rows().size(), catalogue.blocks().size());
    std::size_t i = 0;
    for (const auto& [btype, def] : catalogue.blocks()) {
        const BlockHelp& row = block_help_rows()[i++];
        EXPECT_EQ(row.btype, btype);
        EXPECT_EQ(block_help(btype), &row);
        EXPECT_FALSE(row.what.empty()) << btype;
        EXPECT_FALSE(row.where.empty()) << btype;
    }
    catalogue.add_type("x-star", BlockDef{"扩展", "星星", {}, {}}, {}, nullptr);
    EXPECT_EQ(block_help("x-star"), nullptr);
}

}  // namespace
}  // namespace tovani
