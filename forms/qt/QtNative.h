// The Qt side of the form library's classes, shared by the Qt backend's files.
#pragma once

#include <QString>
#include <QWidget>
#include <string>
#include <string_view>

#include "Forms.h"
#include "StdCtrls.h"

namespace forms {

inline QString ToQString(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

inline std::string ToStdString(const QString& text) {
    return text.toUtf8().toStdString();
}

// The form's window. Closing the main form ends the application.
class FormWindow : public QWidget {
public:
    explicit FormWindow(TForm& form);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    TForm& form_;
};

struct TForm::Native {
    FormWindow* window;  // owned: deleted with the form
};

struct TControl::Native {
    QWidget* widget;  // owned: deleted with the control
};

}  // namespace forms
