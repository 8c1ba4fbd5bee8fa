// The program's edit field against a plain QLineEdit given the same input:
// whatever way text reaches it, the field must end up as Qt's own line edit
// does, on its whole text, however long.
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QImage>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QRandomGenerator>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include "HugeText.h"
#include "Patience.h"
#include "Row.h"
#include "Unit1.h"
#include "qt/QtNative.h"

namespace {

// What a user, the program and a screen reader can tell of a field: the
// text the program reads (`programText`, for the program's field), the
// caret and selection a screen reader is told, what the clipboard holds.
// Nothing of how the field keeps them.
struct State {
    QString text;
    int caret = 0;
    int selectionStart = -1, selectionEnd = -1;
    QString clipboard;

    bool operator==(const State&) const = default;
};

State StateOf(QLineEdit* edit, const std::string* programText = nullptr) {
    State s;
    s.text = programText != nullptr ? QString::fromStdString(*programText) : edit->text();
    QAccessibleTextInterface* text = QAccessible::queryAccessibleInterface(edit)->textInterface();
    s.caret = text->cursorPosition();
    if (text->selectionCount() > 0) text->selection(0, &s.selectionStart, &s.selectionEnd);
    s.clipboard = QApplication::clipboard()->text();
    return s;
}

QString Describe(const State& s) {
    const auto shortened = [](const QString& t) {
        return t.size() <= 60 ? t : t.left(25) + QString(" …(%1)… ").arg(t.size()) + t.right(25);
    };
    return QString("text \"%1\", caret %2, selection %3 to %4, clipboard \"%5\"")
        .arg(shortened(s.text))
        .arg(s.caret)
        .arg(s.selectionStart)
        .arg(s.selectionEnd)
        .arg(shortened(s.clipboard));
}

// One thing done to a field. The clipboard is set before each field gets
// it, so that both paste the same.
struct Step {
    QString name;
    std::function<void(QLineEdit*)> apply;
};

Step Key(const char* name, Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
    return {name, [=](QLineEdit* edit) { QTest::keyClick(edit, key, modifiers); }};
}

Step Typed(const QString& text) {
    return {"type " + text, [=](QLineEdit* edit) {
                // As a keyboard sends it: a key, with the character it types.
                for (const QChar c : text) {
                    QKeyEvent press(QEvent::KeyPress, c.toUpper().unicode(), {}, QString(c));
                    QApplication::sendEvent(edit, &press);
                    QKeyEvent release(QEvent::KeyRelease, c.toUpper().unicode(), {}, QString(c));
                    QApplication::sendEvent(edit, &release);
                }
            }};
}

Step Pasted(const QString& text) {
    return {QString("paste \"%1\" by Ctrl+V").arg(text), [=](QLineEdit* edit) {
                QApplication::clipboard()->setText(text);
                QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
            }};
}

void SendInputMethod(QLineEdit* edit, const QString& preedit, const QString& commit, int from = 0,
                     int length = 0) {
    QInputMethodEvent event(preedit, {});
    if (preedit.isEmpty()) event.setCommitString(commit, from, length);
    QApplication::sendEvent(edit, &event);
}

Step Composed(const QString& preedit, const QString& commit, int from = 0, int length = 0) {
    return {QString("input method: \"%1\", then \"%2\" over %3+%4")
                .arg(preedit, commit)
                .arg(from)
                .arg(length),
            [=](QLineEdit* edit) {
                SendInputMethod(edit, preedit, {});
                SendInputMethod(edit, {}, commit, from, length);
            }};
}

// Every way the keyboard and an input method edit a line.
const std::vector<Step>& KeyRoutes() {
    static const std::vector<Step> routes = {
        Key("Left", Qt::Key_Left),
        Key("Right", Qt::Key_Right),
        Key("Home", Qt::Key_Home),
        Key("End", Qt::Key_End),
        Key("Ctrl+Left", Qt::Key_Left, Qt::ControlModifier),
        Key("Ctrl+Right", Qt::Key_Right, Qt::ControlModifier),
        Key("Shift+Left", Qt::Key_Left, Qt::ShiftModifier),
        Key("Shift+Right", Qt::Key_Right, Qt::ShiftModifier),
        Key("Shift+Home", Qt::Key_Home, Qt::ShiftModifier),
        Key("Shift+End", Qt::Key_End, Qt::ShiftModifier),
        Key("Ctrl+Shift+Left", Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier),
        Key("Ctrl+Shift+Right", Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier),
        Key("Ctrl+Home", Qt::Key_Home, Qt::ControlModifier),
        Key("Ctrl+End", Qt::Key_End, Qt::ControlModifier),
        Key("Ctrl+Shift+Home", Qt::Key_Home, Qt::ControlModifier | Qt::ShiftModifier),
        Key("Ctrl+Shift+End", Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier),
        Key("Up", Qt::Key_Up),
        Key("Down", Qt::Key_Down),
        Key("Shift+Up", Qt::Key_Up, Qt::ShiftModifier),
        Key("Shift+Down", Qt::Key_Down, Qt::ShiftModifier),
        Key("Ctrl+A", Qt::Key_A, Qt::ControlModifier),
        Key("Backspace", Qt::Key_Backspace),
        Key("Delete", Qt::Key_Delete),
        Key("Ctrl+Backspace", Qt::Key_Backspace, Qt::ControlModifier),
        Key("Ctrl+Delete", Qt::Key_Delete, Qt::ControlModifier),
        Key("Ctrl+K", Qt::Key_K, Qt::ControlModifier),
        Key("Ctrl+U", Qt::Key_U, Qt::ControlModifier),
        Key("Ctrl+Z", Qt::Key_Z, Qt::ControlModifier),
        Key("Ctrl+Shift+Z", Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier),
        Key("Ctrl+Y", Qt::Key_Y, Qt::ControlModifier),
        Key("Ctrl+C", Qt::Key_C, Qt::ControlModifier),
        Key("Ctrl+X", Qt::Key_X, Qt::ControlModifier),
        Key("Ctrl+Insert", Qt::Key_Insert, Qt::ControlModifier),
        Key("Shift+Delete", Qt::Key_Delete, Qt::ShiftModifier),
        Key("Shift+Insert", Qt::Key_Insert, Qt::ShiftModifier),
        Pasted("12 34"),
        Pasted("a\r\nb"),
        Typed("7"),
        Typed("x"),
        Typed(" "),
        Typed("-"),
        Typed("é"),
        Composed("ab", "AB"),
        Composed({}, "Z", -1, 2),
    };
    return routes;
}

// Words of digits and letters between spaces and signs, as a user might
// paste: word moves have somewhere to stop.
QString RandomText(QRandomGenerator& random, qsizetype length) {
    static const QString separators = QStringLiteral("  -.,");
    static const QString letters = QStringLiteral("0123456789abcxyzé");
    QString text;
    text.reserve(length);
    while (text.size() < length) {
        const int word = random.bounded(1, 14);
        for (int i = 0; i < word; ++i) text += letters[random.bounded(int(letters.size()))];
        text += separators[random.bounded(int(separators.size()))];
    }
    text.truncate(length);
    return text;
}

}  // namespace

