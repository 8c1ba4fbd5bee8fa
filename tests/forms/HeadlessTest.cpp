// The form library's rules, through its public classes, on the headless
// backend: what a backend is asked to do and what the user then meets.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "forms/Forms.h"
#include "forms/StdCtrls.h"
#include "headless/Headless.h"

namespace {

using forms::TControlKind;
using forms::headless::Current;
using native_state = forms::native::ShowState;

// Three fields and a button; the labels name the first two fields.
constexpr std::array<forms::TControlLayout, 6> kControls = {{
    {TControlKind::Label, "Label1", 8, 8, 40, 13, "First", forms::kNoTabOrder, "Edit1"},
    {TControlKind::Edit, "Edit1", 8, 40, 100, 21, "one", 0},
    {TControlKind::Button, "Button1", 120, 40, 75, 25, "Go", 3},
    {TControlKind::Edit, "Edit3", 8, 70, 100, 21, "three", 2},
    {TControlKind::Label, "Label2", 120, 8, 40, 13, "Second", forms::kNoTabOrder, "Edit2"},
    {TControlKind::Edit, "Edit2", 120, 70, 100, 21, "two", 1},
}};

// The numbers the tests' expectations are worked out from. A laid out length is the stored one
// times the measured text height over 13, rounded: with text 20 high, the client width is 200 * 20
// / 13 = 307.7, so 308. Changing a value here, or in kControls, means working out the expected
// sizes, places and tab orders again.
constexpr forms::TFormLayout kLayout = {
    .Caption = "Test form",
    .Left = 192,
    .Top = 124,
    .ClientWidth = 200,
    .ClientHeight = 100,
    .BorderStyle = forms::TBorderStyle::bsSingle,
    .Color = forms::TColor::clBtnFace,
    .Font = {"MS Sans Serif", -11, forms::TFontCharset::DEFAULT_CHARSET,
             forms::TColor::clWindowText},
    .PixelsPerInch = 96,
    .TextHeight = 13,
    .Controls = kControls,
};

// Has no base class, so neither a catch of sysutils::Exception nor one of std::exception matches
// it. Only a catch-all can stop it on its way out of a handler.
struct Thrown {};

// A form as a program would declare it: the base constructor makes the window and the controls
// from the layout, and only then do the member initializers look the controls up by name. A lookup
// that fails therefore throws with the base already complete, and its destructor takes the
// controls and the window down again.
class TTestForm : public forms::TForm {
public:
    // The layout is a parameter so that a test can hand in a faulty one. CreateForm gives no
    // layout, so forms made through it get kLayout.
    explicit TTestForm(forms::TComponent* Owner, const forms::TFormLayout& Layout = kLayout)
        : TForm(Owner, Layout),
          Edit1(Component<forms::TEdit>("Edit1")),
          Edit2(Component<forms::TEdit>("Edit2")),
          Edit3(Component<forms::TEdit>("Edit3")),
          Button1(Component<forms::TButton>("Button1")),
          Label1(Component<forms::TLabel>("Label1")) {}

    // These pointers own nothing: the controls belong to the form and go with it. A test that
    // deletes a control on its own must not use its pointer afterwards.
    forms::TEdit* Edit1;
    forms::TEdit* Edit2;
    forms::TEdit* Edit3;
    forms::TButton* Button1;
    forms::TLabel* Label1;
};

// Reaches the backend's side of a form, where a test reads what the library asked for and plays
// the user. The static_cast is unchecked and holds only because the running platform's backend is
// the headless one, whose windows are all of this type. The reference is good as long as the form
// lives.
forms::headless::Window& WindowOf(const forms::TForm* form) {
    return static_cast<forms::headless::Window&>(form->Native());
}

// The same for a control. It takes any TControl, so labels can be looked at as well as the
// controls that take the focus.
forms::headless::Control& ControlOf(const forms::TControl* control) {
    return static_cast<forms::headless::Control&>(control->Native());
}

// A platform of its own for every test, started under `name`.
class Headless : public ::testing::Test {
protected:
    // Puts a platform in place of the present one. The default path gives the title "Rulestest":
    // the directory goes, the rest is cut at the dot, and the letters after the first become
    // small. The clipboard test relies on that title.
    void Start(std::string name = "/opt/refval/bin/RulesTest.exe") {
        // The name is stored before its address is taken, since argv_[0] points into name_'s own
        // buffer. Assigning name_ later may move that buffer, so the two lines belong together.
        name_ = std::move(name);
        argv_[0] = name_.data();
        // The new platform is constructed before the assignment lets go of the old one. A test
        // that starts again within its body therefore calls platform_.reset() first, or two
        // platforms would exist at once over the one global forms::Application.
        platform_ = std::make_unique<forms::Platform>(1, argv_.data());
    }
    // Each test begins with a started platform. Those that need another name or a fresh state for
    // each case reset it and call Start themselves.
    void SetUp() override { Start(); }

    // Creates a form the way a program does. forms::Application owns it, so a test may delete it
    // early or leave it to the platform's end. The first one made is the main form, which is why
    // many loops delete theirs before the next case. What goes wrong in the creation comes out of
    // here as an exception.
    TTestForm* NewForm() {
        TTestForm* form = nullptr;
        forms::Application->CreateForm(form);
        return form;
    }

