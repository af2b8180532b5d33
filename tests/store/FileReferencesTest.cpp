// SPDX-License-Identifier: GPL-3.0-or-later
// File records that keep naming their file: symbolic links recorded as their target, files
// renamed or moved between watched folders followed (path and representations rewritten and
// saved), files moved while nothing watched found again by their bookmark, gone files
// marked missing.
#include "StoreTestSupport.h"

#include "FileBookmark.h"
#include "HBFileCoordinator.h"
#include "HBFileMoveWatcher.h"
#include "HBObjectContext.h"
#include "HBObjectStore.h"
#include "HBPaths.h"
#include "PasteboardFile.h"
#include "PasteboardItem.h"
#include "PasteboardType.h"
#include "PasteboardTypes.h"
#include "PropertyList.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QUrl>

namespace T = PasteboardTypes;

namespace {

const QString kAddress = QStringLiteral("https://example.org/notes");

QString userFile(const QString &relative)
{
    const QString path = TestSupport::home() + u'/' + relative;
    EXPECT_TRUE(TestSupport::writeFile(path, relative.toUtf8()));
    return path;
}

QString fileUrl(const QString &path)
{
    return QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
}

class FileReferences : public StoreTest
{
protected:
    HBObjectContext *context() { return HBObjectStore::shared()->defaultContext(); }

    /// A saved item for the user's file at `path`, as the file manager records a dropped
    /// file: its file list (main type and among its types), its file URL, a link list that
    /// names the file beside a web address, and a record with a bookmark.
    PasteboardItem *addFileItem(const QString &path, const QString &title = QString())
    {
        PasteboardItem *item = PasteboardItem::create(context());
        item->setOrder(m_nextOrder++);
        item->setTitle(title.isEmpty() ? path.section(u'/', -1) : title);
        PasteboardType *list = PasteboardType::create(context());
        list->setType(T::NSFilenamesPboardType);
        list->setData(PropertyList::xmlStringArray({path}));
        item->addTypesObject(list);
        item->setMainType(list);
        for (const auto &[type, data] :
            {std::pair<QString, QByteArray>{T::PublicFileURL, fileUrl(path).toUtf8()},
                {T::NSURLPboardType, PropertyList::xmlStringArray({kAddress, path})},
                {T::NSStringPboardType, QByteArray("stays as it is")}}) {
            PasteboardType *row = PasteboardType::create(context());
            row->setType(type);
            row->setData(data);
            item->addTypesObject(row);
        }
        PasteboardFile *file = PasteboardFile::create(context());
        file->setPath(path);
        file->setIsRemovable(false);
        file->setBookmarkData(FileBookmark::create(path));
        item->addFilesObject(file);
        EXPECT_TRUE(context()->saveAndWait());
        return item;
    }

    int m_nextOrder = 0;