class FieldTest : public QObject {
    Q_OBJECT

private:
    TForm1* form = nullptr;
    QLineEdit* field = nullptr;
    std::unique_ptr<QLineEdit> plain;

    State Ours() {
        const std::string text = form->Edit1->Text();
        return StateOf(field, &text);
    }

    // Both fields start from `text`, with the caret at its end and no
    // history, as a text just set or pasted leaves them.
    void Start(const QString& text) {
        form->Edit1->SetText(text.toStdString());
        plain->setText(text);
        // An empty text rather than none: on Wayland a clipboard cleared
        // reads back its last text until the compositor says otherwise,
        // which may take seconds.
        QApplication::clipboard()->setText(QString());
    }

    // Runs `steps` on both fields from `start`: the first step after which
    // they differ (its index), or -1.
    int Diverges(const QString& start, const std::vector<const Step*>& steps, QString* why) {
        Start(start);
        for (int i = 0; i < int(steps.size()); ++i) {
            const QString clipboard = QApplication::clipboard()->text();
            steps[i]->apply(field);
            const State ours = Ours();
            QApplication::clipboard()->setText(clipboard);
            steps[i]->apply(plain.get());
            const State theirs = StateOf(plain.get());
            if (!(ours == theirs)) {
                if (why != nullptr) {
                    *why =
                        "the field: " + Describe(ours) + "\na plain line edit: " + Describe(theirs);
                }
                return i;
            }
        }
        return -1;
    }

    // The steps up to the first difference, less every step without which
    // the fields still differ: the sequence that shows the fault.
    std::vector<const Step*> Shortest(const QString& start, std::vector<const Step*> steps) {
        for (int i = int(steps.size()) - 1; i >= 0; --i) {
            std::vector<const Step*> fewer = steps;
            fewer.erase(fewer.begin() + i);
            const int at = Diverges(start, fewer, nullptr);
            if (at >= 0) {
                fewer.resize(std::size_t(at) + 1);
                steps = std::move(fewer);
                i = std::min(i, int(steps.size()));
            }
        }
        return steps;
    }

