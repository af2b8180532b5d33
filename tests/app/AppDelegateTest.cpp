// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppDelegate.h"
#include "AppBackgroundServices.h"
#include "HBDBusService.h"
#include "HBDockWindowController.h"
#include "HBFileManager.h"
#include "HBNotificationCenter.h"
#include "HBNotifications.h"
#include "HBObjectContext.h"
#include "HBObjectStore.h"
#include "HBPanel.h"
#include "HBPasteboardHelper.h"
#include "HBPaths.h"
#include "HBPreferencesOpener.h"
#include "HBShelfItemModel.h"
#include "HBUserDefaults.h"
#include "KRStatusItem.h"
#include "NVCore.h"
#include "PasteboardFile.h"
#include "PasteboardItem.h"
#include "PasteboardType.h"
#include "PasteboardTypes.h"
#include "PropertyList.h"
#include "TestSupport.h"

#include <QBuffer>
#include <QClipboard>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QMenu>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTimer>

#include <gtest/gtest.h>

#include <sqlite3.h>

namespace {

// Counts the rows of a table saved in the store file, read through a connection of its own.
int savedCount(const char *table = "PasteboardItem")
{
    // A read-only connection of its own sees only what has been committed to the file, not changes
    // still pending in the store's context.
    sqlite3 *db = nullptr;
    // -1 stays when the file cannot be opened or the query fails, which tells it apart from an
    // empty table's 0.
    int count = -1;
    const QByteArray sql = QByteArrayLiteral("SELECT COUNT(*) FROM ") + table;
    if (sqlite3_open_v2(HBPaths::storeFile().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr)
        == SQLITE_OK) {
        sqlite3_stmt *statement = nullptr;
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &statement, nullptr) == SQLITE_OK
            && sqlite3_step(statement) == SQLITE_ROW)
            count = sqlite3_column_int(statement, 0);
        // sqlite3_finalize accepts a null statement, so it runs whether or not prepare succeeded.
        sqlite3_finalize(statement);
    }
    // Called after a failed open too, since sqlite3_open_v2 can still hand back a handle that must
    // be closed.
    sqlite3_close(db);
    return count;
}

class AppDelegateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Messages the program would show the user are collected instead, so tests can count them
        // and check their wording.
        delegate.setMessagePresenter([this](const QString &, const QString &text) { messages.append(text); });
    }

    AppDelegate delegate;
    QStringList messages;
};

// The running instance with its store held by another program, called over the bus as a
// second `kelvora` or a script would.
class LockedStore : public AppDelegateTest
{
protected:
    void SetUp() override
    {
        // Each locked-store test needs a private session bus. Without dbus-daemon the test is
        // skipped rather than failed.
        if (!TestSupport::startPrivateSessionBus())
            GTEST_SKIP() << "dbus-daemon is not available";
        AppDelegateTest::SetUp();
        // Launching first gives the store and the bus service something to answer with. Claiming
        // the single instance registers the service callers reach.
        delegate.applicationDidFinishLaunching();
        ASSERT_TRUE(delegate.claimSingleInstance());
        // The clipboard gets text before the lock is taken, so an AddClipboard call has something
        // to save and must wait on the store.
        QGuiApplication::clipboard()->setText(QStringLiteral("kept while locked"));
        // From here the store file is held by another connection, so saves cannot complete until
        // lock.release().
        ASSERT_TRUE(lock.hold(HBPaths::storeFile()));
    }
    void TearDown() override
    {
        lock.release();
        // The busy deadline lives in a shared helper and tests change it. Restoring it keeps one
        // test's value out of the next.
        HBPasteboardHelper::sharedHelper().setBusyDeadline(HBPasteboardHelper::DefaultBusyDeadline);
    }