    /// What the item's representations and the store say about where its file is.
    static void expectNames(PasteboardItem *item, const QString &path)
    {
        ASSERT_EQ(item->files().size(), 1);
        EXPECT_EQ(item->files().first()->path(), path);
        EXPECT_EQ(PropertyList::stringArray(item->mainType()->data()), QStringList{path});
        EXPECT_EQ(PropertyList::stringArray(item->dataForType(T::NSFilenamesPboardType)), QStringList{path});
        EXPECT_EQ(QString::fromUtf8(item->dataForType(T::PublicFileURL)), fileUrl(path));
        EXPECT_EQ(
            PropertyList::stringArray(item->dataForType(T::NSURLPboardType)), (QStringList{kAddress, path}))
            << "the web address stays";
        EXPECT_EQ(item->dataForType(T::NSStringPboardType), QByteArray("stays as it is"));
        // A place learnt while the file was read is saved right after the read.
        QCoreApplication::processEvents();
        const QVariant stored = StoreTestSupport::queryFile(HBObjectStore::shared()->path(),
            QStringLiteral("SELECT COUNT(*) FROM PasteboardFile WHERE path = '%1'").arg(path));
        EXPECT_EQ(stored.toLongLong(), 1) << "saved";
    }
};

TEST_F(FileReferences, SymbolicLinksAreRecordedAsTheirTarget)
{
    const QString target = userFile(QStringLiteral("Documents/report.pdf"));
    const QString link = TestSupport::home() + QStringLiteral("/Desktop/report link");
    const QString chain = TestSupport::home() + QStringLiteral("/Desktop/link to link");
    const QString dangling = TestSupport::home() + QStringLiteral("/Desktop/dangling");
    QDir().mkpath(TestSupport::home() + QStringLiteral("/Desktop"));
    ASSERT_TRUE(QFile::link(target, link));
    ASSERT_TRUE(QFile::link(link, chain));
    ASSERT_TRUE(QFile::link(TestSupport::home() + QStringLiteral("/nowhere"), dangling));

    const struct
    {
        const char *name;
        QString given;
        QString recorded;
        bool isAlias;
    } cases[] = {
        {"a plain file", target, target, false},
        {"a link", link, target, true},
        {"a chain of links", chain, target, true},
        {"a link that leads nowhere", dangling, dangling, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        PasteboardFile *file = PasteboardFile::create(context());
        file->setPath(c.given);
        EXPECT_EQ(file->path(), c.recorded);
        EXPECT_EQ(file->isAlias(), c.isAlias);
        // Asked not to, the path is kept as given.
        PasteboardFile *kept = PasteboardFile::create(context());
        kept->setPath(c.given, false);
        EXPECT_EQ(kept->path(), c.given);
        EXPECT_FALSE(kept->isAlias());
    }
}

TEST_F(FileReferences, RenamedAndMovedFilesAreFollowedWithOneWatchPerFolder)
{
    const QString draft = userFile(QStringLiteral("Documents/draft.txt"));
    const QString other = userFile(QStringLiteral("Documents/other.txt"));
    const QString elsewhere = userFile(QStringLiteral("Archive/kept.txt"));
    PasteboardItem *item = addFileItem(draft, QStringLiteral("My draft"));
    addFileItem(other);
    addFileItem(elsewhere);

    HBFileCoordinator &coordinator = HBFileCoordinator::shared();
    coordinator.start();
    EXPECT_EQ(coordinator.watchedFolderCount(), 2) << "Documents and Archive, once each";
    QSignalSpy changed(&coordinator, &HBFileCoordinator::itemFilesChanged);

    // A rename within the folder.
    const QString renamed = TestSupport::home() + QStringLiteral("/Documents/final.txt");
    ASSERT_TRUE(QFile::rename(draft, renamed));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return item->files().first()->path() == renamed; }));
    expectNames(item, renamed);
    EXPECT_EQ(item->title(), QStringLiteral("My draft")) << "the title is kept";
    EXPECT_FALSE(item->hasMissingFile());
    EXPECT_FALSE(changed.isEmpty());

    // A move to the other watched folder.
    const QString moved = TestSupport::home() + QStringLiteral("/Archive/final.txt");
    ASSERT_TRUE(QFile::rename(renamed, moved));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return item->files().first()->path() == moved; }));
    expectNames(item, moved);
    EXPECT_TRUE(coordinator.presentersForPath(renamed).isEmpty());
    EXPECT_EQ(coordinator.presentersForPath(moved), item->files());

    // Deleted: the record stays, marked missing; put back, it is not.
    ASSERT_TRUE(QFile::remove(moved));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return item->hasMissingFile(); }));
    ASSERT_TRUE(TestSupport::writeFile(moved, "back"));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !item->hasMissingFile(); }));
}

