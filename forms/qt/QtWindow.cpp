// Windows and controls on Qt Widgets.
#include <QAccessible>
#include <QAccessibleWidget>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QScreen>
#include <QWindow>
#include <memory>
#include <stdexcept>

#include "qt/QtLineEdit.h"
#include "qt/QtNative.h"
#include "qt/QtPlatform.h"
#include "qt/QtWindowHints.h"

namespace forms::qt {

namespace {

class PushButton : public QPushButton {
public:
    PushButton(QWidget* parent, native::ControlEvents& events) : QPushButton(parent) {
        connect(this, &QPushButton::clicked, this, [&events] { events.Clicked(); });
    }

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

// Keeps a field's border visible on its window's face. Qt's styles draw it
// in a darker shade of the window's colour, which on a black face (a high
// contrast palette) is black too: there the border is drawn from the
// palette's ink instead, whatever palette the field is given later.
class VisibleBorder : public QObject {
public:
    explicit VisibleBorder(QWidget* field) : QObject(field) {
        field->installEventFilter(this);
        Apply(*field);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange) {
            Apply(*static_cast<QWidget*>(watched));
        }
        return false;
    }

private:
    static void Apply(QWidget& field) {
        const QWidget* window = field.parentWidget();
        const QPalette around = window != nullptr ? window->palette() : field.palette();
        const QColor face = around.color(QPalette::Window);
        const bool lost = qAbs(face.lightness() - face.darker(140).lightness()) < 48;
        const QColor wanted = lost ? around.color(QPalette::WindowText) : face;
        if (field.palette().color(QPalette::Window) == wanted) return;
        QPalette palette = field.palette();
        palette.setColor(QPalette::Window, wanted);
        field.setPalette(palette);
    }
};

class Control final : public native::Control {
public:
    Control(TControlKind kind, QWidget* parent, native::ControlEvents& events)
        : kind_(kind), widget_(Create(kind, parent, events)) {}
    // A child of its window's widget, which goes after it.
    ~Control() override { delete widget_; }

    QWidget* Widget() const { return widget_; }
    TControlKind Kind() const { return kind_; }

    void SetName(std::string_view name) override { widget_->setObjectName(ToQString(name)); }

    void SetText(std::string_view text) override {
        switch (kind_) {
            case TControlKind::Label:
                As<QLabel>()->setText(ToQString(text));
                break;
            case TControlKind::Edit:
                As<QLineEdit>()->setText(ToQString(text));
                break;
            case TControlKind::Button:
                As<QPushButton>()->setText(ToQString(text));
                break;
        }
    }

    std::string Text() const override {
        switch (kind_) {
            case TControlKind::Label:
                return ToStdString(As<QLabel>()->text());
            case TControlKind::Edit:
                return ToStdString(As<QLineEdit>()->text());
            case TControlKind::Button:
                return ToStdString(As<QPushButton>()->text());
        }
        return {};
    }

    void SetBounds(const native::Rect& r) override {
        widget_->setGeometry(r.left, r.top, r.width, r.height);
    }

    native::Rect Bounds() const override {
        const QRect r = widget_->geometry();
        return {r.x(), r.y(), r.width(), r.height()};
    }

    void Focus() override { widget_->setFocus(Qt::OtherFocusReason); }
    bool HasFocus() const override { return widget_->hasFocus(); }

    void SelectAll() override {
        if (kind_ == TControlKind::Edit) As<QLineEdit>()->selectAll();
    }

    void Press() override {
        if (kind_ == TControlKind::Button) As<QPushButton>()->click();
    }

    void SetLabelFor(native::Control* named) override {
        if (kind_ == TControlKind::Label) {
            As<QLabel>()->setBuddy(named == nullptr ? nullptr
                                                    : static_cast<Control*>(named)->widget_);
        }
    }

private:
    static QWidget* Create(TControlKind kind, QWidget* parent, native::ControlEvents& events) {
        switch (kind) {
            case TControlKind::Label: {
                auto* label = new QLabel(parent);
                label->setTextFormat(Qt::PlainText);
                label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
                label->setFocusPolicy(Qt::NoFocus);
                return label;
            }
            case TControlKind::Edit: {
                auto* field = new LineEdit(parent, events);
                new VisibleBorder(field);
                return field;
            }
            case TControlKind::Button: {
                auto* button = new PushButton(parent, events);
                button->setAutoDefault(false);
                button->setDefault(false);
                button->setFocusPolicy(Qt::StrongFocus);
                return button;
            }
        }
        throw std::logic_error("the Qt backend has no control of that kind");
    }

