// What the shared files of the form library share among themselves.
#pragma once

namespace forms {

namespace native {
class Platform;
}
class TEdit;

// The toolkit the program runs on, there while a forms::Platform is.
native::Platform& ThePlatform();

// The program set an edit's text; while a handler runs, it is told to
// screen readers once the handler has returned.
void TextSetByProgram(TEdit& Edit);
// An edit goes: nothing is told of it any more.
void EditGone(const TEdit& Edit);

}  // namespace forms
