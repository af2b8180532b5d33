// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppBackgroundServices.h"

#include "HBFileCoordinator.h"
#include "HBScreenshotMonitor.h"
#include "HBUserDefaults.h"
#include "NVHotKeyHelper.h"
#include "x11/HBHotKeyServiceFactory.h"

AppBackgroundServices::AppBackgroundServices(
    Actions actions, HotKeyServiceMaker makeHotKeyService, QObject *parent)
    : QObject(parent)
    , m_actions(std::move(actions))
    , m_makeHotKeyService(makeHotKeyService ? std::move(makeHotKeyService) : &HBHotKeyServiceFactory::create)
{ }

AppBackgroundServices::~AppBackgroundServices() = default;

void AppBackgroundServices::start()
{
    if (m_started)
        return;
    m_started = true;
    HBUserDefaults &settings = HBUserDefaults::standardUserDefaults();
    settings.observe(
        HBSettingsKeys::hotKeyCombo, this, [this](const QVariant &, const QVariant &) { updateHotkeys(); });
    settings.observe(HBSettingsKeys::automaticallyAddScreenshots, this,
        [this](const QVariant &, const QVariant &) { configureScreenshotMonitor(); });
    updateHotkeys();
    configureScreenshotMonitor();
    // The items' files are followed from now on: the folders that hold them are watched,
    // and files that moved or went while Kelvora was not running are looked for.
    HBFileCoordinator::shared().start();
}

void AppBackgroundServices::updateHotkeys()
{
    const HBKeyCombo combo = HBUserDefaults::standardUserDefaults().hotKeyCombo();
    // No service is opened (an X connection of its own) while there is nothing to grab.
    if (!m_hotKeyHelper && combo.isEmpty()) {
        m_hotKeyID = NVHotKeyHelper::notRegistered;
        return;
    }
    if (!m_hotKeyHelper) {
        m_hotKeyHelper = std::make_unique<NVHotKeyHelper>(m_makeHotKeyService());
        m_hotKeyHelper->setPressedBlock([this](quint64) {
            if (m_actions.hotKeyPressed)
                m_actions.hotKeyPressed();
        });
    }
    if (m_hotKeyID != 0)
        m_hotKeyHelper->unregisterHotkeyWithID(m_hotKeyID);
    m_hotKeyID = m_hotKeyHelper->registerHotKey(combo);
}

void AppBackgroundServices::configureScreenshotMonitor()
{
    if (m_screenshotMonitor)
        m_screenshotMonitor->stop();
    m_screenshotMonitor.reset();
    if (!HBUserDefaults::standardUserDefaults().automaticallyAddScreenshots())
        return;
    m_screenshotMonitor = std::make_unique<HBScreenshotMonitor>();
    connect(m_screenshotMonitor.get(), &HBScreenshotMonitor::didFindScreenshots, this,
        [this](const QStringList &paths) {
            if (m_actions.addScreenshots)
                m_actions.addScreenshots(paths);
        });
    m_screenshotMonitor->start();
}
