// The real window, driven through its real widgets on a real X server.
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTest>
#include <QtMath>
#include <algorithm>
#include <cstdlib>
#include <memory>

#include "Calculation.h"
#include "ErrorBoxWatcher.h"
#include "Patience.h"
#include "Row.h"
#include "Unit1.h"
#include "qt/QtNative.h"

namespace {

QWidget* WindowOf(const forms::TForm* form) {
    return forms::qt::WidgetOf(form->Native());
}

template <class Widget = QWidget>
Widget* WidgetOf(const forms::TControl* control) {
    return qobject_cast<Widget*>(forms::qt::WidgetOf(control->Native()));
}

QLineEdit* LineEdit(const forms::TEdit* edit) {
    return WidgetOf<QLineEdit>(edit);
}

// The density the run is made at: 96 unless the test was started for another.
int ExpectedDensity() {
    const char* dpi = std::getenv("QT_FONT_DPI");
    return dpi == nullptr ? 96 : std::atoi(dpi);
}

// How many device pixels Qt itself makes of one of the program's: 1 unless
// the test was started on a screen that Qt scales.
double ExpectedPixelRatio() {
    const char* ratio = std::getenv("REFVAL_TEST_PIXEL_RATIO");
    return ratio == nullptr ? 1.0 : std::atof(ratio);
}

QString Describe(const QRect& r) {
    return QString("%1x%2 at %3,%4").arg(r.width()).arg(r.height()).arg(r.x()).arg(r.y());
}

// The message for a field's text, as the box shows it: the text set apart
// between Unicode's isolates, so that it keeps its own direction and the
// message stays left to right.
QString Message(const QString& text) {
    return "'\u2068" + text + "\u2069' is not a valid integer value.";
}

// What the box shows, less its line breaks and isolates.
QString Plain(QString shown) {
    return shown.remove(u'\n').remove(u'\u2068').remove(u'\u2069');
}

// The stored value scaled by measured text height over 13, rounded.
int Scaled(int value, int textHeight) {
    return qRound(value * textHeight / 13.0);
}

}  // namespace

class WindowTest : public QObject {
    Q_OBJECT

private:
    TForm1* form = nullptr;
    QWidget* window = nullptr;

    void Type(forms::TEdit* edit, const QString& text) {
        LineEdit(edit)->setFocus(Qt::MouseFocusReason);
        LineEdit(edit)->selectAll();
        QTest::keyClicks(LineEdit(edit), text);
    }
    QWidget* Focused() const { return QApplication::focusWidget(); }

private slots:
    void init() {
        core::A = 0;
        core::B = 0;
        forms::Application->CreateForm(form);
        Form1 = form;
        window = WindowOf(form);
        form->Show();
        QVERIFY(WaitUntilActive(window, true));
    }

    void cleanup() {
        delete form;
        form = Form1 = nullptr;
        window = nullptr;
    }

    void hasTheStoredCaptionAndStandsWhereItFitsTheScreen() {
        QCOMPARE(window->windowTitle(), QString("Передача по ссылке и значению"));
        QVERIFY(!window->isMaximized());
        QVERIFY(!window->isMinimized());
        // Once the window manager has framed it.
        QTRY_VERIFY_WITH_TIMEOUT(window->frameGeometry() != window->geometry(), kPatienceMs);
        const QRect area = window->screen()->availableGeometry();
        // Under a panel (tests/app/under-a-panel.sh) the work area starts
        // below it, and the window's place is reckoned in that.
        if (const char* panel = std::getenv("REFVAL_TEST_PANEL_HEIGHT")) {
            QCOMPARE(area.top(), std::atoi(panel));
        }
        // At its stored place where its whole frame fits there; moved the
        // least where it does not; its top left on the screen where it is
        // larger than the screen.
        const auto expected = [](int stored, int size, int start, int length) {
            return std::max(start, std::min(stored, start + length - size));
        };
        // Read once it stands there: a busy window manager frames the window
        // at the place it was shown at before it applies the move that fits
        // it on the screen.
        (void)QTest::qWaitFor(
            [&] {
                const QRect f = window->frameGeometry();
                return f.topLeft() == QPoint(expected(192, f.width(), area.x(), area.width()),
                                             expected(124, f.height(), area.y(), area.height()));
            },
            kPatienceMs);
        const QRect frame = window->frameGeometry();
        const QString where = Describe(frame) + " on " + Describe(area);
        QCOMPARE(frame.topLeft(), QPoint(expected(192, frame.width(), area.x(), area.width()),
                                         expected(124, frame.height(), area.y(), area.height())));
        if (frame.width() <= area.width() && frame.height() <= area.height()) {
            QVERIFY2(area.contains(frame), qPrintable(where));
        }
        // Every control on the screen, on the smallest screens too: a window
        // larger than the screen at its density is laid out smaller.
        QVERIFY2(area.contains(frame), qPrintable(where));
        for (QWidget* control : window->findChildren<QWidget*>()) {
            const Row row(control->objectName());
            const QRect placed(control->mapToGlobal(QPoint(0, 0)), control->size());
            QVERIFY2(area.contains(placed), qPrintable(Describe(placed) + " in " + where));
        }
    }

