// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "HBHotKeyService.h"
#include "HBKeyCombo.h"

#include <QHash>
#include <QObject>

#include <functional>
#include <memory>

/// The registry of the program's global hot keys over the platform's hot-key service: it
/// hands out an identifier for each registered combination and calls one block when any
/// of them is pressed and another when it is released. Main thread only.
class NVHotKeyHelper : public QObject
{
    Q_OBJECT
public:
    /// Takes the hot key's identifier.
    using Block = std::function<void(quint64 identifier)>;
    /// What registerHotKey() answers when nothing was registered (-1 as signed).
    static constexpr quint64 notRegistered = ~quint64(0);

    enum class RegistrationError {
        None,
        /// The combination (0, 0): nothing to register.
        Empty,
        /// Another program holds the combination.
        InUse,
        /// The keyboard has no such key, or global keys cannot be had in this session.
        Unavailable,
    };

    explicit NVHotKeyHelper(std::unique_ptr<HBHotKeyService> service, QObject *parent = nullptr);
    /// Unregisters every hot key still registered.
    ~NVHotKeyHelper() override;

    /// Registers the combination: keyCode is an X keysym, the modifier flags those of
    /// HBKeyCombo. Answers its identifier (1 for the first, growing by one for each success
    /// and never reused), or notRegistered with the reason in `error`.
    quint64 registerHotKey(const HBKeyCombo &combo, RegistrationError *error = nullptr);
    /// Unknown identifiers (notRegistered among them) are ignored.
    void unregisterHotkeyWithID(quint64 identifier);
    /// HBKeyCombo's flags as the service's modifiers; other bits are dropped.
    static HBHotKeyService::Modifiers translateModifierFlags(quint64 flags);

    void hotkeyWasPressedWithID(quint64 identifier);
    void hotkeyWasReleasedWithID(quint64 identifier);

    Block pressedBlock() const { return m_pressedBlock; }
    void setPressedBlock(Block block) { m_pressedBlock = std::move(block); }
    Block releasedBlock() const { return m_releasedBlock; }
    void setReleasedBlock(Block block) { m_releasedBlock = std::move(block); }

    /// The combinations registered now, by identifier.
    QHash<quint64, HBKeyCombo> hotkeys() const { return m_hotkeys; }

private:
    std::unique_ptr<HBHotKeyService> m_service;
    QHash<quint64, HBKeyCombo> m_hotkeys;
    quint64 m_nextIdentifier = 1;
    Block m_pressedBlock;
    Block m_releasedBlock;
};
