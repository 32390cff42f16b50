#pragma once
// A time budget for extension code inside the host. The code runs on the
// calling thread, which holds the GIL; a helper thread raises TimeoutError
// in it once the budget is spent, and again every moment after, so that a
// script catching the first one is still stopped. The exception arrives
// between two Python instructions: code waiting inside a C call is stopped
// by the editor, which ends the whole host when its own deadline passes.

#include <functional>

namespace tovani::python {

// Runs `body` under the budget. A Python failure escaping `body` becomes a
// TovaniError with the interpreter's text (computed within the budget); a
// spent budget becomes a TovaniError with timeout_text, whatever `body` did
// after it. TovaniErrors thrown by `body` pass through. The caller holds the
// GIL. `reported_seconds` is the budget the timeout text names when it
// differs from `seconds` (the part of a shared budget that was left).
void run_with_budget(double seconds, const std::function<void()>& body, double reported_seconds = 0);

}  // namespace tovani::python