    // Calls the service from a connection of its own without blocking: it answers on this
    // thread.
    QDBusPendingCall call(const QString &method)
    {
        // A separate named connection sends the call. asyncCall returns at once, so the test's
        // event loop keeps running and the service can answer on this thread.
        QDBusConnection caller
            = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("caller"));
        // The call timeout of 60000 ms outlasts the longest wait these tests give an add.
        return caller.asyncCall(
            QDBusMessage::createMethodCall(QString::fromLatin1(HBDBusService::ServiceName),
                QString::fromLatin1(HBDBusService::ObjectPath),
                QString::fromLatin1(HBDBusService::ServiceName), method),
            60000);
    }

    TestSupport::ExclusiveStoreLock lock;
};

} // namespace

TEST_F(AppDelegateTest, TwoFilesOpenedAtOnceMakeOneSavedItemBeforeItIsAnnounced)
{
    delegate.applicationDidFinishLaunching();
    EXPECT_TRUE(messages.isEmpty());
    const QString a = TestSupport::home() + QStringLiteral("/a.txt");
    const QString b = TestSupport::home() + QStringLiteral("/b.txt");

    // -1 until DidAddItem arrives. The handler then records how many item rows were committed at
    // that moment.
    int savedWhenAnnounced = -1;
    PasteboardItem *announced = nullptr;
    QObject::connect(HBNotificationCenter::defaultCenter(), &HBNotificationCenter::posted,
        [&](const QString &name, QObject *object) {
            if (name != HBNotifications::DidAddItem)
                return;
            announced = qobject_cast<PasteboardItem *>(object);
            // Counting through a separate connection inside the handler shows the item was saved
            // before it was announced, not after.
            savedWhenAnnounced = savedCount();
        });

    // Two paths opened together make a single item, titled by the number of files.
    ASSERT_TRUE(delegate.openFiles({a, b}));
    ASSERT_NE(announced, nullptr);
    EXPECT_EQ(savedWhenAnnounced, 1);
    EXPECT_EQ(announced->title(), QStringLiteral("2 files"));
    // At the top, dated, so a newer one handed over later goes above it.
    EXPECT_EQ(announced->order(), 0);
    EXPECT_TRUE(announced->date().isValid());
    ASSERT_NE(announced->mainType(), nullptr);
    EXPECT_EQ(announced->mainType()->type(), PasteboardTypes::NSFilenamesPboardType);
    // The main type holds the paths as a property-list string array, in the order given, and
    // PropertyList::stringArray reads them back.
    EXPECT_EQ(PropertyList::stringArray(announced->mainType()->data()), (QStringList{a, b}));
}

TEST_F(AppDelegateTest, AnEmptyListAddsNothing)
{
    delegate.applicationDidFinishLaunching();
    QSignalSpy posted(HBNotificationCenter::defaultCenter(), &HBNotificationCenter::posted);
    // An empty path list returns false, posts no notification and leaves the store without items.
    EXPECT_FALSE(delegate.openFiles({}));
    EXPECT_EQ(posted.count(), 0);
    EXPECT_EQ(HBObjectStore::shared()->defaultContext()->countItems(), 0);
}

TEST_F(AppDelegateTest, ABrokenStoreIsReportedOnceAndLeftAsItWas)
{
    // Not an SQLite database. The launch must report it and leave the bytes exactly as they are.
    const QByteArray garbage("this is not an SQLite database, but somebody's data all the same");
    ASSERT_TRUE(TestSupport::writeFile(HBPaths::storeFile(), garbage));

    delegate.applicationDidFinishLaunching();
    // The broken store is reported by exactly one message, at launch.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_FALSE(messages.first().isEmpty());

    // Adds from outside are refused with the reason, since nothing would be kept; the file
    // stays byte for byte the same.
    std::optional<bool> added;
    // The completion callback runs with false, and the refusal reason says nothing is kept, rather
    // than the add failing silently.
    EXPECT_FALSE(delegate.openFiles(
        {TestSupport::home() + QStringLiteral("/a.txt")}, [&added](bool ok) { added = ok; }));
    ASSERT_TRUE(added.has_value());
    EXPECT_FALSE(*added);
    EXPECT_TRUE(AppDelegate::refusalReason().contains(QStringLiteral("Nothing is kept")))
        << qPrintable(AppDelegate::refusalReason());
    EXPECT_EQ(HBObjectStore::shared()->defaultContext()->countItems(), 0);
    EXPECT_EQ(messages.size(), 1) << "told once, at start";
    EXPECT_EQ(TestSupport::readFile(HBPaths::storeFile()), garbage);
}

