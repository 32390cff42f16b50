#pragma once
// The one factory that gives the editor's own widgets their interfaces for
// assistive technology; the widgets Qt knows keep Qt's.

namespace tovani {

// Installs the factory; more calls do nothing.
void install_accessibility();

}  // namespace tovani
