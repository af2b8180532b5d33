// SPDX-License-Identifier: GPL-3.0-or-later
// A minimal system tray for tests: it owns _NET_SYSTEM_TRAY_S<screen> as the freedesktop
// System Tray protocol asks, announces itself with a MANAGER message, embeds every
// icon that asks to dock (SYSTEM_TRAY_REQUEST_DOCK) into its panel window, left to right,
// and reports on standard output, one line each:
//   ready <panel window>       it owns the selection
//   dock <icon window> <x> <y> an icon was embedded; x, y: its centre on the screen
//   undock <icon window>       the icon left (destroyed or reparented away)
// Usage: kelvora_xembed_tray_host [X Y [RRGGBB]]: the panel's position (default 1100 0)
// and colour (default 303030). It runs until killed.
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

namespace {

constexpr int panelWidth = 300;
constexpr int panelHeight = 32;
constexpr int iconSize = 24;
constexpr int iconGap = 4;
constexpr uint32_t requestDock = 0;

xcb_atom_t atom(xcb_connection_t *connection, const std::string &name)
{
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, uint16_t(name.size()), name.c_str()), nullptr);
    const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return result;
}

void report(const char *format, unsigned long window, int x = -1, int y = -1)
{
    if (x >= 0)
        std::printf(format, window, x, y);
    else
        std::printf(format, window);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    int panelX = argc > 2 ? std::atoi(argv[1]) : 1100;
    int panelY = argc > 2 ? std::atoi(argv[2]) : 0;
    const uint32_t colour = argc > 3 ? uint32_t(std::strtoul(argv[3], nullptr, 16)) : 0x303030;

    int screenNumber = 0;
    xcb_connection_t *connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "tray host: no X display\n");
        return 1;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber; ++i)
        xcb_screen_next(&screens);
    xcb_screen_t *screen = screens.data;

    const xcb_atom_t selection = atom(connection, "_NET_SYSTEM_TRAY_S" + std::to_string(screenNumber));
    const xcb_atom_t opcode = atom(connection, "_NET_SYSTEM_TRAY_OPCODE");
    const xcb_atom_t manager = atom(connection, "MANAGER");
    const xcb_atom_t orientation = atom(connection, "_NET_SYSTEM_TRAY_ORIENTATION");

    // Override-redirect: the window manager leaves the panel where the test expects it.
    const xcb_window_t panel = xcb_generate_id(connection);
    const uint32_t values[]
        = {colour, 1, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_STRUCTURE_NOTIFY};
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, panel, screen->root, int16_t(panelX), int16_t(panelY),
        panelWidth, panelHeight, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
        XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
    const uint32_t horizontal = 0;
    xcb_change_property(
        connection, XCB_PROP_MODE_REPLACE, panel, orientation, XCB_ATOM_CARDINAL, 32, 1, &horizontal);
    xcb_map_window(connection, panel);

    xcb_set_selection_owner(connection, panel, selection, XCB_CURRENT_TIME);
    xcb_get_selection_owner_reply_t *owner
        = xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr);
    const bool owned = owner && owner->owner == panel;
    std::free(owner);
    if (!owned) {
        std::fprintf(stderr, "tray host: another tray owns the selection\n");
        return 1;
    }
    xcb_client_message_event_t announce = {};
    announce.response_type = XCB_CLIENT_MESSAGE;
    announce.format = 32;
    announce.window = screen->root;
    announce.type = manager;
    announce.data.data32[0] = XCB_CURRENT_TIME;
    announce.data.data32[1] = selection;
    announce.data.data32[2] = panel;
    xcb_send_event(connection, 0, screen->root, XCB_EVENT_MASK_STRUCTURE_NOTIFY,
        reinterpret_cast<const char *>(&announce));
    xcb_flush(connection);
    report("ready %lu\n", panel);

    std::map<xcb_window_t, int> icons; // icon window → slot
    int nextSlot = 0;
    const auto undock = [&](xcb_window_t window) {
        if (icons.erase(window))
            report("undock %lu\n", window);
    };
    while (xcb_generic_event_t *event = xcb_wait_for_event(connection)) {
        switch (event->response_type & 0x7f) {
        case XCB_CLIENT_MESSAGE: {
            const auto *message = reinterpret_cast<xcb_client_message_event_t *>(event);
            if (message->type != opcode || message->data.data32[1] != requestDock)
                break;
            const xcb_window_t icon = message->data.data32[2];
            if (icons.count(icon))
                break;
            const int slot = nextSlot++;
            icons[icon] = slot;
            const int x = iconGap + slot * (iconSize + iconGap);
            const int y = (panelHeight - iconSize) / 2;
            const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
            xcb_change_window_attributes(connection, icon, XCB_CW_EVENT_MASK, &mask);
            xcb_reparent_window(connection, icon, panel, int16_t(x), int16_t(y));
            const uint32_t geometry[] = {uint32_t(x), uint32_t(y), iconSize, iconSize};
            xcb_configure_window(connection, icon,
                XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH
                    | XCB_CONFIG_WINDOW_HEIGHT,
                geometry);
            xcb_map_window(connection, icon);
            xcb_flush(connection);
            report("dock %lu %d %d\n", icon, panelX + x + iconSize / 2, panelY + y + iconSize / 2);
            break;
        }
        case XCB_DESTROY_NOTIFY:
            undock(reinterpret_cast<xcb_destroy_notify_event_t *>(event)->window);
            break;
        case XCB_REPARENT_NOTIFY: {
            const auto *reparent = reinterpret_cast<xcb_reparent_notify_event_t *>(event);
            if (reparent->parent != panel)
                undock(reparent->window);
            break;
        }
        default:
            break;
        }
        std::free(event);
    }
    return 0;
}
