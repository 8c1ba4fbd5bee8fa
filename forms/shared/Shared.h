// What the shared files of the form library share among themselves.
#pragma once

namespace forms {

namespace native {
class Platform;
}

// The toolkit the program runs on, there while a forms::Platform is.
native::Platform& ThePlatform();

}  // namespace forms
