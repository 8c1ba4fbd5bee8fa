// The same window in bare Qt: nine widgets at the same places, the same
// texts, caption and font, and nothing of the program or its form library.
#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

#include "FirstFrame.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Передача по ссылке и значению"));
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(11);
    window.setFont(font);
    window.move(192, 124);
    window.resize(343, 136);
    auto label = [&](int x, int y, const char* text) {
        auto* l = new QLabel(QString::fromUtf8(text), &window);
        l->move(x, y);
    };
    auto edit = [&](int x, int y, const char* text) {
        auto* e = new QLineEdit(QString::fromUtf8(text), &window);
        e->setGeometry(x, y, 105, 21);
        return e;
    };
    label(16, 16, "RefA");
    QLineEdit* first = edit(48, 16, "Edit1");
    label(184, 16, "ValB");
    edit(216, 16, "Edit2");
    (new QPushButton(QStringLiteral("Вычислить"), &window))->setGeometry(128, 48, 105, 25);
    label(16, 88, "RefA");
    edit(48, 88, "Edit3");
    label(184, 88, "ValB");
    edit(216, 88, "Edit4");
    FirstFrame probe(&window);
    window.show();
    first->setFocus();
    first->selectAll();
    return app.exec();
}
