// The form library under a form of its own, knowing nothing of the program.
#include <QAccessible>
#include <QApplication>
#include <QFontMetrics>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <array>
#include <stdexcept>

#include "ErrorBoxWatcher.h"
#include "Patience.h"
#include "Row.h"
#include "forms/Forms.h"
#include "forms/StdCtrls.h"
#include "qt/QtNative.h"

namespace {

// The button is listed first but has tab order 1, and the edit listed second has 0, so a test can
// tell tab order from listing order. The label takes no part in tabbing.
constexpr std::array<forms::TControlLayout, 3> kControls = {{
    {forms::TControlKind::Button, "Button1", 8, 8, 75, 25, "Go", 1},
    {forms::TControlKind::Edit, "Edit1", 8, 40, 100, 21, "text", 0},
    {forms::TControlKind::Label, "Label1", 8, 70, 50, 13, "label", forms::kNoTabOrder},
}};

// Positions and sizes are made for a text height of 13. Tests that scale the layout calculate from
// these numbers, so a change here must be matched there.
constexpr forms::TFormLayout kLayout = {
    .Caption = "Test form",
    .Left = 10,
    .Top = 10,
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

// The same form with a larger font: its measured text height is not the 13
// the layout was made for, so the whole layout scales with it.
constexpr forms::TFormLayout kLargeFontLayout = [] {
    // Just the font height changes in the copy. TextHeight stays 13, and the gap between it and
    // the measured height is what causes the scaling.
    forms::TFormLayout layout = kLayout;
    layout.Font.Height = -20;
    return layout;
}();

class TLargeFontForm : public forms::TForm {
public:
    explicit TLargeFontForm(forms::TComponent* Owner) : TForm(Owner, kLargeFontLayout) {}
};

// The base class is built from kLayout before the members are initialised, so the controls already
// exist when Component looks them up by name. The names must match those in kControls.
class TTestForm : public forms::TForm {
public:
    explicit TTestForm(forms::TComponent* Owner)
        : TForm(Owner, kLayout),
          Button1(Component<forms::TButton>("Button1")),
          Edit1(Component<forms::TEdit>("Edit1")) {}

    forms::TButton* Button1;
    forms::TEdit* Edit1;
};

// Asks for a name that exists but with the wrong type: Button1 is a button in kControls, not an
// edit. The lookup runs after the TForm base is complete, so an exception there also runs the
// base's destructor.
class TWrongForm : public forms::TForm {
public:
    explicit TWrongForm(forms::TComponent* Owner)
        : TForm(Owner, kLayout), Missing(Component<forms::TEdit>("Button1")) {}

    forms::TEdit* Missing;
};

// Has no base class, so a handler for std::exception does not catch it.
struct Thrown {};

}  // namespace

// Qt Test runs each private slot as a test, with init before and cleanup after it, and again for
// each data row. Every test therefore starts with a fresh, active form, and handlers set on its
// controls don't carry over.
class FormsTest : public QObject {
    Q_OBJECT

private:
    TTestForm* form = nullptr;

    QWidget* Button() const { return forms::qt::WidgetOf(form->Button1->Native()); }

private slots:
    void init() {
        forms::Application->CreateForm(form);
        form->Show();
        // Focus and key checks need an active window: without one, QApplication::focusWidget()
        // returns null.
        QVERIFY(WaitUntilActive(forms::qt::WidgetOf(form->Native()), true));
    }
    void cleanup() {
        delete form;
        // A test may delete the form itself, provided it also sets the pointer to null. Deleting
        // null here then does nothing.
        form = nullptr;
    }