TEST_F(AppDelegateTest, RunAtLoginFromTheWelcomeFrameworkTravelsBackThroughTheSetting)
{
    delegate.applicationDidFinishLaunching();
    EXPECT_TRUE(delegate.didShow());
    NVCore &core = NVCore::sharedInstance();
    EXPECT_FALSE(core.config().appRunsAtLogin);

    Q_EMIT core.didToggleRunAtLogin(true);
    EXPECT_TRUE(HBUserDefaults::standardUserDefaults().startAtLogin());
    EXPECT_TRUE(core.config().appRunsAtLogin);

    HBUserDefaults::standardUserDefaults().setStartAtLogin(false);
    EXPECT_FALSE(core.config().appRunsAtLogin);
}

TEST_F(AppDelegateTest, AClipboardBeyondTheLimitIsRefusedWithAMessage)
{
    delegate.applicationDidFinishLaunching();
    // A 1024-byte limit against 2048 characters of text puts the clipboard over the limit.
    HBPasteboardHelper::sharedHelper().setMaximumIntakeSize(1024);
    QGuiApplication::clipboard()->setText(QString(2048, u'x'));
    EXPECT_FALSE(delegate.addFromPasteboard(QClipboard::Clipboard));
    // The limit is restored at once, since the helper is shared with the other tests.
    HBPasteboardHelper::sharedHelper().setMaximumIntakeSize(HBPasteboardHelper::DefaultMaximumIntakeSize);
    EXPECT_EQ(HBObjectStore::shared()->defaultContext()->countItems(), 0);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.first().contains(QLatin1String("too large"))) << qPrintable(messages.first());
}

TEST_F(AppDelegateTest, TheClipboardBecomesAnAnnouncedItem)
{
    delegate.applicationDidFinishLaunching();
    QSignalSpy posted(HBNotificationCenter::defaultCenter(), &HBNotificationCenter::posted);

    QGuiApplication::clipboard()->clear();
    // An empty clipboard adds nothing and returns false.
    EXPECT_FALSE(delegate.addFromPasteboard(QClipboard::Clipboard));
    EXPECT_EQ(HBObjectStore::shared()->defaultContext()->countItems(), 0);

    QGuiApplication::clipboard()->setText(QStringLiteral("  Hello\nworld  "));
    ASSERT_TRUE(delegate.addFromPasteboard(QClipboard::Clipboard));
    const QList<PasteboardItem *> items = HBObjectStore::shared()->defaultContext()->fetchItems();
    ASSERT_EQ(items.size(), 1);
    // The title drops the surrounding spaces and the newline, so "  Hello\nworld  " becomes
    // "Helloworld".
    EXPECT_EQ(items.first()->title(), QStringLiteral("Helloworld"));
    // Among all posted notifications, one must be DidAddItem carrying the very item fetched from
    // the store.
    EXPECT_TRUE(std::any_of(posted.cbegin(), posted.cend(), [&](const QList<QVariant> &arguments) {
        return arguments.at(0).toString() == HBNotifications::DidAddItem
            && arguments.at(1).value<QObject *>() == items.first();
    }));
}

