#include <QCloseEvent>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPalette>
#include <QScreen>

#include "QtNative.h"
#include "QtWindowHints.h"

namespace forms {

FormWindow::FormWindow(TForm& form) : form_(form) {}

void FormWindow::closeEvent(QCloseEvent* event) {
    event->accept();
    if (Application != nullptr && Application->MainForm() == &form_) Application->Terminate();
}

namespace {

// The stored face, or the desktop's sans-serif face where it is missing.
QFont LayoutFont(const TFontLayout& stored, int height) {
    // Asking the font database is cheaper than matching the stored face:
    // a match that fails would cost a second one for the fallback.
    QFont font = QFontDatabase::hasFamily(ToQString(stored.Name))
                     ? QFont(ToQString(stored.Name))
                     : QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setStyleHint(QFont::SansSerif);
    // A negative height is the character height without internal leading,
    // which is what a pixel size means to Qt.
    font.setPixelSize(height < 0 ? -height : height);
    font.setBold(false);
    font.setItalic(false);
    font.setUnderline(false);
    font.setStrikeOut(false);
    return font;
}

int ScreenPixelsPerInch(const QWidget& window) {
    const QScreen* screen = window.screen();
    if (screen == nullptr) screen = QGuiApplication::primaryScreen();
    return screen == nullptr ? 96 : qRound(screen->logicalDotsPerInchY());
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

}  // namespace

TForm::TForm(TComponent* Owner, const TFormLayout& Layout)
    : TComponent(Owner), native_(std::make_unique<Native>()) {
    FormWindow* window = native_->window = new FormWindow(*this);

    const int fontHeight =
        ScaledFontHeight(Layout.Font.Height, Layout.PixelsPerInch, ScreenPixelsPerInch(*window));
    const QFont font = LayoutFont(Layout.Font, fontHeight);
    window->setFont(font);
    const TextHeightScale scale(QFontMetrics(font).height(), Layout.TextHeight);

    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, palette.color(RoleOf(Layout.Color)));
    palette.setColor(QPalette::WindowText, palette.color(RoleOf(Layout.Font.Color)));
    window->setPalette(palette);
    window->setAutoFillBackground(true);

    window->setWindowTitle(ToQString(Layout.Caption));
    window->move(Layout.Left, Layout.Top);
    window->resize(scale(Layout.ClientWidth), scale(Layout.ClientHeight));
    ApplyBorderStyle(*window, Layout.BorderStyle);

    CreateControls(Layout, scale);
}

TForm::~TForm() {
    if (Application != nullptr) Application->FormDestroyed(this);
    // The controls' widgets live inside the window: they go first.
    DestroyComponents();
    delete native_->window;
}

std::string TForm::Caption() const {
    return ToStdString(native_->window->windowTitle());
}

void TForm::SetCaption(std::string_view Caption) {
    native_->window->setWindowTitle(ToQString(Caption));
}

void TForm::Show() {
    native_->window->show();
    if (!tabList_.empty() && native_->window->focusWidget() == nullptr)
        tabList_.front()->SetFocus();
}

void TForm::Close() {
    native_->window->close();
}

bool TForm::Visible() const {
    return native_->window->isVisible();
}

void TForm::UpdateTabOrder() {
    for (std::size_t i = 1; i < tabList_.size(); ++i) {
        QWidget::setTabOrder(tabList_[i - 1]->native().widget, tabList_[i]->native().widget);
    }
}

}  // namespace forms
