// SPDX-License-Identifier: GPL-3.0-or-later
#include "XcbSupport.h"

#include "X11Connection.h"
#include "X11Logging.h"

#include <QGuiApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xfixes.h>

#include <utility>

// Opens a private xcb connection and finds the root window of the screen named by $DISPLAY. It
// also reads Qt's own connection and its resource-id range, interns atoms and negotiates XFixes.
// XcbEventNotifier ties a connection's socket and a zero-delay single-shot timer to one reader
// callback, both running in the owner's context. listen starts the socket side. checkConnection,
// called from the reader, stops the pending read once the server is gone and disables the notifier
// if listening had begun.
Q_LOGGING_CATEGORY(lcX11, "kelvora.x11")

XcbConnection::XcbConnection()
    : m_connection(xcb_connect(nullptr, &m_screenNumber))
{
    // xcb_connect never returns null: a failed connection is an object in the error state.
    if (xcb_connection_has_error(m_connection))
        return;
    // xcb_connect filled m_screenNumber; stepping the roots iterator that many times reaches that
    // screen. If the setup lists fewer screens, rem runs out and m_root stays XCB_WINDOW_NONE,
    // which isOpen reports as not open.
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
    for (int i = 0; i < m_screenNumber && screens.rem > 0; ++i)
        xcb_screen_next(&screens);
    if (screens.rem > 0)
        m_root = screens.data->root;
}

XcbConnection::~XcbConnection()
{
    if (m_connection)
        xcb_disconnect(m_connection);
}

bool XcbConnection::isOpen() const
{
    // Needs a root window found at construction. A server that goes away later puts the connection
    // in the error state, which this catches on the next call.
    return m_connection && m_root != XCB_WINDOW_NONE && !xcb_connection_has_error(m_connection);
}

xcb_connection_t *xcbQtConnection()
{
    // Returns null without querying Qt's native interface when X11Connection reports no X11.
    if (!X11Connection::isAvailable())
        return nullptr;
    const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

XcbQtResources XcbQtResources::find()
{
    XcbQtResources resources;
    // Without a QGuiApplication or an xcb platform, known stays false, and owns() then answers
    // false for every window.
    if (auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr) {
        if (xcb_connection_t *qtConnection = x11->connection()) {
            const xcb_setup_t *setup = xcb_get_setup(qtConnection);
            resources.base = setup->resource_id_base;
            resources.mask = setup->resource_id_mask;
            resources.known = true;
        }
    }
    return resources;
}

xcb_atom_t xcbInternAtom(xcb_connection_t *connection, const char *name)
{
    // Blocks for the round trip. The 0 is only_if_exists false, so a missing atom is created. A
    // failed request leaves a null reply, which becomes XCB_ATOM_NONE.
    const XcbReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, uint16_t(qstrlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

XcbEventNotifier::XcbEventNotifier(QObject *owner, std::function<void()> read)
    : m_owner(owner)
    , m_read(std::move(read))
    , m_readSoon(new QTimer(owner))
{
    // Single shot with a zero interval: further start() calls before the loop turns only restart
    // the same timer, so the reader runs once.
    m_readSoon->setSingleShot(true);
    m_readSoon->setInterval(0);
    QObject::connect(m_readSoon, &QTimer::timeout, owner, [this] { m_read(); });
}

void XcbEventNotifier::listen(const XcbConnection &connection)
{
    // The notifier is a child of the owner; checkConnection is what later disables it.
    m_notifier
        = new QSocketNotifier(xcb_get_file_descriptor(connection.get()), QSocketNotifier::Read, m_owner);
    QObject::connect(m_notifier, &QSocketNotifier::activated, m_owner, [this] { m_read(); });
}

void XcbEventNotifier::readSoon() const
{
    m_readSoon->start();
}

bool XcbEventNotifier::checkConnection(const XcbConnection &connection, const char *lossMessage)
{
    if (connection.isOpen())
        return true;
    // The pending read is dropped first, whether or not listening had begun.
    m_readSoon->stop();
    if (!m_notifier)
        return false;
    m_notifier->setEnabled(false);
    // m_lossReported keeps later checks after the loss from logging again.
    if (lossMessage && !m_lossReported) {
        m_lossReported = true;
        qCWarning(lcX11, "%s", lossMessage);
    }
    return false;
}

bool xcbSetUpXfixes(xcb_connection_t *connection, uint8_t *firstEvent)
{
    const xcb_query_extension_reply_t *extension = xcb_get_extension_data(connection, &xcb_xfixes_id);
    if (!extension || !extension->present)
        return false;
    *firstEvent = extension->first_event;
    // XFixes answers nothing until the client has said which version it speaks.
    XcbReply<xcb_xfixes_query_version_reply_t> version(xcb_xfixes_query_version_reply(connection,
        xcb_xfixes_query_version(connection, XCB_XFIXES_MAJOR_VERSION, XCB_XFIXES_MINOR_VERSION), nullptr));
    // firstEvent has already been written even when this version check then fails; a missing reply
    // counts as no XFixes.
    return version && version->major_version >= 1;
}