    // The widget as the class its kind made.
    template <class Widget>
    Widget* As() const {
        return static_cast<Widget*>(widget_);
    }

    TControlKind kind_;
    QWidget* widget_;
};

// The form's top-level window.
class FormWidget : public QWidget {
public:
    explicit FormWidget(native::WindowEvents& events) : events_(events) {}

protected:
    void closeEvent(QCloseEvent* event) override {
        event->accept();
        events_.CloseRequested();
    }

private:
    native::WindowEvents& events_;
};

// What the window has screen readers say, never shown: Qt 6.4 has no
// announcement of its own, and Orca speaks a text change only in the
// focused control, but an object of the notification role as it begins to
// show, whatever has the focus (and keeps it in its list of notifications).
class Announcer : public QWidget {
public:
    using QWidget::QWidget;
};

// A screen reader announces a window by a frame's name: the form is one,
// named by its caption. (A plain QWidget is a client area, a "filler".)
QAccessibleInterface* FormAccessible(const QString& /*className*/, QObject* object) {
    if (auto* form = dynamic_cast<FormWidget*>(object)) {
        return new QAccessibleWidget(form, QAccessible::Window);
    }
    if (auto* announcer = dynamic_cast<Announcer*>(object)) {
        return new QAccessibleWidget(announcer, QAccessible::Notification);
    }
    return nullptr;
}

QPalette::ColorRole RoleOf(TColor color) {
    switch (color) {
        case TColor::clBtnFace:
            return QPalette::Button;
        case TColor::clWindowText:
            return QPalette::WindowText;
    }
    return QPalette::Window;
}

// Qt gives the focus back to the widget that had it when the window is
// active again (the field tells that as FocusEntered by Activation), so the
// window tells neither Deactivated nor FocusArrived.
class Window final : public native::Window {
public:
    explicit Window(native::WindowEvents& events) : widget_(std::make_unique<FormWidget>(events)) {
        static const bool accessible = [] {
            QAccessible::installFactory(FormAccessible);
            return true;
        }();
        (void)accessible;
        widget_->setAutoFillBackground(true);
        ElideTitleToFrame(*widget_);
    }

    QWidget* Widget() const { return widget_.get(); }

    std::unique_ptr<native::Control> CreateControl(TControlKind kind,
                                                   native::ControlEvents& events) override {
        return std::make_unique<Control>(kind, widget_.get(), events);
    }

    int PixelsPerInch() const override {
        const QScreen* screen = widget_->screen();
        if (screen == nullptr) screen = QGuiApplication::primaryScreen();
        return screen == nullptr ? 96 : qRound(screen->logicalDotsPerInchY());
    }

    void SetFont(const native::Font& stored) override {
        // The stored face, or the desktop's sans-serif face where it is
        // missing. Asking the font database is cheaper than matching the
        // stored face: a match that fails would cost a second one for the
        // fallback. Qt's fonts cover every script, so the character set
        // (only DEFAULT_CHARSET: any) asks nothing of the match.
        QFont font = QFontDatabase::hasFamily(ToQString(stored.name))
                         ? QFont(ToQString(stored.name))
                         : QFontDatabase::systemFont(QFontDatabase::GeneralFont);
        font.setStyleHint(QFont::SansSerif);
        // A negative height is the character height without internal
        // leading, which is what a pixel size means to Qt.
        font.setPixelSize(stored.height < 0 ? -stored.height : stored.height);
        font.setBold(false);
        font.setItalic(false);
        font.setUnderline(false);
        font.setStrikeOut(false);
        widget_->setFont(font);
        // Every control takes it, one that set a font of its own from the
        // window's before too (the field, unshaped): laid out again, as on
        // a screen too small for the window, they follow.
        for (QWidget* control : widget_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (control->testAttribute(Qt::WA_SetFont)) control->setFont(font);
        }
        QPalette palette = widget_->palette();
        palette.setColor(QPalette::WindowText, palette.color(RoleOf(stored.color)));
        widget_->setPalette(palette);
    }

