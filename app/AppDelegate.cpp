// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppDelegate.h"

#include "AppBackgroundServices.h"
#include "AppLogging.h"
#include "HBDBusService.h"
#include "HBDockWindowController.h"
#include "HBFileCoordinator.h"
#include "HBFileManager.h"
#include "HBNotificationCenter.h"
#include "HBNotifications.h"
#include "HBObjectContext.h"
#include "HBObjectStore.h"
#include "HBPasteboardHelper.h"
#include "HBPreferencesOpener.h"
#include "HBShelfItemModel.h"
#include "HBStoreUpgradeWindow.h"
#include "HBUserDefaults.h"
#include "HBWindowHints.h"
#include "NVCore.h"
#include "PasteboardItem.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDeadlineTimer>
#include <QDesktopServices>
#include <QEvent>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <utility>

#include <malloc.h>

namespace {

// Windows that stand for the application in the task bar: normal windows and dialogs.
// Tool windows (the shelf, drop windows, popups) never are.
bool representsApplication(const QWidget *widget)
{
    if (!widget || !widget->isWindow())
        return false;
    const Qt::WindowType type = widget->windowType();
    return type == Qt::Window || type == Qt::Dialog;
}

QString unwatchedAtLimitText(int folders)
{
    return AppDelegate::tr(
        "Kelvora can't follow the files of your items in %n folder(s) when they are moved or "
        "renamed: the system's limit on watched folders is reached. When you use such an item, "
        "Kelvora still looks for its file in the folder it was in. Raising the limit (the "
        "setting fs.inotify.max_user_watches) lets Kelvora follow them again; it tries by "
        "itself every few minutes.",
        nullptr, folders);
}

QString unwatchedText(int folders)
{
    return AppDelegate::tr(
        "Kelvora can't follow the files of your items in %n folder(s) when they are moved or "
        "renamed, as it is not allowed to read those folders. When you use such an item, "
        "Kelvora still looks for its file where it was.",
        nullptr, folders);
}

// How long the work deferred past the first frame waits for a window that the window
// manager never exposes.
constexpr int firstFrameDeadlineMs = 1000;

} // namespace

AppDelegate::AppDelegate(QObject *parent)
    : QObject(parent)
    , m_presentMessage([](const QString &title, const QString &text) {
        auto *box = new QMessageBox(QMessageBox::Warning, title, text, QMessageBox::Ok);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
    })
    , m_preferencesOpener(std::make_unique<HBPreferencesOpener>())
{
    HBDBusService::Handlers handlers;
    // Counted until answered, so that a quit waits to answer a caller (see main()), and
    // held while the store is being set up.
    handlers.addFiles = [this](const QStringList &paths, const HBDBusService::Answer &answer) {
        whenStoreIsOpen([this, paths, answer = counted(answer)] { openFiles(paths, answer); });
    };
    handlers.addClipboard = [this](const HBDBusService::Answer &answer) {
        whenStoreIsOpen(
            [this, answer = counted(answer)] { addFromPasteboard(QClipboard::Clipboard, answer); });
    };
    handlers.addSelection = [this](const HBDBusService::Answer &answer) {
        whenStoreIsOpen(
            [this, answer = counted(answer)] { addFromPasteboard(QClipboard::Selection, answer); });
    };
    handlers.refusalReason = [] { return refusalReason(); };
    handlers.toggle = [this] { whenStoreIsOpen([this] { toggleShelf(); }); };
    handlers.reopen = [this] { whenStoreIsOpen([this] { applicationShouldHandleReopen(); }); };

    // Every item the intake makes gets its files written or recorded by the file manager.
    HBPasteboardHelper::sharedHelper().setFileMaker(
        [](PasteboardItem *item, const Pasteboard *pasteboard, const HBPasteboardHelper::Recorded &recorded) {
            HBFileManager::sharedManager().makeFileForItemIfNeeded(item, pasteboard, recorded);
        });
    // Content refused for its size, or for a store another program keeps locked, is a
    // refusal a beep cannot explain.
    HBPasteboardHelper::sharedHelper().setRefusalHandler(
        [this](const QString &message) { m_presentMessage(QStringLiteral("Kelvora"), message); });
    // A clean-up that found the storage folder and the store at odds left every file.
    connect(&HBFileManager::sharedManager(), &HBFileManager::cleanupStopped, this,
        [this](const QString &message) { m_presentMessage(QStringLiteral("Kelvora"), message); });
    m_dbusService = std::make_unique<HBDBusService>(std::move(handlers));
    // Said once a run: moves in folders that can't be watched are found only on use.
    connect(&HBFileCoordinator::shared(), &HBFileCoordinator::foldersNotWatched, this,
        [this](int folders, bool limit) {
            m_presentMessage(
                QStringLiteral("Kelvora"), limit ? unwatchedAtLimitText(folders) : unwatchedText(folders));
        });
    m_openUrl = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
}

