/*
 * Builds the timeout message naming the budget; %g prints 3.0 as "3" and 2.5 as "2.5".
 */
#include "editor/extension_host/budget_text.h"

#include <cstdio>

namespace tovani {

std::string timeout_text(double seconds) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", seconds);
    return std::string("扩展运行超时（超过 ") + buf + " 秒），已停止";
}

}  // namespace tovani
