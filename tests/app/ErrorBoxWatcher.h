// Takes the next error box the program shows, records what it shows and
// presses its OK button, so that a test can go on after a modal box.
#pragma once

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <functional>

#include "Patience.h"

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
    int longestLine = 0;            // the widest line of the label, as its font measures
    int labelWidth = 0;             // and the width the text has to itself
    int inkWidth = 0;               // the label as drawn: up to its rightmost ink
    QRect label;                    // the part of the label on view, on the screen
    QRect okButton;                 // and the OK button, on the screen
    QRect frame;                    // where the box stood, once the window manager framed it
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
// `whileOpen`, where given, is done to the box once it is seen.
inline SeenErrorBox TakeErrorBox(const std::function<void()>& press, int timeoutMs = 5000,
                                 PressOk pressOk = PressOk::ByMouse,
                                 const std::function<void(QMessageBox*)>& whileOpen = {}) {
    SeenErrorBox seen;
    QTimer poll;
    QElapsedTimer clock;
    bool pressing = true;
    bool pressedAccessibly = false;
    bool measuring = false;  // the waits below run the event loop, and this again
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (measuring) return;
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
            measuring = true;
            // Measured once the window manager has framed it: before, Qt
            // knows no frame.
            (void)QTest::qWaitForWindowExposed(box, kPatienceMs);
            (void)QTest::qWaitFor([box] { return box->frameGeometry() != box->geometry(); },
                                  kPatienceMs);
            // And, where the window manager put it elsewhere, once it has
            // moved it back onto the screen (or two seconds have passed).
            (void)QTest::qWaitFor(
                [box] { return box->screen()->availableGeometry().contains(box->frameGeometry()); },
                2000);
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
                for (const QString& line : label->text().split(u'\n')) {
                    seen.longestLine = std::max(seen.longestLine, metrics.horizontalAdvance(line));
                }
                seen.labelWidth = label->contentsRect().width();
                // What is on view of it: all, or what its scrolling part shows.
                QRect onView(label->mapToGlobal(QPoint(0, 0)), label->size());
                for (QWidget* up = label->parentWidget(); up != nullptr && up != box;
                     up = up->parentWidget()) {
                    onView &= QRect(up->mapToGlobal(QPoint(0, 0)), up->size());
                }
                seen.label = onView;
                // The width the text has on view: less, where it scrolls
                // and a scroll bar covers part of it.
                seen.labelWidth = std::min(seen.labelWidth, onView.width());
                const QImage drawn = label->grab().toImage();
                const QRgb paper = drawn.pixel(0, 0);
                for (int x = drawn.width() - 1; x >= 0 && seen.inkWidth == 0; --x) {
                    for (int y = 0; y < drawn.height(); ++y) {
                        if (qAbs(qGray(drawn.pixel(x, y)) - qGray(paper)) > 96) {
                            // In the label's own pixels, not the screen's.
                            seen.inkWidth = int(std::ceil((x + 1) / drawn.devicePixelRatio()));
                            break;
                        }
                    }
                }
            }
            if (QAbstractButton* ok = box->button(QMessageBox::Ok)) {
                seen.buttonText = ok->text();
                seen.okButton = QRect(ok->mapToGlobal(QPoint(0, 0)), ok->size());
            }
            detail::CollectAccessible(QAccessible::queryAccessibleInterface(box), seen);
            if (whileOpen) whileOpen(box);
            measuring = false;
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
