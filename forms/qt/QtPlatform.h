// What the Qt backend's files share.
#pragma once

#include <memory>

#include "native/Native.h"

namespace forms::qt {

std::unique_ptr<native::Window> CreateTopLevel(native::WindowEvents& events);

}  // namespace forms::qt
