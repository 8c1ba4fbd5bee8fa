#include "qt/QtWindowHints.h"

#include <QGuiApplication>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <string_view>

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

bool SetFixedBorderHints(QWidget& window) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr) return false;
    xcb_connection_t* connection = x11->connection();
    constexpr std::string_view name = "_MOTIF_WM_HINTS";
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(name.size()), name.data());
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    if (reply == nullptr) return false;
    const xcb_atom_t atom = reply->atom;
    std::free(reply);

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
#endif

}  // namespace

void ApplyBorderStyle(QWidget& window, TBorderStyle style) {
    if (style != TBorderStyle::bsSingle) return;
#ifdef FORMS_HAVE_XCB
    if (QGuiApplication::platformName() == QLatin1String("xcb") && SetFixedBorderHints(window)) {
        return;
    }
#endif
    // Elsewhere (Wayland) no window can be fixed in size and still be
    // maximised: a compositor that maximises it takes a window of any other
    // size for a protocol error, and ends the program. So the window keeps
    // its size as its least, and maximising enlarges it around controls
    // that stay where they are.
    window.setMinimumSize(window.size());
}

}  // namespace forms
