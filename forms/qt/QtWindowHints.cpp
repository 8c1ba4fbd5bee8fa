#include "qt/QtWindowHints.h"

#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPointer>
#include <QStaticText>
#include <QTextOption>
#include <QWindow>
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

#if __has_include(<xcb/xcb.h>)
#include <xcb/xcb.h>
#define FORMS_HAVE_XCB 1
#endif

namespace forms {

namespace {

#ifdef FORMS_HAVE_XCB
// The _MOTIF_WM_HINTS property, as window managers read it.
enum : std::uint32_t {
    kHintsFunctions = 1u << 0,
    kHintsDecorations = 1u << 1,

    kFuncMove = 1u << 2,
    kFuncMinimize = 1u << 3,
    kFuncMaximize = 1u << 4,
    kFuncClose = 1u << 5,

    kDecorBorder = 1u << 1,
    kDecorTitle = 1u << 3,
    kDecorMenu = 1u << 4,
    kDecorMinimize = 1u << 5,
    kDecorMaximize = 1u << 6,
};

xcb_connection_t* X11Connection() {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 == nullptr ? nullptr : x11->connection();
}

xcb_atom_t Atom(xcb_connection_t* connection, std::string_view name) {
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(name.size()), name.data());
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    if (reply == nullptr) return XCB_ATOM_NONE;
    const xcb_atom_t atom = reply->atom;
    std::free(reply);
    return atom;
}

// Up to `count` 32-bit values of a window's property, or none.
std::vector<std::uint32_t> Property(xcb_connection_t* connection, xcb_window_t window,
                                    xcb_atom_t property, xcb_atom_t type, std::uint32_t count) {
    std::vector<std::uint32_t> values;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, property, type, 0, count), nullptr);
    if (reply == nullptr) return values;
    if (reply->format == 32) {
        const auto* data = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
        values.assign(data, data + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return values;
}

bool SetFixedBorderHints(QWidget& window) {
    xcb_connection_t* connection = X11Connection();
    if (connection == nullptr) return false;
    const xcb_atom_t atom = Atom(connection, "_MOTIF_WM_HINTS");
    if (atom == XCB_ATOM_NONE) return false;
    const std::array<std::uint32_t, 5> hints = {
        kHintsFunctions | kHintsDecorations,
        kFuncMove | kFuncMinimize | kFuncMaximize | kFuncClose,
        kDecorBorder | kDecorTitle | kDecorMenu | kDecorMinimize | kDecorMaximize,
        0,
        0,
    };
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE,
                        static_cast<xcb_window_t>(window.winId()), atom, atom, 32,
                        static_cast<std::uint32_t>(hints.size()), hints.data());
    xcb_flush(connection);
    return true;
}