    std::unique_ptr<forms::Platform> platform_;

private:
    // Storage for the program's name, which argv_[0] points into.
    std::string name_;
    // Two entries for an argument count of one: the second stays null, as the end of argv is in a
    // C++ program.
    std::array<char*, 2> argv_{};
};

TEST_F(Headless, TheTitleIsTheProgramsNameAsItWasStarted) {
    struct Case {
        const char* startedAs;
        // Expected by these rules: the part after the last slash, cut at its first dot, the first
        // character kept as it is and the others in lower case. "/home/me/ÉCOLE Demo.Test.EXE"
        // thus loses ".Test.EXE" and not only ".EXE", and ".hidden" has nothing left before its
        // dot.
        const char* title;
    } const cases[] = {
        {"/usr/bin/refval", "refval"},  // the first character as it is
        {"RefVal.exe", "Refval"},
        {"/home/me/ÉCOLE Demo.Test.EXE", "École demo"},
        {"/usr/local/bin/ZZTop.x", "Zztop"},  // a link's own name, not its target's
        {"bad\xff\xfeNAME.exe", "bad\uFFFD\uFFFDname"},
        {"ΟΔΟΣ.exe", "Οδος"},  // a final sigma
        {"ΣΟΣ ΣΑΣ.exe", "Σος σας"},
        {"AİB", "Ai\u0307b"},
        {"𝐀BC.txt", "𝐀bc"},  // the first character, not its first half
        {".hidden", ""},
        {"", ""},
        {"ПРИВЕТ.МИР", "Привет"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.startedAs);
        // The title comes from the name the program was started with, so each case needs a
        // platform of its own, with the last one gone before it starts.
        platform_.reset();
        Start(c.startedAs);
        EXPECT_EQ(forms::Application->Title(), c.title);
    }
}

TEST_F(Headless, AFormIsScaledByDensityThenByTheTextHeightItMeasures) {
    struct Case {
        int dpi;
        int textHeight;  // what the toolkit measures for the scaled font
        // The stored -11 times the density over 96: at 120 dpi -13.75, so -14. The text height
        // measured in that font, and not the density, then sets the sizes: at 120 dpi the text is
        // 16 high and the width is 200 * 16 / 13 = 246, where the density alone would give 250.
        int fontHeight;
        forms::native::Size client;
        forms::native::Rect edit1;
    } const cases[] = {
        {96, 13, -11, {200, 100}, {8, 40, 100, 21}},    // as designed: nothing scales
        {144, 20, -17, {308, 154}, {12, 62, 154, 32}},  // 16.5 rounds away from zero
        {120, 16, -14, {246, 123}, {10, 49, 123, 26}},
        {192, 26, -22, {400, 200}, {16, 80, 200, 42}},
        {96, 12, -11, {185, 92}, {7, 37, 92, 19}},  // a font that measures short shrinks it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.dpi) + " dpi, text height " + std::to_string(c.textHeight));
        // Density and text height are set before NewForm because the form is scaled while it is
        // created. Changing them afterwards would leave its layout as it is.
        Current().pixelsPerInch = c.dpi;
        int askedFor = 0;
        // Stands in for the toolkit's font measuring and notes the character height it was last
        // asked about, so that the test can tell in which font the form was measured.
        Current().textHeight = [&](int characterHeight) {
            askedFor = characterHeight;
            return c.textHeight;
        };
        TTestForm* form = NewForm();
        const auto& window = WindowOf(form);
        EXPECT_EQ(window.fontHeight, c.fontHeight);
        EXPECT_EQ(askedFor, -c.fontHeight);  // measured in the scaled font
        EXPECT_EQ(window.fontName, "MS Sans Serif");
        EXPECT_EQ(window.charset, forms::TFontCharset::DEFAULT_CHARSET);
        EXPECT_EQ(window.fontColor, forms::TColor::clWindowText);
        EXPECT_EQ(window.color, forms::TColor::clBtnFace);
        EXPECT_EQ(window.caption, "Test form");
        EXPECT_EQ(window.border, forms::TBorderStyle::bsSingle);
        EXPECT_EQ(window.position, (forms::native::Point{192, 124}));  // never scaled
        EXPECT_EQ(window.client, c.client);
        EXPECT_EQ(ControlOf(form->Edit1).bounds, c.edit1);
        // A label keeps its place and takes its caption's size.
        const auto& label = ControlOf(form->Label1);
        // The caption "First" has five characters, and the headless backend gives each the same
        // width. The stored width of 40 plays no part.
        EXPECT_EQ(label.bounds.width, 5 * Current().characterWidth);
        EXPECT_EQ(label.bounds.height, c.textHeight);
        EXPECT_EQ(label.text, "First");
        EXPECT_FALSE(window.visible);  // created invisible
        delete form;
    }
}

TEST_F(Headless, AFormStandsAtItsPlaceWhereItFitsTheScreenAndOtherwiseMovesTheLeast) {
    // The stored place is 192, 124; the frame is the client area 200 x 100
    // (scaled by the density) and 8 x 30 of border and title.
    struct Case {
        const char* screen;
        int dpi;
        forms::native::Rect area;
        // Where the window's frame must start. On a screen 399 wide the frame of 208 would end at
        // 192 + 208 = 400, so it moves left by the one pixel it lacks, to 191, while the top stays
        // at 124. Left and top are settled separately.
        forms::native::Point placed;
    } const cases[] = {
        {"large enough", 96, {0, 0, 1280, 1024}, {192, 124}},
        {"exactly large enough", 96, {0, 0, 400, 254}, {192, 124}},
        {"too narrow by one pixel", 96, {0, 0, 399, 254}, {191, 124}},
        {"too low by one pixel", 96, {0, 0, 400, 253}, {192, 123}},
        {"560 x 400 at twice the density", 192, {0, 0, 560, 400}, {152, 124}},
        {"320 x 240", 96, {0, 0, 320, 240}, {112, 110}},
        // Laid out smaller where it is larger than the screen: then moved.
        {"smaller than the form", 192, {0, 0, 320, 240}, {112, 110}},
        {"smaller both ways", 192, {0, 0, 320, 200}, {112, 70}},
        {"a panel above and a dock at the left", 96, {64, 32, 300, 200}, {156, 102}},
        {"an area that begins beyond the stored place", 96, {300, 200, 800, 600}, {300, 200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen);
        Current().pixelsPerInch = c.dpi;
        // Twice the density gives a character height of 22 and text 26 high, so a client area of
        // 400 x 200. Every other height measures 13, so a form that has to take a smaller font
        // comes out at 200 x 100: on 320 x 240 its frame of 208 x 130 is then moved to 320 - 208 =
        // 112 and 240 - 130 = 110.
        Current().textHeight = [&](int characterHeight) { return characterHeight == 22 ? 26 : 13; };
        // Must be set before the form is made, since its place is chosen during creation.
        Current().availableArea = c.area;
        TTestForm* form = NewForm();
        const auto& window = WindowOf(form);
        EXPECT_EQ(window.position, c.placed);
        const forms::native::Rect frame = window.Frame();
        // Only a frame no larger than the area can lie wholly inside it, so the four bounds are
        // asked for in that case alone.
        if (frame.width <= c.area.width && frame.height <= c.area.height) {
            EXPECT_GE(frame.left, c.area.left);
            EXPECT_GE(frame.top, c.area.top);
            EXPECT_LE(frame.left + frame.width, c.area.left + c.area.width);
            EXPECT_LE(frame.top + frame.height, c.area.top + c.area.height);
        }
        delete form;
    }
}

TEST_F(Headless, AFormLargerThanTheScreenIsLaidOutSmallerAsOne) {
    // The frame adds 8 x 30 to the client area, 200 x 100 as stored; the
    // text height is a font's, 13/11 of its character height.
    struct Case {
        const char* screen;
        int dpi;
        forms::native::Rect area;
        // The largest font, counting down from the one the density asks for, whose layout fits. At
        // 192 dpi on 320 x 240, height 18 measures 21 and gives a frame 323 + 8 = 331 wide, which
        // is too much. Height 17 measures 20 and gives 308 + 8 = 316, which fits, so the font is
        // -17.
        int fontHeight;  // the font it is laid out in
        forms::native::Size client;
    } const cases[] = {
        {"as designed where it fits", 96, {0, 0, 1280, 1024}, -11, {200, 100}},
        {"exactly fits", 96, {0, 0, 208, 130}, -11, {200, 100}},
        {"twice the density, fits", 192, {0, 0, 1280, 1024}, -22, {400, 200}},
        {"one pixel too narrow", 96, {0, 0, 207, 130}, -10, {185, 92}},
        {"too low", 96, {0, 0, 1280, 100}, -8, {138, 69}},
        {"320 x 240 at 192 dpi", 192, {0, 0, 320, 240}, -17, {308, 154}},
        {"a dock and a panel", 144, {50, 20, 300, 180}, -16, {292, 146}},
        // Not even its border fits: as designed, its top left on the area.
        {"smaller than the border", 96, {0, 0, 20, 20}, -11, {200, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen);
        // No text height is set here: the backend's own measure, 13/11 of the character height,
        // makes the text shrink with the font. With a fixed height no smaller font would make the
        // form smaller.
        Current().pixelsPerInch = c.dpi;
        Current().availableArea = c.area;
        TTestForm* form = NewForm();
        const auto& window = WindowOf(form);
        EXPECT_EQ(window.fontHeight, c.fontHeight);
        EXPECT_EQ(window.client, c.client);
        // The whole frame on the area, where anything could fit.
        const forms::native::Rect frame = window.Frame();
        // True for the last case alone: the title and border take 30 in height by themselves, so
        // on an area 20 high no font can help. The form then keeps its stored size and only its
        // corner is placed on the area.
        if (c.area.height < 30) {
            EXPECT_EQ(frame.left, c.area.left);
            EXPECT_EQ(frame.top, c.area.top);
        } else {
            EXPECT_GE(frame.left, c.area.left);
            EXPECT_GE(frame.top, c.area.top);
            EXPECT_LE(frame.left + frame.width, c.area.left + c.area.width);
            EXPECT_LE(frame.top + frame.height, c.area.top + c.area.height);
        }
        // Every control by the one scale of the font's measured height.
        const forms::TextHeightScale scale(window.MeasureText({}).height, 13);
        for (const forms::TControlLayout& stored : kControls) {
            if (stored.Kind == TControlKind::Label) continue;  // sized by its caption
            SCOPED_TRACE(std::string(stored.Name));
            const auto* control = dynamic_cast<forms::TControl*>(form->FindComponent(stored.Name));
            ASSERT_NE(control, nullptr);
            // Left, top, width and height are each scaled and rounded on their own. With text 12
            // high, Edit1's 8, 40, 100, 21 become 7, 37, 92, 19.
            EXPECT_EQ(ControlOf(control).bounds,
                      (forms::native::Rect{scale(stored.Left), scale(stored.Top),
                                           scale(stored.Width), scale(stored.Height)}));
        }
        delete form;
    }
}

TEST_F(Headless, MovedToAScreenOfAnotherDensityTheFormIsLaidOutAgainByTheSameRules) {
    struct Case {
        // The density the form is created at, then the one it is moved to. The last case has both
        // at 192: being told of a move without a change must leave the same layout.
        int from, to;
        int fontHeight;
        forms::native::Size client;
        forms::native::Rect edit1;
    } const cases[] = {
        {96, 144, -17, {308, 154}, {12, 62, 154, 32}},
        {96, 120, -14, {246, 123}, {10, 49, 123, 26}},
        {144, 96, -11, {200, 100}, {8, 40, 100, 21}},  // back to the layout as stored
        {192, 192, -22, {400, 200}, {16, 80, 200, 42}},
    };
    // The text height each character height measures, as a font would.
    const auto textHeight = [](int characterHeight) {
        switch (characterHeight) {
            case 11:
                return 13;
            case 14:
                return 16;
            case 17:
                return 20;
            case 22:
                return 26;
        }
        return 0;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to) + " dpi");
        Current().pixelsPerInch = c.from;
        Current().textHeight = textHeight;
        TTestForm* form = NewForm();
        form->Show();
        form->Edit2->SetText("typed");
        // A click gives the focus without selecting the text. That is the state the move has to
        // keep: a form that set its focus anew as by keyboard would select "typed".
        ControlOf(form->Edit2).ClickedByMouse();
        auto& window = WindowOf(form);
        // Changed only after the form was made on the first screen, and before the move, so that
        // the new place is judged against the new screen. The frame of 408 x 230, the largest
        // here, fits at 1500, 40, so no case shifts it.
        Current().availableArea = {1280, 0, 1920, 1080};  // the other screen
        window.MoveToDensity(c.to, {1500, 40});
        EXPECT_EQ(window.fontHeight, c.fontHeight);
        EXPECT_EQ(window.client, c.client);
        EXPECT_EQ(window.position, (forms::native::Point{1500, 40}));
        EXPECT_EQ(ControlOf(form->Edit1).bounds, c.edit1);
        EXPECT_EQ(ControlOf(form->Label1).bounds.height, textHeight(-c.fontHeight));
        // Nothing else changes: texts, focus, selection.
        EXPECT_EQ(form->Edit2->Text(), "typed");
        EXPECT_EQ(form->Edit1->Text(), "one");
        EXPECT_TRUE(form->Edit2->Focused());
        EXPECT_FALSE(ControlOf(form->Edit2).selectedAll);
        delete form;
    }
}

TEST_F(Headless, ControlsAreNamedAndTakeTheirStoredTexts) {
    TTestForm* form = NewForm();
    EXPECT_EQ(ControlOf(form->Edit1).name, "Edit1");
    EXPECT_EQ(form->Edit1->Text(), "one");
    EXPECT_EQ(form->Edit3->Text(), "three");
    EXPECT_EQ(form->Button1->Caption(), "Go");
    // The label's link is checked on both sides: the backend's control, which a screen reader goes
    // by, and the library's own FocusControl.
    EXPECT_EQ(ControlOf(form->Label1).labelFor, &ControlOf(form->Edit1));
    EXPECT_EQ(form->Label1->FocusControl(), form->Edit1);
}

TEST_F(Headless, TheFirstControlInTabOrderTakesTheFocusWithItsTextSelected) {
    TTestForm* form = NewForm();
    form->Show();
    EXPECT_TRUE(form->Edit1->Focused());
    EXPECT_TRUE(ControlOf(form->Edit1).selectedAll);
    // Shown exactly once: a second entry would mean the form asked the backend to show its window
    // again.
    EXPECT_EQ(std::count(Current().log.begin(), Current().log.end(), "show normal Test form"), 1);
}

TEST_F(Headless, RunShowsTheMainFormAsTheProgramWasStarted) {
    struct Case {
        // How the program was asked to start, for instance by a shortcut. It is read when Run
        // shows the main form, so it has to be set before Run.
        native_state state;
        const char* shown;
        bool focusedAtOnce;
    } const cases[] = {
        {native_state::Normal, "show normal Test form", true},
        {native_state::Maximized, "show maximized Test form", true},
        {native_state::MinimizedNoActivate, "show minimized Test form", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        platform_.reset();
        Start();
        Current().startState = c.state;
        TTestForm* form = NewForm();
        bool focused = false;
        // Runs inside Run, once the form is shown, so it sees the focus as the user first meets
        // it, before the explicit Activate further down could give it.
        Current().user = [&] { focused = form->Edit1->Focused(); };
        forms::Application->Run();
        EXPECT_NE(std::find(Current().log.begin(), Current().log.end(), c.shown),
                  Current().log.end());
        EXPECT_EQ(focused, c.focusedAtOnce);
        // Not activated at start, it takes its first focus when it is.
        WindowOf(form).Activate();
        // Holds for all three cases. A window that had the focus at once keeps it, with its text
        // still selected, when it is activated again.
        EXPECT_TRUE(form->Edit1->Focused());
        EXPECT_TRUE(ControlOf(form->Edit1).selectedAll);
    }
}

TEST_F(Headless, TabGoesByTabOrderAndSelectsWhileAClickOnlyFocuses) {
    TTestForm* form = NewForm();
    form->Show();
    auto& window = WindowOf(form);
    // Begins with Edit2 because Show has already put the focus on Edit1, and ends with Edit1
    // because Tab goes round from the last control to the first. This is the order of the tab
    // numbers 0 to 3, not the order in which kControls lists the controls.
    const forms::TWinControl* expected[] = {form->Edit2, form->Edit3, form->Button1, form->Edit1};
    for (const forms::TWinControl* next : expected) {
        window.Tab();
        EXPECT_TRUE(next->Focused()) << next->Name();
    }
    // True means backwards. From Edit1, the first in order, it goes round to Button1, the last.
    window.Tab(true);
    EXPECT_TRUE(form->Button1->Focused());

    form->Edit2->SetText("typed");
    // Two steps back from Button1: to Edit3, then to Edit2, whose new text has to be selected as a
    // whole.
    window.Tab(true);
    window.Tab(true);
    EXPECT_TRUE(form->Edit2->Focused());
    EXPECT_TRUE(ControlOf(form->Edit2).selectedAll);

    form->Edit3->SetText("clicked");
    ControlOf(form->Edit3).ClickedByMouse();
    EXPECT_TRUE(form->Edit3->Focused());
    EXPECT_FALSE(ControlOf(form->Edit3).selectedAll);
}

TEST_F(Headless, EachLabelComesJustBeforeTheControlItNames) {
    TTestForm* form = NewForm();
    std::vector<std::string> order;
    // The window's own order, which the keyboard and a screen reader follow. The layout lists
    // Button1 third and Label2 fifth, so this order can come only from the tab numbers and the
    // labels' links.
    for (const auto* control : WindowOf(form).order) order.push_back(control->name);
    EXPECT_EQ(order,
              (std::vector<std::string>{"Label1", "Edit1", "Label2", "Edit2", "Edit3", "Button1"}));
}

TEST_F(Headless, TabOrderMovesWithinItsBounds) {
    struct Case {
        int asked;
        // The place asked for, held within 0 and 3, the last place among four controls. 99
        // therefore ends at 3 and -5 at 0, without an error.
        int placed;
    } const cases[] = {
        {-5, 0}, {0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 3}, {99, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        TTestForm* form = NewForm();
        // Moves Edit1 only, and the others close up around it. Asked for 2, the list becomes
        // Edit2, Edit3, Edit1, Button1, and the window's order Label2, Edit2, Edit3, Label1,
        // Edit1, Button1.
        form->Edit1->SetTabOrder(c.asked);
        EXPECT_EQ(form->Edit1->TabOrder(), c.placed);
        ASSERT_EQ(form->TabList().size(), 4u);
        EXPECT_EQ(form->TabList()[static_cast<std::size_t>(c.placed)], form->Edit1);
        // The others keep their order around it.
        std::vector<const forms::TWinControl*> others;
        for (auto* control : form->TabList()) {
            if (control != form->Edit1) others.push_back(control);
        }
        EXPECT_EQ(others, (std::vector<const forms::TWinControl*>{form->Edit2, form->Edit3,
                                                                  form->Button1}));
        // The keyboard goes the new way, each label still just before the
        // field it names.
        std::vector<std::string> order, expected;
        // Read after the move, so a library that changed its own list but did not tell the backend
        // would fail here.
        for (const auto* control : WindowOf(form).order) order.push_back(control->name);
        for (const auto* control : form->TabList()) {
            if (control == form->Edit1) expected.push_back("Label1");
            if (control == form->Edit2) expected.push_back("Label2");
            expected.push_back(control->Name());
        }
        EXPECT_EQ(order, expected);
        delete form;
    }
}

TEST_F(Headless, EveryExceptionOfAHandlerEndsInTheErrorBoxAndTheLoopGoesOn) {
    struct Case {
        const char* what;
        std::function<void()> handler;
        // The box's text is the exception's message with a full stop added where it does not end
        // in one. What carries no message at all becomes "Unknown exception."
        const char* shown;
    } const cases[] = {
        {"the program's own",
         [] { throw sysutils::EConvertError("'x' is not a valid integer value"); },
         "'x' is not a valid integer value."},
        {"a standard one", [] { throw std::out_of_range("out of range"); }, "out of range."},
        {"anything else", [] { throw Thrown{}; }, "Unknown exception."},
        {"ending in a full stop", [] { throw sysutils::Exception("Already ends."); },
         "Already ends."},
    };
    TTestForm* form = NewForm();
    form->Show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Boxes and log are emptied for each case, so that the first box and the first matching
        // log lines belong to this click.
        Current().boxes.clear();
        Current().log.clear();
        // As if the button still held the mouse when its handler threw. Without this there would
        // be nothing to release, and the order checked below could not be seen.
        Current().mouseCaptured = true;
        forms::TObject* sender = nullptr;
        form->Button1->OnClick = [&](forms::TObject* Sender) {
            sender = Sender;
            c.handler();
        };
        EXPECT_NO_THROW(ControlOf(form->Button1).ClickedByMouse());
        // The handler gets the control that was clicked as its Sender. This also shows that the
        // handler ran at all, since sender starts as null.
        EXPECT_EQ(sender, form->Button1);
        ASSERT_EQ(Current().boxes.size(), 1u);
        EXPECT_EQ(Current().boxes[0].text, c.shown);
        EXPECT_EQ(Current().boxes[0].caption, forms::Application->Title());
        EXPECT_EQ(Current().boxes[0].owner, &form->Native());  // the main form's
        // The mouse is free before the box comes.
        EXPECT_FALSE(Current().mouseCaptured);
        // Both searches give positions in the same log, so comparing them compares the order of
        // the two events. A release that never came would be the log's end and fail the
        // comparison.
        const auto released =
            std::find(Current().log.begin(), Current().log.end(), "release mouse capture");
        const auto box =
            std::find_if(Current().log.begin(), Current().log.end(),
                         [](const std::string& line) { return line.starts_with("box"); });
        EXPECT_LT(released, box);
    }
    // After four handlers that threw, an ordinary one on the same button still runs, and runs
    // once.
    int clicks = 0;
    form->Button1->OnClick = [&](forms::TObject*) { ++clicks; };
    form->Button1->Click();
    EXPECT_EQ(clicks, 1);
}

// What the library does for an event of the toolkit may fail there too: the
// failure ends in the error box, and the next event is handled as ever.
TEST_F(Headless, AFailureWhileTheLibraryHandlesAnEventEndsInTheErrorBoxAndTheLoopGoesOn) {
    struct Case {
        const char* what;
        // The backend's name for the operation. The box must then read this name followed by "
        // failed.", such as "Hide failed."
        const char* failing;  // the native operation that fails, once
        // Run twice: the first time it meets the failure, the second time it must do its work in
        // full. An event that needs two steps, such as leaving the window and coming back, does
        // both each time.
        std::function<void(TTestForm&)> event;
        std::function<bool(const TTestForm&)> handled;  // what the event, again, has done
    } const cases[] = {
        {"the window closed by the user", "Hide",
         [](TTestForm& form) { WindowOf(&form).CloseByUser(); },
         [](const TTestForm& form) { return !form.Visible() && Current().quits == 1; }},
        {"the window left", "HasFocus",
         [](TTestForm& form) {
             // Leaving the window asks which control has the focus, and coming back gives it to
             // that control again, so both steps are needed before the focus can be judged.
             WindowOf(&form).Deactivate();
             WindowOf(&form).Activate();
         },
         [](const TTestForm& form) { return form.Edit2->Focused(); }},
        {"the window come back to", "Focus",
         [](TTestForm& form) {
             WindowOf(&form).Deactivate();
             WindowOf(&form).Activate();
         },
         [](const TTestForm& form) { return form.Edit2->Focused(); }},
        {"the window moved to a denser screen", "SetFont",
         [](TTestForm& form) {
             WindowOf(&form).MoveToDensity(144, {1500, 40});
         },
         [](const TTestForm& form) { return WindowOf(&form).fontHeight == -17; }},
        {"a field reached by Tab", "SelectAll",
         [](TTestForm& form) {
             ControlOf(form.Edit2).ClickedByMouse();
             WindowOf(&form).Tab();
         },
         [](const TTestForm& form) {
             return form.Edit3->Focused() && ControlOf(form.Edit3).selectedAll;
         }},
        {"Ctrl+C in the error box", "SetClipboardText",
         [](TTestForm& form) { form.Button1->Click(); },
         [](const TTestForm&) { return Current().clipboard.find("no.") != std::string::npos; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        platform_.reset();
        Start();
        TTestForm* form = NewForm();
        form->Button1->OnClick = [](forms::TObject*) { throw sysutils::Exception("no"); };
        // Every error box is answered with a request to copy. Only the Ctrl+C case looks at the
        // clipboard; in the others the failure has been used up before their box comes.
        Current().answerBox = [](const forms::native::Box& box) { box.copyRequested("OK"); };
        Current().user = [&] {
            // Puts the focus on a known field, before the failure is armed, so that this click
            // cannot be what uses it up.
            ControlOf(form->Edit2).ClickedByMouse();
            Current().failNext = c.failing;
            c.event(*form);
            c.event(*form);
        };
        EXPECT_NO_THROW(forms::Application->Run());
        // The backend empties the name once the operation has failed. If it is still there, the
        // event never reached that operation and the case proves nothing.
        EXPECT_TRUE(Current().failNext.empty()) << "nothing failed";
        // Exactly one box for the failure, though the event ran twice. Boxes with other texts,
        // such as "no.", are not counted.
        EXPECT_EQ(std::count_if(Current().boxes.begin(), Current().boxes.end(),
                                [&](const auto& box) {
                                    return box.text == std::string(c.failing) + " failed.";
                                }),
                  1);
        EXPECT_TRUE(c.handled(*form));
    }
}

// What a screen reader is told after a click: each field the handler set,
// by its label, once, after the handler, and nothing when it failed.
TEST_F(Headless, TheFieldsAHandlerSetAreToldOnceItReturns) {
    using Handler = std::function<void(TTestForm&)>;
    struct Case {
        const char* what;
        Handler handler;
        std::vector<std::string> told;    // in order
        // Names of the controls whose texts make up the announcement, in the same order as the
        // text does, since the backend gets both. Empty when nothing is told.
        std::vector<std::string> fields;  // the controls told of, of the last one
        bool fails = false;
    } const cases[] = {
        {"two fields, by their labels, in the order set",
         [](TTestForm& f) {
             f.Edit1->SetText("35");
             f.Edit2->SetText("9");
         },
         {"First 35, Second 9"},
         {"Edit1", "Edit2"}},
        {"the other order",
         [](TTestForm& f) {
             f.Edit2->SetText("9");
             f.Edit1->SetText("35");
         },
         {"Second 9, First 35"},
         {"Edit2", "Edit1"}},
        {"a field no label names: its text alone",
         [](TTestForm& f) { f.Edit3->SetText("x y"); },
         {"x y"},
         {"Edit3"}},
        {"set twice: told once, with its last text",
         [](TTestForm& f) {
             f.Edit1->SetText("1");
             f.Edit1->SetText("2");
         },
         {"First 2"},
         {"Edit1"}},
        // The same result again is still the answer to the click.
        {"the text it had already",
         [](TTestForm& f) { f.Edit1->SetText("one"); },
         {"First one"},
         {"Edit1"}},
        {"an empty text: the label alone",
         [](TTestForm& f) { f.Edit1->SetText(""); },
         {"First"},
         {"Edit1"}},
        {"nothing set: nothing told", [](TTestForm& f) { (void)f.Edit1->Text(); }, {}, {}},
        {"failed after setting: only the error box",
         [](TTestForm& f) {
             f.Edit1->SetText("35");
             throw sysutils::EConvertError("'x' is not a valid integer value");
         },
         {},
         {},
         true},
        {"a click within the click: told once, together",
         [](TTestForm& f) {
             // Static, so that it is shared by the outer and the nested run of this same handler.
             // It is 0 in the outer run, which sets Edit1 and clicks again; the nested run sees 1,
             // sets Edit2 and returns. Without it the click would call itself without end. It is
             // back at 0 when the outer run returns.
             static int depth = 0;
             if (depth > 0) {
                 f.Edit2->SetText("9");
                 return;
             }
             ++depth;
             f.Edit1->SetText("35");
             // The nested handler returns first, yet nothing may be told at that point: only one
             // text is expected, with both fields in it, once the outer handler is done.
             f.Button1->Click();  // this handler again, from within itself
             --depth;
         },
         {"First 35, Second 9"},
         {"Edit1", "Edit2"}},
        {"a field the handler destroyed is not told",
         [](TTestForm& f) {
             f.Edit1->SetText("35");
             f.Edit2->SetText("9");
             // The control goes after it was noted as set, so the library has to drop it from its
             // notes. The form no longer owns it either, so deleting the form later does not
             // destroy it twice.
             delete f.Edit2;
         },
         {"First 35"},
         {"Edit1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TTestForm* form = NewForm();
        form->Show();
        // Emptied after Show, so that only what the click brings about is compared.
        Current().announcements.clear();
        Current().boxes.clear();
        form->Button1->OnClick = [&](forms::TObject*) { c.handler(*form); };
        ControlOf(form->Button1).ClickedByMouse();
        std::vector<std::string> told;
        for (const auto& announcement : Current().announcements) {
            // Each announcement goes to the window of the form whose button was clicked.
            EXPECT_EQ(announcement.window, &form->Native());
            told.push_back(announcement.text);
        }
        EXPECT_EQ(told, c.told);
        if (!Current().announcements.empty()) {
            // Looks at the last announcement, so it is guarded: the list is empty where nothing is
            // to be told, and back() on an empty vector is undefined.
            EXPECT_EQ(Current().announcements.back().changed, c.fields);
        }
        // An error is told by its box alone.
        EXPECT_EQ(Current().boxes.size(), c.fails ? 1u : 0u);
        delete form;
    }
}

TEST_F(Headless, TextsSetOutsideAHandlerAreNotTold) {
    TTestForm* form = NewForm();
    // Set in turn before the form is shown, after it is shown and, further down, after a handler
    // has returned. None of these is inside a click, so none may be kept for a later announcement
    // either.
    form->Edit1->SetText("7");
    form->Show();
    form->Edit2->SetText("9");
    ControlOf(form->Edit1).ClickedByMouse();
    EXPECT_TRUE(Current().announcements.empty());
    // Nor is what a handler that sets nothing follows.
    form->Button1->OnClick = [](forms::TObject*) {};
    form->Button1->Click();
    form->Edit3->SetText("x");
    EXPECT_TRUE(Current().announcements.empty());
}

// A screen reader drops a text equal to the last it was told: each press
// that computes the same results again must reach it as a new text, which
// differs from the last only by what no voice speaks.
TEST_F(Headless, TheSameResultsAgainAreToldAsANewTextEachTime) {
    // The form remembers the last text it told. When the next one would be equal, a zero width
    // space is put at its end; when the last one had that space, the plain text already differs.
    // Equal results thus go back and forth between two forms of the same words.
    TTestForm* form = NewForm();
    form->Show();
    form->Button1->OnClick = [&](forms::TObject*) {
        form->Edit1->SetText("35");
        form->Edit2->SetText("9");
    };
    Current().announcements.clear();
    // Four presses give plain, marked, plain, marked: two would not show that the mark is taken
    // off again, or that marks do not pile up.
    for (int press = 0; press < 4; ++press) ControlOf(form->Button1).ClickedByMouse();
    // Another result, then the same again: each told as it stands.
    form->Button1->OnClick = [&](forms::TObject*) { form->Edit1->SetText("4"); };
    ControlOf(form->Button1).ClickedByMouse();
    std::vector<std::string> told;
    for (const auto& announcement : Current().announcements) told.push_back(announcement.text);
    const std::string again = "First 35, Second 9\u200B";
    EXPECT_EQ(told, (std::vector<std::string>{"First 35, Second 9", again, "First 35, Second 9",
                                              again, "First 4"}));
    // Another form's last text is its own.
    TTestForm* other = NewForm();
    other->Show();
    other->Button1->OnClick = [&](forms::TObject*) { other->Edit1->SetText("4"); };
    // The first form's last text is "First 4" as well. The second form must still tell it without
    // the mark, which shows that the memory belongs to the form and not to the program.
    Current().announcements.clear();
    ControlOf(other->Button1).ClickedByMouse();
    ASSERT_EQ(Current().announcements.size(), 1u);
    EXPECT_EQ(Current().announcements[0].text, "First 4");
    delete other;
    delete form;
}

TEST_F(Headless, AnErrorThatCannotBeShownStillNeverLeavesTheHandler) {
    TTestForm* form = NewForm();
    form->Show();
    form->Button1->OnClick = [](forms::TObject*) { throw sysutils::Exception("first"); };
    // Fails inside the showing of the first error, and with something that is no standard
    // exception, so the last resort has to hold without a box and without a message to read.
    Current().answerBox = [](const forms::native::Box&) { throw Thrown{}; };
#ifdef __EMSCRIPTEN__
    // Under node the test cannot read its own standard error back.
    EXPECT_NO_THROW(form->Button1->Click());
#else
    // The capture begins before the click and ends in GetCapturedStderr, which returns what was
    // written in between. The report on standard error is all that is left to tell of the failure.
    testing::internal::CaptureStderr();
    EXPECT_NO_THROW(form->Button1->Click());
    EXPECT_NE(testing::internal::GetCapturedStderr().find("could not be shown"), std::string::npos);
#endif
}

TEST_F(Headless, TheBoxSetsTheFieldsTextApartAndCopiesTheMessagePlain) {
    TTestForm* form = NewForm();
    form->Show();
    // Text that runs right to left would pull the quotes and the words around it out of order on
    // the screen. That is what the two isolating characters, U+2068 and U+2069, prevent in the
    // box.
    const std::string hebrew = "\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD";
    form->Button1->OnClick = [&](forms::TObject*) { sysutils::StrToInt(hebrew); };
    Current().answerBox = [](const forms::native::Box& box) { box.copyRequested("OK"); };
    form->Button1->Click();
    ASSERT_EQ(Current().boxes.size(), 1u);
    EXPECT_EQ(Current().boxes[0].text,
              "'\u2068" + hebrew + "\u2069' is not a valid integer value.");
    // The line breaks on either side show that the message stands on a line of its own, and the
    // quotes directly beside the text that the isolating characters did not go into the copy.
    EXPECT_NE(Current().clipboard.find("\n'" + hebrew + "' is not a valid integer value.\n"),
              std::string::npos);
}

TEST_F(Headless, CtrlCInTheBoxCopiesTheWholeMessage) {
    TTestForm* form = NewForm();
    form->Show();
    // Made far longer than a box can show: 5000 digits, and an "x" that makes the conversion fail.
    const std::string text(5000, '7');
    form->Button1->OnClick = [&](forms::TObject*) { sysutils::StrToInt(text + "x"); };
    Current().answerBox = [](const forms::native::Box& box) { box.copyRequested("OK"); };
    form->Button1->Click();
    ASSERT_EQ(Current().boxes.size(), 1u);
    EXPECT_LT(Current().boxes[0].text.size(), 1100u);  // shown shortened
    // The caption, the message and the button, set apart by lines of dashes. The whole text is
    // compared, so it shows that the copy is made from the full message and not from the shortened
    // one in the box.
    EXPECT_EQ(Current().clipboard,
              "---------------------------\n"
              "Rulestest\n"
              "---------------------------\n"
              "'" +
                  text +
                  "x' is not a valid integer value.\n"
                  "---------------------------\n"
                  "OK   \n"
                  "---------------------------\n");
}

TEST_F(Headless, TheFocusComesBackWhereItWasAfterTheBox) {
    TTestForm* form = NewForm();
    form->Show();
    form->Edit2->SetText("7");
    ControlOf(form->Edit2).ClickedByMouse();  // the caret placed, nothing selected
    form->Button1->OnClick = [](forms::TObject*) { throw sysutils::Exception("no"); };
    // Starts as true so that the check fails if the box never comes: only a box that really has
    // the focus sets it to false.
    bool focusedDuringBox = true;
    Current().answerBox = [&](const forms::native::Box&) {
        focusedDuringBox = form->Edit2->Focused();
    };
    // Calls Click and not the mouse, so the focus is still on Edit2 when the box takes it, and
    // Edit2 is where it has to return.
    form->Button1->Click();
    EXPECT_FALSE(focusedDuringBox);
    EXPECT_TRUE(form->Edit2->Focused());
    EXPECT_FALSE(ControlOf(form->Edit2).selectedAll);  // as the user left it
}

// The window left and come back to: the focus is back where the user left
// it, nothing selected, whoever gives it back.
TEST_F(Headless, TheWindowActiveAgainGivesTheFocusBackAndSelectsNothing) {
    struct Case {
        const char* what;
        // Whether the backend itself puts the focus back when the window is active again. If it
        // does not, the library has to. Both ways must look the same to the user.
        bool toolkitKeepsFocus;
    } const cases[] = {
        {"given back by the library, as on Windows", false},
        {"given back by the toolkit, as by Qt", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        platform_.reset();
        Start();
        Current().keepsFocus = c.toolkitKeepsFocus;
        TTestForm* form = NewForm();
        form->Show();
        auto& window = WindowOf(form);
        form->Edit2->SetText("typed");
        ControlOf(form->Edit2).ClickedByMouse();
        window.Deactivate();
        // Leaving the window takes the focus from the field in both cases, so the check after
        // Activate shows that it was really given back.
        EXPECT_FALSE(form->Edit2->Focused());
        window.Activate();
        EXPECT_TRUE(form->Edit2->Focused());
        EXPECT_FALSE(ControlOf(form->Edit2).selectedAll);
        // The keyboard still selects.
        window.Tab();
        EXPECT_TRUE(form->Edit3->Focused());
        EXPECT_TRUE(ControlOf(form->Edit3).selectedAll);
    }
}

TEST_F(Headless, ClosingTheMainFormEndsTheProgramAndAnyOtherOnlyHidesItself) {
    // Made first, so it is the main form. Only its closing ends the program, whatever order the
    // forms are shown in.
    TTestForm* main = NewForm();
    TTestForm* other = NewForm();
    main->Show();
    other->Show();
    WindowOf(other).CloseByUser();
    EXPECT_FALSE(other->Visible());
    // The count is looked at between the two closings, to show which of them asks the program to
    // quit.
    EXPECT_EQ(Current().quits, 0);
    WindowOf(main).CloseByUser();
    EXPECT_FALSE(main->Visible());
    EXPECT_EQ(Current().quits, 1);
}

TEST_F(Headless, TheFirstFormIsTheMainFormUntilItGoes) {
    TTestForm* first = NewForm();
    TTestForm* second = NewForm();
    EXPECT_EQ(forms::Application->MainForm(), first);
    delete first;
    // The second form does not move up into the place: once the main form is gone there is none,
    // and closing the second only hides it.
    EXPECT_EQ(forms::Application->MainForm(), nullptr);
    second->Show();
    WindowOf(second).CloseByUser();
    EXPECT_EQ(Current().quits, 0);  // no main form any more to end the program
}

TEST(HeadlessOwnership, EverythingGoesWithThePlatformControlsBeforeTheirWindow) {
    std::array<char*, 2> argv{const_cast<char*>("owner"), nullptr};
    std::vector<std::string> log;
    {
        forms::Platform platform(1, argv.data());
        TTestForm* form = nullptr;
        forms::Application->CreateForm(form);
        auto* button = form->Button1;
        EXPECT_EQ(button->Owner(), form);
        EXPECT_EQ(form->Owner(), forms::Application);
        // Leaves three of the four controls in the tab order, and the form no longer finds it by
        // name. It must not be destroyed again with the form, so the expected list below has no
        // "destroy Button1".
        delete button;  // a control may go on its own, and leaves the tab order
        EXPECT_EQ(form->TabList().size(), 3u);
        EXPECT_EQ(form->FindComponent("Button1"), nullptr);
        // Drops the creation entries and the button's own end, so that what follows is the
        // shutdown alone.
        Current().log.clear();
        // What the platform's end does first, seen while its log is there.
        delete forms::Application;
        // Nulled because the platform still ends at the close of this block and must not find the
        // deleted object there.
        forms::Application = nullptr;
        // Copied out, since the backend's log goes with the platform before the comparison is
        // made.
        log = Current().log;
        EXPECT_EQ(Current().liveControls, 0);
        EXPECT_EQ(Current().liveWindows, 0);
    }
    // Newest first, every control before its window.
    const std::vector<std::string> expected = {"destroy Edit2",  "destroy Label2",
                                               "destroy Edit3",  "destroy Edit1",
                                               "destroy Label1", "destroy window Test form"};
    // The creation order of kControls, turned round and without the button: Edit2 was listed last
    // and goes first. The window comes after all the controls inside it.
    EXPECT_EQ(log, expected);
}

// No window, control or form left alive, and no window gone before the
// controls inside it.
void ExpectNothingLeft() {
    // Counts kept by the backend, so they also catch an object that no pointer of the library
    // leads to any more.
    EXPECT_EQ(Current().liveWindows, 0);
    EXPECT_EQ(Current().liveControls, 0);
    EXPECT_EQ(std::count(Current().log.begin(), Current().log.end(),
                         "window destroyed before its controls"),
              0);
    // A form that failed halfway must also be off its owner's list, or the application would
    // destroy it a second time at its end.
    EXPECT_TRUE(forms::Application->Components().empty());
}

TEST_F(Headless, AFormThatCannotBeMadeThrowsAndLeavesNothingBehind) {
    struct Case {
        const char* what;
        // How many windows and controls are made before one fails. The form makes its window first
        // and then the six controls, so 0 fails at the window, 1 at the first control and 6 at the
        // seventh and last creation.
        int creationsBeforeFailure;
    } const cases[] = {
        {"the window", 0},
        {"the first control", 1},
        {"a control in the middle", 4},
        {"the last control", 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Current().creationsBeforeFailure = c.creationsBeforeFailure;
        EXPECT_THROW(NewForm(), std::runtime_error);
        ExpectNothingLeft();
        // A form that was never completed must not be left as the main form.
        EXPECT_EQ(forms::Application->MainForm(), nullptr);
        // Switches the failing off again: -1 is no count of creations that could be reached.
        Current().creationsBeforeFailure = -1;
    }
}

// A label that names a control the layout lacks, and a component looked up
// under the wrong kind: errors of the program, reported at creation.
constexpr std::array<forms::TControlLayout, 2> kBadLabel = {{
    {TControlKind::Label, "Label1", 8, 8, 40, 13, "Name", forms::kNoTabOrder, "Missing"},
    {TControlKind::Edit, "Edit1", 8, 40, 100, 21, "one", 0},
}};

// The base is given a sound layout, so the window and all its controls exist by the time the
// member's lookup throws. The base's destructor, which C++ runs for a constructed base, has to
// clear them away.
class TWrongKindForm : public forms::TForm {
public:
    // Button1 exists but is a TButton, so asking for it as a TEdit throws a std::logic_error
    // naming it.
    explicit TWrongKindForm(forms::TComponent* Owner)
        : TForm(Owner, kLayout), Wrong(Component<forms::TEdit>("Button1")) {}
    forms::TEdit* Wrong;
};

TEST_F(Headless, ALayoutThatDoesNotFitTheFormIsRefusedAndLeavesNothingBehind) {
    forms::TFormLayout badLabel = kLayout;
    // This layout also lacks the Edit2 that TTestForm looks up. That the error names "Missing"
    // shows that the labels' links are checked by the base, before the form's own members are
    // filled.
    badLabel.Controls = kBadLabel;
    struct Case {
        const char* what;
        std::function<void()> create;
        const char* names;
    } const cases[] = {
        {"a label naming a missing control", [&] { new TTestForm(forms::Application, badLabel); },
         "Missing"},
        {"a component of another kind",
         [] {
             TWrongKindForm* form = nullptr;
             forms::Application->CreateForm(form);
         },
         "Button1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            c.create();
            // Reached only when nothing was thrown. An exception of another type passes the catch
            // below and fails the test through the framework.
            ADD_FAILURE() << "created";
        } catch (const std::logic_error& e) {
            // The message must name the control at fault, so that the program's author can find it
            // in the layout.
            EXPECT_NE(std::string(e.what()).find(c.names), std::string::npos) << e.what();
        }
        ExpectNothingLeft();
    }
}

}  // namespace
