// A small form library: an application object that owns windows, forms built
// from a stored layout, and the application-wide display of errors.
// This is what a program uses; no toolkit type shows here. The library's
// rules are written once (forms/shared) over a narrow set of native
// operations (forms/native/Native.h), which each backend implements.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "SysUtils.h"
#include "forms/Controls.h"
#include "forms/FormLayout.h"
#include "forms/Scaling.h"

namespace forms {

namespace native {
class Platform;
class Window;
enum class ShowState : int;
}  // namespace native

// A form: a top-level window, created from its stored layout with all its
// controls, then adapted to the screen (font by density, sizes by measured
// text height). Created invisible.
class TForm : public TWinContainer {
public:
    TForm(TComponent* Owner, const TFormLayout& Layout);
    ~TForm() override;

    std::string Caption() const;
    void SetCaption(std::string_view Caption);

    // Shows the window; the first control in tab order takes the focus.
    void Show();
    // Hides the window; closing the main form ends the program.
    void Close();
    bool Visible() const;

protected:
    // The owned component of that name and kind; a layout that lacks it is a
    // programming error, reported at creation.
    template <class T>
    T* Component(std::string_view Name) const {
        T* component = dynamic_cast<T*>(FindComponent(Name));
        if (component == nullptr) MissingComponent(Name);
        return component;
    }

private:
    friend class TApplication;  // shows the main form as the program was started
    class Events;

    void CreateControls(const TFormLayout& Layout);
    // Lays the form out for a screen of that density, the window at Left, Top.
    void LayOut(int PixelsPerInch, int Left, int Top);
    TextHeightScale SetFontFor(int PixelsPerInch);
    void Arrange(int PixelsPerInch, TextHeightScale Scale, int Left, int Top);
    void ShowIn(native::ShowState State);
    [[noreturn]] static void MissingComponent(std::string_view Name);

    TFormLayout layout_;  // its data lives as long as the program
    std::unique_ptr<Events> events_;
    std::unique_ptr<native::Window> native_;
};

class TApplication : public TComponent {
public:
    TApplication();
    ~TApplication() override;

    // Runs the initialisation routine, when one is installed; there is none
    // by default.
    void Initialize();

    // Creates a form of class T, owned by the application, into Reference.
    // The first form created becomes the main form.
    template <class T>
    void CreateForm(T*& Reference) {
        Reference = new T(this);
        if (mainForm_ == nullptr) mainForm_ = Reference;
    }

    // Shows the main form and runs the event loop until Terminate, which
    // closing the main form calls.
    void Run();
    void Terminate();

    TForm* MainForm() const { return mainForm_; }

    // Taken from the executable's file name: without its directory, cut at
    // its first ".", every character after the first in lower case.
    const std::string& Title() const { return title_; }
    void SetTitle(std::string Title) { title_ = std::move(Title); }

    // Called with an exception in flight, by the form library's dispatch of
    // every event: ends any mouse capture and shows the exception.
    void HandleException(TObject* Sender);

    // Shows the message in a modal error box captioned with the title.
    void ShowException(const sysutils::Exception& E);

    std::function<void()> OnInitialize;

private:
    friend class TForm;  // tells when it goes, so that MainForm never dangles
    void FormDestroyed(const TForm* Form) {
        if (mainForm_ == Form) mainForm_ = nullptr;
    }

    TForm* mainForm_ = nullptr;
    std::string title_;
};

// The one application object, there while a Platform is.
extern TApplication* Application;

// The text the error box shows for a message: the message, with "." added
// when its last character sorts after ".".
std::string ErrorBoxText(std::string_view Message);

// The start-up and shut-down of the form library and of the toolkit below.
// Takes only the program's own name from the command line. Where no display
// can be opened, says so on one line and ends the program with exit code 1.
class Platform {
public:
    Platform(int argc, char* argv[]);
    ~Platform();
    Platform(const Platform&) = delete;
    Platform& operator=(const Platform&) = delete;

private:
    std::unique_ptr<native::Platform> native_;
};

}  // namespace forms
