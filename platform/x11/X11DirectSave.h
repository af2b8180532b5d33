// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "HBDirectSave.h"

#include <QAbstractNativeEventFilter>

#include <cstdint>

/// X Direct Save on Qt's own X connection. Qt's drop handling keeps the Xdnd source window
/// to itself, so a native event filter reads it from the XdndEnter, XdndPosition and
/// XdndDrop client messages this program's windows receive (their first data word is the
/// source window, by the Xdnd protocol) and lets every message through to Qt. Qt delivers
/// a drop synchronously while it handles XdndDrop, so during the drop the recorded window
/// is that drop's source. The property is read and written on Qt's connection, so the
/// write is on the server before Qt's later request for the XdndDirectSave0 target.
class X11DirectSave final : public HBDirectSave, public QAbstractNativeEventFilter
{
    Q_OBJECT
public:
    /// Installs the event filter on the application; needs Qt on xcb.
    explicit X11DirectSave(QObject *parent = nullptr);
    ~X11DirectSave() override;

    /// Whether Qt's X connection was found and the atoms interned.
    bool isConnected() const { return m_connected; }

    std::optional<QByteArray> suggestedFileName() const override;
    bool setFileDestination(const QByteArray &uri) override;

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

    /// The drag source window last seen in an Xdnd message; 0 before any.
    uint32_t sourceWindow() const { return m_source; }

private:
    bool m_connected = false;
    uint32_t m_source = 0;
    uint32_t m_xdndEnter = 0;
    uint32_t m_xdndPosition = 0;
    uint32_t m_xdndDrop = 0;
    uint32_t m_directSave = 0;
    uint32_t m_textPlain = 0;
};
