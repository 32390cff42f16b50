#pragma once
// The extension panel of the test's window.

#include <gtest/gtest.h>

#include "editor_harness.h"
#include "editor/views/extension_panel.h"

namespace tovani::testing {

ExtensionPanel& panel();

// A fresh page, the built-in catalogue, tab "结构", the palette shown.
class PanelTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};

}  // namespace tovani::testing
