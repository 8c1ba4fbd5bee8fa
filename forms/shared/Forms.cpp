// The application, the form and the platform: a form made from its layout
// and placed on the screen, the program's title, its start and end, and the
// error box, the same on every backend.
#include "forms/Forms.h"

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <utility>
#include <vector>

#include "forms/StdCtrls.h"
#include "native/Native.h"
#include "shared/Placement.h"
#include "shared/Shared.h"
#include "shared/Text.h"

namespace forms {

TApplication* Application = nullptr;

namespace {

native::Platform* gPlatform = nullptr;
// A page's event loop goes on after main returns: the application and the
// toolkit then live as long as it does, and go when it ends.
bool gLoopGoesOn = false;
bool gOwnedByLoop = false;

void EndWithTheLoop() {
    gLoopGoesOn = false;
    if (!gOwnedByLoop) return;
    gOwnedByLoop = false;
    delete Application;
    Application = nullptr;
    delete std::exchange(gPlatform, nullptr);
}

}  // namespace

native::Platform& ThePlatform() {
    if (gPlatform == nullptr)
        throw std::logic_error("the form library is used before its Platform");
    return *gPlatform;
}

Platform::Platform(int argc, char* argv[]) : native_(native::CreatePlatform(argc, argv)) {
    gPlatform = native_.get();
    Application = new TApplication();
}

Platform::~Platform() {
    if (gLoopGoesOn) {
        native_.release();
        gOwnedByLoop = true;
        return;
    }
    // The forms go before the toolkit does.
    delete Application;
    Application = nullptr;
    gPlatform = nullptr;
}

// Each event goes through the dispatch, as a handler's would: whatever the
// library does for it may fail in the toolkit.
class TForm::Events final : public native::WindowEvents {
public:
    explicit Events(TForm& form) : form_(form) {}

    void CloseRequested() override {
        Dispatch(&form_, [this] { form_.Close(); });
    }

    void Deactivated() override {
        Dispatch(&form_, [this] { form_.RememberFocus(); });
    }

    void FocusArrived() override {
        Dispatch(&form_, [this] { form_.GiveFocusBack(); });
    }