    void theFirstFormIsTheMainFormUntilItGoes() {
        QCOMPARE(forms::Application->MainForm(), form);
        auto* second = new TTestForm(forms::Application);
        QCOMPARE(forms::Application->MainForm(), form);
        delete form;
        form = nullptr;
        QCOMPARE(forms::Application->MainForm(), nullptr);
        // Closing another form then ends nothing.
        second->Show();
        QWidget* window = forms::qt::WidgetOf(second->Native());
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // In the application's own loop, as the program runs: ending the
        // program would end it with code 0.
        QTimer::singleShot(0, window, [window] { window->close(); });
        // Exit code 42 tells this planned end from one caused by closing the window, which would
        // make exec() return 0 first. Both timers are set beforehand because exec() blocks until
        // the loop ends.
        QTimer::singleShot(300, qApp, [] { QCoreApplication::exit(42); });
        QCOMPARE(QApplication::exec(), 42);
        QVERIFY(!window->isVisible());
        delete second;
    }

    // The first two rows throw text without a full stop and expect one added, so "bad number"
    // becomes "bad number."; the last already has one and must not get a second.
    void everyKindOfExceptionReachesTheErrorBox_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("shown");
        QTest::newRow("the program's own") << 0 << "bad number.";
        QTest::newRow("a standard one") << 1 << "out of range.";
        QTest::newRow("anything else") << 2 << "Unknown exception.";
        QTest::newRow("ending in a full stop") << 3 << "Already ends.";
    }
    void everyKindOfExceptionReachesTheErrorBox() {
        QFETCH(int, kind);
        QFETCH(QString, shown);
        form->Button1->OnClick = [kind](forms::TObject*) {
            switch (kind) {
                case 0:
                    throw sysutils::EConvertError("bad number");
                case 1:
                    throw std::out_of_range("out of range");
                case 2:
                    throw Thrown{};
                default:
                    throw sysutils::Exception("Already ends.");
            }
        };
        const SeenErrorBox box = TakeErrorBox([&] { QTest::mouseClick(Button(), Qt::LeftButton); });
        QVERIFY(box.shown);
        QCOMPARE(box.text, shown);
        QCOMPARE(box.title, QString::fromStdString(forms::Application->Title()));

        // The event loop goes on, and the next click is handled as usual.
        int clicks = 0;
        // Replaces the throwing handler. It holds a reference to a local, so it must not run once
        // this function has returned; cleanup deletes the form next.
        form->Button1->OnClick = [&clicks](forms::TObject*) { ++clicks; };
        QTest::mouseClick(Button(), Qt::LeftButton);
        QCOMPARE(clicks, 1);
    }

    void theHandlerIsGivenItsButton() {
        forms::TObject* sender = nullptr;
        form->Button1->OnClick = [&sender](forms::TObject* s) { sender = s; };
        form->Button1->Click();
        QCOMPARE(sender, form->Button1);
    }

    void anErrorEndsTheMouseCapture() {
        form->Button1->OnClick = [this](forms::TObject*) {
            // The handler throws without releasing this grab, so the null grabber checked below
            // has to come from the handling of the error.
            forms::qt::WidgetOf(form->Edit1->Native())->grabMouse();
            throw sysutils::Exception("captured");
        };
        const SeenErrorBox box = TakeErrorBox([&] { form->Button1->Click(); });
        QVERIFY(box.shown);
        QCOMPARE(QWidget::mouseGrabber(), nullptr);
    }