TEST_F(LockedStore, AddClipboardAnswersOnceTheLockGoesAndToggleIsServedMeanwhile)
{
    // A five-minute deadline keeps the add waiting for the whole test, so its answer can only come
    // from the lock's release.
    HBPasteboardHelper::sharedHelper().setBusyDeadline(std::chrono::minutes(5));
    QDBusPendingCall add = call(QStringLiteral("AddClipboard"));
    // A pending save shows the add has begun and is now held by the lock.
    ASSERT_TRUE(TestSupport::waitUntil([] { return HBPasteboardHelper::sharedHelper().hasPendingSaves(); }));

    // Each Toggle finishes without error while the add is pending, so the service keeps answering
    // other calls while a save waits.
    for (int i = 0; i < 3; ++i) {
        QDBusPendingCall toggle = call(QStringLiteral("Toggle"));
        ASSERT_TRUE(TestSupport::waitUntil([&] { return toggle.isFinished(); }));
        EXPECT_FALSE(toggle.isError()) << qPrintable(toggle.error().message());
    }
    EXPECT_FALSE(add.isFinished()) << "no answer while the store is locked";
    EXPECT_EQ(savedCount(), 0);

    // Releasing the lock lets the pending save complete. The add then answers true with one item
    // row written.
    lock.release();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return add.isFinished(); }));
    const QDBusMessage reply = add.reply();
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << qPrintable(reply.errorMessage());
    EXPECT_EQ(reply.arguments(), QVariantList{true});
    EXPECT_EQ(savedCount(), 1);
    // Its file was queued once it was saved, and is written and recorded.
    EXPECT_TRUE(TestSupport::waitUntil([] { return savedCount("PasteboardFile") == 1; }));
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(LockedStore, ALockHeldPastTheDeadlineRefusesWithAMessageAndLeavesNothing)
{
    // 300 ms is far shorter than the lock is held, so the add gives up and is refused.
    HBPasteboardHelper::sharedHelper().setBusyDeadline(std::chrono::milliseconds(300));
    QDBusPendingCall add = call(QStringLiteral("AddClipboard"));
    // Up to 20 seconds are allowed for the refusal to come back over the bus.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return add.isFinished(); }, std::chrono::seconds(20)));
    const QDBusMessage refused = add.reply();
    EXPECT_EQ(refused.errorName(), QLatin1String(HBDBusService::ErrorName));
    EXPECT_EQ(refused.errorMessage(), HBDBusService::couldNotAddText());
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.first().contains(QLatin1String("locked"))) << qPrintable(messages.first());
    // The refused add leaves no pending save, no item and no unsaved change behind to be written
    // later.
    EXPECT_FALSE(HBPasteboardHelper::sharedHelper().hasPendingSaves());
    EXPECT_EQ(HBObjectStore::shared()->defaultContext()->countItems(), 0);
    EXPECT_FALSE(HBObjectStore::shared()->defaultContext()->hasChanges());

    // With the lock gone and new clipboard text, a fresh add succeeds. The single saved item is
    // the new one, so nothing of the refused add was kept.
    lock.release();
    QGuiApplication::clipboard()->setText(QStringLiteral("after"));
    add = call(QStringLiteral("AddClipboard"));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return add.isFinished(); }));
    EXPECT_EQ(add.reply().arguments(), QVariantList{true}) << qPrintable(add.reply().errorMessage());
    const QList<PasteboardItem *> items = HBObjectStore::shared()->defaultContext()->fetchItems();
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items.first()->title(), QStringLiteral("after"));
    EXPECT_EQ(savedCount(), 1);
}

// A quit while an add waits for a locked store still answers its caller: the program waits
// for the save (up to the add's own deadline) before it ends, and the answer reaches the bus.
TEST_F(LockedStore, AQuitWhileAnAddWaitsForTheStoreAnswersItsCaller)
{
    QDBusPendingCall add = call(QStringLiteral("AddClipboard"));
    ASSERT_TRUE(TestSupport::waitUntil([] { return HBPasteboardHelper::sharedHelper().hasPendingSaves(); }));
    // True while the AddClipboard reply is still owed to the caller.
    EXPECT_TRUE(delegate.hasUnansweredAdds());
    // The event loop has ended; the other program lets go of the store a moment later.
    QTimer::singleShot(300, [this] { lock.release(); });
    // Blocks up to ten seconds, which covers the 300 ms until the timer releases the lock and the
    // save that follows.
    delegate.waitForUnansweredAdds(std::chrono::seconds(10));
    EXPECT_FALSE(delegate.hasUnansweredAdds());
    ASSERT_TRUE(TestSupport::waitUntil([&] { return add.isFinished(); }));
    EXPECT_EQ(add.reply().arguments(), QVariantList{true}) << qPrintable(add.reply().errorMessage());
    EXPECT_EQ(savedCount(), 1);
    // Both the item row and its file row exist before the wait ends, so the answer comes after the
    // file is recorded.
    EXPECT_EQ(savedCount("PasteboardFile"), 1) << "answered once its file is recorded";
}

