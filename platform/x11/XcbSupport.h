// SPDX-License-Identifier: GPL-3.0-or-later
// What every xcb client in this folder needs: reply ownership, a connection of its own,
// reading its events as they arrive, and stopping once the server is gone. Private to
// platform/x11: included by .cpp files here only, so xcb stays out of every other header.
#pragma once

#include <xcb/xcb.h>

#include <cstdlib>
#include <functional>
#include <memory>

class QObject;
class QSocketNotifier;
class QTimer;

struct XcbFreeDeleter
{
    void operator()(void *pointer) const { std::free(pointer); }
};

/// A reply, event or error from xcb, which the caller frees with free().
template <typename T> using XcbReply = std::unique_ptr<T, XcbFreeDeleter>;

/// A connection of its own to the X server of $DISPLAY, closed when destroyed. Its event
/// masks are its own to set, where changing those of Qt's connection would replace what Qt
/// chose.
class XcbConnection
{
public:
    XcbConnection();
    ~XcbConnection();
    XcbConnection(const XcbConnection &) = delete;
    XcbConnection &operator=(const XcbConnection &) = delete;

    xcb_connection_t *get() const { return m_connection; }
    /// Whether the server was reached, has the screen $DISPLAY names, and still answers.
    bool isOpen() const;
    /// The screen $DISPLAY names.
    int screenNumber() const { return m_screenNumber; }
    /// The root window of that screen; XCB_WINDOW_NONE when the server was not reached.
    xcb_window_t root() const { return m_root; }

private:
    xcb_connection_t *m_connection = nullptr;
    int m_screenNumber = 0;
    xcb_window_t m_root = XCB_WINDOW_NONE;
};

/// Qt's own connection when Qt runs on xcb (for requests on Qt's windows), else null.
xcb_connection_t *xcbQtConnection();

/// The resource ids of Qt's connection: every window this process made through Qt carries
/// its base.
struct XcbQtResources
{
    uint32_t base = 0;
    uint32_t mask = 0;
    bool known = false;

    static XcbQtResources find();
    bool owns(xcb_window_t window) const { return known && (window & ~mask) == base; }
};

/// The atom of `name`, interned if new; XCB_ATOM_NONE when the server does not answer.
xcb_atom_t xcbInternAtom(xcb_connection_t *connection, const char *name);

/// Readies XFixes (version 1 or later) on `connection`; its first event code in
/// `firstEvent`. False when the server lacks it.
bool xcbSetUpXfixes(xcb_connection_t *connection, uint8_t *firstEvent);

/// Hands each event already received to `handle`, without waiting for more.
template <typename Handle> void xcbDrainEvents(xcb_connection_t *connection, Handle &&handle)
{
    while (XcbReply<xcb_generic_event_t> event{xcb_poll_for_event(connection)})
        handle(event.get());
}

/// Calls its owner's reader when the socket of an XcbConnection has data, and on request on
/// the next turn of the event loop: waiting for a reply can queue events that the socket
/// will not announce again. Once the connection is lost it stops: a lost server leaves the
/// socket readable for ever, and listening on would be a busy loop.
class XcbEventNotifier
{
public:
    /// `read` runs on `owner`'s thread; the timer and the notifier are children of `owner`.
    XcbEventNotifier(QObject *owner, std::function<void()> read);

    /// Starts listening to the connection's socket.
    void listen(const XcbConnection &connection);
    /// Reads on the next turn of the event loop (once, however often it is asked for).
    void readSoon() const;
    /// Whether the connection still works. On its loss listening stops and, if it had
    /// begun, `lossMessage` (when given) is logged once.
    bool checkConnection(const XcbConnection &connection, const char *lossMessage = nullptr);

private:
    QObject *m_owner;
    std::function<void()> m_read;
    QTimer *m_readSoon;
    QSocketNotifier *m_notifier = nullptr;
    bool m_lossReported = false;
};
