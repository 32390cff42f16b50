#pragma once
// Fetching an extension script from a web address. The request is
// asynchronous; the caller's thread waits in a local event loop that keeps
// timers (the heartbeat) running but takes no user input.

#include <string>

#include <QString>

namespace tovani {

// The hard limit of one fetch, in milliseconds.
inline constexpr int FETCH_TIMEOUT_MS = 15000;

// Checks that `address` is one fetch_extension_source would try: throws
// TovaniError "只支持 http:// 或 https:// 开头的网址：<address>" otherwise.
void check_extension_address(const QString& address);

// GETs `address` (http or https only) with the extension loader's
// User-Agent, following redirects that stay on http/https and never go from
// https down to http. Returns the body, which must be UTF-8. Throws
// TovaniError with a text for the user.
std::string fetch_extension_source(const QString& address, int timeout_ms = FETCH_TIMEOUT_MS);

}  // namespace tovani
