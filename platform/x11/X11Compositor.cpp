// SPDX-License-Identifier: GPL-3.0-or-later
#include "X11Compositor.h"

#include "XcbSupport.h"

#include <QByteArray>

#include <xcb/xcb.h>
#include <xcb/xfixes.h>

// Holds the compositor watcher's own X connection: an unmapped listener window, the selection atom
// and XFixes' first event code. `ready` becomes true only when setUp() succeeds.
struct X11CompositorPrivate
{
    XcbConnection xcb;
    // Initialised after `xcb` because members are built in declaration order; moving this field
    // above `xcb` would read a connection not yet opened.
    xcb_connection_t *const connection = xcb.get();
    xcb_window_t listener = XCB_WINDOW_NONE;
    xcb_atom_t selection = XCB_ATOM_NONE;
    // Event codes of an extension start at a number the server chooses; adding
    // XCB_XFIXES_SELECTION_NOTIFY to it gives the code readPending() looks for.
    uint8_t xfixesFirstEvent = 0;
    bool ready = false;
    // Without a way to ask, windows keep drawing as they did.
    bool active = true;

    bool setUp();
    /// Reads the events that arrived; true when the answer changed.
    bool readPending();
    bool ownerNow();
};

// Any failed step returns false and leaves `active` at true, so windows keep drawing as before.
bool X11CompositorPrivate::setUp()
{
    if (!xcb.isOpen())
        return false;
    if (!xcbSetUpXfixes(connection, &xfixesFirstEvent))
        return false;
    // For screen 0 this asks for the atom "_NET_WM_CM_S0".
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(xcb.screenNumber());
    selection = xcbInternAtom(connection, name.constData());
    if (selection == XCB_ATOM_NONE)
        return false;
    // A 1×1 input-only window that is never mapped; it exists only so that XFixes has a window to
    // send the selection events to.
    listener = xcb_generate_id(connection);
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, listener, xcb.root(), -1, -1, 1, 1, 0,
        XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    // Selected before the owner is read: a change in between is reported, never lost.
    xcb_xfixes_select_selection_input(connection, listener, selection,
        XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER
            | XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY
            | XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
    active = ownerNow();
    // Requests above that failed show up as an error on the connection, which then counts as not
    // ready.
    ready = !xcb_connection_has_error(connection);
    return ready;
}

// Waits for the server's answer; when none comes, no compositor is assumed.
bool X11CompositorPrivate::ownerNow()
{
    XcbReply<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr));
    return owner && owner->owner != XCB_WINDOW_NONE;
}

// Every queued event is read and the last notify for the selection wins, so a compositor stopped
// and started again within one batch reports no change.
bool X11CompositorPrivate::readPending()
{
    const bool before = active;
    xcbDrainEvents(connection, [this](const xcb_generic_event_t *event) {
        // Masking with 0x7f clears the bit that marks events sent by another client, so those are
        // recognised too.
        if ((event->response_type & 0x7f) != xfixesFirstEvent + XCB_XFIXES_SELECTION_NOTIFY)
            return;
        const auto *notify = reinterpret_cast<const xcb_xfixes_selection_notify_event_t *>(event);
        if (notify->selection == selection)
            active = notify->owner != XCB_WINDOW_NONE;
    });
    return active != before;
}

X11Compositor::X11Compositor(QObject *parent)
    : HBCompositor(parent)
    , m_x(std::make_unique<X11CompositorPrivate>())
    , m_events(std::make_unique<XcbEventNotifier>(this, [this] { readEvents(); }))
{
    // The notifier starts listening only after a successful setUp(); otherwise isConnected() is
    // false and the factory drops this object.
    if (m_x->setUp()) {
        m_events->listen(m_x->xcb);
        // Events that came while setUp() waited for the owner are queued already.
        m_events->readSoon();
    }
}

X11Compositor::~X11Compositor() = default;

bool X11Compositor::isConnected() const
{
    return m_x->ready && m_x->xcb.isOpen();
}

bool X11Compositor::isActive() const
{
    return m_x->active;
}

void X11Compositor::readEvents()
{
    // Once the connection is lost, nothing more is read and isActive() keeps its last answer.
    if (!m_events->checkConnection(
            m_x->xcb, "The connection to the X server was lost: the compositor is no longer followed."))
        return;
    // The signal is emitted only when the answer actually changed after the events were read.
    if (m_x->readPending())
        Q_EMIT activeChanged(m_x->active);
}