TEST_F(AppDelegateTest, WorkLeftForAfterTheFirstFrameStillRuns)
{
    // An earlier run saved an item and ended before writing its file.
    ASSERT_TRUE(HBObjectStore::shared()->setup());
    // The item is saved through the store and the store closed before launch, so the launch finds
    // an item with no file written for it.
    PasteboardItem *saved = PasteboardItem::create();
    saved->setTitle(QStringLiteral("note.abw"));
    PasteboardType *text = PasteboardType::create();
    text->setType(PasteboardTypes::NSStringPboardType);
    text->setData("written after the first frame");
    saved->setMainType(text);
    // The type is set as the item's main type and also attached to the item, as the header says
    // these are kept apart.
    text->setItem(saved);
    ASSERT_TRUE(HBObjectStore::shared()->defaultContext()->saveAndWait());
    const HBObjectID id = saved->objectID();
    HBObjectStore::shared()->close();

    delegate.applicationDidFinishLaunching();
    auto *item = HBObjectStore::shared()->defaultContext()->objectWithID<PasteboardItem>(id);
    ASSERT_NE(item, nullptr);
    // The rows' type icons wait for the first frame...
    HBShelfItemModel rows;
    rows.setItems({item});
    // Right after launch the row's icon is still empty, since icons wait for the first frame.
    EXPECT_TRUE(rows.index(0).data(HBShelfItemModel::PictureRole).value<QIcon>().isNull());

    // ...and then arrive, and the unwritten item is written.
    EXPECT_TRUE(TestSupport::waitUntil(
        [&] { return !rows.index(0).data(HBShelfItemModel::PictureRole).value<QIcon>().isNull(); }));
    // The file is written from the saved main type's data, then compared byte for byte below.
    EXPECT_TRUE(TestSupport::waitUntil([&] { return !item->files().isEmpty(); }));
    ASSERT_FALSE(item->files().isEmpty());
    EXPECT_EQ(
        TestSupport::readFile(item->files().first()->path()), QByteArray("written after the first frame"));
}

