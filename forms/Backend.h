// What the shared part of the form library asks of a backend beyond the
// public classes, which each backend implements itself.
#pragma once

#include <string>

namespace forms::backend {

// Ends any mouse capture, as before showing an error.
void ReleaseMouseCapture();

// Shows a modal error box with one OK button and the stop icon, and waits
// until it is closed.
void ShowErrorBox(const std::string& Caption, const std::string& Text);

}  // namespace forms::backend
