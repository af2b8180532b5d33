// SPDX-License-Identifier: GPL-3.0-or-later
#include "HBPreferencesOpener.h"

#include "AppLogging.h"
#include "HBUserDefaults.h"
#include "NVHotKeyHelper.h"
#include "NVPreferencesWindowController.h"
#include "x11/HBHotKeyServiceFactory.h"

#include <QWidget>

// Without a maker, the factory's create is used. The maker is only called when the first hot key
// that needs a trial grab is checked.
HBPreferencesOpener::HBPreferencesOpener(QObject *parent, HotKeyServiceMaker makeHotKeyService)
    : QObject(parent)
    , m_makeHotKeyService(makeHotKeyService ? std::move(makeHotKeyService) : &HBHotKeyServiceFactory::create)
{
    // The timer is single-shot and is started when the window closes. Once it fires, the
    // controller is dropped unless the window is visible again.
    m_releaseTimer.setSingleShot(true);
    m_releaseTimer.setInterval(releaseDelayMs);
    connect(&m_releaseTimer, &QTimer::timeout, this, &HBPreferencesOpener::releaseControllerIfClosed);
}

HBPreferencesOpener::~HBPreferencesOpener() = default;

void HBPreferencesOpener::openWelcome()
{
    open(NVPreferencesWindowController::WelcomeRow);
}

void HBPreferencesOpener::openPreferences()
{
    open(NVPreferencesWindowController::GeneralRow);
}

void HBPreferencesOpener::openAbout()
{
    open(NVPreferencesWindowController::AboutRow);
}

bool HBPreferencesOpener::hasController() const
{
    return m_controller != nullptr;
}

NVPreferencesWindowController *HBPreferencesOpener::controller()
{
    if (!m_controller) {
        // A controller without a window is discarded at once, so the next open tries again with a
        // fresh one.
        m_controller = NVPreferencesWindowController::controller();
        if (!m_controller->window()) {
            qCWarning(lcApp) << "The preferences window could not be made";
            m_controller.reset();
            return nullptr;
        }
        // The hot-key checker and the close hook are attached once per controller, when it is
        // made, so a reused controller does not get them twice.
        m_controller->setHotKeyChecker([this](const HBKeyCombo &combo) { return checkHotKey(combo); });
        // Closing only starts the release timer instead of destroying the controller. A reopen
        // within releaseDelayMs (200 ms) therefore finds the same controller.
        connect(m_controller.get(), &NVPreferencesWindowController::windowWillClose, this,
            [this] { m_releaseTimer.start(); });
    }
    return m_controller.get();
}

void HBPreferencesOpener::open(int row)
{
    // This is read before controller() can create one, so it tells a new controller from a reused
    // one.
    const bool reused = m_controller != nullptr;
    NVPreferencesWindowController *preferences = controller();
    if (!preferences)
        return;
    // Stopping the timer keeps a quick reopen from losing the controller it is about to show.
    m_releaseTimer.stop();
    preferences->selectModuleAtRow(row);
    QWidget *window = preferences->window();
    qCDebug(lcApp) << "Showing the preferences window at row" << row << "(controller reused:" << reused
                   << ")";
    // Opened anew, it comes up in the middle of the screen; shown again, it stays where
    // the user left it.
    if (!reused)
        preferences->centerWindow();
    window->show();
    window->raise();
    window->activateWindow();
}

// This runs when the timer fires, 200 ms after the window closed.
void HBPreferencesOpener::releaseControllerIfClosed()
{
    // A reopen meanwhile keeps it.
    if (m_controller && m_controller->window() && m_controller->window()->isVisible())
        return;
    m_controller.reset();
}

HBHotKeyAvailability HBPreferencesOpener::checkHotKey(const HBKeyCombo &combo)
{
    // Kelvora's own grab would look like another program's to a second connection.
    if (combo.isEmpty() || combo == HBUserDefaults::standardUserDefaults().hotKeyCombo())
        return HBHotKeyAvailability::Available;
    // The probe helper and its service are made on the first check that needs them and are kept
    // for later checks.
    if (!m_hotKeyProbe)
        m_hotKeyProbe = std::make_unique<NVHotKeyHelper>(m_makeHotKeyService());
    NVHotKeyHelper::RegistrationError error = NVHotKeyHelper::RegistrationError::None;
    const quint64 identifier = m_hotKeyProbe->registerHotKey(combo, &error);
    if (identifier != NVHotKeyHelper::notRegistered) {
        // A successful trial grab is undone at once, so checking never keeps the key.
        m_hotKeyProbe->unregisterHotkeyWithID(identifier);
        return HBHotKeyAvailability::Available;
    }
    switch (error) {
    case NVHotKeyHelper::RegistrationError::InUse:
        return HBHotKeyAvailability::InUse;
    case NVHotKeyHelper::RegistrationError::Unavailable:
        return HBHotKeyAvailability::Unavailable;
    case NVHotKeyHelper::RegistrationError::None:
    case NVHotKeyHelper::RegistrationError::Empty:
        break;
    }
    // Empty cannot arrive here, because empty combinations return earlier. A failure reported with
    // None is treated as available.
    return HBHotKeyAvailability::Available;
}
