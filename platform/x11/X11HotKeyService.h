// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "HBHotKeyService.h"

#include <memory>

class XcbEventNotifier;
struct X11HotKeyServicePrivate;

/// Hot keys of an X11 session: on a connection of its own, each combination is a passive
/// key grab on the root window (XGrabKey), taken once for every state of Caps Lock and
/// Num Lock, since the server matches modifiers exactly. The keysym is looked up in the
/// keyboard mapping at each grab, and the grabs are taken anew when the mapping changes
/// (another layout), so a combination keeps naming the same symbol.
class X11HotKeyService : public HBHotKeyService
{
    Q_OBJECT
public:
    /// Connects to the X server of $DISPLAY.
    explicit X11HotKeyService(QObject *parent = nullptr);
    ~X11HotKeyService() override;

    /// Whether the X server could be reached.
    bool isConnected() const;

    GrabResult grab(quint64 id, quint32 keysym, Modifiers modifiers) override;
    void ungrab(quint64 id) override;

private:
    void readEvents();
    void mappingChanged();

    std::unique_ptr<X11HotKeyServicePrivate> m_x;
    std::unique_ptr<XcbEventNotifier> m_events;
};