    // Whether the window as designed for the screen's density, in the font
    // scaled by it, has its whole frame on the screen.
    bool DesignedFits() const {
        QFont designed = window->font();
        designed.setPixelSize(qRound(11 * ExpectedDensity() / 96.0));
        const int h = QFontMetrics(designed).height();
        const QMargins frame(window->geometry().left() - window->frameGeometry().left(),
                             window->geometry().top() - window->frameGeometry().top(),
                             window->frameGeometry().right() - window->geometry().right(),
                             window->frameGeometry().bottom() - window->geometry().bottom());
        const QSize outer = QSize(Scaled(343, h), Scaled(136, h)).grownBy(frame);
        const QRect area = window->screen()->availableGeometry();
        return outer.width() <= area.width() && outer.height() <= area.height();
    }

    void usesTheStoredFontOrTheDesktopSansSerif() {
        const QFont font = window->font();
        const QString family = QFontInfo(font).family();
        if (family != "MS Sans Serif") {
            QCOMPARE(family,
                     QFontInfo(QFontDatabase::systemFont(QFontDatabase::GeneralFont)).family());
        }
        // Smaller only where the window as designed would not fit the screen.
        QTRY_VERIFY_WITH_TIMEOUT(window->frameGeometry() != window->geometry(), kPatienceMs);
        if (DesignedFits()) {
            QCOMPARE(font.pixelSize(), qRound(11 * ExpectedDensity() / 96.0));
        } else {
            QVERIFY(font.pixelSize() < qRound(11 * ExpectedDensity() / 96.0));
        }
        QVERIFY(!font.bold() && !font.italic() && !font.underline() && !font.strikeOut());
        for (auto* control :
             {WidgetOf(form->Edit1), WidgetOf(form->Label3), WidgetOf(form->Button1)}) {
            const Row row(control->objectName());
            // The field draws the same font unshaped, where the script
            // allows: its line's width is then the sum of its characters'.
            QFont expected = font;
            if (control == WidgetOf(form->Edit1))
                expected.setStyleStrategy(
                    QFont::StyleStrategy(font.styleStrategy() | QFont::PreferNoShaping));
            QCOMPARE(control->font(), expected);
        }
    }

    void placesEveryControlAsStoredScaledByTextHeight() {
        QCOMPARE(qRound(window->screen()->logicalDotsPerInchY()), ExpectedDensity());
        QCOMPARE(window->devicePixelRatioF(), ExpectedPixelRatio());
        const int h = QFontMetrics(window->font()).height();
        if (ExpectedDensity() != 96) QVERIFY2(h != 13, "this run must exercise the scaling");
        QCOMPARE(window->size(), QSize(Scaled(343, h), Scaled(136, h)));

        struct Placed {
            forms::TControl* control;
            int left, top, width, height;
        };
        const Placed fields[] = {
            {form->Edit1, 48, 16, 105, 21},    {form->Edit2, 216, 16, 105, 21},
            {form->Button1, 128, 48, 105, 25}, {form->Edit3, 48, 88, 105, 21},
            {form->Edit4, 216, 88, 105, 21},
        };
        for (const auto& f : fields) {
            const Row row(QString::fromStdString(f.control->Name()));
            QCOMPARE(WidgetOf(f.control)->geometry(),
                     QRect(Scaled(f.left, h), Scaled(f.top, h), Scaled(f.width, h),
                           Scaled(f.height, h)));
        }
        // Labels keep their place and size themselves to their captions.
        const QFontMetrics metrics(window->font());
        const Placed labels[] = {
            {form->Label1, 16, 16, 0, 0},
            {form->Label2, 184, 16, 0, 0},
            {form->Label3, 16, 88, 0, 0},
            {form->Label4, 184, 88, 0, 0},
        };
        for (const auto& l : labels) {
            const Row row(QString::fromStdString(l.control->Name()));
            QLabel* label = WidgetOf<QLabel>(l.control);
            QCOMPARE(label->geometry(), QRect(Scaled(l.left, h), Scaled(l.top, h),
                                              metrics.horizontalAdvance(label->text()), h));
        }
    }

    void showsTheStoredTexts() {
        QCOMPARE(WidgetOf<QLabel>(form->Label1)->text(), QString("RefA"));
        QCOMPARE(WidgetOf<QLabel>(form->Label2)->text(), QString("ValB"));
        QCOMPARE(WidgetOf<QLabel>(form->Label3)->text(), QString("RefA"));
        QCOMPARE(WidgetOf<QLabel>(form->Label4)->text(), QString("ValB"));
        QCOMPARE(WidgetOf<QPushButton>(form->Button1)->text(), QString("Вычислить"));
        QCOMPARE(LineEdit(form->Edit1)->text(), QString("Edit1"));
        QCOMPARE(LineEdit(form->Edit2)->text(), QString("Edit2"));
        QCOMPARE(LineEdit(form->Edit3)->text(), QString("Edit3"));
        QCOMPARE(LineEdit(form->Edit4)->text(), QString("Edit4"));
    }