AppDelegate::~AppDelegate()
{
    HBPasteboardHelper::sharedHelper().setRefusalHandler({});
}

bool AppDelegate::claimSingleInstance()
{
    return m_dbusService->registerOnSessionBus();
}

void AppDelegate::applicationDidFinishLaunching()
{
    // The order of these steps is what the rest of the program relies on: the store is
    // open before anything can add an item, observers are in place before the shelf
    // exists, and the welcome presentation comes last.
    setupCoreData();
    showHideDockIcon();
    addNVCNotificationObservers();
    addNotificationObservers();
    // The hot key and the screenshot monitor start a turn after the first frame
    // (startBackgroundServices): neither is anything the first frame needs. The tray icon
    // object exists now, for the shelf to hand its menu to; the icon itself is put into the
    // tray after the first frame, since asking the desktop for a tray takes a bus round trip
    // and an SVG renderer.
    makeStatusItemIfNeeded();

    // The shelf's own set-up loads the list and shows it when it holds items. Its rows'
    // type icons are looked up once the first frame is on screen.
    HBShelfItemModel::deferTypeIconLookups();
    if (!m_dockWindowController) {
        m_dockWindowController = HBDockWindowController::controller();
        m_dockWindowController->setStatusItem(m_statusItem.get());
    }
    const auto windows = QApplication::topLevelWidgets();
    const bool showing
        = std::any_of(windows.cbegin(), windows.cend(), [](const QWidget *w) { return w->isVisible(); });
    // Without a window to wait for, the deferred work runs as soon as the event loop does;
    // a quit before it still runs it.
    QTimer::singleShot(showing ? firstFrameDeadlineMs : 0, this, &AppDelegate::applicationDidShowFirstFrame);
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
        // The files are still written; no window or tray icon appears on the way out.
        m_quitting = true;
        applicationDidShowFirstFrame();
    });

    NVCConfig config;
    config.showsRunAtLoginButton = true;
    config.appRunsAtLogin = HBUserDefaults::standardUserDefaults().startAtLogin();
    config.appStoreID = QStringLiteral("0");
    config.isAppStore = false;
    NVCore::sharedInstance().applicationDidLaunchWithConfig(config);

    if (NVCore::sharedInstance().canShowMainWindow()) {
        // The shelf on screen comes first: the welcome pane is built right after its first
        // frame. Without a shelf to show, the welcome pane is the first frame.
        if (showing && !m_firstFrameShown)
            m_presentationDue = true;
        else
            finishLaunchPresentation();
    }
}

void AppDelegate::whenStoreIsOpen(std::function<void()> call)
{
    if (m_storeSettingUp)
        m_heldCalls.append(std::move(call));
    else
        call();
}

void AppDelegate::setupCoreData()
{
    HBObjectStore *store = HBObjectStore::shared();
    // Damage found while the program runs stops the store's writes; the user hears of it
    // once.
    connect(store, &HBObjectStore::damaged, this, [this](const QString &message) {
        if (!std::exchange(m_toldOfDamage, true))
            m_presentMessage(QStringLiteral("Kelvora"), message);
    });
    // A store of an older Kelvora is upgraded as it opens; one that takes long (building an
    // index reads the whole file) shows a small window meanwhile, made only then.
    std::unique_ptr<HBStoreUpgradeWindow> upgradeWindow;
    const QMetaObject::Connection upgrade = connect(
        store, &HBObjectStore::upgradeProgress, this,
        [&upgradeWindow](double done) {
            if (!upgradeWindow)
                upgradeWindow = std::make_unique<HBStoreUpgradeWindow>();
            upgradeWindow->setProgress(done);
        },
        Qt::DirectConnection);
    m_storeSettingUp = true;
    const bool opened = store->setup();
    m_storeSettingUp = false;
    disconnect(upgrade);
    upgradeWindow.reset();
    if (!m_heldCalls.isEmpty()) {
        // Answered as if they had come a moment later, once the launch is done.
        QTimer::singleShot(0, this, [this] {
            const QList<std::function<void()>> calls = std::exchange(m_heldCalls, {});
            for (const std::function<void()> &call : calls)
                call();
        });
    }
    if (opened) {
        // What an earlier run saved but ended before writing is written after the first
        // frame: finding it reads every item.
        m_recoveryDue = true;
        return;
    }
    // The file is left exactly as it was; the user hears about it once, here.
    m_presentMessage(QStringLiteral("Kelvora"), store->openErrorMessage());
}

