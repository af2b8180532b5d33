// SPDX-License-Identifier: GPL-3.0-or-later
#include "X11DirectSave.h"

#include "X11Logging.h"
#include "XcbSupport.h"

#include <QCoreApplication>

#include <xcb/xcb.h>

namespace {

// A file name is at most 255 bytes; a source that writes more is not read past this, so
// a hostile property cannot make us read megabytes (the caller shortens the name anyway).
constexpr uint32_t maximumNameLongs = 1024;

} // namespace

// Works on Qt's own X connection, so it sees the same drags Qt handles. The filter is installed
// only when all five atoms exist and an application object is there; otherwise m_connected stays
// false and the factory falls back.
X11DirectSave::X11DirectSave(QObject *parent)
    : HBDirectSave(parent)
{
    xcb_connection_t *connection = xcbQtConnection();
    if (!connection)
        return;
    m_xdndEnter = xcbInternAtom(connection, "XdndEnter");
    m_xdndPosition = xcbInternAtom(connection, "XdndPosition");
    m_xdndDrop = xcbInternAtom(connection, "XdndDrop");
    m_directSave = xcbInternAtom(connection, "XdndDirectSave0");
    m_textPlain = xcbInternAtom(connection, "text/plain");
    m_connected = m_xdndEnter != XCB_ATOM_NONE && m_xdndPosition != XCB_ATOM_NONE
        && m_xdndDrop != XCB_ATOM_NONE && m_directSave != XCB_ATOM_NONE && m_textPlain != XCB_ATOM_NONE;
    if (m_connected && QCoreApplication::instance())
        QCoreApplication::instance()->installNativeEventFilter(this);
}

// Removes the filter so that Qt stops calling into this object once it is gone.
X11DirectSave::~X11DirectSave()
{
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

// Watches the XDND messages a drag source sends to our windows and keeps the source window; it is
// never cleared, so it names the source of the latest drag that reached us.
bool X11DirectSave::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (eventType != "xcb_generic_event_t" || !message)
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    // The 0x7f mask clears the bit that events sent by other clients carry, and XDND messages
    // always arrive that way.
    if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
        return false;
    const auto *client = static_cast<const xcb_client_message_event_t *>(message);
    // In XdndEnter, XdndPosition and XdndDrop, the first 32-bit field carries the source window,
    // which is why only format-32 messages are read.
    if (client->format == 32
        && (client->type == m_xdndEnter || client->type == m_xdndPosition || client->type == m_xdndDrop))
        m_source = client->data.data32[0];
    return false; // Qt handles the drag as always.
}

std::optional<QByteArray> X11DirectSave::suggestedFileName() const
{
    xcb_connection_t *connection = m_connected ? xcbQtConnection() : nullptr;
    if (!connection || m_source == XCB_WINDOW_NONE)
        return std::nullopt;
    // The length is counted in 32-bit units, so 1024 allows 4096 bytes; a longer name is cut
    // there. Passing 0 for delete leaves the property on the source window.
    const xcb_get_property_cookie_t cookie = xcb_get_property(
        connection, 0, m_source, m_directSave, XCB_GET_PROPERTY_TYPE_ANY, 0, maximumNameLongs);
    xcb_generic_error_t *error = nullptr;
    const XcbReply<xcb_get_property_reply_t> reply{xcb_get_property_reply(connection, cookie, &error)};
    // Owned only so that it is freed; the failure is already visible as a null reply.
    const XcbReply<xcb_generic_error_t> ownedError{error};
    // A property of type NONE does not exist, and only 8-bit data is a byte string.
    if (!reply || reply->format != 8 || reply->type == XCB_ATOM_NONE) {
        qCDebug(lcX11) << "the drag source" << m_source << "suggests no file name";
        return std::nullopt;
    }
    // For format 8, the value's length in bytes equals its number of items.
    const int length = xcb_get_property_value_length(reply.get());
    const auto *bytes = static_cast<const char *>(xcb_get_property_value(reply.get()));
    return QByteArray(bytes, length);
}

bool X11DirectSave::setFileDestination(const QByteArray &uri)
{
    xcb_connection_t *connection = m_connected ? xcbQtConnection() : nullptr;
    if (!connection || m_source == XCB_WINDOW_NONE)
        return false;
    // The XDS protocol has the target replace the property, keeping its type.
    const xcb_void_cookie_t cookie = xcb_change_property_checked(connection, XCB_PROP_MODE_REPLACE, m_source,
        m_directSave, m_textPlain, 8, uint32_t(uri.size()), uri.constData());
    // The error is freed by XcbReply whichever branch is taken.
    const XcbReply<xcb_generic_error_t> error{xcb_request_check(connection, cookie)};
    if (error) {
        // The source window is gone (BadWindow): the drag's source ended meanwhile.
        qCWarning(lcX11) << "could not tell the drag source" << m_source << "where to save, X error"
                         << error->error_code;
        return false;
    }
    return true;
}