    void startsWithTheFirstFieldFocusedAndSelected() {
        QCOMPARE(Focused(), LineEdit(form->Edit1));
        QCOMPARE(LineEdit(form->Edit1)->selectedText(), QString("Edit1"));
    }

    void tabWalksTheFieldsThenTheButtonAndBack() {
        QWidget* const order[] = {LineEdit(form->Edit1), LineEdit(form->Edit2),
                                  LineEdit(form->Edit3), LineEdit(form->Edit4),
                                  WidgetOf(form->Button1)};
        for (int step = 1; step <= 10; ++step) {
            const Row row(QString("Tab number %1").arg(step));
            QTest::keyClick(Focused(), Qt::Key_Tab);
            QCOMPARE(Focused(), order[step % 5]);
            if (auto* edit = qobject_cast<QLineEdit*>(Focused())) {
                QCOMPARE(edit->selectedText(), edit->text());
            }
        }
        for (int step = 9; step >= 0; --step) {
            const Row row(QString("Shift+Tab back to step %1").arg(step));
            QTest::keyClick(Focused(), Qt::Key_Backtab);
            QCOMPARE(Focused(), order[step % 5]);
            if (auto* edit = qobject_cast<QLineEdit*>(Focused())) {
                QCOMPARE(edit->selectedText(), edit->text());
            }
        }
        QCOMPARE(form->Edit1->TabOrder(), 0);
        QCOMPARE(form->Edit4->TabOrder(), 3);
        QCOMPARE(form->Button1->TabOrder(), 4);
    }