AppDelegate::Outcome AppDelegate::counted(const Outcome &outcome)
{
    if (!outcome)
        return outcome;
    ++*m_unansweredAdds;
    auto answered = std::make_shared<bool>(false);
    // The count is shared, so an answer that comes after the delegate is gone is harmless.
    return [count = m_unansweredAdds, outcome, answered](bool added) {
        if (!std::exchange(*answered, true))
            --*count;
        outcome(added);
    };
}

void AppDelegate::waitForUnansweredAdds(std::chrono::milliseconds limit)
{
    const QDeadlineTimer deadline(limit);
    while ((hasUnansweredAdds() || HBPasteboardHelper::sharedHelper().hasPendingSaves())
        && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    // The answers leave through the bus's own thread: a call made after them returns once
    // they are sent.
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected() && bus.interface())
        bus.interface()->isServiceRegistered(QString::fromLatin1(HBDBusService::ServiceName));
}

bool AppDelegate::refuseWhileNothingIsKept(const Outcome &outcome)
{
    if (HBObjectStore::shared()->keepsItems())
        return false;
    // The shelf in memory (or on a damaged store) would show the item until the program
    // ends: not an add anyone outside can rely on.
    qCWarning(lcApp).noquote() << "DEBUG: an add was refused:" << refusalReason();
    QApplication::beep();
    if (outcome)
        outcome(false);
    return true;
}

QString AppDelegate::refusalReason()
{
    return HBObjectStore::shared()->notKeptMessage();
}

bool AppDelegate::addItemsWithArray(const QStringList &paths, const Outcome &outcome)
{
    if (refuseWhileNothingIsKept(outcome))
        return false;
    PasteboardItem *item = PasteboardItem::pasteboardItemWithFilePaths(paths);
    if (!item) {
        QApplication::beep();
        if (outcome)
            outcome(false);
        return false;
    }
    // Handed over from outside: at the top, above the older ones handed over the same way.
    HBPasteboardHelper::placeFirst(item);
    // Announced once saved; a store locked by another program delays that, and a failed
    // save has already taken the unsaved item out of the context again.
    return HBPasteboardHelper::sharedHelper().saveNewItem(item, [outcome](PasteboardItem *saved, bool ok) {
        const auto answer = [outcome](bool added) {
            if (!added)
                QApplication::beep();
            if (outcome)
                outcome(added);
        };
        if (!ok) {
            answer(false);
            return;
        }
        HBNotificationCenter::defaultCenter()->post(HBNotifications::DidAddItem, saved);
        // Added once its file records are saved as well.
        HBFileManager::sharedManager().makeFileForItemIfNeeded(
            saved, nullptr, HBFileManager::Recorded(answer));
    });
}

bool AppDelegate::addFromPasteboard(QClipboard::Mode mode, const Outcome &outcome)
{
    if (refuseWhileNothingIsKept(outcome))
        return false;
    // Like the shelf's own drops, but from outside the list: the shelf learns of the item
    // before it is saved, through "HB.didAddItem".
    return HBPasteboardHelper::sharedHelper().addFromClipboard(
        mode,
        [](PasteboardItem *item) {
            HBNotificationCenter::defaultCenter()->post(HBNotifications::DidAddItem, item);
        },
        {},
        [outcome](bool added) {
            if (!added) {
                // A refused save took the item out again: the list reloads without it.
                HBNotificationCenter::defaultCenter()->post(HBNotifications::DidAddItem);
                QApplication::beep();
            }
            if (outcome)
                outcome(added);
        });
}

