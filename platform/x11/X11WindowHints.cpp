// SPDX-License-Identifier: GPL-3.0-or-later
#include "X11WindowHints.h"

#include "X11Logging.h"
#include "XcbSupport.h"

#include <QCoreApplication>
#include <QWindow>

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <vector>

namespace {

xcb_window_t rootOf(xcb_connection_t *c, xcb_window_t window)
{
    const XcbReply<xcb_get_geometry_reply_t> reply(
        xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr));
    return reply ? reply->root : xcb_window_t(XCB_WINDOW_NONE);
}

// A withdrawn window (never shown, or hidden again) is not managed: its hints are
// properties that the window manager reads when it maps the window.
bool isWithdrawn(xcb_connection_t *c, xcb_window_t window)
{
    const XcbReply<xcb_get_window_attributes_reply_t> reply(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr));
    return !reply || reply->map_state == XCB_MAP_STATE_UNMAPPED;
}

void sendToRoot(
    xcb_connection_t *c, xcb_window_t window, xcb_atom_t type, std::initializer_list<uint32_t> data)
{
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = type;
    std::copy(data.begin(), data.end(), event.data.data32);
    xcb_send_event(c, 0, rootOf(c, window),
        XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
        reinterpret_cast<const char *>(&event));
}

// Adds or removes states; Qt merges the states it finds on a withdrawn window with its
// own when it maps the window, so what is written here survives showing.
void changeStates(
    xcb_connection_t *c, xcb_window_t window, bool add, std::initializer_list<const char *> names)
{
    const xcb_atom_t netWmState = xcbInternAtom(c, "_NET_WM_STATE");
    std::vector<xcb_atom_t> states;
    for (const char *name : names)
        states.push_back(xcbInternAtom(c, name));

    if (!isWithdrawn(c, window)) {
        // _NET_WM_STATE client message: action (0 remove, 1 add), two properties, source 1 (application).
        for (std::size_t i = 0; i < states.size(); i += 2) {
            const uint32_t second = i + 1 < states.size() ? states[i + 1] : 0;
            sendToRoot(c, window, netWmState, {add ? 1u : 0u, states[i], second, 1u, 0u});
        }
        return;
    }

    std::vector<xcb_atom_t> current;
    const XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, netWmState, XCB_ATOM_ATOM, 0, 1024), nullptr));
    if (reply && reply->type == XCB_ATOM_ATOM && reply->format == 32) {
        const auto *values = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply.get()));
        current.assign(values, values + xcb_get_property_value_length(reply.get()) / 4);
    }
    for (xcb_atom_t state : states) {
        const auto found = std::find(current.begin(), current.end(), state);
        if (add && found == current.end())
            current.push_back(state);
        else if (!add && found != current.end())
            current.erase(found);
    }
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, netWmState, XCB_ATOM_ATOM, 32,
        uint32_t(current.size()), current.data());
}

constexpr uint32_t allDesktops = 0xFFFFFFFFu;
// Requests for all desktops sent after one map; past it the window manager is taken to
// refuse, and the window stays where it put it.
constexpr int maximumDesktopRequests = 3;

std::optional<uint32_t> cardinalProperty(xcb_connection_t *c, xcb_window_t window, xcb_atom_t property)
{
    const XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, property, XCB_ATOM_CARDINAL, 0, 1), nullptr));
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4)
        return std::nullopt;
    return *static_cast<const uint32_t *>(xcb_get_property_value(reply.get()));
}

bool hasState(xcb_connection_t *c, xcb_window_t window, xcb_atom_t netWmState, xcb_atom_t state)
{
    const XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, netWmState, XCB_ATOM_ATOM, 0, 1024), nullptr));
    if (!reply || reply->type != XCB_ATOM_ATOM || reply->format != 32)
        return false;
    const auto *values = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply.get()));
    const int count = xcb_get_property_value_length(reply.get()) / 4;
    return std::find(values, values + count, state) != values + count;
}

} // namespace

X11WindowHints::X11WindowHints(QObject *parent)
    : HBWindowHints(parent)
{
    if (xcb_connection_t *c = xcbQtConnection()) {
        m_netWmDesktop = xcbInternAtom(c, "_NET_WM_DESKTOP");
        m_netWmState = xcbInternAtom(c, "_NET_WM_STATE");
        m_demandsAttention = xcbInternAtom(c, "_NET_WM_STATE_DEMANDS_ATTENTION");
        if (QCoreApplication *application = QCoreApplication::instance())
            application->installNativeEventFilter(this);
    }
}

