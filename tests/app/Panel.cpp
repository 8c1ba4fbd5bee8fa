// A desktop's panel along the top of the screen, as a window manager meets
// one: a dock window that reserves its height (_NET_WM_STRUT_PARTIAL), so
// that the work area the window manager announces is smaller than the
// screen. Prints "ready" once the work area shows it, then stays until it is
// ended.
//
// panel HEIGHT
#include <xcb/xcb.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>

namespace {

xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, std::strlen(name), name),
                              nullptr),
        &std::free);
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// The top of the root window's _NET_WORKAREA, or -1 while there is none.
int WorkAreaTop(xcb_connection_t* connection, xcb_window_t root, xcb_atom_t workArea) {
    const std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, root, workArea, XCB_ATOM_CARDINAL, 0, 4),
            nullptr),
        &std::free);
    if (!reply || xcb_get_property_value_length(reply.get()) < 16) return -1;
    return static_cast<int>(
        static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()))[1]);
}

}  // namespace

int main(int argc, char* argv[]) {
    const int height = argc == 2 ? std::atoi(argv[1]) : 0;
    if (height <= 0) {
        std::fputs("usage: panel HEIGHT (in pixels, more than 0)\n", stderr);
        return 2;
    }
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        std::fputs("panel: no X display to open\n", stderr);
        return 2;
    }
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const std::uint16_t width = screen->width_in_pixels;

    const xcb_window_t window = xcb_generate_id(connection);
    const std::uint32_t values[] = {screen->black_pixel};
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, width,
                      static_cast<std::uint16_t>(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen->root_visual, XCB_CW_BACK_PIXEL, values);

    const xcb_atom_t dock = Atom(connection, "_NET_WM_WINDOW_TYPE_DOCK");
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window,
                        Atom(connection, "_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32, 1, &dock);
    // left, right, top, bottom, then the start and end of each edge's part.
    const std::uint32_t strut[12] = {
        0, 0, static_cast<std::uint32_t>(height), 0, 0, 0, 0, 0, 0, width - 1u, 0, 0};
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window,
                        Atom(connection, "_NET_WM_STRUT_PARTIAL"), XCB_ATOM_CARDINAL, 32, 12,
                        strut);
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window,
                        Atom(connection, "_NET_WM_STRUT"), XCB_ATOM_CARDINAL, 32, 4, strut);
    xcb_map_window(connection, window);
    xcb_flush(connection);

    // The window manager takes the strut in when it manages the dock. A dock
    // mapped while the window manager is still starting can be taken in
    // without it, so the dock is mapped again each second until the work
    // area shows it.
    const xcb_atom_t workArea = Atom(connection, "_NET_WORKAREA");
    for (int tries = 1; WorkAreaTop(connection, screen->root, workArea) != height; ++tries) {
        if (tries == 600) {
            std::fprintf(stderr, "panel: the work area's top is %d, not %d, after 30 s\n",
                         WorkAreaTop(connection, screen->root, workArea), height);
            return 1;
        }
        if (tries % 20 == 0) {
            xcb_unmap_window(connection, window);
            xcb_map_window(connection, window);
            xcb_flush(connection);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::puts("ready");
    std::fflush(stdout);
    // Until the X server goes, or the panel is ended.
    while (xcb_generic_event_t* event = xcb_wait_for_event(connection)) std::free(event);
    xcb_disconnect(connection);
    return 0;
}