// An earlier run saved items made from files (a drop, `kelvora FILE`) and ended before it
// recorded their files. The launch records them from each item's own file list, before the
// clean-up, which would otherwise take a file of the storage folder that only such an item
// names for a stray.
TEST_F(AppDelegateTest, FilesOfItemsSavedWithoutTheirRecordsAreRecordedBeforeTheCleanUp)
{
    // The store first: one that is missing while the storage folder holds files is refused.
    ASSERT_TRUE(HBObjectStore::shared()->setup());
    const QString mine = TestSupport::home() + QStringLiteral("/Documents");
    const QStringList ownFiles = {mine + QStringLiteral("/one.txt"), mine + QStringLiteral("/two.txt")};
    // A file inside the storage folder that only the third item's file list names. The clean-up
    // would treat it as a stray if the item had no record first.
    const QString inStorage
        = HBFileManager::basePath() + QStringLiteral("/B0000000-0000-0000-0000-000000000000/got.txt");
    for (const QString &path : ownFiles + QStringList{inStorage})
        ASSERT_TRUE(TestSupport::writeFile(path, "content"));
    // No item names this file, so the clean-up should remove it. Its removal below marks that the
    // clean-up has run.
    const QString stray = HBFileManager::basePath() + QStringLiteral("/left over/stray.txt");
    ASSERT_TRUE(TestSupport::writeFile(stray, "no item refers to this"));

    // Three items: one own file, two own files, one file in storage. Each is saved by itself,
    // without file records.
    const QList<QStringList> lists = {{ownFiles.first()}, ownFiles, {inStorage}};
    QList<HBObjectID> ids;
    for (const QStringList &paths : lists) {
        PasteboardItem *item = PasteboardItem::pasteboardItemWithFilePaths(paths);
        ASSERT_NE(item, nullptr);
        ASSERT_TRUE(HBObjectStore::shared()->defaultContext()->saveAndWait());
        ids.append(item->objectID());
    }
    // One whose files were recorded gets no second record.
    PasteboardItem *recorded = PasteboardItem::pasteboardItemWithFilePaths({ownFiles.last()});
    PasteboardFile *record = PasteboardFile::create();
    record->setPath(ownFiles.last());
    record->setIsRemovable(false);
    recorded->addFilesObject(record);
    ASSERT_TRUE(HBObjectStore::shared()->defaultContext()->saveAndWait());
    HBObjectStore::shared()->close();
    // Only that hand-made record exists before launch.
    ASSERT_EQ(savedCount("PasteboardFile"), 1);

    delegate.applicationDidFinishLaunching();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !QFileInfo::exists(stray); })) << "the clean-up ran";
    // The storage file survives because its item's record was made before the clean-up looked at
    // the folder.
    EXPECT_TRUE(QFileInfo::exists(inStorage));
    // The hand-made record plus one per path of the three lists (1, 2 and 1) gives 5 rows.
    EXPECT_EQ(savedCount("PasteboardFile"), 1 + 1 + 2 + 1);
    HBObjectContext *context = HBObjectStore::shared()->defaultContext();
    for (qsizetype i = 0; i < ids.size(); ++i) {
        SCOPED_TRACE(i);
        auto *item = context->objectWithID<PasteboardItem>(ids.at(i));
        ASSERT_NE(item, nullptr);
        QStringList paths;
        for (const PasteboardFile *file : item->files()) {
            paths.append(file->path());
            EXPECT_FALSE(file->isRemovable()) << "the user's files are never removed with the item";
            EXPECT_FALSE(file->bookmarkData().isEmpty()) << "a moved file can be found";
        }
        // Sorted before comparing, since only the set of paths is checked. Each list above is
        // already in sorted order.
        paths.sort();
        EXPECT_EQ(paths, lists.at(i));
    }
}

TEST_F(AppDelegateTest, AShelfShownAtLaunchComesBeforeTheWelcomePaneTheTrayIconAndTheCleanUp)
{
    // A stored item: the shelf shows at launch. A file in the storage folder that no item
    // refers to is what the clean-up removes.
    ASSERT_TRUE(HBObjectStore::shared()->setup());
    PasteboardItem *saved = PasteboardItem::create();
    saved->setTitle(QStringLiteral("kept"));
    ASSERT_TRUE(HBObjectStore::shared()->defaultContext()->saveAndWait());
    HBObjectStore::shared()->close();
    const QString stray = HBFileManager::basePath() + QStringLiteral("/left over/stray.txt");
    ASSERT_TRUE(TestSupport::writeFile(stray, "no item refers to this"));

    delegate.applicationDidFinishLaunching();
    ASSERT_NE(delegate.dockWindowController()->panel(), nullptr);
    EXPECT_TRUE(delegate.dockWindowController()->panel()->isVisible());
    // Nothing but the shelf before its first frame...
    EXPECT_FALSE(delegate.didShow());
    // The welcome pane has not been shown and no preferences controller exists yet. All of that
    // waits for the shelf's first frame.
    EXPECT_FALSE(delegate.preferencesOpener()->hasController());
    ASSERT_NE(delegate.statusItem(), nullptr);
    // The status item object exists but has no tray icon yet.
    EXPECT_EQ(delegate.statusItem()->statusItem(), nullptr);
    // The stray file is still there because the clean-up also waits for the first frame.
    EXPECT_TRUE(QFileInfo::exists(stray));

    // ...and all of it once the frame is out.
    EXPECT_TRUE(TestSupport::waitUntil([&] { return delegate.didShow(); }));
    EXPECT_TRUE(delegate.preferencesOpener()->hasController());
    EXPECT_NE(delegate.statusItem()->statusItem(), nullptr);
    EXPECT_TRUE(TestSupport::waitUntil([&] { return !QFileInfo::exists(stray); }));
    // The clean-up removed only the stray file; the stored item is untouched.
    EXPECT_EQ(HBObjectStore::shared()->defaultContext()->countItems(), 1);
}

