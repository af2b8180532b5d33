// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFlags>
#include <QObject>

/// Key combinations that reach this program whichever application has the keyboard. The
/// X11 implementation grabs the key on the root window; a null one serves where Qt does
/// not run on X11 (nothing can be grabbed), and HBFakeHotKeyService stands in for tests.
/// All calls and signals on the main thread.
class HBHotKeyService : public QObject
{
    Q_OBJECT
public:
    enum Modifier : quint32 {
        Shift = 1 << 0,
        Control = 1 << 1,
        Alt = 1 << 2,
        Super = 1 << 3,
    };
    Q_DECLARE_FLAGS(Modifiers, Modifier)

    enum class GrabResult {
        Grabbed,
        /// Another program holds the combination.
        InUse,
        /// No key of the keyboard produces the symbol, or there is nothing to grab with.
        Unavailable,
    };

    explicit HBHotKeyService(QObject *parent = nullptr);
    ~HBHotKeyService() override;

    /// Grabs the key that produces `keysym` (an X keysym, which names the same key on every
    /// layout that has it) with exactly `modifiers` held, whatever the state of Caps Lock
    /// and Num Lock. `id` names the grab in the signals and in ungrab(); the caller keeps
    /// ids unique.
    virtual GrabResult grab(quint64 id, quint32 keysym, Modifiers modifiers) = 0;
    /// Releases a grab; unknown ids are ignored.
    virtual void ungrab(quint64 id) = 0;

Q_SIGNALS:
    /// The combination of grab `id` was pressed (once per press, not for auto-repeat).
    void pressed(quint64 id);
    /// Its key was released.
    void released(quint64 id);
};
Q_DECLARE_OPERATORS_FOR_FLAGS(HBHotKeyService::Modifiers)