    void DensityChanged(int pixelsPerInch, native::Point position) override {
        Dispatch(&form_, [this, pixelsPerInch, position] {
            form_.LayOut(pixelsPerInch, position.x, position.y);
        });
    }

private:
    TForm& form_;
};

TForm::TForm(TComponent* Owner, const TFormLayout& Layout)
    : TWinContainer(Owner),
      layout_(Layout),
      events_(std::make_unique<Events>(*this)),
      native_(ThePlatform().CreateTopLevel(*events_)) {
    SetNative(*native_);
    try {
        native_->SetColor(Layout.Color);
        native_->SetCaption(Layout.Caption);
        // The font before the controls, which take it and measure in it.
        const int pixelsPerInch = native_->PixelsPerInch();
        const TextHeightScale scale = SetFontFor(pixelsPerInch);
        CreateControls(Layout);
        Arrange(pixelsPerInch, scale, Layout.Left, Layout.Top);
    } catch (...) {
        // The controls live inside the window: they go before it.
        DestroyComponents();
        throw;
    }
}

// The font first, scaled from the density the layout was made for to the
// screen's; then the client area and every control by the text height that
// font measures, against the one stored with the layout.
void TForm::LayOut(int PixelsPerInch, int Left, int Top) {
    Arrange(PixelsPerInch, SetFontFor(PixelsPerInch), Left, Top);
}

TextHeightScale TForm::SetFontFor(int PixelsPerInch) {
    const TFormLayout& layout = layout_;
    const int fontHeight =
        ScaledFontHeight(layout.Font.Height, layout.PixelsPerInch, PixelsPerInch);
    native_->SetFont({layout.Font.Name, fontHeight, layout.Font.Charset, layout.Font.Color});
    return {native_->MeasureText({}).height, layout.TextHeight};
}

void TForm::Arrange(int PixelsPerInch, TextHeightScale Scale, int Left, int Top) {
    const TFormLayout& layout = layout_;
    native::Size client{Scale(layout.ClientWidth), Scale(layout.ClientHeight)};
    native_->Place({Left, Top}, client, layout.BorderStyle);
    // Larger than the screen's area at its density: the whole form as at the
    // highest lower density at which it fits, by the same rules (font, then
    // everything by its measured text height), so that every control is on
    // the screen in the stored proportions.
    const native::Rect area = native_->AvailableArea();
    for (int density = PixelsPerInch;;) {
        density = DensityToFit(density, client, native_->Frame(), area);
        if (density == 0) break;
        Scale = SetFontFor(density);
        client = {Scale(layout.ClientWidth), Scale(layout.ClientHeight)};
        native_->Place({Left, Top}, client, layout.BorderStyle);
    }
    // At its place where it fits the screen; moved the least where it does
    // not, so that no control is out of reach.
    const native::Rect frame = native_->Frame();
    const native::Point fitted = PlaceOnScreen(frame, native_->AvailableArea());
    if (fitted != native::Point{frame.left, frame.top}) {
        native_->Place(fitted, client, layout.BorderStyle);
    }
    for (const TControlLayout& c : layout.Controls) {
        auto* control = dynamic_cast<TControl*>(FindComponent(c.Name));
        if (control == nullptr) continue;  // the program has destroyed it
        control->SetBounds(Scale(c.Left), Scale(c.Top), Scale(c.Width), Scale(c.Height));
        // After the bounds: a label then sizes itself to its caption.
        if (auto* label = dynamic_cast<TLabel*>(control)) label->SetCaption(label->Caption());
    }
}

TForm::~TForm() {
    if (Application != nullptr) Application->FormDestroyed(this);
    DestroyComponents();
}

void TForm::MissingComponent(std::string_view Name) {
    throw std::logic_error("the form's layout has no component " + std::string(Name) +
                           " of the expected kind");
}

void TForm::CreateControls(const TFormLayout& Layout) {
    std::vector<std::pair<int, TWinControl*>> tabbed;
    std::vector<std::pair<TLabel*, std::string_view>> naming;
    for (const TControlLayout& c : Layout.Controls) {
        TControl* control = nullptr;
        switch (c.Kind) {
            case TControlKind::Label: {
                auto* label = new TLabel(this);
                control = label;
                label->SetCaption(c.Text);
                if (!c.FocusControl.empty()) naming.emplace_back(label, c.FocusControl);
                break;
            }
            case TControlKind::Edit: {
                auto* edit = new TEdit(this);
                control = edit;
                // The stored text is no change of the program's to tell of.
                edit->Native().SetText(c.Text);
                tabbed.emplace_back(c.TabOrder, edit);
                break;
            }
            case TControlKind::Button: {
                auto* button = new TButton(this);
                control = button;
                button->SetCaption(c.Text);
                tabbed.emplace_back(c.TabOrder, button);
                break;
            }
        }
        if (control == nullptr) {
            throw std::logic_error("the form's layout gives " + std::string(c.Name) +
                                   " a kind of control this library does not know");
        }
        control->SetName(std::string(c.Name));
    }
    std::stable_sort(tabbed.begin(), tabbed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [order, control] : tabbed) AppendToTabOrder(control);
    for (const auto& [label, name] : naming) {
        auto* named = dynamic_cast<TWinControl*>(FindComponent(name));
        if (named == nullptr) MissingComponent(name);
        label->SetFocusControl(named);
    }
    UpdateTabOrder();
}

std::string TForm::Caption() const {
    return native_->Caption();
}

void TForm::SetCaption(std::string_view Caption) {
    native_->SetCaption(Caption);
}

void TForm::Show() {
    ShowIn(native::ShowState::Normal);
}

void TForm::ShowIn(native::ShowState State) {
    native_->Show(State);
    // A window that was not activated gets its first focus when it is.
    if (State == native::ShowState::MinimizedNoActivate) return;
    FocusFirst();
}

void TForm::Close() {
    native_->Hide();
    if (Application != nullptr && Application->MainForm() == this) Application->Terminate();
}

bool TForm::Visible() const {
    return native_->Visible();
}

TApplication::TApplication() : TComponent(nullptr) {
    SetExceptionHandler([](TObject* Sender) {
        if (Application != nullptr) Application->HandleException(Sender);
    });
    const native::Platform& platform = ThePlatform();
    title_ = text::TitleFromFileName(
        text::FileNameOf(platform.ProgramPath(), platform.PathSeparators()));
}

TApplication::~TApplication() {
    DestroyComponents();
    SetExceptionHandler(nullptr);
}

void TApplication::Initialize() {
    if (OnInitialize) OnInitialize();
}

void TApplication::Run() {
    if (mainForm_ != nullptr) mainForm_->ShowIn(ThePlatform().StartState());
    gLoopGoesOn = !ThePlatform().RunLoop(EndWithTheLoop);
}

void TApplication::Terminate() {
    ThePlatform().QuitLoop();
}

void TApplication::HandleException(TObject* /*Sender*/) {
    const std::exception_ptr error = std::current_exception();
    if (!error) return;
    ThePlatform().ReleaseMouseCapture();
    try {
        std::rethrow_exception(error);
    } catch (const sysutils::Exception& e) {
        ShowException(e);
    } catch (const std::exception& e) {
        ShowException(sysutils::Exception(e.what()));
    } catch (...) {
        ShowException(sysutils::Exception("Unknown exception"));
    }
}

void TApplication::ShowException(const sysutils::Exception& E) {
    native::Box box;
    box.caption = Title();
    const std::string text = ErrorBoxText(E.Message());
    box.text = text::ShownInErrorBox(text, E.Quoted().offset, E.Quoted().length);
    box.wrapped = text::ShownInErrorBox(text, E.Quoted().offset, E.Quoted().length, false);
    // Copied whole, however much of it the box shows.
    box.copyRequested = [caption = box.caption, text](std::string_view buttonText) {
        Dispatch(Application, [&] {
            ThePlatform().SetClipboardText(text::CopiedFromErrorBox(caption, text, buttonText));
        });
    };
    native::Window* owner = mainForm_ != nullptr ? &mainForm_->Native() : nullptr;
    ThePlatform().ShowErrorBox(box, owner);
}

std::string ErrorBoxText(std::string_view Message) {
    std::string text(Message);
    // Compared as unsigned bytes: every byte of a non-ASCII character in
    // UTF-8 sorts after ".", as the character itself does.
    if (!text.empty() && static_cast<unsigned char>(text.back()) > '.') text += '.';
    return text;
}

}  // namespace forms
