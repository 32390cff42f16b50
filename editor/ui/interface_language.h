#pragma once
// The interface speaks Simplified Chinese throughout, the toolkit's own boxes
// and file choosers included.

namespace tovani {

// Loads the toolkit's Chinese texts and makes Chinese the default locale, so
// file types in the choosers read in Chinese too. Call once, after the
// application object exists and before any widget does. A missing
// translation file is not an error: the editor's own boxes and choosers set
// their visible texts themselves.
void install_interface_language();

}  // namespace tovani