// A file Kelvora wrote that the user moves into a folder of their own becomes theirs: it is
// followed there, no longer removed with its item, and the folder it left goes.
TEST_F(FileReferences, AWrittenFileMovedOutBecomesTheUsers)
{
    const QString folder
        = HBPaths::storageDirectory() + QStringLiteral("/C0000000-0000-0000-0000-000000000000");
    const QString written = folder + QStringLiteral("/note.txt");
    ASSERT_TRUE(TestSupport::writeFile(written, "note"));
    // The user's folder is watched for a file of theirs already on the shelf.
    PasteboardItem *neighbour = addFileItem(userFile(QStringLiteral("keep/other.txt")));
    PasteboardItem *item = PasteboardItem::create(context());
    item->setTitle(QStringLiteral("note"));
    PasteboardType *list = PasteboardType::create(context());
    list->setType(T::NSFilenamesPboardType);
    list->setData(PropertyList::xmlStringArray({written}));
    item->addTypesObject(list);
    item->setMainType(list);
    PasteboardFile *file = PasteboardFile::create(context());
    file->setPath(written);
    item->addFilesObject(file);
    ASSERT_TRUE(context()->saveAndWait());
    ASSERT_TRUE(file->isRemovable());

    HBFileCoordinator::shared().start();
    const QString moved = TestSupport::home() + QStringLiteral("/keep/note.txt");
    ASSERT_TRUE(QFile::rename(written, moved));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return file->path() == moved; }));
    EXPECT_FALSE(file->isRemovable());
    EXPECT_FALSE(file->bookmarkData().isEmpty()) << "followed like the user's other files";
    EXPECT_FALSE(QFileInfo::exists(folder)) << "the empty folder it left goes";
    EXPECT_EQ(StoreTestSupport::queryFile(HBObjectStore::shared()->path(),
                  QStringLiteral("SELECT isRemovable FROM PasteboardFile WHERE path = '%1'").arg(moved))
                  .toLongLong(),
        0);

    ASSERT_TRUE(item->deleteEntity());
    ASSERT_TRUE(neighbour->deleteEntity());
    ASSERT_TRUE(context()->saveAndWait());
    EXPECT_EQ(TestSupport::readFile(moved), QByteArray("note"));
}

TEST_F(FileReferences, AMoveReportedAfterDeletionChangesNothing)
{
    const QString path = userFile(QStringLiteral("Documents/old.txt"));
    PasteboardItem *item = addFileItem(path);
    HBFileCoordinator &coordinator = HBFileCoordinator::shared();
    coordinator.start();
    PasteboardFile *file = item->files().first();
    ASSERT_TRUE(file->listenerAdded());

    ASSERT_TRUE(item->deleteEntityIgnoringFiles(true));
    // The deletion is not saved yet: the record is still there, and only lets go.
    EXPECT_FALSE(file->listenerAdded());
    EXPECT_TRUE(coordinator.presentersForPath(path).isEmpty());
    const QString moved = TestSupport::home() + QStringLiteral("/Documents/new.txt");
    file->presentedItemDidMoveToURL(QUrl::fromLocalFile(moved));
    EXPECT_EQ(file->path(), path);
    EXPECT_FALSE(file->listenerAdded());

    ASSERT_TRUE(context()->saveAndWait());
    ASSERT_TRUE(QFile::rename(path, moved));
    coordinator.fileMoved(path, moved);
    QCoreApplication::processEvents();
    EXPECT_EQ(StoreTestSupport::queryFile(
                  HBObjectStore::shared()->path(), QStringLiteral("SELECT COUNT(*) FROM PasteboardFile"))
                  .toLongLong(),
        0);
}