    void CompareFields(const char* what) {
        const State ours = Ours(), theirs = StateOf(plain.get());
        QVERIFY2(ours == theirs, qPrintable(QString("%1\nthe field: %2\na plain line edit: %3")
                                                .arg(what, Describe(ours), Describe(theirs))));
    }

    // Applies `action` to the field and to the plain line edit, each from
    // the same start and clipboard, and compares what they hold after.
    void Compare(const QString& start, const std::function<void(QLineEdit*)>& action,
                 const char* what) {
        Start(start);
        const QString clipboard = QApplication::clipboard()->text();
        action(field);
        const State ours = Ours();
        QApplication::clipboard()->setText(clipboard);
        action(plain.get());
        const State theirs = StateOf(plain.get());
        QVERIFY2(ours == theirs, qPrintable(QString("%1\nthe field: %2\na plain line edit: %3")
                                                .arg(what, Describe(ours), Describe(theirs))));
        // A screen reader reads what the program reads.
        QAccessibleTextInterface* text =
            QAccessible::queryAccessibleInterface(field)->textInterface();
        QCOMPARE(text->text(0, text->characterCount()), ours.text);
    }

private slots:
    void init() {
        forms::Application->CreateForm(form);
        Form1 = form;
        form->Show();
        QWidget* window = forms::qt::WidgetOf(form->Native());
        QVERIFY(WaitUntilActive(window, true));
        field = qobject_cast<QLineEdit*>(forms::qt::WidgetOf(form->Edit1->Native()));
        QVERIFY(field != nullptr);
        // The same size and font as the field, in a window beside it: a
        // drop or a click lands on the same character of both.
        plain = std::make_unique<QLineEdit>();
        plain->setMaxLength(std::numeric_limits<int>::max());
        plain->setFont(field->font());
        plain->resize(field->size());
        plain->move(window->frameGeometry().bottomLeft() + QPoint(0, 40));
        plain->show();
        QVERIFY(QTest::qWaitForWindowExposed(plain.get(), kPatienceMs));
    }

    void cleanup() {
        plain.reset();
        delete form;
        form = Form1 = nullptr;
        field = nullptr;
    }

    // Seeded random sequences of every key route, the state compared after
    // each step; on a difference, the shortest sequence that shows it.
    void everyKeyRouteActsAsOnAPlainLineEdit_data() {
        QTest::addColumn<int>("seeds");
        QTest::addColumn<int>("steps");
        QTest::addColumn<int>("length");
        QTest::newRow("a line of 1,500 characters") << 60 << 300 << 1'500;
        QTest::newRow("a line of 120,000 characters") << 1 << 40 << 120'000;
    }

    void everyKeyRouteActsAsOnAPlainLineEdit() {
        QFETCH(int, seeds);
        QFETCH(int, steps);
        QFETCH(int, length);
        const auto& routes = KeyRoutes();
        for (int seed = 1; seed <= seeds; ++seed) {
            QRandomGenerator random{quint32(seed)};
            const QString start = RandomText(random, length);
            std::vector<const Step*> sequence;
            for (int i = 0; i < steps; ++i)
                sequence.push_back(&routes[random.bounded(int(routes.size()))]);
            QString why;
            const int at = Diverges(start, sequence, &why);
            if (at < 0) continue;
            sequence.resize(std::size_t(at) + 1);
            const std::vector<const Step*> shortest = Shortest(start, sequence);
            Diverges(start, shortest, &why);
            QStringList names;
            for (const Step* step : shortest) names << step->name;
            QFAIL(qPrintable(QString("seed %1, from %2 characters, caret at the end: %3\n%4")
                                 .arg(seed)
                                 .arg(length)
                                 .arg(names.join(", "), why)));
        }
    }