bool AppDelegate::openFiles(const QStringList &paths, const Outcome &outcome)
{
    if (paths.isEmpty()) {
        QApplication::beep();
        if (outcome)
            outcome(false);
        return false;
    }
    return addItemsWithArray(paths, outcome);
}

void AppDelegate::toggleShelf()
{
    if (m_dockWindowController)
        m_dockWindowController->handleHotKeyEvent();
}

void AppDelegate::showHideDockIcon()
{
    const bool listed = HBUserDefaults::standardUserDefaults().showIconInDock();
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget *widget : windows) {
        if (representsApplication(widget) && widget->windowHandle())
            HBWindowHints::sharedHints()->setSkipTaskbar(widget->windowHandle(), !listed);
    }
    // Windows shown later get the same treatment from the event filter.
    qApp->removeEventFilter(this);
    qApp->installEventFilter(this);
}

bool AppDelegate::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Expose && !m_firstFrameShown) {
        auto *window = qobject_cast<QWindow *>(watched);
        // Queued: the window paints its frame while this event is handled.
        if (window && window->isExposed())
            QMetaObject::invokeMethod(this, &AppDelegate::applicationDidShowFirstFrame, Qt::QueuedConnection);
    }
    if (event->type() == QEvent::Show) {
        auto *widget = qobject_cast<QWidget *>(watched);
        if (representsApplication(widget) && widget->windowHandle())
            HBWindowHints::sharedHints()->setSkipTaskbar(
                widget->windowHandle(), !HBUserDefaults::standardUserDefaults().showIconInDock());
    }
    return QObject::eventFilter(watched, event);
}

void AppDelegate::applicationDidShowFirstFrame()
{
    if (m_firstFrameShown)
        return;
    m_firstFrameShown = true;
    HBShelfItemModel::lookUpDeferredTypeIcons();
    // Queued on the file worker before the search for unwritten items, as it was when the
    // shelf asked for it while being set up: the worker, its store connection and the walk
    // over the storage folder no longer compete with the first frame for the processor.
    // Files of items whose records an earlier run never saved are recorded first: the
    // clean-up would take any of them in the storage folder for a stray.
    if (m_recoveryDue)
        HBFileManager::sharedManager().recoverFileReferences();
    if (m_dockWindowController && !m_quitting)
        m_dockWindowController->cleanupStorageFolder();
    if (std::exchange(m_recoveryDue, false)) {
        HBFileManager::sharedManager().recoverUnwrittenItems([] {
            // The search read every item on the file worker, whose heap arena keeps what it
            // freed, and the store's connections keep the pages they read: given back, so
            // that the idle program holds only what it shows.
            HBObjectStore::shared()->releaseCachedMemory();
            malloc_trim(0);
        });
    }
    if (!m_quitting) {
        showHideMenubarIcon();
        if (std::exchange(m_presentationDue, false))
            finishLaunchPresentation();
    }
    // A turn later, and never once the program is quitting: the key grab and the folder
    // watch are nothing the first frame needs.
    QTimer::singleShot(0, this, &AppDelegate::startBackgroundServices);
}

void AppDelegate::startBackgroundServices()
{
    if (m_backgroundServices)
        return;
    AppBackgroundServices::Actions actions;
    actions.hotKeyPressed = [this] { toggleShelf(); };
    actions.addScreenshots = [this](const QStringList &paths) { addItemsWithArray(paths); };
    m_backgroundServices = std::make_unique<AppBackgroundServices>(std::move(actions));
    m_backgroundServices->start();
}

void AppDelegate::addNVCNotificationObservers()
{
    NVCore &core = NVCore::sharedInstance();
    connect(&core, &NVCore::welcomeWindowDidOpen, this, &AppDelegate::welcomeWindowDidOpen);
    connect(&core, &NVCore::welcomeWindowDidClose, this, &AppDelegate::welcomeWindowDidClose);
    connect(&core, &NVCore::didToggleRunAtLogin, this, &AppDelegate::didToggleRunAtLogin);
}

void AppDelegate::addNotificationObservers()
{
    HBUserDefaults &settings = HBUserDefaults::standardUserDefaults();
    settings.observe(HBSettingsKeys::startAtLogin, this,
        [this](const QVariant &, const QVariant &) { updateNVCRunAtLogin(); });
    settings.observe(HBSettingsKeys::showIconInDock, this,
        [this](const QVariant &, const QVariant &) { showHideDockIcon(); });
    settings.observe(HBSettingsKeys::showMenuIcon, this,
        [this](const QVariant &, const QVariant &) { showHideMenubarIcon(); });
    connect(HBNotificationCenter::defaultCenter(), &HBNotificationCenter::posted, this,
        [this](const QString &name, QObject *) {
            if (name == HBNotifications::OpenPreferences)
                openPreferences();
        });
}