TEST_F(FileReferences, FilesMovedWhileNotRunningAreFoundByTheirBookmark)
{
    const QString storePath = HBObjectStore::shared()->path();
    const QString inBookmarkFolder = userFile(QStringLiteral("Documents/a.txt"));
    const QString lastSeen = userFile(QStringLiteral("Inbox/b.txt"));
    const QString gone = userFile(QStringLiteral("Documents/c.txt"));
    const QString replaced = userFile(QStringLiteral("Documents/d.txt"));
    addFileItem(inBookmarkFolder);
    PasteboardItem *second = addFileItem(lastSeen);
    addFileItem(gone);
    addFileItem(replaced);
    // The second record was last seen in Inbox, but its bookmark still names where the file
    // was when it was dropped.
    const QString dropped = userFile(QStringLiteral("Desktop/b.txt"));
    second->files().first()->setBookmarkData(FileBookmark::create(dropped));
    ASSERT_TRUE(QFile::remove(lastSeen));
    ASSERT_TRUE(QFile::rename(dropped, lastSeen));
    ASSERT_TRUE(context()->saveAndWait());
    HBObjectStore::shared()->close();

    // While Kelvora is not running.
    const QString renamedA = TestSupport::home() + QStringLiteral("/Documents/a renamed.txt");
    const QString renamedB = TestSupport::home() + QStringLiteral("/Inbox/b renamed.txt");
    ASSERT_TRUE(QFile::rename(inBookmarkFolder, renamedA));
    ASSERT_TRUE(QFile::rename(lastSeen, renamedB));
    // An editor's save: a new file under the old name.
    ASSERT_TRUE(QFile::remove(replaced));
    ASSERT_TRUE(TestSupport::writeFile(replaced, "new version"));
    // Removed last, so that no file made afterwards takes over its inode.
    ASSERT_TRUE(QFile::remove(gone));

    ASSERT_TRUE(HBObjectStore::shared()->setup(storePath));
    const QList<PasteboardItem *> items = context()->fetchItems();
    ASSERT_EQ(items.size(), 4);
    const struct
    {
        const char *name;
        QString found;
    } cases[] = {
        {"renamed in its bookmark's folder", renamedA},
        {"renamed in the folder it was last seen in", renamedB},
        {"gone", QString()},
        {"replaced under its name", replaced},
    };
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(cases[i].name);
        PasteboardItem *item = items[i];
        const QString recorded = item->files().first()->path();
        const PasteboardFile::Resolution resolution = item->resolveUserFile();
        EXPECT_EQ(resolution.path, cases[i].found);
        if (cases[i].found.isEmpty()) {
            EXPECT_FALSE(resolution.error.isEmpty());
            EXPECT_EQ(item->files().first()->path(), recorded) << "the last known place stays";
            EXPECT_TRUE(item->hasMissingFile());
            continue;
        }
        EXPECT_FALSE(item->hasMissingFile());
        EXPECT_EQ(item->files().first()->path(), cases[i].found);
        EXPECT_EQ(PropertyList::stringArray(item->mainType()->data()), QStringList{cases[i].found});
        // Found again at once next time: the bookmark names the new place.
        EXPECT_EQ(FileBookmark::resolve(item->files().first()->bookmarkData()).path, cases[i].found);
        EXPECT_FALSE(FileBookmark::resolve(item->files().first()->bookmarkData()).stale);
    }
    // Saved right after the reads: a fresh read of the store knows the new places.
    QCoreApplication::processEvents();
    HBObjectStore::shared()->close();
    ASSERT_TRUE(HBObjectStore::shared()->setup(storePath));
    const QList<PasteboardItem *> again = context()->fetchItems();
    EXPECT_EQ(again[0]->files().first()->path(), renamedA);
    EXPECT_EQ(again[1]->files().first()->path(), renamedB);
}

// A file moved while nobody watched is looked for in its folder on another thread: the
// shelf's event loop keeps turning meanwhile and the row shows pending. A command that needs
// the file (a drag out, reveal) waits for the answer with the loop running; the check after
// the start does not wait at all.
TEST_F(FileReferences, TheSearchForAMovedFileLeavesTheEventLoopRunning)
{
    const QString byCommand = userFile(QStringLiteral("Documents/asked.txt"));
    const QString atStart = userFile(QStringLiteral("Documents/at start.txt"));
    PasteboardItem *asked = addFileItem(byCommand);
    PasteboardItem *checked = addFileItem(atStart);
    const QString askedNow = TestSupport::home() + QStringLiteral("/Documents/asked renamed.txt");
    const QString checkedNow = TestSupport::home() + QStringLiteral("/Documents/at start renamed.txt");
    ASSERT_TRUE(QFile::rename(byCommand, askedNow));

    bool turned = false;
    bool pendingMeanwhile = false;
    QMetaObject::invokeMethod(
        qApp,
        [&] {
            turned = true;
            pendingMeanwhile = asked->isSearchingForFile();
        },
        Qt::QueuedConnection);
    const PasteboardFile::Resolution resolution = asked->resolveUserFile();
    EXPECT_TRUE(turned) << "the event loop ran while the folder was searched";
    EXPECT_TRUE(pendingMeanwhile);
    EXPECT_EQ(resolution.path, askedNow);
    EXPECT_FALSE(asked->isSearchingForFile());
    expectNames(asked, askedNow);

    ASSERT_TRUE(QFile::rename(atStart, checkedNow));
    QSignalSpy changes(&HBFileCoordinator::shared(), &HBFileCoordinator::itemFilesChanged);
    HBFileCoordinator::shared().start();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return checked->isSearchingForFile(); }));
    ASSERT_TRUE(TestSupport::waitUntil([] { return !HBFileCoordinator::shared().isRechecking(); }));
    EXPECT_FALSE(checked->isSearchingForFile());
    EXPECT_FALSE(checked->hasMissingFile());
    expectNames(checked, checkedNow);
    EXPECT_GE(changes.count(), 2) << "the row was told when the search began and ended";
}

