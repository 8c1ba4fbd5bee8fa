// Takes the next error box the program shows, records what it shows and
// presses its OK button, so that a test can go on after a modal box.
#pragma once

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <functional>

struct SeenErrorBox {
    bool shown = false;
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QList<QAbstractButton*>::size_type buttonCount = 0;
    QString buttonText;
    Qt::WindowModality modality = Qt::NonModal;
    Qt::TextFormat labelFormat = Qt::AutoText;
    QString labelText;
    int widestRun = 0;              // the widest run without a space, as drawn
    int labelWidth = 0;             // and the width the text has to itself
    QRect frame;                    // where the box stood
    QRect screen;                   // and the screen area it had
    QString copied;                 // what Ctrl+C in the box put on the clipboard
    QStringList accessibleTexts;    // the static texts a screen reader finds in it
    QStringList accessibleButtons;  // and the buttons it can press
};

// How the box's OK is pressed: by a mouse click, or through the
// accessibility interface, as a screen reader does.
enum class PressOk { ByMouse, ByAccessibility };

namespace detail {

inline void CollectAccessible(QAccessibleInterface* node, SeenErrorBox& seen) {
    if (node == nullptr) return;
    if (node->role() == QAccessible::StaticText)
        seen.accessibleTexts << node->text(QAccessible::Name);
    if (node->role() == QAccessible::PushButton) {
        seen.accessibleButtons << node->text(QAccessible::Name);
    }
    for (int i = 0; i < node->childCount(); ++i) CollectAccessible(node->child(i), seen);
}

}  // namespace detail

// Runs `press`, which may open an error box, and answers what the box showed.
// The box is closed by pressing OK, with the mouse unless told otherwise.
inline SeenErrorBox TakeErrorBox(const std::function<void()>& press, int timeoutMs = 5000,
                                 PressOk pressOk = PressOk::ByMouse) {
    SeenErrorBox seen;
    QTimer poll;
    QElapsedTimer clock;
    bool pressing = true;
    bool pressedAccessibly = false;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) {
            // While the press runs, a box may still be on its way however
            // slow the machine; after it, one is given `timeoutMs` to come.
            if (seen.shown || (!pressing && clock.elapsed() > timeoutMs)) poll.stop();
            return;
        }
        if (!box->isVisible()) return;
        if (!seen.shown) {
            seen.shown = true;
            seen.frame = box->frameGeometry();
            seen.screen = box->screen()->availableGeometry();
            QTest::keySequence(box, QKeySequence::Copy);
            seen.copied = QApplication::clipboard()->text();
            seen.title = box->windowTitle();
            seen.text = box->text();
            seen.icon = box->icon();
            seen.buttonCount = box->buttons().size();
            seen.modality = box->windowModality();
            if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
                seen.labelFormat = label->textFormat();
                seen.labelText = label->text();
                const QFontMetrics metrics(label->font());
                for (const QString& run : label->text().split(QRegularExpression("[ \n]"))) {
                    seen.widestRun = std::max(seen.widestRun, metrics.horizontalAdvance(run));
                }
                seen.labelWidth = label->contentsRect().width();
            }
            if (QAbstractButton* ok = box->button(QMessageBox::Ok)) seen.buttonText = ok->text();
            detail::CollectAccessible(QAccessible::queryAccessibleInterface(box), seen);
        }
        // Clicked on every tick until the box is gone: a click that comes
        // before the box is laid out can miss its button.
        QAbstractButton* ok = box->button(QMessageBox::Ok);
        if (ok == nullptr || !ok->isVisible()) return;
        if (pressOk == PressOk::ByMouse) {
            QTest::mouseClick(ok, Qt::LeftButton);
        } else if (QAccessibleInterface* button = QAccessible::queryAccessibleInterface(ok);
                   button != nullptr && !pressedAccessibly) {
            // Pressed once: the press is animated, and another would start it over.
            pressedAccessibly = true;
            button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        }
    });
    poll.start(10);
    press();
    pressing = false;
    clock.start();
    while (poll.isActive()) QTest::qWait(10);
    return seen;
}