TEST_F(AppDelegateTest, ANewScreenshotOnTheDesktopBecomesAnItemWhileTheSettingIsOn)
{
    const QString desktop = TestSupport::home() + QStringLiteral("/Desktop");
    ASSERT_TRUE(QDir().mkpath(desktop));
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QBuffer png;
    png.open(QIODevice::WriteOnly);
    image.save(&png, "PNG");
    // Already there: not added.
    ASSERT_TRUE(
        TestSupport::writeFile(desktop + QStringLiteral("/Screenshot_20240131_100000.png"), png.data()));
    // The screenshot written before launch must stay out of the store. Only one written after the
    // monitor starts may become an item.
    HBUserDefaults::standardUserDefaults().setAutomaticallyAddScreenshots(true);
    delegate.applicationDidFinishLaunching();
    // The monitor starts after the first frame; until then the folder is not watched.
    ASSERT_TRUE(TestSupport::waitUntil(
        [&] { return delegate.backgroundServices() && delegate.backgroundServices()->screenshotMonitor(); }));
    const QString shot = desktop + QStringLiteral("/Screenshot_20240131_102030.png");
    ASSERT_TRUE(TestSupport::writeFile(shot, png.data()));
    // A count of 1 shows only the new screenshot became an item, titled by its file name.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return savedCount() == 1; }));
    const QList<PasteboardItem *> items = HBObjectStore::shared()->defaultContext()->fetchItems();
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items.first()->title(), QStringLiteral("Screenshot_20240131_102030.png"));
}

TEST_F(AppDelegateTest, TheTrayIconIsMadeOnceWithTheShelfsMenuAndFollowsItsSetting)
{
    delegate.applicationDidFinishLaunching();
    KRStatusItem *item = delegate.statusItem();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->delegate(), &delegate);
    // The tray menu is the very object used as the shelf's settings menu, not a copy.
    EXPECT_EQ(item->contextMenu(), delegate.dockWindowController()->settingsMenu());
    // Put into the tray once the first frame is out of the way.
    EXPECT_TRUE(TestSupport::waitUntil([&] { return item->statusItem() != nullptr; }));

    HBUserDefaults &settings = HBUserDefaults::standardUserDefaults();
    settings.setShowMenuIcon(false);
    // Switching the setting off removes the tray icon at once.
    EXPECT_EQ(item->statusItem(), nullptr);
    // Calling this again keeps the same status item and does not bring the icon back while the
    // setting is off.
    delegate.makeStatusItemIfNeeded();
    EXPECT_EQ(delegate.statusItem(), item);
    EXPECT_EQ(item->statusItem(), nullptr);
    // Switching the setting back on makes a tray icon again, still using the shelf's settings
    // menu.
    settings.setShowMenuIcon(true);
    ASSERT_NE(item->statusItem(), nullptr);
    EXPECT_EQ(item->statusItem()->contextMenu(), delegate.dockWindowController()->settingsMenu());

    // A primary click marks the icon active while its menu is open.
    EXPECT_TRUE(delegate.menuShouldShow());
    // A primary click marks the icon active until its menu closes.
    item->mouseDown();
    EXPECT_TRUE(item->isActive());
    item->contextMenu()->close();
    EXPECT_FALSE(item->isActive());
}

TEST_F(AppDelegateTest, TheHelpActionsOpenTheProjectsPagesInTheBrowser)
{
    QList<QUrl> opened;
    delegate.setUrlOpener([&](const QUrl &url) {
        opened.append(url);
        return true;
    });
    delegate.openHelp();
    delegate.followNorvale();
    // No update service: the update action leads to the page that says how to update.
    delegate.rateApp();
    // The URLs come in call order. The second and third actions both lead to the project page.
    EXPECT_EQ(opened,
        (QList<QUrl>{AppDelegate::supportPage(), AppDelegate::projectPage(), AppDelegate::projectPage()}));
}