// At the system's limit on watches (played here by the watcher's own limit) a folder is
// not watched: the user is told once, however many folders follow; a file moved there is
// found when it is used; and the folder is watched once watches are to be had again, its
// moves followed from then on.
TEST_F(FileReferences, FoldersBeyondTheWatchLimitAreToldOnceAndWatchedAgainLater)
{
    addFileItem(userFile(QStringLiteral("Watched/a.txt")));
    HBFileCoordinator &coordinator = HBFileCoordinator::shared();
    coordinator.start();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !coordinator.isRechecking(); }));
    ASSERT_EQ(coordinator.watchedFolderCount(), 1);
    QSignalSpy told(&coordinator, &HBFileCoordinator::foldersNotWatched);
    coordinator.watcher()->setWatchLimit(1);

    const QString movedWhileUnwatched = userFile(QStringLiteral("Second/b.txt"));
    const QString followedLater = userFile(QStringLiteral("Third/c.txt"));
    PasteboardItem *second = addFileItem(movedWhileUnwatched);
    PasteboardItem *third = addFileItem(followedLater);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return told.count() == 1; }));
    EXPECT_EQ(told.first().at(0).toInt(), 2);
    EXPECT_TRUE(told.first().at(1).toBool()) << "the limit was the reason";
    EXPECT_EQ(coordinator.unwatchedFolderCount(), 2);
    addFileItem(userFile(QStringLiteral("Fourth/d.txt")));
    QCoreApplication::processEvents();
    EXPECT_EQ(told.count(), 1) << "said once";

    // Not seen as it happens; found when used.
    const QString secondNow = TestSupport::home() + QStringLiteral("/Second/b renamed.txt");
    ASSERT_TRUE(QFile::rename(movedWhileUnwatched, secondNow));
    EXPECT_EQ(second->resolveUserFile().path, secondNow);

    coordinator.watcher()->setWatchLimit(-1);
    coordinator.retryUnwatchedFolders();
    EXPECT_EQ(coordinator.unwatchedFolderCount(), 0);
    EXPECT_EQ(coordinator.watchedFolderCount(), 4);
    const QString thirdNow = TestSupport::home() + QStringLiteral("/Third/c renamed.txt");
    ASSERT_TRUE(QFile::rename(followedLater, thirdNow));
    EXPECT_TRUE(TestSupport::waitUntil([&] { return third->files().first()->path() == thirdNow; }))
        << "followed by the watch, without being asked";
    EXPECT_EQ(told.count(), 1);
}

TEST_F(FileReferences, FilesGoneBeforeTheStartAreMarkedMissingOnceWatchingStarted)
{
    const QString kept = userFile(QStringLiteral("Documents/kept.txt"));
    const QString gone = userFile(QStringLiteral("Documents/gone.txt"));
    PasteboardItem *keptItem = addFileItem(kept);
    PasteboardItem *goneItem = addFileItem(gone);
    ASSERT_TRUE(QFile::remove(gone));
    EXPECT_FALSE(goneItem->hasMissingFile()) << "nobody looked yet";
    HBFileCoordinator::shared().start();
    ASSERT_TRUE(TestSupport::waitUntil([] { return !HBFileCoordinator::shared().isRechecking(); }));
    EXPECT_TRUE(goneItem->hasMissingFile());
    EXPECT_FALSE(keptItem->hasMissingFile());
}

} // namespace