    // The field's own context menu, opened by a right click, its commands
    // on a long pasted text.
    void theMenuActsOnTheWholeText_data() {
        QTest::addColumn<QString>("before");  // keys before the menu opens
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("clipboard");
        const QString digits(200'000, u'4');
        QTest::newRow("all selected, copied") << "select all"
                                              << "&Copy" << QString();
        QTest::newRow("all selected, cut") << "select all"
                                           << "Cu&t" << QString();
        QTest::newRow("all selected, deleted") << "select all"
                                               << "Delete" << QString();
        QTest::newRow("a long text pasted") << ""
                                            << "&Paste" << digits;
        QTest::newRow("a long text pasted over all") << "select all"
                                                     << "&Paste" << digits;
        QTest::newRow("all selected") << ""
                                      << "Select All" << QString();
        QTest::newRow("the paste undone") << "paste"
                                          << "&Undo" << QString("12");
        QTest::newRow("the paste undone and redone") << "paste, undo"
                                                     << "&Redo"
                                                     << "12";
    }

    void theMenuActsOnTheWholeText() {
        QFETCH(QString, before);
        QFETCH(QString, command);
        QFETCH(QString, clipboard);
        const auto act = [&](QLineEdit* edit) {
            if (before.contains("paste")) {
                QApplication::clipboard()->setText(QString(200'000, u'7'));
                QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
            }
            if (before.contains("undo")) QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier);
            if (before.contains("select all"))
                QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
            if (!clipboard.isNull()) QApplication::clipboard()->setText(clipboard);
            // The menu, when it shows, is told to run the command and close.
            bool done = false;
            QTimer poll;
            connect(&poll, &QTimer::timeout, [&] {
                auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                if (menu == nullptr) return;
                poll.stop();
                done = true;
                QAction* chosen = nullptr;
                for (QAction* action : menu->actions()) {
                    if (action->text().section(u'\t', 0, 0) == QLineEdit::tr(qPrintable(command)))
                        chosen = action;
                }
                menu->close();
                if (chosen == nullptr) {
                    QFAIL(qPrintable("no command " + command + " in the menu"));
                    return;
                }
                QVERIFY2(chosen->isEnabled(), qPrintable(command));
                chosen->trigger();
            });
            poll.start(10);
            // A right click, and the menu event the window system makes of it.
            const QPoint at = edit->rect().center();
            QTest::mouseClick(edit, Qt::RightButton, {}, at);
            QContextMenuEvent request(QContextMenuEvent::Mouse, at, edit->mapToGlobal(at));
            QApplication::sendEvent(edit, &request);
            QTRY_VERIFY_WITH_TIMEOUT(done, kPatienceMs);
        };
        Compare(QString(200'000, u'5'), act, "after the menu's command");
    }

    // What an input method composes and commits, over the whole text.
    void anInputMethodEditsTheWholeText_data() {
        QTest::addColumn<bool>("allSelected");
        QTest::addColumn<QString>("preedit");
        QTest::addColumn<QString>("commit");
        QTest::addColumn<int>("replaceFrom");
        QTest::addColumn<int>("replaceLength");
        QTest::newRow("committed over all") << true << ""
                                            << "8" << 0 << 0;
        QTest::newRow("composed, then committed over all") << true << "ab"
                                                           << "AB" << 0 << 0;
        QTest::newRow("composed at the end") << false << "ab"
                                             << "AB" << 0 << 0;
        QTest::newRow("committed over the last two") << false << ""
                                                     << "Z" << -2 << 2;
    }

    void anInputMethodEditsTheWholeText() {
        QFETCH(bool, allSelected);
        QFETCH(QString, preedit);
        QFETCH(QString, commit);
        QFETCH(int, replaceFrom);
        QFETCH(int, replaceLength);
        Compare(
            QString(200'000, u'3'),
            [&](QLineEdit* edit) {
                if (allSelected) QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
                if (!preedit.isEmpty()) SendInputMethod(edit, preedit, {});
                SendInputMethod(edit, {}, commit, replaceFrom, replaceLength);
            },
            "after the input method");
    }

    // Undo and redo move the caret before Qt tells of the changed text, and
    // an input method asks where the caret is then: it is told the caret in
    // the new text, the same as once the change is told. The texts are as
    // long in blocks of the field's sums of widths, in characters of other
    // widths, so that sums kept from one text read as the other's.
    void theCaretToldWhileUndoAndRedoChangeTheTextIsInTheNewText() {
        field->setText(QString(200'000, u'1'));
        field->selectAll();
        field->insert(QString(199'999, u'W'));
        QRect told;
        const auto telling = connect(field, &QLineEdit::cursorPositionChanged, field, [&] {
            told = field->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        });
        for (const bool undo : {true, false}) {
            field->inputMethodQuery(Qt::ImCursorRectangle);  // measured for the text as it is
            told = QRect();
            if (undo)
                field->undo();
            else
                field->redo();
            const char* what = undo ? "undo" : "redo";
            QVERIFY2(told.isValid(), what);
            QCOMPARE(told, field->inputMethodQuery(Qt::ImCursorRectangle).toRect());
        }
        disconnect(telling);
    }

    // Text dropped from another program: its first line, at the caret
    // where it lands.
    void aDropIsTheFirstLineAtThePointer_data() {
        QTest::addColumn<QString>("dropped");
        QTest::addColumn<bool>("allSelected");
        QTest::newRow("one line") << "123" << false;
        QTest::newRow("lines ended by CR LF") << "12\r\n34" << false;
        QTest::newRow("a CR alone") << "12\r34" << false;
        QTest::newRow("over a selection of all") << "56" << true;
        QTest::newRow("a long text") << QString(200'000, u'6') << false;
    }

    void aDropIsTheFirstLineAtThePointer() {
        QFETCH(QString, dropped);
        QFETCH(bool, allSelected);
        Compare(
            QString(200'000, u'2'),
            [&](QLineEdit* edit) {
                if (allSelected) QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
                edit->repaint();
                QMimeData data;
                data.setText(dropped);
                const QPointF at(edit->width() / 2.0, edit->height() / 2.0);
                QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, {});
                QApplication::sendEvent(edit, &enter);
                QDragMoveEvent move(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, {});
                QApplication::sendEvent(edit, &move);
                QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, {});
                QApplication::sendEvent(edit, &drop);
                QVERIFY(drop.isAccepted());
            },
            "after the drop");
    }

    // Undo and redo take back whole edits of a long text.
    void undoTakesBackWholeEdits_data() {
        QTest::addColumn<QStringList>("keys");
        QTest::newRow("a paste") << QStringList{"paste", "Ctrl+Z"};
        QTest::newRow("a paste over all") << QStringList{"Ctrl+A", "paste", "Ctrl+Z"};
        QTest::newRow("a paste, undone and redone")
            << QStringList{"paste", "Ctrl+Z", "Ctrl+Shift+Z"};
        QTest::newRow("all deleted") << QStringList{"Ctrl+A", "Delete", "Ctrl+Z"};
        QTest::newRow("typing at both ends")
            << QStringList{"7", "Home", "8", "Ctrl+Z", "Ctrl+Z", "Ctrl+Y"};
    }

    void undoTakesBackWholeEdits() {
        QFETCH(QStringList, keys);
        Compare(
            QString(200'000, u'1'),
            [&](QLineEdit* edit) {
                for (const QString& key : keys) {
                    if (key == "paste") {
                        QApplication::clipboard()->setText(QString(150'000, u'9'));
                        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
                    } else {
                        QTest::keySequence(edit, QKeySequence(key));
                    }
                }
            },
            "after undo");
    }

    // The mouse on a long text: the fields are as wide and use the same
    // font, so that a point is on the same character of both.
    void theMouseSelectsAndPastesInTheWholeText_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("selects");  // and otherwise moves the caret
        QTest::newRow("a click") << "click" << false;
        QTest::newRow("a double click on a word") << "double" << true;
        QTest::newRow("a triple click") << "triple" << true;
        QTest::newRow("a click, then Shift and a click") << "shift" << true;
        QTest::newRow("a drag") << "drag" << true;
        QTest::newRow("all selected, then a click") << "select all, click" << false;
        QTest::newRow("the middle button") << "middle" << false;
    }

    void theMouseSelectsAndPastesInTheWholeText() {
        QFETCH(QString, how);
        QFETCH(bool, selects);
        QRandomGenerator random{7};
        Compare(
            RandomText(random, 200'000),
            [&](QLineEdit* edit) {
                edit->repaint();
                const QPoint left(4, edit->height() / 2), middle = edit->rect().center();
                if (how.startsWith("select all"))
                    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
                if (how.endsWith("click") || how == "shift") {
                    QTest::mouseClick(edit, Qt::LeftButton, {}, middle);
                }
                if (how == "double" || how == "triple") {
                    QTest::mouseDClick(edit, Qt::LeftButton, {}, middle);
                }
                if (how == "triple") QTest::mouseClick(edit, Qt::LeftButton, {}, middle);
                if (how == "shift") {
                    edit->repaint();
                    QTest::mouseClick(edit, Qt::LeftButton, Qt::ShiftModifier, left);
                }
                if (how == "drag") {
                    QTest::mousePress(edit, Qt::LeftButton, {}, left);
                    QTest::mouseMove(edit, middle);
                    QTest::mouseRelease(edit, Qt::LeftButton, {}, middle);
                }
                if (how == "middle") {
                    QApplication::clipboard()->setText("123", QClipboard::Selection);
                    QTest::mouseClick(edit, Qt::MiddleButton, {}, middle);
                }
                edit->repaint();
            },
            "after the mouse");
        // The mouse did what it is for, not nothing.
        const State ours = Ours();
        QCOMPARE(ours.selectionStart >= 0, selects);
        if (how == "triple")
            QCOMPARE(ours.selectionEnd - ours.selectionStart, 200'000);
        else
            QVERIFY(ours.caret < 200'000);
    }

    // A press of the pointer that moves the caret ends the undo step being
    // typed, as on a plain line edit: undo then takes back only what was
    // typed after it.
    void thePointerEndsTheUndoStepBeingTyped_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("a click") << "click";
        QTest::newRow("Shift and a click") << "shift";
        QTest::newRow("a double click") << "double";
        QTest::newRow("a drag") << "drag";
    }

    void thePointerEndsTheUndoStepBeingTyped() {
        QFETCH(QString, how);
        QRandomGenerator random{5};
        Compare(
            RandomText(random, 200'000),
            [&](QLineEdit* edit) {
                edit->repaint();
                const QPoint left(4, edit->height() / 2), middle = edit->rect().center();
                Typed("12").apply(edit);
                edit->repaint();
                if (how == "click") QTest::mouseClick(edit, Qt::LeftButton, {}, middle);
                if (how == "shift")
                    QTest::mouseClick(edit, Qt::LeftButton, Qt::ShiftModifier, middle);
                if (how == "double") QTest::mouseDClick(edit, Qt::LeftButton, {}, middle);
                if (how == "drag") {
                    QTest::mousePress(edit, Qt::LeftButton, {}, left);
                    QTest::mouseMove(edit, middle);
                    QTest::mouseRelease(edit, Qt::LeftButton, {}, middle);
                }
                Typed("34").apply(edit);
                QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier);
            },
            "after typing, the pointer, typing and undo");
    }

    // What the field shows, pixel for pixel, is what a plain line edit
    // shows of the same text after the same keys, at every size where the
    // plain one is right: the same part of the text, drawn the same.
    void whatIsShownIsWhatAPlainLineEditShows_data() {
        QTest::addColumn<int>("length");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QString>("pattern");  // repeated; random words when empty
        QTest::newRow("a short text") << 5 << QStringList{} << QString();
        QTest::newRow("1,500 characters, the caret at the end")
            << 1'500 << QStringList{} << QString();
        QTest::newRow("1,500 characters, Home") << 1'500 << QStringList{"Home"} << QString();
        QTest::newRow("200,000 characters, the caret at the end")
            << 200'000 << QStringList{} << QString();
        QTest::newRow("200,000 characters, words back from the end")
            << 200'000 << QStringList{"Ctrl+Left", "Ctrl+Left", "Ctrl+Left", "Ctrl+Left"}
            << QString();
        QTest::newRow("200,000 characters, Home, then words on")
            << 200'000 << QStringList{"Home", "Ctrl+Right", "Ctrl+Right", "Ctrl+Right"}
            << QString();
        QTest::newRow("200,000 characters, a character typed in the middle")
            << 200'000 << QStringList{"Home", "Ctrl+Right", "Ctrl+Right", "7", "7"} << QString();
        QTest::newRow("200,000 characters, an input method composing at the end")
            << 200'000 << QStringList{"compose"} << QString();
        QTest::newRow("200,000 characters, an input method composing in the middle")
            << 200'000 << QStringList{"Home", "Ctrl+Right", "Ctrl+Right", "compose"} << QString();
        // Marks that combine with the letter before them, characters
        // written as two UTF-16 units, a tab and control characters (shown
        // as spaces): positions inside them are no cursor positions.
        const QString mixed =
            QString::fromUtf8("e\u0301 1\U0001D7D9 a\u0308\u0323b \t\x01 \u00e9x  ");
        QTest::newRow("marks and pairs, the caret at the end") << 200'000 << QStringList{} << mixed;
        QTest::newRow("marks and pairs, words back from the end")
            << 200'000 << QStringList{"Ctrl+Left", "Ctrl+Left", "Left", "Left", "Left"} << mixed;
        QTest::newRow("marks and pairs, Home, then on")
            << 200'000 << QStringList{"Home", "Ctrl+Right", "Right", "Right", "Right"} << mixed;
    }

    void whatIsShownIsWhatAPlainLineEditShows() {
        QFETCH(int, length);
        QFETCH(QStringList, keys);
        QFETCH(QString, pattern);
        QRandomGenerator random{11};
        QString text = pattern.isEmpty() ? RandomText(random, length)
                                         : pattern.repeated(length / pattern.size());
        Start(text);
        // Neither has the focus, so that no caret blinks into the pictures.
        field->clearFocus();
        for (QLineEdit* edit : {field, plain.get()}) {
            edit->repaint();
            for (const QString& key : keys) {
                if (key == "compose")
                    SendInputMethod(edit, "WW", {});
                else
                    QTest::keySequence(edit, QKeySequence(key));
                edit->repaint();
            }
        }
        CompareFields("after the keys");
        // An input method is told where the caret stands.
        QCOMPARE(field->inputMethodQuery(Qt::ImCursorRectangle).toRect(),
                 plain->inputMethodQuery(Qt::ImCursorRectangle).toRect());
        const QImage ours = field->grab().toImage(), theirs = plain->grab().toImage();
        const QString difference = Difference(ours, theirs);
        if (!difference.isEmpty()) {
            ours.save("field-shown-ours.png");
            theirs.save("field-shown-plain.png");
            QFAIL(qPrintable("the fields show different pictures (" + difference +
                             "): see field-shown-ours.png and field-shown-plain.png"));
        }
    }

    // Past the length where a plain line edit goes wrong (about 1.2M
    // characters), the field shows and maps the text's end as a plain line
    // edit shows and maps a text of the same end alone: a point lands on
    // the same character counted from the end, and the input method is
    // told the same caret rectangle.
    void aHugeTextShowsAndMapsItsEndAsAShortOne_data() { AddHugeLengths(); }

    void aHugeTextShowsAndMapsItsEndAsAShortOne() {
        QFETCH(int, length);
        const QString whole = HugeText(length);
        const int offset = SameEndFrom(length), kEnd = length - offset;
        field->clearFocus();
        form->Edit1->SetText(whole.toStdString());
        plain->setText(whole.right(kEnd));
        // Both scrolled to their end by a typed character.
        for (QLineEdit* edit : {field, plain.get()}) {
            edit->repaint();
            QTest::keyClick(edit, Qt::Key_End);
            QTest::keyClicks(edit, "a");
            edit->repaint();
        }
        QCOMPARE(field->text().size(), length + 1);
        QCOMPARE(field->text().right(kEnd + 1), plain->text());
        const QImage ours = field->grab().toImage(), theirs = plain->grab().toImage();
        const QString difference = Difference(ours, theirs);
        if (!difference.isEmpty()) {
            ours.save("field-end-ours.png");
            theirs.save("field-end-plain.png");
            QFAIL(qPrintable("the field does not show the text's end (" + difference +
                             "): see field-end-ours.png and field-end-plain.png"));
        }
        QCOMPARE(field->inputMethodQuery(Qt::ImCursorRectangle).toRect(),
                 plain->inputMethodQuery(Qt::ImCursorRectangle).toRect());

        // The pointer at points across the field: each from the caret at
        // the end, the field as drawn.
        const int y = field->height() / 2, w = field->width();
        const auto same = [&](const char* what, const std::function<void(QLineEdit*)>& act) {
            // The field's caret and selection as its own action left them:
            // where the compositor has activated the field's window, the
            // click on the plain line edit then takes the focus from it,
            // and a line edit that loses the focus to a click drops its
            // selection.
            int fieldCaret = -1, fieldSelectionStart = -1, fieldSelectionEnd = -1;
            for (QLineEdit* edit : {field, plain.get()}) {
                QTest::keyClick(edit, Qt::Key_End);
                edit->repaint();
                act(edit);
                if (edit == field) {
                    fieldCaret = field->cursorPosition();
                    fieldSelectionStart = field->selectionStart();
                    fieldSelectionEnd = field->selectionEnd();
                }
            }
            const Row row(what);
            QCOMPARE(fieldCaret, offset + plain->cursorPosition());
            QCOMPARE(fieldSelectionStart != -1, plain->hasSelectedText());
            if (plain->hasSelectedText()) {
                QCOMPARE(fieldSelectionStart, offset + plain->selectionStart());
                QCOMPARE(fieldSelectionEnd, offset + plain->selectionEnd());
            }
            QCOMPARE(field->text().size() - offset, plain->text().size());
            QCOMPARE(field->text().right(plain->text().size()), plain->text());
        };
        for (const int x : {4, w / 3, w / 2, w - 12}) {
            if (QTest::currentTestFailed()) return;
            same("a click", [&](QLineEdit* e) {
                QTest::mouseClick(e, Qt::LeftButton, {}, {x, y});
            });
        }
        if (QTest::currentTestFailed()) return;
        same("a double click on a word", [&](QLineEdit* e) {
            QTest::mouseDClick(e, Qt::LeftButton, {}, {w / 2, y});
        });
        if (QTest::currentTestFailed()) return;
        same("a drag", [&](QLineEdit* e) {
            QTest::mousePress(e, Qt::LeftButton, {}, {4, y});
            QTest::mouseMove(e, {w / 2, y});
            QTest::mouseRelease(e, Qt::LeftButton, {}, {w / 2, y});
        });
        if (QTest::currentTestFailed()) return;
        same("a click, then Shift and a click", [&](QLineEdit* e) {
            QTest::mouseClick(e, Qt::LeftButton, {}, {w - 12, y});
            QTest::mouseClick(e, Qt::LeftButton, Qt::ShiftModifier, {w / 3, y});
        });
        if (QTest::currentTestFailed()) return;
        same("the input method asks for the character at a point", [&](QLineEdit* e) {
            // As QInputMethod::queryFocusObject asks.
            QVariant position;
            QVERIFY(QMetaObject::invokeMethod(e, "inputMethodQuery", Qt::DirectConnection,
                                              Q_RETURN_ARG(QVariant, position),
                                              Q_ARG(Qt::InputMethodQuery, Qt::ImCursorPosition),
                                              Q_ARG(QVariant, QPointF(w / 2, y))));
            e->setCursorPosition(position.toInt());
        });
        if (QTest::currentTestFailed()) return;
        same("a drop", [&](QLineEdit* e) {
            QMimeData data;
            data.setText("12");
            const QPoint at(w / 2, y);
            QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, {});
            QApplication::sendEvent(e, &enter);
            QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, {});
            QApplication::sendEvent(e, &drop);
        });
        if (QTest::currentTestFailed()) return;

        // A screen reader reviewing by the pointer, a magnifier following
        // a character: the character under a point is the one shown there
        // (the plain line edit gives the cursor position nearest to it,
        // before or after it), and its rectangle holds the point.
        for (QLineEdit* edit : {field, plain.get()}) {
            QTest::keyClick(edit, Qt::Key_End);
            edit->repaint();
        }
        QAccessibleTextInterface* text =
            QAccessible::queryAccessibleInterface(field)->textInterface();
        QAccessibleTextInterface* plainText =
            QAccessible::queryAccessibleInterface(plain.get())->textInterface();
        for (int x = 4; x < w - 4; x += 5) {
            const Row row(QString("the point %1 across").arg(x));
            const QPoint point = field->mapToGlobal(QPoint(x, y));
            const int at = text->offsetAtPoint(point);
            const int nearest = plainText->offsetAtPoint(plain->mapToGlobal(QPoint(x, y)));
            QVERIFY2(at - offset == nearest || at - offset == nearest - 1,
                     qPrintable(QString("%1 against %2").arg(at - offset).arg(nearest)));
            const QRect cell = text->characterRect(at);
            QVERIFY2(
                cell.left() <= point.x() && point.x() <= cell.right() + 1,
                qPrintable(
                    QString("%1 in %2 to %3").arg(point.x()).arg(cell.left()).arg(cell.right())));
            QVERIFY(cell.top() <= point.y() && point.y() <= cell.bottom());
        }
    }

    // The accessibility interface, as dictation and screen readers use it:
    // the whole text, caret and selection, in offsets in the whole text.
    void theAccessibilityInterfaceSeesAndEditsTheWholeText_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("read") << "read";
        QTest::newRow("all selected, read") << "select all";
        QTest::newRow("set whole") << "set";
        QTest::newRow("inserted at the start") << "insert";
        QTest::newRow("deleted at the start") << "delete";
        QTest::newRow("replaced in the middle") << "replace";
        QTest::newRow("selected and the caret set") << "select";
        QTest::newRow("selected") << "select only";
    }

    void theAccessibilityInterfaceSeesAndEditsTheWholeText() {
        QFETCH(QString, how);
        struct Seen {
            QString text;
            int count = 0, caret = 0, start = -1, end = -1;
            bool operator==(const Seen&) const = default;
        };
        std::vector<Seen> seen;
        Compare(
            QString(200'000, u'8') + "9",
            [&](QLineEdit* edit) {
                QAccessibleInterface* node = QAccessible::queryAccessibleInterface(edit);
                QAccessibleTextInterface* text = node->textInterface();
                QAccessibleEditableTextInterface* editable = node->editableTextInterface();
                QVERIFY(text != nullptr && editable != nullptr);
                if (how == "select all") QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
                if (how == "set") node->setText(QAccessible::Value, "5");
                if (how == "insert") editable->insertText(0, "12");
                if (how == "delete") editable->deleteText(0, 3);
                if (how == "replace") editable->replaceText(100'000, 100'002, "x");
                if (how == "select only") text->setSelection(0, 10, 150'000);
                if (how == "select") {
                    text->setSelection(0, 10, 150'000);
                    text->setCursorPosition(199'990);
                }
                Seen s;
                s.count = text->characterCount();
                s.text = text->text(0, s.count);
                s.caret = text->cursorPosition();
                if (text->selectionCount() > 0) text->selection(0, &s.start, &s.end);
                seen.push_back(s);
            },
            "after the accessibility interface");
        QCOMPARE(seen.size(), std::size_t(2));
        QCOMPARE(seen[0].count, seen[1].count);
        QCOMPARE(seen[0].text, seen[1].text);
        QCOMPARE(seen[0].text, QString::fromStdString(form->Edit1->Text()));
        QCOMPARE(seen[0].caret, seen[1].caret);
        QCOMPARE(seen[0].start, seen[1].start);
        QCOMPARE(seen[0].end, seen[1].end);
    }
};

int main(int argc, char* argv[]) {
    forms::Platform platform(argc, argv);
    FieldTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "FieldTest.moc"