void AppDelegate::updateNVCRunAtLogin()
{
    NVCore::sharedInstance().config().appRunsAtLogin = HBUserDefaults::standardUserDefaults().startAtLogin();
}

void AppDelegate::finishLaunchPresentation()
{
    m_didShow = true;
    showMainWindowIfNeeded();
}

void AppDelegate::showMainWindowIfNeeded()
{
    if (!HBUserDefaults::standardUserDefaults().hideAtStartup())
        openWelcome();
}

void AppDelegate::openWelcome()
{
    if (!NVCore::sharedInstance().canShowMainWindow()) {
        QApplication::beep();
        return;
    }
    m_preferencesOpener->openWelcome();
}

void AppDelegate::openPreferences()
{
    if (!NVCore::sharedInstance().canShowMainWindow()) {
        QApplication::beep();
        return;
    }
    m_preferencesOpener->openPreferences();
}

void AppDelegate::openAbout()
{
    if (!NVCore::sharedInstance().canShowMainWindow()) {
        QApplication::beep();
        return;
    }
    m_preferencesOpener->openAbout();
}

void AppDelegate::welcomeWindowDidOpen()
{
    updateNVCRunAtLogin();
}

void AppDelegate::welcomeWindowDidClose()
{
    finishLaunchPresentation();
}

void AppDelegate::didToggleRunAtLogin(bool enabled)
{
    HBUserDefaults::standardUserDefaults().setStartAtLogin(enabled);
}

void AppDelegate::applicationShouldHandleReopen()
{
    qCDebug(lcApp) << "Asked to show itself again";
    NVCore &core = NVCore::sharedInstance();
    if (core.canShowMainWindow())
        showMainWindowIfNeeded();
    else
        core.showAnyVisibleWindows();
}

void AppDelegate::makeStatusItemIfNeeded()
{
    if (m_statusItem) {
        // Brought up to date, but never shown against the setting.
        showHideMenubarIcon();
        return;
    }
    m_statusItem = std::make_unique<KRStatusItem>();
    m_statusItem->setDelegate(this);
    // The shelf hands over its settings menu once it exists (setStatusItem).
    if (m_dockWindowController)
        m_dockWindowController->setStatusItem(m_statusItem.get());
    // Before the first frame the icon waits for it (applicationDidShowFirstFrame).
    showHideMenubarIcon();
}

void AppDelegate::showHideMenubarIcon()
{
    if (!m_statusItem || !m_firstFrameShown)
        return;
    if (HBUserDefaults::standardUserDefaults().showMenuIcon())
        m_statusItem->makeStatusItem();
    else
        m_statusItem->destroy();
}

void AppDelegate::updateHotkeys()
{
    if (m_backgroundServices)
        m_backgroundServices->updateHotkeys();
}

void AppDelegate::configureScreenshotMonitor()
{
    if (m_backgroundServices)
        m_backgroundServices->configureScreenshotMonitor();
}

bool AppDelegate::menuShouldShow()
{
    return NVCore::sharedInstance().canShowMainWindow();
}

void AppDelegate::menuIconWasClicked()
{
    NVCore &core = NVCore::sharedInstance();
    if (!core.canShowMainWindow()) {
        core.showWindow();
        return;
    }
    core.showAnyVisibleWindows();
    if (m_statusItem)
        m_statusItem->setActive(!m_statusItem->isActive());
}

QUrl AppDelegate::supportPage()
{
    return QUrl(QStringLiteral("https://www.norvale.com/kelvora/support"));
}

QUrl AppDelegate::projectPage()
{
    return QUrl(QStringLiteral("https://www.norvale.com/kelvora"));
}

void AppDelegate::openHelp()
{
    if (!m_openUrl(supportPage()))
        QApplication::beep();
}

void AppDelegate::followNorvale()
{
    if (!m_openUrl(projectPage()))
        QApplication::beep();
}

void AppDelegate::rateApp()
{
    followNorvale();
}

void AppDelegate::quitApp()
{
    QCoreApplication::quit();
}