    void aClickedFieldTakesTheFocusWithoutSelecting() {
        QLineEdit* edit = LineEdit(form->Edit2);
        QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(5, edit->height() / 2));
        QCOMPARE(Focused(), edit);
        QVERIFY(!edit->hasSelectedText());
    }

    // The user switches to another window and back: the field has the focus
    // again as it was left, the caret where it was and nothing selected.
    void switchingAwayAndBackKeepsTheCaretAndSelectsNothing() {
        QLineEdit* edit = LineEdit(form->Edit2);
        QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(5, edit->height() / 2));
        QTest::keyClick(edit, Qt::Key_Right);
        QTest::keyClick(edit, Qt::Key_Right);
        QCOMPARE(edit->cursorPosition(), 2);
        QVERIFY(!edit->hasSelectedText());

        QWidget other;
        other.setWindowTitle("Another window");
        other.setGeometry(600, 400, 200, 100);
        other.show();
        other.activateWindow();
        QVERIFY(WaitUntilActive(&other, true));
        QVERIFY(!window->isActiveWindow());

        window->activateWindow();
        QVERIFY(WaitUntilActive(window, true));
        QCOMPARE(Focused(), edit);
        QVERIFY2(!edit->hasSelectedText(), qPrintable(edit->selectedText()));
        QCOMPARE(edit->cursorPosition(), 2);
        QCOMPARE(edit->text(), QString("Edit2"));
    }

    void fieldsAreEditableSingleLineAndUnlimited() {
        for (auto* edit : {form->Edit1, form->Edit2, form->Edit3, form->Edit4}) {
            const Row row(QString::fromStdString(edit->Name()));
            QLineEdit* line = LineEdit(edit);
            QVERIFY(!line->isReadOnly());
            QVERIFY(line->hasFrame());
            Type(edit, "typed");
            QCOMPARE(edit->Text(), std::string("typed"));
        }

        // Past any usual limit, typed and pasted.
        QLineEdit* line = LineEdit(form->Edit1);
        line->setText(QString(40000, u'7'));
        line->end(false);
        QTest::keyClicks(line, "123");
        QCOMPARE(line->text().size(), 40003);

        const QString big(150000, u'9');
        QApplication::clipboard()->setText(big);
        line->selectAll();
        QTest::keySequence(line, QKeySequence::Paste);
        QTRY_COMPARE_WITH_TIMEOUT(form->Edit1->Text().size(), std::size_t(big.size()), kPatienceMs);
        QCOMPARE(form->Edit1->Text(), big.toStdString());
    }

    void aHugeTextIsKeptWholeAndEditedWhole() {
        // Pasted: the field holds all of it.
        QLineEdit* line = LineEdit(form->Edit1);
        const QString huge = "é" + QString(999'998, u'x') + "9";
        QApplication::clipboard()->setText(huge);
        Type(form->Edit1, "");
        QTest::keySequence(line, QKeySequence::Paste);
        QCOMPARE(QString::fromStdString(form->Edit1->Text()), huge);

        // Typed at the end, then at the start; deleted at the start.
        QTest::keyClick(line, Qt::Key_5);
        QTest::keyClick(line, Qt::Key_Home);
        QTest::keyClick(line, Qt::Key_1);
        QCOMPARE(QString::fromStdString(form->Edit1->Text()), "1" + huge + "5");
        QTest::keyClick(line, Qt::Key_Backspace);
        QTest::keyClick(line, Qt::Key_Delete);
        QCOMPARE(QString::fromStdString(form->Edit1->Text()), huge.mid(1) + "5");

        // Selected all and copied: all of it.
        QTest::keySequence(line, QKeySequence::SelectAll);
        QApplication::clipboard()->clear();
        QTest::keySequence(line, QKeySequence::Copy);
        QCOMPARE(QApplication::clipboard()->text(), huge.mid(1) + "5");
        // Reached by Tab, all of it is selected too: typing replaces it.
        QTest::keyClick(Focused(), Qt::Key_Backtab);
        QTest::keyClick(Focused(), Qt::Key_Tab);
        QCOMPARE(Focused(), line);
        QTest::keyClick(line, Qt::Key_7);
        QCOMPARE(form->Edit1->Text(), std::string("7"));
        QCOMPARE(line->text(), QString("7"));
    }

    void theButtonIsPressedByMouseSpaceAndEnter() {
        QWidget* button = WidgetOf(form->Button1);
        const std::function<void()> presses[] = {
            [&] { QTest::mouseClick(button, Qt::LeftButton); },
            [&] {
                button->setFocus(Qt::TabFocusReason);
                QTest::keyClick(button, Qt::Key_Space);
            },
            [&] {
                button->setFocus(Qt::TabFocusReason);
                QTest::keyClick(button, Qt::Key_Return);
            },
            [&] {
                button->setFocus(Qt::TabFocusReason);
                QTest::keyClick(button, Qt::Key_Enter, Qt::KeypadModifier);
            },
        };
        const char* const ways[] = {"a mouse click", "Space", "Return", "keypad Enter"};
        int i = 0;
        for (const auto& press : presses) {
            const Row row(ways[i]);
            ++i;
            form->Edit1->SetText(std::to_string(i));
            form->Edit2->SetText("9");
            form->Edit3->SetText("");
            press();
            QCOMPARE(form->Edit3->Text(), std::to_string(i * 5));
            QCOMPARE(form->Edit4->Text(), std::string("9"));
        }
    }

    void enterAndEscapeInAFieldDoNothing() {
        form->Edit1->SetText("7");
        form->Edit2->SetText("9");
        for (auto* edit : {form->Edit1, form->Edit2, form->Edit3, form->Edit4}) {
            for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
                const Row row(
                    QString("%1 in %2")
                        .arg(QKeySequence(key).toString(), QString::fromStdString(edit->Name())));
                const SeenErrorBox box = TakeErrorBox(
                    [&] {
                        LineEdit(edit)->setFocus(Qt::TabFocusReason);
                        QTest::keyClick(LineEdit(edit), key);
                    },
                    200);
                QVERIFY(!box.shown);
                QCOMPARE(form->Edit3->Text(), std::string("Edit3"));
                QVERIFY(window->isVisible());
            }
        }
    }

    void calculatesWhatTheWindowShows() {
        form->Edit1->SetText("7");
        form->Edit2->SetText("9");
        QTest::mouseClick(WidgetOf(form->Button1), Qt::LeftButton);
        QCOMPARE(LineEdit(form->Edit3)->text(), QString("35"));
        QCOMPARE(LineEdit(form->Edit4)->text(), QString("9"));

        // What was typed into the results has no say in the next click.
        Type(form->Edit3, "1000");
        Type(form->Edit4, "x");
        form->Edit1->SetText("-1");
        form->Edit2->SetText("0");
        QTest::mouseClick(WidgetOf(form->Button1), Qt::LeftButton);
        QCOMPARE(LineEdit(form->Edit3)->text(), QString("251"));
        QCOMPARE(LineEdit(form->Edit4)->text(), QString("0"));
    }

    void aBadNumberShowsTheErrorBoxAndChangesNothing() {
        // The first click after start, with the stored texts.
        const SeenErrorBox box =
            TakeErrorBox([&] { QTest::mouseClick(WidgetOf(form->Button1), Qt::LeftButton); });
        QVERIFY(box.shown);
        QCOMPARE(Plain(box.text), Plain(Message("Edit1")));
        QCOMPARE(box.title, QString::fromStdString(forms::Application->Title()));
        QCOMPARE(box.icon, QMessageBox::Critical);
        QCOMPARE(box.buttonCount, 1);
        QCOMPARE(box.modality, Qt::ApplicationModal);
        QCOMPARE(box.labelFormat, Qt::PlainText);

        // After OK the window is as the failure left it, and goes on.
        QCOMPARE(form->Edit1->Text(), std::string("Edit1"));
        QCOMPARE(form->Edit2->Text(), std::string("Edit2"));
        QCOMPARE(form->Edit3->Text(), std::string("Edit3"));
        QCOMPARE(form->Edit4->Text(), std::string("Edit4"));
        // Active again by itself once the box is gone.
        QVERIFY(WaitUntilActive(window));

        form->Edit1->SetText("7");
        form->Edit2->SetText("9 ");
        const SeenErrorBox second =
            TakeErrorBox([&] { QTest::mouseClick(WidgetOf(form->Button1), Qt::LeftButton); });
        QCOMPARE(Plain(second.text), Plain(Message("9 ")));
        QCOMPARE(core::A, 7);
        QCOMPARE(form->Edit3->Text(), std::string("Edit3"));
        QCOMPARE(form->Edit4->Text(), std::string("Edit4"));

        form->Edit2->SetText("9");
        QTest::mouseClick(WidgetOf(form->Button1), Qt::LeftButton);
        QCOMPARE(form->Edit3->Text(), std::string("35"));
    }

    void theErrorBoxShowsTheFieldTextExactly() {
        const QString texts[] = {
            "",
            "  12 ",
            "<b>bold</b> &amp; <img src=x>",
            "\u202Eevil\u200F",
            "\u0301lone combining mark",
            "tab\there",
            "Юникод ✓ 𝟙",
        };
        for (const QString& text : texts) {
            const Row row("[" + text + "]");
            form->Edit1->SetText(text.toStdString());
            const SeenErrorBox box =
                TakeErrorBox([&] { QTest::mouseClick(WidgetOf(form->Button1), Qt::LeftButton); });
            QVERIFY(box.shown);
            const QString expected =
                text.isEmpty() ? "'' is not a valid integer value." : Message(text);
            // Whole, though a narrow screen may break it into lines.
            QCOMPARE(Plain(box.text), Plain(expected));
            QCOMPARE(box.labelText.left(2), expected.left(2));
            // And copied as it is, with nothing added.
            QVERIFY(box.copied.contains("\n'" + text + "' is not a valid integer value.\n"));
            QCOMPARE(box.labelFormat, Qt::PlainText);
        }
    }

    void aMillionCharactersStillGiveAWholeMessageInABoxThatFits() {
        // A paste of a million characters, a few of them wide or combining.
        QString text = QString(1'000'000, u'x');
        text[0] = u'é';
        text.replace(699, 3, QStringLiteral("e\u0301\u0301"));
        text[999'999] = u'9';
        form->Edit1->SetText(text.toStdString());
        QCOMPARE(QString::fromStdString(form->Edit1->Text()).size(), text.size());

        const SeenErrorBox box =
            TakeErrorBox([&] { QTest::mouseClick(WidgetOf(form->Button1), Qt::LeftButton); });
        QVERIFY(box.shown);
        QVERIFY2(box.screen.contains(box.frame), qPrintable(Describe(box.frame)));
        const QString message = "'" + text + "' is not a valid integer value.";
        QVERIFY(box.copied.contains(message));
        QVERIFY(box.copied.startsWith("---------------------------\n" + box.title + "\n"));
        // What the box shows is the message's beginning and end, its long
        // runs broken into lines of at most 80 characters, or fewer where
        // the box is narrower.
        for (const QString& run : Plain(QString(box.labelText).replace(u'\n', u' ')).split(u' '))
            QVERIFY2(run.size() <= 80, qPrintable(run));
        QVERIFY2(
            box.longestLine <= box.labelWidth,
            qPrintable(
                QString("a line %1 px wide in %2 px").arg(box.longestLine).arg(box.labelWidth)));
        const QString shown = Plain(box.labelText);
        QVERIFY(shown.size() < 1000);
        QVERIFY(shown.startsWith("'é"));
        QVERIFY(shown.endsWith("x9' is not a valid integer value."));
        QVERIFY(shown.contains(u'\u2026'));
        // Cut before the accented letter, not inside it.
        QCOMPARE(shown.left(shown.indexOf(u'\u2026')), "'" + text.left(699) + " ");
        QCOMPARE(form->Edit3->Text(), std::string("Edit3"));
    }

    void everyCharacterKeptIsOnScreen() {
        // A thousand nines: kept as 700 and 200 around " … ", in lines that
        // the box shows whole, on the screen.
        form->Edit1->SetText(std::string(1000, '9'));
        const SeenErrorBox box =
            TakeErrorBox([&] { QTest::mouseClick(WidgetOf(form->Button1), Qt::LeftButton); });
        QVERIFY(box.shown);
        QVERIFY2(box.screen.contains(box.frame), qPrintable(Describe(box.frame)));
        QVERIFY2(
            box.longestLine <= box.labelWidth,
            qPrintable(
                QString("a line %1 px wide in %2 px").arg(box.longestLine).arg(box.labelWidth)));
        const QString kept = Plain(box.labelText);
        QCOMPARE(kept, "'" + QString(699, u'9') + " \u2026 " + QString(169, u'9') +
                           "' is not a valid integer value.");
    }

    void aShortMessageIsCopiedWhole() {
        form->Edit2->SetText("2");
        form->Edit1->SetText("<i>1</i>");
        const SeenErrorBox box =
            TakeErrorBox([&] { QTest::mouseClick(WidgetOf(form->Button1), Qt::LeftButton); });
        QCOMPARE(box.copied, "---------------------------\n" + box.title +
                                 "\n---------------------------\n'<i>1</i>' is not a valid "
                                 "integer value.\n---------------------------\n" +
                                 box.buttonText + "   \n---------------------------\n");
    }

    void theBoxShowsEveryLineWholeAndFitsTheScreen_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("a short message") << "7x";
        QTest::newRow("a line of 80 digits") << QString(80, u'9');
        QTest::newRow("a run of 300 without a space") << QString(300, u'x');
        QTest::newRow("words, 150,000 characters") << QString("ab ").repeated(50'000);
        QTest::newRow("a million characters") << QString(1'000'000, u'x');
    }

    void theBoxShowsEveryLineWholeAndFitsTheScreen() {
        QFETCH(QString, text);
        form->Edit1->SetText(text.toStdString());
        const SeenErrorBox box =
            TakeErrorBox([&] { QTest::mouseClick(WidgetOf(form->Button1), Qt::LeftButton); });
        QVERIFY(box.shown);
        const QString where = "the box " + Describe(box.frame) + " on " + Describe(box.screen);
        // Each line as wide as the font draws it fits the label...
        QVERIFY2(box.longestLine <= box.labelWidth,
                 qPrintable(QString("a line %1 px wide in a label of %2 px, %3")
                                .arg(box.longestLine)
                                .arg(box.labelWidth)
                                .arg(where)));
        // and so does what it draws: nothing under a scroll bar or cut off.
        QVERIFY2(box.inkWidth <= box.labelWidth,
                 qPrintable(QString("ink %1 px wide in a label of %2 px on view, %3")
                                .arg(box.inkWidth)
                                .arg(box.labelWidth)
                                .arg(where)));
        // ... which is in the box, which is on the screen with its OK.
        QVERIFY2(box.frame.contains(box.label), qPrintable(Describe(box.label) + " in " + where));
        QVERIFY2(box.screen.contains(box.frame), qPrintable(where));
        QVERIFY2(box.screen.contains(box.okButton),
                 qPrintable(Describe(box.okButton) + ", " + where));
        // Nothing of what is kept is lost: the message whole up to a
        // thousand characters, its ends beyond.
        const QString message = "'" + text + "' is not a valid integer value.";
        if (message.size() <= 1000) {
            QCOMPARE(Plain(box.labelText), message);
        } else {
            QVERIFY(Plain(box.labelText).startsWith(message.left(700) + " \u2026 "));
            QVERIFY(Plain(box.labelText).endsWith(message.right(200)));
        }
        QVERIFY(box.copied.contains(message));
    }

    void aRightToLeftTextLeavesTheMessageLeftToRight_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("Hebrew words") << QString("שלום עולם");
        QTest::newRow("Arabic and digits") << QString("مرحبا 12");
        QTest::newRow("a right-to-left override") << QString("\u202Eevil");
        QTest::newRow("Latin, then Hebrew") << QString("abc שלום");
    }

    // A field's border stands out from the window in every palette, high
    // contrast ones included, where a style draws it in a shade of the
    // window's colour (black on black).
    void fieldsKeepAVisibleBorderInEveryPalette_data() {
        QTest::addColumn<QColor>("face");
        QTest::addColumn<QColor>("ink");
        QTest::newRow("the desktop's own") << QColor() << QColor();
        QTest::newRow("high contrast black") << QColor(Qt::black) << QColor(Qt::white);
        QTest::newRow("high contrast white") << QColor(Qt::white) << QColor(Qt::black);
    }
    void fieldsKeepAVisibleBorderInEveryPalette() {
        QFETCH(QColor, face);
        QFETCH(QColor, ink);
        const QPalette before = QApplication::palette();
        if (face.isValid()) {
            // Text and fields as the window: ink on the face.
            QPalette contrast(ink, face, face, face, face, ink, ink, face, face);
            contrast.setColor(QPalette::Highlight, Qt::cyan);
            QApplication::setPalette(contrast);
        }
        // The window as the program makes it on such a desktop.
        cleanup();
        init();
        QWidget* field = LineEdit(form->Edit2);
        // Along a row through the middle of the field, from the window's
        // face beside it to the field's inside: some pixel of its border
        // differs clearly from both.
        const QImage drawn = window->grab().toImage();
        // In the picture's pixels, which a scaled screen has more of.
        const double ratio = drawn.devicePixelRatio();
        const QPoint at = field->mapTo(window, QPoint(0, field->height() / 2)) * ratio;
        const int outside = qGray(drawn.pixel(at.x() - qCeil(3 * ratio), at.y()));
        const int inside = qGray(drawn.pixel(at.x() + qCeil(6 * ratio), at.y()));
        int border = -1;
        for (int x = at.x() - qCeil(ratio); x <= at.x() + qCeil(2 * ratio); ++x) {
            const int gray = qGray(drawn.pixel(x, at.y()));
            if (qAbs(gray - outside) >= 48) border = gray;
        }
        QApplication::setPalette(before);
        QVERIFY2(border >= 0, qPrintable(QString("no border between the face (%1) and the field's "
                                                 "inside (%2)")
                                             .arg(outside)
                                             .arg(inside)));
    }

    // Where the box's text scrolls (a screen too small for it), it takes
    // the focus with Tab, and shows it: a frame in the palette's highlight
    // around it, drawn only while it has the focus.
    void theBoxsScrollingTextShowsItHasTheFocus() {
        form->Edit1->SetText(QString("ab ").repeated(400).toStdString());
        bool scrolls = false, active = false, framed = false, plainBefore = true;
        QString seen;
        const auto whileOpen = [&](QMessageBox* box) {
            QPointer<QScrollArea> scroll = box->findChild<QScrollArea*>();
            if (scroll == nullptr) return;
            scrolls = true;
            const QRgb highlight = scroll->palette().color(QPalette::Highlight).rgb();
            const auto ringHas = [&](const QImage& drawn) {
                int count = 0;
                for (int x = 0; x < drawn.width(); ++x) count += drawn.pixel(x, 0) == highlight;
                for (int y = 0; y < drawn.height(); ++y) count += drawn.pixel(0, y) == highlight;
                return count > drawn.width() / 2;
            };
            // The keys go where a user's would: to the box once the window
            // manager has made it the active window, which on a busy
            // machine comes a while after the box is on the screen; and
            // again where the window manager, slow to answer, has given
            // the window behind it the focus meanwhile, or resized the box,
            // which then lays its text out afresh in a new scrolling part.
            for (int attempt = 0; attempt < 3 && !framed; ++attempt) {
                if (!WaitUntilActive(box, true)) break;
                active = true;
                scroll = box->findChild<QScrollArea*>();
                if (scroll == nullptr) break;
                if (attempt == 0) {
                    plainBefore = !scroll->hasFocus() && !ringHas(scroll->grab().toImage());
                }
                for (int tab = 0;
                     tab < 3 && scroll != nullptr && !scroll->hasFocus() && box->isActiveWindow();
                     ++tab) {
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                }
                seen = QApplication::focusWidget() != nullptr
                           ? QApplication::focusWidget()->metaObject()->className()
                           : QString("nothing");
                framed =
                    scroll != nullptr && scroll->hasFocus() && ringHas(scroll->grab().toImage());
            }
            // Back to OK, which the watcher presses.
            if (scroll != nullptr) QTest::keyClick(scroll, Qt::Key_Tab);
        };
        const SeenErrorBox box =
            TakeErrorBox([&] { QTest::mouseClick(WidgetOf(form->Button1), Qt::LeftButton); }, 5000,
                         PressOk::ByMouse, whileOpen);
        QVERIFY(box.shown);
        if (!scrolls) QSKIP("the whole text fits this screen: nothing scrolls");
        QVERIFY2(active, "the box became the active window");
        QVERIFY2(plainBefore, "no focus frame while OK has the focus");
        QVERIFY2(framed, qPrintable("a focus frame once Tab gives the text the focus (focus on " +
                                    seen + ")"));
    }

    void aRightToLeftTextLeavesTheMessageLeftToRight() {
        QFETCH(QString, text);
        form->Edit1->SetText(text.toStdString());
        // The last thing drawn at the label's right: the full stop, whose
        // ink lies low on the line, not an apostrophe, whose ink lies high.
        double inkAtTheRight = -1;  // from 0, the line's top, to 1, its bottom
        const SeenErrorBox box = TakeErrorBox(
            [&] { QTest::mouseClick(WidgetOf(form->Button1), Qt::LeftButton); }, 5000,
            PressOk::ByMouse,
            [&](QMessageBox* shown) {
                auto* label = shown->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
                const QImage image = label->grab().toImage();
                const QRgb paper = image.pixel(0, 0);
                const auto ink = [&](int x, int y) {
                    return qAbs(qGray(image.pixel(x, y)) - qGray(paper)) > 96;
                };
                for (int x = image.width() - 1; x >= 0 && inkAtTheRight < 0; --x) {
                    int top = -1, bottom = -1;
                    for (int y = 0; y < image.height(); ++y) {
                        if (!ink(x, y)) continue;
                        if (top < 0) top = y;
                        bottom = y;
                    }
                    if (top < 0) continue;
                    // Measured against the ink of the whole line.
                    int lineTop = image.height(), lineBottom = 0;
                    for (int y = 0; y < image.height(); ++y) {
                        for (int column = 0; column < image.width(); ++column) {
                            if (ink(column, y)) {
                                lineTop = std::min(lineTop, y);
                                lineBottom = std::max(lineBottom, y);
                                break;
                            }
                        }
                    }
                    inkAtTheRight =
                        double((top + bottom) / 2 - lineTop) / std::max(1, lineBottom - lineTop);
                }
            });
        QVERIFY(box.shown);
        // On one line, or on lines of a narrow screen, each set apart.
        const QString shown = QString(box.labelText).replace("\u2069\n\u2068", "").remove(u'\n');
        QCOMPARE(shown, Message(text));
        if (!box.labelText.contains(u'\n')) {
            QVERIFY2(inkAtTheRight > 0.5,
                     qPrintable(QString("the ink at the right stands at %1 of the line's height")
                                    .arg(inkAtTheRight)));
        }
        // Copied as typed, with nothing added.
        QVERIFY(box.copied.contains("\n'" + text + "' is not a valid integer value.\n"));
    }

    void minimisingTheBoxHidesNeitherItNorTheWindow() {
        bool boxBack = false, windowBack = false;
        const SeenErrorBox box = TakeErrorBox(
            [&] { QTest::mouseClick(WidgetOf(form->Button1), Qt::LeftButton); }, 5000,
            PressOk::ByMouse,
            [&](QMessageBox* shown) {
                // As the window manager's own minimising does: asked of it.
                shown->showMinimized();
                QTest::qWait(300);
                boxBack = QTest::qWaitFor(
                    [&] { return !shown->isMinimized() && shown->isVisible(); }, kPatienceMs);
                windowBack = QTest::qWaitFor(
                    [&] { return !window->isMinimized() && window->isVisible(); }, kPatienceMs);
            });
        QVERIFY(box.shown);
        QVERIFY(boxBack);
        QVERIFY(windowBack);
    }

    void aScreenReaderCanUseTheWholeWindow() {
        struct Named {
            forms::TEdit* edit;
            forms::TLabel* label;
            const char* name;
        } const fields[] = {{form->Edit1, form->Label1, "RefA"},
                            {form->Edit2, form->Label2, "ValB"},
                            {form->Edit3, form->Label3, "RefA"},
                            {form->Edit4, form->Label4, "ValB"}};
        for (const auto& f : fields) {
            const Row row(QString::fromStdString(f.edit->Name()));
            QAccessibleInterface* edit = QAccessible::queryAccessibleInterface(LineEdit(f.edit));
            QVERIFY(edit != nullptr);
            QCOMPARE(edit->role(), QAccessible::EditableText);
            QCOMPARE(edit->text(QAccessible::Name), QString(f.name));
            QCOMPARE(edit->text(QAccessible::Value), QString::fromStdString(f.edit->Text()));
            const auto labelledBy = edit->relations(QAccessible::Label);
            QCOMPARE(labelledBy.size(), 1);
            QCOMPARE(labelledBy.front().first->object(), WidgetOf(f.label));
        }

        // The window is a frame, named by its caption.
        QAccessibleInterface* frame = QAccessible::queryAccessibleInterface(window);
        QCOMPARE(frame->role(), QAccessible::Window);
        QCOMPARE(frame->text(QAccessible::Name), QString("Передача по ссылке и значению"));

        QAccessibleInterface* button =
            QAccessible::queryAccessibleInterface(WidgetOf(form->Button1));
        QCOMPARE(button->role(), QAccessible::PushButton);
        QCOMPARE(button->text(QAccessible::Name), QString("Вычислить"));
        QAccessibleActionInterface* actions = button->actionInterface();
        QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
        form->Edit1->SetText("7");
        form->Edit2->SetText("9");
        actions->doAction(QAccessibleActionInterface::pressAction());
        QTRY_COMPARE_WITH_TIMEOUT(form->Edit3->Text(), std::string("35"), kPatienceMs);

        // The error box, read and answered the same way.
        form->Edit1->SetText("x");
        const SeenErrorBox box = TakeErrorBox(
            [&] {
                actions->doAction(QAccessibleActionInterface::pressAction());
                QTest::qWait(300);  // the press is animated, and comes a moment later
            },
            5000, PressOk::ByAccessibility);
        QVERIFY(box.shown);
        QVERIFY2(box.accessibleTexts.contains("'x' is not a valid integer value."),
                 qPrintable(box.accessibleTexts.join(" | ")));
        QCOMPARE(box.accessibleButtons, QStringList{box.buttonText});
        QTRY_VERIFY_WITH_TIMEOUT(QApplication::activeModalWidget() == nullptr, kPatienceMs);
    }

    void theFieldsMenuSpeaksTheDesktopsLanguage() {
        // An edit's context menu is the toolkit's: in Russian on a Russian
        // desktop, as the window itself is.
        std::unique_ptr<QMenu> menu(LineEdit(form->Edit1)->createStandardContextMenu());
        QStringList texts;
        for (const QAction* action : menu->actions()) texts << action->text().section(u'\t', 0, 0);
        const bool russian = QLocale::system().language() == QLocale::Russian;
        const QString copy = russian ? QString("&Копировать") : QString("&Copy");
        QVERIFY2(texts.contains(copy), qPrintable(texts.join(" | ")));
    }

    void enlargingTheWindowLeavesEveryControlInPlace() {
        // What maximising does to the window: more client area, nothing else.
        QList<QRect> before;
        for (QWidget* child : window->findChildren<QWidget*>()) before << child->geometry();
        const QSize larger = window->size() * 2;
        window->resize(larger);
        QTRY_COMPARE_WITH_TIMEOUT(window->size(), larger, kPatienceMs);
        QList<QRect> after;
        for (QWidget* child : window->findChildren<QWidget*>()) after << child->geometry();
        QCOMPARE(after, before);
    }
};

int main(int argc, char* argv[]) {
    forms::Platform platform(argc, argv);
    WindowTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "WindowTest.moc"