    // What a click that sets a field gives screen readers: a notification
    // of the field's new text (Orca speaks it as it shows: the speech
    // tests), the focus where it was and nothing new on the screen; a click
    // that fails gives them none.
    void aFieldSetByAClickIsToldAsANotificationAndShowsNothing() {
        QWidget* window = forms::qt::WidgetOf(form->Native());
        const auto visibleWidgets = [window] {
            QList<QWidget*> visible;
            for (QWidget* child : window->findChildren<QWidget*>())
                if (child->isVisible()) visible.append(child);
            return visible;
        };
        // Every notification the window holds, by its text.
        const auto notifications = [window] {
            // Unlike visibleWidgets, this also looks at hidden children. Together the two lists
            // show that a notification exists while nothing new is visible.
            QStringList told;
            for (QWidget* child : window->findChildren<QWidget*>()) {
                QAccessibleInterface* object = QAccessible::queryAccessibleInterface(child);
                if (object != nullptr && object->role() == QAccessible::Notification)
                    told.append(object->text(QAccessible::Name));
            }
            return told;
        };
        const QList<QWidget*> before = visibleWidgets();
        // Focus starts on Edit1, so it is moved first: the space key then clicks the button, and
        // the later focus check has a known answer.
        form->Button1->SetFocus();
        form->Button1->OnClick = [this](forms::TObject*) { form->Edit1->SetText("new text"); };
        QTest::keyClick(Button(), Qt::Key_Space);
        QCOMPARE(notifications(), QStringList{"new text"});
        QCOMPARE(QApplication::focusWidget(), Button());
        QCOMPARE(visibleWidgets(), before);

        form->Button1->OnClick = [this](forms::TObject*) {
            // The text is set before the throw, yet the list below must still hold just "new text"
            // from the earlier click.
            form->Edit1->SetText("half done");
            throw sysutils::Exception("failed");
        };
        const SeenErrorBox box = TakeErrorBox([&] { QTest::keyClick(Button(), Qt::Key_Space); });
        QVERIFY(box.shown);
        QCOMPARE(notifications(), QStringList{"new text"});
    }

    void tabOrderFollowsTheLayoutAndCanChange() {
        QCOMPARE(form->Edit1->TabOrder(), 0);
        QCOMPARE(form->Button1->TabOrder(), 1);
        QCOMPARE(QApplication::focusWidget(), forms::qt::WidgetOf(form->Edit1->Native()));

        // Moving the button to 0 pushes the edit from 0 to 1, so the two swap places.
        form->Button1->SetTabOrder(0);
        QCOMPARE(form->Button1->TabOrder(), 0);
        QCOMPARE(form->Edit1->TabOrder(), 1);
        form->Button1->SetFocus();
        QTest::keyClick(Button(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), forms::qt::WidgetOf(form->Edit1->Native()));
    }

    void aTallerFontScalesTheWholeLayout() {
        auto* large = new TLargeFontForm(forms::Application);
        QWidget* window = forms::qt::WidgetOf(large->Native());
        const int h = QFontMetrics(window->font()).height();
        // With a height of 13 the factor would be 1 and the checks below would pass without any
        // scaling.
        QVERIFY2(h > 13, qPrintable(QString::number(h)));
        // Dividing by 13.0 keeps the fraction until rounding. With h = 20, a width of 200 becomes
        // 307.7 and so 308, and a left of 8 becomes 12.3 and so 12.
        auto scaled = [h](int value) { return qRound(value * h / 13.0); };
        QCOMPARE(window->size(), QSize(scaled(200), scaled(100)));
        // The cast is unchecked and relies on kControls declaring Edit1 as an edit.
        auto* edit = static_cast<forms::TEdit*>(large->FindComponent("Edit1"));
        QCOMPARE(forms::qt::WidgetOf(edit->Native())->geometry(),
                 QRect(scaled(8), scaled(40), scaled(100), scaled(21)));
        delete large;
    }

    void aLayoutWithoutTheDeclaredComponentIsRefused() {
        // Both counts include the form made by init, so they are compared with their earlier
        // values and not with zero.
        const auto windowsBefore = QApplication::topLevelWidgets().size();
        const auto formsBefore = forms::Application->Components().size();
        QVERIFY_THROWS_EXCEPTION(std::logic_error, new TWrongForm(forms::Application));
        // Nothing of it is left: no form, and no hidden window.
        QCOMPARE(forms::Application->Components().size(), formsBefore);
        QCOMPARE(QApplication::topLevelWidgets().size(), windowsBefore);
    }
};

int main(int argc, char* argv[]) {
    // Comes before the test object and outlives it, since widgets need a running application
    // object. The value returned by qExec, zero when all tests pass, becomes the exit code.
    forms::Platform platform(argc, argv);
    FormsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "FormsTest.moc"