X11WindowHints::~X11WindowHints()
{
    if (QCoreApplication *application = QCoreApplication::instance())
        application->removeNativeEventFilter(this);
}

bool X11WindowHints::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (m_kept.isEmpty() || eventType != "xcb_generic_event_t" || !message)
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    switch (event->response_type & 0x7f) {
    case XCB_MAP_NOTIFY: {
        const auto *map = static_cast<const xcb_map_notify_event_t *>(message);
        const auto kept = m_kept.find(map->window);
        if (kept != m_kept.end()) {
            *kept = 0;
            keepOnAllDesktops(map->window);
            dropDemandsAttention(map->window);
        }
        break;
    }
    case XCB_PROPERTY_NOTIFY: {
        const auto *change = static_cast<const xcb_property_notify_event_t *>(message);
        if (change->state != XCB_PROPERTY_NEW_VALUE || !m_kept.contains(change->window))
            break;
        if (change->atom == m_netWmDesktop)
            keepOnAllDesktops(change->window);
        else if (change->atom == m_netWmState)
            dropDemandsAttention(change->window);
        break;
    }
    case XCB_DESTROY_NOTIFY:
        // The id may come back for another window.
        m_kept.remove(static_cast<const xcb_destroy_notify_event_t *>(message)->window);
        break;
    default:
        break;
    }
    return false; // Qt sees every event as always.
}

void X11WindowHints::keepOnAllDesktops(uint32_t window)
{
    xcb_connection_t *c = xcbQtConnection();
    if (!c || isWithdrawn(c, window))
        return;
    int &requests = m_kept[window];
    if (cardinalProperty(c, window, m_netWmDesktop) == allDesktops || requests >= maximumDesktopRequests)
        return;
    ++requests;
    qCDebug(lcX11, "The window manager put window 0x%x on one desktop: asking for all again", window);
    sendToRoot(c, window, m_netWmDesktop, {allDesktops, 1u, 0u, 0u, 0u});
    xcb_flush(c);
}

void X11WindowHints::dropDemandsAttention(uint32_t window)
{
    xcb_connection_t *c = xcbQtConnection();
    if (!c || isWithdrawn(c, window) || !hasState(c, window, m_netWmState, m_demandsAttention))
        return;
    qCDebug(lcX11, "The window manager marked window 0x%x as demanding attention: taking it away", window);
    // _NET_WM_STATE remove (0), from an application (source 1).
    sendToRoot(c, window, m_netWmState, {0u, m_demandsAttention, 0u, 1u, 0u});
    xcb_flush(c);
}

void X11WindowHints::setOnAllWorkspaces(QWindow *window, bool on)
{
    xcb_connection_t *c = xcbQtConnection();
    if (!c || !window)
        return;
    const auto id = xcb_window_t(window->winId());
    const xcb_atom_t netWmDesktop = xcbInternAtom(c, "_NET_WM_DESKTOP");
    if (on)
        m_kept.insert(id, 0);
    else
        m_kept.remove(id);
    if (on) {
        // 0xFFFFFFFF: "the window should appear on all desktops" (EWMH, _NET_WM_DESKTOP).
        const uint32_t all = 0xFFFFFFFFu;
        if (isWithdrawn(c, id))
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, netWmDesktop, XCB_ATOM_CARDINAL, 32, 1, &all);
        else
            sendToRoot(c, id, netWmDesktop, {all, 1u, 0u, 0u, 0u});
    } else if (isWithdrawn(c, id)) {
        xcb_delete_property(c, id, netWmDesktop);
    } else {
        const xcb_atom_t current = xcbInternAtom(c, "_NET_CURRENT_DESKTOP");
        const XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
            c, xcb_get_property(c, 0, rootOf(c, id), current, XCB_ATOM_CARDINAL, 0, 1), nullptr));
        uint32_t desktop = 0;
        if (reply && reply->format == 32 && xcb_get_property_value_length(reply.get()) >= 4)
            desktop = *static_cast<const uint32_t *>(xcb_get_property_value(reply.get()));
        sendToRoot(c, id, netWmDesktop, {desktop, 1u, 0u, 0u, 0u});
    }
    changeStates(c, id, on, {"_NET_WM_STATE_STICKY"});
    xcb_flush(c);
}

void X11WindowHints::setSkipTaskbar(QWindow *window, bool skip)
{
    xcb_connection_t *c = xcbQtConnection();
    if (!c || !window)
        return;
    changeStates(
        c, xcb_window_t(window->winId()), skip, {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"});
    xcb_flush(c);
}