    native::Size MeasureText(std::string_view text) const override {
        const QFontMetrics metrics(widget_->font());
        return {metrics.horizontalAdvance(ToQString(text)), metrics.height()};
    }

    void SetColor(TColor background) override {
        QPalette palette = widget_->palette();
        palette.setColor(QPalette::Window, palette.color(RoleOf(background)));
        widget_->setPalette(palette);
    }

    void SetCaption(std::string_view caption) override {
        widget_->setWindowTitle(ToQString(caption));
    }
    std::string Caption() const override { return ToStdString(widget_->windowTitle()); }

    void Place(native::Point position, native::Size client, TBorderStyle border) override {
        // The least size a border style gave it before is no bound on the
        // new one: laid out again smaller (a screen too small for it, a
        // lower density), the window shrinks with its controls.
        widget_->setMinimumSize(0, 0);
        widget_->resize(client.width, client.height);
        ApplyBorderStyle(*widget_, border);
        PlaceFrame(*widget_, {position.x, position.y}, FrameMargins(*widget_));
    }

    native::Rect Frame() const override {
        const QMargins margins = FrameMargins(*widget_);
        // Where it stands, or where it was put: its client area less the
        // frame around it.
        const QWindow* handle = widget_->windowHandle();
        const QPoint position = widget_->isVisible() || handle == nullptr
                                    ? widget_->frameGeometry().topLeft()
                                    : handle->position() - QPoint(margins.left(), margins.top());
        return {position.x(), position.y(), widget_->width() + margins.left() + margins.right(),
                widget_->height() + margins.top() + margins.bottom()};
    }

    native::Rect AvailableArea() const override {
        const QScreen* screen = widget_->screen();
        if (screen == nullptr) screen = QGuiApplication::primaryScreen();
        if (screen == nullptr) return Frame();
        const QRect area = screen->availableGeometry();
        return {area.x(), area.y(), area.width(), area.height()};
    }

    void SetOrder(std::span<native::Control* const> order) override {
        QWidget* previous = nullptr;
        for (native::Control* control : order) {
            auto* c = static_cast<Control*>(control);
            if (c->Kind() == TControlKind::Label) continue;  // takes no focus
            if (previous != nullptr) QWidget::setTabOrder(previous, c->Widget());
            previous = c->Widget();
        }
    }

    void Show(native::ShowState state) override {
        switch (state) {
            case native::ShowState::Maximized:
                widget_->showMaximized();
                break;
            case native::ShowState::MinimizedNoActivate:
                widget_->setAttribute(Qt::WA_ShowWithoutActivating);
                widget_->showMinimized();
                break;
            case native::ShowState::Normal:
                widget_->show();
                break;
        }
    }

    void Hide() override { widget_->hide(); }
    bool Visible() const override { return widget_->isVisible(); }

    // Told as the announcer's name as it "shows", which only screen readers
    // hear of: the widget itself stays hidden.
    void Announce(std::string_view text, std::span<native::Control* const> /*changed*/) override {
        if (announcer_ == nullptr) {
            announcer_ = new Announcer(widget_.get());
            announcer_->hide();
        }
        announcer_->setAccessibleName(ToQString(text));
        QAccessibleEvent shown(announcer_, QAccessible::ObjectShow);
        QAccessible::updateAccessibility(&shown);
    }

private:
    std::unique_ptr<FormWidget> widget_;
    Announcer* announcer_ = nullptr;  // a child of the widget, made when first needed
};

}  // namespace

QWidget* WidgetOf(const native::Window& window) {
    return static_cast<const Window&>(window).Widget();
}

QWidget* WidgetOf(const native::Control& control) {
    return static_cast<const Control&>(control).Widget();
}

std::unique_ptr<native::Window> CreateTopLevel(native::WindowEvents& events) {
    return std::make_unique<Window>(events);
}

}  // namespace forms::qt
