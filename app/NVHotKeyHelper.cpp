// SPDX-License-Identifier: GPL-3.0-or-later
#include "NVHotKeyHelper.h"

#include "AppLogging.h"

NVHotKeyHelper::NVHotKeyHelper(std::unique_ptr<HBHotKeyService> service, QObject *parent)
    : QObject(parent)
    , m_service(std::move(service))
{
    // Presses and releases from the service reach the blocks through these two slots.
    connect(m_service.get(), &HBHotKeyService::pressed, this, &NVHotKeyHelper::hotkeyWasPressedWithID);
    connect(m_service.get(), &HBHotKeyService::released, this, &NVHotKeyHelper::hotkeyWasReleasedWithID);
}

NVHotKeyHelper::~NVHotKeyHelper()
{
    // The keys are copied first because unregisterHotkeyWithID removes entries from m_hotkeys
    // during the loop.
    const auto identifiers = m_hotkeys.keys();
    for (const quint64 identifier : identifiers)
        unregisterHotkeyWithID(identifier);
}

quint64 NVHotKeyHelper::registerHotKey(const HBKeyCombo &combo, RegistrationError *error)
{
    // The error pointer is optional; when it is null, the reason is dropped.
    const auto answer = [error](RegistrationError reason) {
        if (error)
            *error = reason;
    };
    if (combo.isEmpty()) {
        answer(RegistrationError::Empty);
        return notRegistered;
    }
    // The grab uses the next identifier before it is counted. The counter grows only on success,
    // so a failed grab uses up no number: success, failure, success give 1 and 2.
    const HBHotKeyService::GrabResult result = m_service->grab(
        m_nextIdentifier, quint32(combo.keyCode), translateModifierFlags(combo.modifierFlags));
    if (result != HBHotKeyService::GrabResult::Grabbed) {
        qCDebug(lcApp) << "[DEBUG] Error registering hotkey"
                       << (result == HBHotKeyService::GrabResult::InUse ? "(in use by another program)" : "");
        answer(result == HBHotKeyService::GrabResult::InUse ? RegistrationError::InUse
                                                            : RegistrationError::Unavailable);
        return notRegistered;
    }
    const quint64 identifier = m_nextIdentifier++;
    m_hotkeys.insert(identifier, combo);
    answer(RegistrationError::None);
    return identifier;
}

void NVHotKeyHelper::unregisterHotkeyWithID(quint64 identifier)
{
    // Only identifiers this helper holds are ungrabbed, so unknown or already removed ones,
    // notRegistered among them, never reach the service.
    if (m_hotkeys.remove(identifier))
        m_service->ungrab(identifier);
}

// Command maps to Super and Option to Alt. For example, Command plus Shift gives Super plus Shift.
HBHotKeyService::Modifiers NVHotKeyHelper::translateModifierFlags(quint64 flags)
{
    HBHotKeyService::Modifiers modifiers;
    if (flags & HBKeyCombo::CommandFlag)
        modifiers |= HBHotKeyService::Super;
    if (flags & HBKeyCombo::ShiftFlag)
        modifiers |= HBHotKeyService::Shift;
    if (flags & HBKeyCombo::OptionFlag)
        modifiers |= HBHotKeyService::Alt;
    if (flags & HBKeyCombo::ControlFlag)
        modifiers |= HBHotKeyService::Control;
    return modifiers;
}

void NVHotKeyHelper::hotkeyWasPressedWithID(quint64 identifier)
{
    // When no block is set, presses are dropped.
    if (m_pressedBlock)
        m_pressedBlock(identifier);
}

void NVHotKeyHelper::hotkeyWasReleasedWithID(quint64 identifier)
{
    if (m_releasedBlock)
        m_releasedBlock(identifier);
}
