#pragma once
// The words of a spent time budget, shared by the editor and the host.

#include <string>

namespace tovani {

// The text of a spent budget: "扩展运行超时（超过 3 秒），已停止".
std::string timeout_text(double seconds);

}  // namespace tovani
