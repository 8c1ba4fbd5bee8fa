#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <limits>

#include "QtNative.h"

namespace forms {

namespace {

class LineEdit : public QLineEdit {
public:
    using QLineEdit::QLineEdit;

protected:
    // Reached by the keyboard or by the program, an edit selects its whole
    // text so that typing replaces it; a mouse click only places the caret.
    // Coming back to an active window keeps the selection it had.
    void focusInEvent(QFocusEvent* event) override {
        QLineEdit::focusInEvent(event);
        switch (event->reason()) {
            case Qt::TabFocusReason:
            case Qt::BacktabFocusReason:
            case Qt::ShortcutFocusReason:
            case Qt::OtherFocusReason:
                selectAll();
                break;
            default:
                break;
        }
    }
};

class PushButton : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    // Enter presses the focused button, as it does on Windows; Space is
    // QPushButton's own.
    void keyPressEvent(QKeyEvent* event) override {
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
            (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            click();
            return;
        }
        QPushButton::keyPressEvent(event);
    }
};

QWidget* WindowOf(TForm* owner) {
    return owner->native().window;
}

template <class Widget>
Widget* As(const TControl& control) {
    return static_cast<Widget*>(control.native().widget);
}

}  // namespace

TControl::TControl(TForm* Owner, std::unique_ptr<Native> native)
    : TComponent(Owner), native_(std::move(native)) {}

TControl::~TControl() {
    delete native_->widget;
}

int TControl::Left() const {
    return native_->widget->x();
}
int TControl::Top() const {
    return native_->widget->y();
}
int TControl::Width() const {
    return native_->widget->width();
}
int TControl::Height() const {
    return native_->widget->height();
}

void TControl::SetBounds(int Left, int Top, int Width, int Height) {
    native_->widget->setGeometry(Left, Top, Width, Height);
}

void TControl::SetName(std::string Name) {
    native_->widget->setObjectName(ToQString(Name));
    TComponent::SetName(std::move(Name));
}

bool TWinControl::Focused() const {
    return native().widget->hasFocus();
}

void TWinControl::SetFocus() {
    QWidget* widget = native().widget;
    widget->setFocus(Qt::OtherFocusReason);
    // The focus event comes only once the window is active; the selection
    // must be there from now on.
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) edit->selectAll();
}

TLabel::TLabel(TForm* Owner)
    : TControl(Owner, std::make_unique<Native>(Native{new QLabel(WindowOf(Owner))})) {
    auto* label = As<QLabel>(*this);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setFocusPolicy(Qt::NoFocus);
}

std::string TLabel::Caption() const {
    return ToStdString(As<QLabel>(*this)->text());
}

void TLabel::SetCaption(std::string_view Caption) {
    auto* label = As<QLabel>(*this);
    label->setText(ToQString(Caption));
    // Sized to its caption in its font, as the text is drawn.
    const QFontMetrics metrics(label->font());
    label->resize(metrics.horizontalAdvance(label->text()), metrics.height());
}

void TLabel::SetFocusControl(TWinControl* Control) {
    As<QLabel>(*this)->setBuddy(Control == nullptr ? nullptr : Control->native().widget);
}

TEdit::TEdit(TForm* Owner)
    : TWinControl(Owner, std::make_unique<Native>(Native{new LineEdit(WindowOf(Owner))})) {
    auto* edit = As<QLineEdit>(*this);
    edit->setMaxLength(std::numeric_limits<int>::max());
    edit->setFocusPolicy(Qt::StrongFocus);
}

std::string TEdit::Text() const {
    return ToStdString(As<QLineEdit>(*this)->text());
}

void TEdit::SetText(std::string_view Text) {
    As<QLineEdit>(*this)->setText(ToQString(Text));
}

TButton::TButton(TForm* Owner)
    : TWinControl(Owner, std::make_unique<Native>(Native{new PushButton(WindowOf(Owner))})) {
    auto* button = As<QPushButton>(*this);
    button->setAutoDefault(false);
    button->setDefault(false);
    button->setFocusPolicy(Qt::StrongFocus);
    QObject::connect(button, &QPushButton::clicked, button, [this] {
        Dispatch(this, [this] {
            if (OnClick) OnClick(this);
        });
    });
}

std::string TButton::Caption() const {
    return ToStdString(As<QPushButton>(*this)->text());
}

void TButton::SetCaption(std::string_view Caption) {
    As<QPushButton>(*this)->setText(ToQString(Caption));
}

void TButton::Click() {
    As<QPushButton>(*this)->click();
}

}  // namespace forms
