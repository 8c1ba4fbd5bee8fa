// What the shared files of the form library share among themselves.
#pragma once

namespace forms {

namespace native {
class Platform;
}
class TObject;
class TControl;

// The toolkit the program runs on, there while a forms::Platform is.
native::Platform& ThePlatform();

// Where Dispatch sends an exception that leaves a handler: the
// application's HandleException, while there is an application.
void SetExceptionHandler(void (*Handler)(TObject* Sender));

// The program set an edit's text; while a handler runs, it is told to
// screen readers once the handler has returned.
void TextSetByProgram(TControl& Edit);
// An edit goes: nothing is told of it any more.
void EditGone(const TControl& Edit);

}  // namespace forms
