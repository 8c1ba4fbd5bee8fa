// Takes the next error box the program shows, records what it shows and
// presses its OK button, so that a test can go on after a modal box.
#pragma once

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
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
    QRect frame;     // where the box stood
    QRect screen;    // and the screen area it had
    QString copied;  // what Ctrl+C in the box put on the clipboard
};

// Runs `press`, which may open an error box, and answers what the box showed.
// The box is closed with a mouse click on OK, as a user would.
inline SeenErrorBox TakeErrorBox(const std::function<void()>& press, int timeoutMs = 5000) {
    SeenErrorBox seen;
    QTimer poll;
    QElapsedTimer clock;
    bool pressing = true;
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
            }
            if (QAbstractButton* ok = box->button(QMessageBox::Ok)) seen.buttonText = ok->text();
        }
        // Clicked on every tick until the box is gone: a click that comes
        // before the box is laid out can miss its button.
        if (QAbstractButton* ok = box->button(QMessageBox::Ok); ok != nullptr && ok->isVisible()) {
            QTest::mouseClick(ok, Qt::LeftButton);
        }
    });
    poll.start(10);
    press();
    pressing = false;
    clock.start();
    while (poll.isActive()) QTest::qWait(10);
    return seen;
}