// The frame the window manager gives the window, in device pixels: as it
// has told already, or as it answers _NET_REQUEST_FRAME_EXTENTS for a
// window not framed yet.
std::optional<QMargins> RequestedFrameExtents(QWidget& window) {
    xcb_connection_t* connection = X11Connection();
    if (connection == nullptr) return std::nullopt;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (screen == nullptr) return std::nullopt;
    const xcb_atom_t request = Atom(connection, "_NET_REQUEST_FRAME_EXTENTS");
    const xcb_atom_t extents = Atom(connection, "_NET_FRAME_EXTENTS");
    const std::vector<std::uint32_t> supported =
        Property(connection, screen->root, Atom(connection, "_NET_SUPPORTED"), XCB_ATOM_ATOM, 1024);
    if (std::find(supported.begin(), supported.end(), request) == supported.end()) {
        return std::nullopt;
    }
    const auto id = static_cast<xcb_window_t>(window.winId());
    const auto known = [&]() -> std::optional<QMargins> {
        const std::vector<std::uint32_t> values =
            Property(connection, id, extents, XCB_ATOM_CARDINAL, 4);
        if (values.size() != 4) return std::nullopt;
        return QMargins(static_cast<int>(values[0]), static_cast<int>(values[2]),
                        static_cast<int>(values[1]), static_cast<int>(values[3]));
    };
    if (const std::optional<QMargins> told = known()) return told;
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = id;
    message.type = request;
    xcb_send_event(connection, 0, screen->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(connection);
    // The window manager answers at once by setting the property; a tenth
    // of a second at most is waited for it.
    for (int tries = 0; tries < 100; ++tries) {
        if (const std::optional<QMargins> told = known()) return told;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return std::nullopt;
}
#endif

// Qt's own title bar on Wayland (its "bradient" decoration, the one Qt 6
// ships), known by its frame: 3 px around the window and a 30 px bar. Its
// title, in the application's face at 14 px and on one line, is centred on
// the whole frame and cut, with no "…", where the room between the icon
// (22 px, 5 px from the frame and from the title) and the three buttons
// (18 px wide, 5 px apart and 8 px from the right edge, the title 5 px
// before them) ends.
constexpr QMargins kQtTitleBarFrame(3, 30, 3, 3);
constexpr int kTitlePixelSize = 14;
constexpr int kTitleLeft = 3 + 5;
constexpr int kIconRoom = 22 + 5;
constexpr int kTitleRightRoom = 8 + 3 * 18 + 2 * 5 + 5;
constexpr QChar kEllipsis(0x2026);

bool QtDrawsTitleBar(const QWindow& window) {
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland")) &&
           window.frameMargins() == kQtTitleBarFrame;
}

// How wide the bar takes a title to be, as it measures it in `face`.
qreal TitleWidth(const QString& title, const QFont& face) {
    QTextOption option(Qt::AlignHCenter | Qt::AlignVCenter);
    option.setWrapMode(QTextOption::NoWrap);
    QStaticText text(title);
    text.setTextOption(option);
    text.prepare(QTransform(), face);
    return text.size().width();
}

// Whether the bar of a frame `frame` px wide shows the title whole, from
// column `left` to column `right` (not included). The bar centres a new
// title by its width in the application's face, as it measures it first,
// and at each repaint after by its width as drawn: whole either way.
bool ShownWhole(const QString& title, int frame, int left, int right) {
    const QFont application = QGuiApplication::font();
    QFont drawn = application;
    drawn.setPixelSize(kTitlePixelSize);
    const qreal width = TitleWidth(title, drawn);
    for (const QFont& centredBy : {application, drawn}) {
        const int x = static_cast<int>((frame - TitleWidth(title, centredBy)) / 2);
        if (x < left || x + width > right) return false;
    }
    return true;
}

// The title as Qt's title bar shows it whole on a window `width` px wide:
// the caption, or as much of it as fits before a "…".
QString TitleShown(const QWindow& window, int width, const QString& caption) {
    if (caption.isEmpty() || !QtDrawsTitleBar(window)) return caption;
    const int frame = width + kQtTitleBarFrame.left() + kQtTitleBarFrame.right();
    const int left = kTitleLeft + (window.icon().isNull() ? 0 : kIconRoom);
    const int right = frame - kTitleRightRoom + 1;
    QFont drawn = QGuiApplication::font();
    drawn.setPixelSize(kTitlePixelSize);
    const QFontMetrics metrics(drawn);
    // A centred title that ends at `right` is as wide as the most room
    // there is; narrowed as long as the bar would still cut it.
    for (int room = 2 * right - frame; room > 0;) {
        QString elided = metrics.elidedText(caption, Qt::ElideRight, room);
        if (elided.isEmpty()) break;
        if (elided != caption) {
            // The "…" right after the last letter, never after a space.
            qsizetype end = elided.size() - 1;
            while (end > 0 && elided.at(end - 1).isSpace()) --end;
            elided = elided.left(end) + kEllipsis;
        }
        if (ShownWhole(elided, frame, left, right)) return elided;
        room = std::min(room, metrics.horizontalAdvance(elided)) - 1;
    }
    return kEllipsis;
}

// Sets the title Qt's title bar draws, for the window's width and caption
// as they are now. The window's own title (QWidget's) is left as it is:
// only its native window's is set.
void FitTitle(QWidget& window) {
    QWindow* handle = window.windowHandle();
    if (handle == nullptr) return;
    const QString shown = TitleShown(*handle, window.width(), window.windowTitle());
    if (handle->title() != shown) handle->setTitle(shown);
}

// Fits the window's title again whenever what it depends on changes: the
// window shown (its title bar is made then), resized, given a new caption
// or a new application face, or exposed again (its title bar may have come
// or gone with the compositor's answer).
class TitleFitter : public QObject {
public:
    explicit TitleFitter(QWidget& window) : QObject(&window), window_(window) {
        window.installEventFilter(this);
        Watch();
        FitTitle(window);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::ShowToParent:
            case QEvent::WinIdChange:
                Watch();
                FitTitle(window_);
                break;
            case QEvent::Resize:
            case QEvent::WindowTitleChange:
            case QEvent::ApplicationFontChange:
            case QEvent::Expose:
                FitTitle(window_);
                break;
            default:
                break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void Watch() {
        if (QWindow* handle = window_.windowHandle(); handle != nullptr && handle != watched_) {
            handle->installEventFilter(this);
            watched_ = handle;
        }
    }

    QWidget& window_;
    QPointer<QWindow> watched_;
};

}  // namespace

void ElideTitleToFrame(QWidget& window) {
    new TitleFitter(window);
}

QMargins FrameMargins(QWidget& window) {
    if (const QRect frame = window.frameGeometry(), client = window.geometry(); frame != client) {
        return {client.left() - frame.left(), client.top() - frame.top(),
                frame.right() - client.right(), frame.bottom() - client.bottom()};
    }
#ifdef FORMS_HAVE_XCB
    if (const std::optional<QMargins> extents = RequestedFrameExtents(window)) {
        // Device pixels, as the window manager counts them, rounded as Qt
        // rounds its own.
        const double ratio = window.devicePixelRatioF();
        const auto logical = [ratio](int pixels) { return qRound(pixels / ratio); };
        return {logical(extents->left()), logical(extents->top()), logical(extents->right()),
                logical(extents->bottom())};
    }
#endif
    return {};
}

void PlaceFrame(QWidget& window, QPoint position, const QMargins& frame) {
    QWindow* handle = window.windowHandle();
    if (frame.isNull() || handle == nullptr) {
        window.move(position);
        return;
    }
    handle->setPosition(position + QPoint(frame.left(), frame.top()));
}

void ApplyBorderStyle(QWidget& window, TBorderStyle style) {
    if (style != TBorderStyle::bsSingle) return;
#ifdef FORMS_HAVE_XCB
    if (SetFixedBorderHints(window)) return;
#endif
    // Elsewhere (Wayland) no window can be fixed in size and still be
    // maximised: a compositor that maximises it takes a window of any other
    // size for a protocol error, and ends the program. So the window keeps
    // its size as its least, and maximising enlarges it around controls
    // that stay where they are.
    window.setMinimumSize(window.size());
}

}  // namespace forms
