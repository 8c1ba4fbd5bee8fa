// How the window copes with a paste of a million characters: the time the
// edit takes to show the text, and the time from a click to the error box
// on the screen. Run it on a display: tools/with-x-server BIG_INPUT_BENCH.
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "Unit1.h"
#include "qt/QtNative.h"

namespace {

void WaitUntilExposed(QWidget* widget) {
    QElapsedTimer clock;
    clock.start();
    while (!(widget->windowHandle() != nullptr && widget->windowHandle()->isExposed()) &&
           clock.elapsed() < 5000) {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char* argv[]) {
    forms::Platform platform(argc, argv);
    forms::Application->CreateForm(Form1);
    Form1->Show();
    QWidget* window = forms::qt::WidgetOf(Form1->Native());
    WaitUntilExposed(window);
    auto* edit = static_cast<QLineEdit*>(forms::qt::WidgetOf(Form1->Edit1->Native()));

    const std::string text = std::string(999'999, 'x') + "9";
    std::vector<double> showText;
    std::vector<double> clickToBox;
    std::size_t messageLength = 0;
    for (int run = 0; run < 5; ++run) {
        Form1->Edit1->SetText("");
        edit->repaint();

        QElapsedTimer clock;
        clock.start();
        Form1->Edit1->SetText(text);
        edit->repaint();
        showText.push_back(clock.nsecsElapsed() / 1e6);

        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr || box->windowHandle() == nullptr ||
                !box->windowHandle()->isExposed()) {
                return;
            }
            clickToBox.push_back(clock.nsecsElapsed() / 1e6);
            poll.stop();
            box->accept();
        });
        poll.start(0);
        clock.restart();
        try {
            core::StrToInt(Form1->Edit1->Text());
        } catch (const core::EConvertError& e) {
            messageLength = e.Message().size();
        }
        clock.restart();
        Form1->Button1->Click();
    }
    std::printf("field of %zu characters, median of 5 runs on this display:\n", text.size());
    std::printf("  the edit shows the text      %8.1f ms\n", Median(showText));
    std::printf("  click to error box on screen %8.1f ms\n", Median(clickToBox));
    std::printf("  the message holds %zu characters, the whole text among them\n", messageLength);
    delete Form1;
    return 0;
}
