// SPDX-License-Identifier: GPL-3.0-or-later
#include "HBObjectStore.h"
#include "HBObjectContext.h"
#include "HBPaths.h"
#include "HBStoreSchema.h"
#include "PasteboardFile.h"
#include "PasteboardItem.h"
#include "PasteboardType.h"
#include "StoreTestSupport.h"
#include "TestSupport.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QThread>

#include <sqlite3.h>

#include <atomic>
#include <future>
#include <memory>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using StoreTestSupport::queryFile;

namespace {

HBObjectContext *mainContext()
{
    return HBObjectStore::shared()->defaultContext();
}

PasteboardItem *makeItem(const QString &title, int order, const QDateTime &date = {})
{
    PasteboardItem *item = PasteboardItem::create();
    item->setTitle(title);
    item->setOrder(order);
    item->setDate(date);
    return item;
}

QList<qint64> idsOf(const QList<PasteboardItem *> &items)
{
    QList<qint64> ids;
    for (const PasteboardItem *item : items)
        ids.append(item ? item->objectID().rowId : 0);
    return ids;
}

QStringList titles(const QList<PasteboardItem *> &items)
{
    QStringList result;
    for (const PasteboardItem *item : items)
        result.append(item->title());
    return result;
}

// Runs `work` on a thread of its own and spins the main event loop until it is done, so
// that whatever the thread queues to the main thread is delivered meanwhile.
void runOnWorker(const std::function<void()> &work)
{
    std::unique_ptr<QThread> thread(QThread::create(work));
    thread->start();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return thread->isFinished(); }));
    thread->wait();
}

} // namespace

using ObjectStoreTest = StoreTest;

// The shelf's order: `order` ascending, then `date` descending; an item without a date
// comes after the dated ones of its order. Checked on unsaved objects (sorted in memory) and
// on stored rows read by a fresh context (sorted by SQLite): both must agree.
TEST_F(ObjectStoreTest, ListsItemsByOrderThenNewestFirst)
{
    const QDateTime d1 = QDateTime::fromMSecsSinceEpoch(1'000'000, Qt::UTC);
    const QDateTime d2 = d1.addSecs(60);
    makeItem(QStringLiteral("order2"), 2, d2);
    makeItem(QStringLiteral("order1/d1"), 1, d1);
    makeItem(QStringLiteral("order1/nil"), 1);
    makeItem(QStringLiteral("order0"), 0, d1);
    makeItem(QStringLiteral("order1/d2"), 1, d2);
    const QStringList expected{QStringLiteral("order0"), QStringLiteral("order1/d2"),
        QStringLiteral("order1/d1"), QStringLiteral("order1/nil"), QStringLiteral("order2")};

    // The ids alone come in the same order, read from the store or, with unsaved changes,
    // from memory; the items made from them afterwards are the context's own.
    const auto checkIds = [](HBObjectContext *context, const char *what) {
        SCOPED_TRACE(what);
        QString error;
        const QList<qint64> ids = context->fetchItemIDs(&error);
        EXPECT_TRUE(error.isEmpty()) << qPrintable(error);
        const QList<PasteboardItem *> items = context->fetchItems();
        EXPECT_EQ(ids, idsOf(items));
        EXPECT_EQ(context->itemsWithIDs(ids), items);
    };

    EXPECT_EQ(titles(mainContext()->fetchItems()), expected) << "unsaved, in the main context";
    checkIds(mainContext(), "unsaved");
    ASSERT_TRUE(mainContext()->saveAndWait());
    EXPECT_EQ(titles(mainContext()->fetchItems()), expected) << "saved, in the main context";
    checkIds(mainContext(), "saved");
    auto fresh = HBObjectStore::shared()->newContext();
    const QList<qint64> freshIds = fresh->fetchItemIDs();
    EXPECT_EQ(titles(fresh->itemsWithIDs(freshIds)), expected)
        << "saved, made from the ids by a fresh context";
    EXPECT_EQ(titles(fresh->fetchItems()), expected) << "saved, read by a fresh context";

    // A saved item moved by an unsaved change sorts by its new place.
    mainContext()->fetchItems().constLast()->setOrder(-1);
    EXPECT_EQ(titles(mainContext()->fetchItems()).first(), QStringLiteral("order2"));
    checkIds(mainContext(), "moved in memory");
}

// Items made from ids: the objects in memory as they are (unsaved ones by their temporary
// id), the others read together; no object for an id without a row.
TEST_F(ObjectStoreTest, ItemsFromIdsKeepOneObjectPerRow)
{
    PasteboardItem *kept = makeItem(QStringLiteral("kept"), 0);
    makeItem(QStringLiteral("stored"), 1);
    ASSERT_TRUE(mainContext()->saveAndWait());
    kept->setIconIsPending(true);
    PasteboardItem *unsaved = makeItem(QStringLiteral("unsaved"), 2);
    const QList<qint64> ids = mainContext()->fetchItemIDs();
    ASSERT_EQ(ids.size(), 3);
    EXPECT_TRUE(unsaved->objectID().isTemporary());

    const QList<PasteboardItem *> items
        = mainContext()->itemsWithIDs({ids.at(1), ids.at(0), ids.at(1) + 1000, 0, ids.at(2)});
    ASSERT_EQ(items.size(), 5);
    EXPECT_EQ(titles({items.at(0), items.at(1), items.at(4)}),
        (QStringList{QStringLiteral("stored"), QStringLiteral("kept"), QStringLiteral("unsaved")}));
    EXPECT_EQ(items.at(1), kept);
    EXPECT_TRUE(items.at(1)->iconIsPending());
    EXPECT_EQ(items.at(2), nullptr);
    EXPECT_EQ(items.at(3), nullptr);
    EXPECT_EQ(items.at(4), unsaved);
    EXPECT_EQ(mainContext()->objectWithID<PasteboardItem>({HBEntity::Item, ids.at(1)}), items.at(0));

    // Deleted and not saved yet: no longer listed.
    ASSERT_TRUE(mainContext()->deleteObject(kept));
    EXPECT_EQ(mainContext()->fetchItemIDs(), (QList<qint64>{ids.at(1), unsaved->objectID().rowId}));
}

TEST_F(ObjectStoreTest, FetchAndCountIncludeUnsavedInsertsAndSkipDeletions)
{
    HBObjectContext *context = mainContext();
    PasteboardItem *saved = makeItem(QStringLiteral("saved"), 0);
    ASSERT_TRUE(context->saveAndWait());
    EXPECT_EQ(context->countItems(), 1);

    PasteboardItem *fresh = makeItem(QStringLiteral("fresh"), 1);
    EXPECT_EQ(context->countItems(), 2);
    EXPECT_EQ(context->fetchItems(), (QList<PasteboardItem *>{saved, fresh}));
    EXPECT_EQ(context->countItems(), 2);
    // Nothing of the unsaved insert is in the file yet.
    EXPECT_EQ(
        queryFile(HBPaths::storeFile(), QStringLiteral("SELECT count(*) FROM PasteboardItem")).toInt(), 1);

    ASSERT_TRUE(context->deleteObject(saved));
    EXPECT_FALSE(context->deleteObject(saved));
    EXPECT_EQ(context->countItems(), 1);
    EXPECT_EQ(context->fetchItems(), QList<PasteboardItem *>{fresh});

    // An object that was never saved leaves without a trace.
    ASSERT_TRUE(context->deleteObject(fresh));
    EXPECT_EQ(context->countItems(), 0);
    ASSERT_TRUE(context->saveAndWait());
    EXPECT_FALSE(context->hasChanges());
    EXPECT_EQ(
        queryFile(HBPaths::storeFile(), QStringLiteral("SELECT count(*) FROM PasteboardItem")).toInt(), 0);
}

TEST_F(ObjectStoreTest, KeepsOneObjectPerRowWithItsMemoryState)
{
    PasteboardItem *item = makeItem(QStringLiteral("one"), 0);
    ASSERT_TRUE(mainContext()->saveAndWait());
    item->setIconIsPending(true);
    const HBObjectID id = item->objectID();
    EXPECT_FALSE(id.isTemporary());

    EXPECT_EQ(mainContext()->fetchItems(), QList<PasteboardItem *>{item});
    EXPECT_EQ(mainContext()->objectWithID<PasteboardItem>(id), item);
    EXPECT_TRUE(mainContext()->fetchItems().first()->iconIsPending());
    // Another context has its own object for the row.
    auto other = HBObjectStore::shared()->newContext();
    PasteboardItem *copy = other->objectWithID<PasteboardItem>(id);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, item);
    EXPECT_EQ(copy->title(), QStringLiteral("one"));
    EXPECT_EQ(other->objectWithID({HBEntity::Item, id.rowId + 100}), nullptr);
}

// What a list shows of an item and what a drag takes from it, as text.
QString describe(PasteboardItem *item)
{
    const auto type = [item](const PasteboardType *t) {
        if (!t)
            return QStringLiteral("none");
        QString text = t->type() + u'=' + QString::fromUtf8(t->data());
        if (t->data().isNull())
            text += QStringLiteral("(null)");
        if (t->item() != item)
            text += QStringLiteral("(apart)");
        return text;
    };
    QString text
        = item->title() + QStringLiteral(" main ") + type(item->mainType()) + QStringLiteral(" types");
    for (const PasteboardType *t : item->types())
        text += u' ' + type(t);
    return text;
}

// A list fetch that reads the representations with the items gives what reading them item
// by item gives, the bytes included (read when first asked), keeps one object per row, and
// respects what the context changed in memory and has not saved.
TEST_F(ObjectStoreTest, PrefetchedRepresentationsMatchTheOnesReadOnDemand)
{
    const auto addType = [](PasteboardItem *item, const char *name, const QByteArray &data) {
        PasteboardType *type = PasteboardType::create();
        type->setType(QString::fromLatin1(name));
        type->setData(data);
        item->addTypesObject(type);
        return type;
    };
    PasteboardItem *apart = makeItem(QStringLiteral("apart"), 0);
    PasteboardType *main = PasteboardType::create();
    main->setType(QStringLiteral("NSStringPboardType"));
    main->setData("main text");
    apart->setMainType(main);
    addType(apart, "NSStringPboardType", "text");
    addType(apart, "public.empty", QByteArray(""));
    const PasteboardType *moved = addType(apart, "public.moved", "moves");
    PasteboardItem *inTypes = makeItem(QStringLiteral("inTypes"), 1);
    inTypes->setMainType(addType(inTypes, "NSFilenamesPboardType", "<plist/>"));
    const PasteboardType *gone = addType(inTypes, "public.gone", "goes");
    makeItem(QStringLiteral("bare"), 2);
    ASSERT_TRUE(mainContext()->saveAndWait());
    const HBObjectID movedId = moved->objectID();
    const HBObjectID goneId = gone->objectID();

    auto onDemand = HBObjectStore::shared()->newContext();
    QStringList expected;
    for (PasteboardItem *item : onDemand->fetchItems())
        expected.append(describe(item));
    ASSERT_EQ(expected.size(), 3);
    EXPECT_EQ(expected.at(0),
        QStringLiteral("apart main NSStringPboardType=main text(apart) types NSStringPboardType=text "
                       "public.empty= public.moved=moves"));

    auto prefetching = HBObjectStore::shared()->newContext();
    const QList<PasteboardItem *> items = prefetching->fetchItems(true);
    QStringList described;
    for (PasteboardItem *item : items)
        described.append(describe(item));
    EXPECT_EQ(described, expected);
    EXPECT_EQ(prefetching->fetchItems(true), items) << "one object per row";
    EXPECT_EQ(prefetching->objectWithID(items.at(0)->types().at(0)->objectID()), items.at(0)->types().at(0));

    // Changes in memory, made before the lists were read, decide over the stored rows.
    auto changed = HBObjectStore::shared()->newContext();
    PasteboardItem *target = changed->objectWithID<PasteboardItem>(items.at(1)->objectID());
    changed->objectWithID<PasteboardType>(movedId)->setItem(target);
    ASSERT_TRUE(changed->deleteObject(changed->objectWithID(goneId)));
    QStringList lists;
    for (PasteboardItem *item : changed->fetchItems(true)) {
        QStringList names;
        for (const PasteboardType *type : item->types())
            names.append(type->type());
        lists.append(item->title() + u':' + names.join(u','));
    }
    EXPECT_EQ(lists,
        (QStringList{QStringLiteral("apart:NSStringPboardType,public.empty"),
            QStringLiteral("inTypes:NSFilenamesPboardType,public.moved"), QStringLiteral("bare:")}));

    // Bytes read on first use are saved only when changed; a change of the name keeps them.
    PasteboardType *renamed = prefetching->fetchItems(true).at(0)->types().at(0);
    renamed->setType(QStringLiteral("public.utf8-plain-text"));
    PasteboardType *rewritten = prefetching->fetchItems(true).at(0)->types().at(1);
    rewritten->setData("now with bytes");
    ASSERT_TRUE(prefetching->saveAndWait());
    auto reread = HBObjectStore::shared()->newContext();
    const QList<PasteboardType *> back = reread->fetchItems().at(0)->types();
    ASSERT_EQ(back.size(), 3);
    EXPECT_EQ(back.at(0)->type(), QStringLiteral("public.utf8-plain-text"));
    EXPECT_EQ(back.at(0)->data(), QByteArray("text"));
    EXPECT_EQ(back.at(1)->data(), QByteArray("now with bytes"));
}

// Reading the representations and file records of many items at once (as a drag of many
// rows does) gives what reading them item by item gives, keeps one object per row, reads
// the bytes of the type asked for only, and leaves lists already in memory, and what the
// context changed and has not saved, as they are.
TEST_F(ObjectStoreTest, ChildrenOfManyItemsReadTogetherMatchTheOnesReadOnDemand)
{
    const auto addType = [](PasteboardItem *item, const char *name, const QByteArray &data) {
        PasteboardType *type = PasteboardType::create();
        type->setType(QString::fromLatin1(name));
        type->setData(data);
        item->addTypesObject(type);
        return type;
    };
    const auto addFile = [](PasteboardItem *item, const QString &path) {
        PasteboardFile *file = PasteboardFile::create();
        file->setPath(path);
        item->addFilesObject(file);
        return file;
    };
    PasteboardItem *files = makeItem(QStringLiteral("files"), 0);
    files->setMainType(addType(files, "NSFilenamesPboardType", "<plist>files</plist>"));
    addType(files, "public.jpeg", "a picture");
    addFile(files, QStringLiteral("/tmp/a.txt"));
    addFile(files, QStringLiteral("/tmp/b.txt"));
    PasteboardItem *text = makeItem(QStringLiteral("text"), 1);
    text->setMainType(addType(text, "NSStringPboardType", "text"));
    const PasteboardFile *textFile = addFile(text, QStringLiteral("/tmp/text.txt"));
    makeItem(QStringLiteral("bare"), 2);
    ASSERT_TRUE(mainContext()->saveAndWait());
    const HBObjectID movingFile = textFile->objectID();

    const auto describeAll = [](const QList<PasteboardItem *> &items) {
        QStringList lines;
        for (PasteboardItem *item : items) {
            QString line = describe(item) + QStringLiteral(" files");
            for (const PasteboardFile *file : item->files())
                line += u' ' + file->path();
            lines.append(line);
        }
        return lines;
    };
    auto onDemand = HBObjectStore::shared()->newContext();
    const QStringList expected = describeAll(onDemand->fetchItems());
    ASSERT_EQ(expected.size(), 3);
    EXPECT_EQ(expected.at(0),
        QStringLiteral("files main NSFilenamesPboardType=<plist>files</plist> types "
                       "NSFilenamesPboardType=<plist>files</plist> public.jpeg=a picture files /tmp/a.txt "
                       "/tmp/b.txt"));

    auto together = HBObjectStore::shared()->newContext();
    const QList<PasteboardItem *> items = together->fetchItems();
    together->prefetchChildren(items, QStringLiteral("NSFilenamesPboardType"));
    // Another program changes every representation's bytes now: those not read with the
    // lists are read from the store when first asked, so they show the change.
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(HBObjectStore::shared()->path().toUtf8().constData(), &db), SQLITE_OK);
    sqlite3_exec(
        db, "UPDATE PasteboardType SET data = CAST(data || ' (later)' AS BLOB)", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    QStringList later = expected;
    later[0].replace(QStringLiteral("a picture"), QStringLiteral("a picture (later)"));
    later[1].replace(QStringLiteral("=text"), QStringLiteral("=text (later)"));
    EXPECT_EQ(describeAll(items), later) << "the file list's bytes came with the lists, the others later";
    EXPECT_EQ(together->objectWithID(items.at(0)->files().at(0)->objectID()), items.at(0)->files().at(0))
        << "one object per row";

    // In memory: a file record moved to another item, and an item whose files were read
    // and changed before; both keep what the context holds.
    auto changed = HBObjectStore::shared()->newContext();
    const QList<PasteboardItem *> mine = changed->fetchItems();
    ASSERT_EQ(mine.size(), 3);
    PasteboardFile *added = PasteboardFile::create(changed.get());
    added->setPath(QStringLiteral("/tmp/new.txt"));
    mine.at(0)->addFilesObject(added);
    changed->objectWithID<PasteboardFile>(movingFile)->setItem(mine.at(2));
    changed->prefetchChildren(mine);
    QStringList paths;
    for (PasteboardItem *item : mine) {
        QStringList names;
        for (const PasteboardFile *file : item->files())
            names.append(file->path());
        paths.append(item->title() + u':' + names.join(u','));
    }
    EXPECT_EQ(paths,
        (QStringList{QStringLiteral("files:/tmp/a.txt,/tmp/b.txt,/tmp/new.txt"), QStringLiteral("text:"),
            QStringLiteral("bare:/tmp/text.txt")}));
}

// Everything saved comes back after a restart, in tables and columns that the sqlite3 tool
// reads by the entities' names.
TEST_F(ObjectStoreTest, ReadsBackWhatWasSavedAfterRestart)
{
    const QDateTime date = QDateTime::fromMSecsSinceEpoch(1'765'432'100'123, Qt::UTC);
    PasteboardItem *item = makeItem(QStringLiteral("Report.pdf"), 40000, date);
    item->setImagePath(QStringLiteral("/thumbs/a.png"));
    PasteboardType *main = PasteboardType::create();
    main->setType(QStringLiteral("NSPDFPboardType"));
    main->setData(QByteArray("%PDF-1.4", 8));
    item->setMainType(main);
    for (const char *name : {"NSStringPboardType", "public.file-url"}) {
        PasteboardType *type = PasteboardType::create();
        type->setType(QString::fromLatin1(name));
        type->setData(QByteArray(""));
        item->addTypesObject(type);
    }
    PasteboardFile *file = PasteboardFile::create();
    file->setPath(QStringLiteral("/home/user/Report.pdf"));
    file->setIsRemovable(false);
    file->setBookmarkData(QByteArray("\x01\x00\x02", 3));
    item->addFilesObject(file);
    EXPECT_EQ(item->order(), 32767) << "16-bit order saturates";
    ASSERT_TRUE(mainContext()->saveAndWait());

    HBObjectStore::shared()->close();
    const QString file_ = HBPaths::storeFile();
    EXPECT_EQ(queryFile(file_, QStringLiteral("PRAGMA user_version")).toInt(), HBStoreSchema::currentVersion);
    EXPECT_EQ(queryFile(file_, QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));
    EXPECT_EQ(
        queryFile(file_, QStringLiteral("SELECT title || ' ' || \"order\" FROM PasteboardItem")).toString(),
        QStringLiteral("Report.pdf 32767"));
    EXPECT_EQ(queryFile(file_,
                  QStringLiteral("SELECT count(*) FROM PasteboardType t JOIN PasteboardItem i "
                                 "ON t.item = i.id OR t.id = i.mainType"))
                  .toInt(),
        3);
    EXPECT_EQ(
        queryFile(file_, QStringLiteral("SELECT path FROM PasteboardFile WHERE isRemovable = 0")).toString(),
        QStringLiteral("/home/user/Report.pdf"));

    ASSERT_TRUE(HBObjectStore::shared()->setup());
    const QList<PasteboardItem *> items = mainContext()->fetchItems();
    ASSERT_EQ(items.size(), 1);
    PasteboardItem *back = items.first();
    EXPECT_EQ(back->title(), QStringLiteral("Report.pdf"));
    EXPECT_EQ(back->date(), date);
    EXPECT_EQ(back->order(), 32767);
    EXPECT_EQ(back->imagePath(), QStringLiteral("/thumbs/a.png"));
    EXPECT_TRUE(back->path().isNull());
    ASSERT_NE(back->mainType(), nullptr);
    EXPECT_EQ(back->mainType()->type(), QStringLiteral("NSPDFPboardType"));
    EXPECT_EQ(back->mainType()->data(), QByteArray("%PDF-1.4"));
    EXPECT_EQ(back->mainType()->item(), nullptr) << "a main type of its own is not one of the types";
    ASSERT_EQ(back->types().size(), 2);
    EXPECT_EQ(back->types().at(0)->type(), QStringLiteral("NSStringPboardType"));
    EXPECT_EQ(back->types().at(1)->item(), back);
    EXPECT_FALSE(back->types().at(1)->data().isNull()) << "empty data is kept as data";
    ASSERT_EQ(back->files().size(), 1);
    PasteboardFile *fileBack = back->files().first();
    EXPECT_EQ(fileBack->path(), QStringLiteral("/home/user/Report.pdf"));
    EXPECT_FALSE(fileBack->isRemovable());
    EXPECT_FALSE(fileBack->isAlias());
    EXPECT_EQ(fileBack->bookmarkData(), QByteArray("\x01\x00\x02", 3));
    EXPECT_EQ(fileBack->item(), back);
}

TEST_F(ObjectStoreTest, NewRecordsTakeTheModelDefaults)
{
    PasteboardFile *file = PasteboardFile::create();
    EXPECT_TRUE(file->isRemovable());
    EXPECT_FALSE(file->isAlias());
    EXPECT_TRUE(file->isInserted());
    PasteboardItem *item = PasteboardItem::create();
    EXPECT_EQ(item->order(), 0);
    EXPECT_FALSE(item->date().isValid());
    EXPECT_TRUE(item->types().isEmpty());
    EXPECT_EQ(item->mainType(), nullptr);
}

// Deleting an item takes its representations (its types and a main type of its own) and
// its file records with it, in memory and in the file.
TEST_F(ObjectStoreTest, DeletingAnItemDeletesWhatItOwns)
{
    PasteboardItem *keep = makeItem(QStringLiteral("keep"), 0);
    PasteboardType *keptType = PasteboardType::create();
    keep->addTypesObject(keptType);
    PasteboardItem *gone = makeItem(QStringLiteral("gone"), 1);
    gone->setMainType(PasteboardType::create());
    gone->addTypesObject(PasteboardType::create());
    gone->addFilesObject(PasteboardFile::create());
    ASSERT_TRUE(mainContext()->saveAndWait());

    // Delete through a context that has not read the relationships yet.
    HBObjectStore::shared()->setup();
    PasteboardItem *loaded = mainContext()->fetchItems().last();
    ASSERT_EQ(loaded->title(), QStringLiteral("gone"));
    ASSERT_TRUE(loaded->deleteEntityIgnoringFiles(true));
    EXPECT_TRUE(loaded->isDeleted());
    ASSERT_TRUE(mainContext()->saveAndWait());
    EXPECT_EQ(loaded->managedObjectContext(), nullptr);

    const QString path = HBPaths::storeFile();
    EXPECT_EQ(queryFile(path, QStringLiteral("SELECT count(*) FROM PasteboardItem")).toInt(), 1);
    EXPECT_EQ(queryFile(path, QStringLiteral("SELECT count(*) FROM PasteboardType")).toInt(), 1);
    EXPECT_EQ(queryFile(path, QStringLiteral("SELECT count(*) FROM PasteboardFile")).toInt(), 0);
    EXPECT_EQ(mainContext()->countForFetchRequest(PasteboardType::fetchRequest()), 1);
}

// A deletion whose save the store refused is taken back: the item and what it owns are read
// again as stored, and the next save, of something else, leaves them in the file.
TEST_F(ObjectStoreTest, DiscardedDeletionIsReadAgainAndNeverSaved)
{
    HBObjectContext *context = mainContext();
    PasteboardItem *item = makeItem(QStringLiteral("kept"), 0);
    // A main representation of its own, beside the one in its types.
    PasteboardType *main = PasteboardType::create();
    main->setType(QStringLiteral("NSStringPboardType"));
    item->setMainType(main);
    PasteboardType *listed = PasteboardType::create();
    item->addTypesObject(listed);
    PasteboardFile *file = PasteboardFile::create();
    file->setPath(QStringLiteral("/data/kept.txt"));
    item->addFilesObject(file);
    PasteboardItem *other = makeItem(QStringLiteral("other"), 1);
    ASSERT_TRUE(context->saveAndWait());
    const HBObjectID id = item->objectID();

    TestSupport::ExclusiveStoreLock lock;
    ASSERT_TRUE(lock.hold(HBObjectStore::shared()->path()));
    ASSERT_TRUE(item->deleteEntityIgnoringFiles(true));
    ASSERT_FALSE(context->saveAndWait());

    EXPECT_FALSE(context->discardDeletion(nullptr));
    EXPECT_FALSE(context->discardDeletion(other)) << "not deleted";
    EXPECT_FALSE(context->discardDeletion(listed)) << "owned: its item's deletion is what to take back";
    EXPECT_TRUE(context->discardDeletion(item));
    EXPECT_FALSE(context->discardDeletion(item)) << "taken back already";
    EXPECT_FALSE(context->hasChanges());
    lock.release();

    const QList<PasteboardItem *> items = context->fetchItems();
    EXPECT_EQ(titles(items), (QStringList{"kept", "other"}));
    PasteboardItem *again = context->objectWithID<PasteboardItem>(id);
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, item) << "read again, not the object that was deleted";
    EXPECT_FALSE(again->isDeleted());
    EXPECT_EQ(again->types().size(), 1);
    ASSERT_NE(again->mainType(), nullptr);
    EXPECT_EQ(again->mainType()->type(), QStringLiteral("NSStringPboardType"));
    ASSERT_EQ(again->files().size(), 1);
    EXPECT_EQ(again->files().first()->path(), QStringLiteral("/data/kept.txt"));

    other->setTitle(QStringLiteral("renamed"));
    ASSERT_TRUE(context->saveAndWait());
    const QString path = HBPaths::storeFile();
    EXPECT_EQ(queryFile(path, QStringLiteral("SELECT count(*) FROM PasteboardItem")).toInt(), 2);
    EXPECT_EQ(queryFile(path, QStringLiteral("SELECT count(*) FROM PasteboardType")).toInt(), 2);
    EXPECT_EQ(queryFile(path, QStringLiteral("SELECT count(*) FROM PasteboardFile")).toInt(), 1);

    // An item never saved left at once: there is nothing to take back.
    PasteboardItem *fresh = makeItem(QStringLiteral("fresh"), 2);
    ASSERT_TRUE(fresh->deleteEntity());
    EXPECT_FALSE(context->discardDeletion(fresh));
}

// Grouping moves file records onto a new item before the old one is deleted: the records
// must follow the move and survive the deletion.
TEST_F(ObjectStoreTest, MovedFileRecordsSurviveTheirOldItem)
{
    PasteboardItem *old = makeItem(QStringLiteral("old"), 0);
    PasteboardFile *file = PasteboardFile::create();
    file->setPath(QStringLiteral("/tmp/a.txt"));
    old->addFilesObject(file);
    ASSERT_TRUE(mainContext()->saveAndWait());

    PasteboardItem *stack = makeItem(QStringLiteral("stack"), 0);
    stack->addFilesObject(file);
    EXPECT_TRUE(old->files().isEmpty());
    EXPECT_EQ(file->item(), stack);
    ASSERT_TRUE(old->deleteEntityIgnoringFiles(true));
    ASSERT_TRUE(mainContext()->saveAndWait());

    HBObjectStore::shared()->setup();
    const QList<PasteboardItem *> items = mainContext()->fetchItems();
    ASSERT_EQ(items.size(), 1);
    ASSERT_EQ(items.first()->files().size(), 1);
    EXPECT_EQ(items.first()->files().first()->path(), QStringLiteral("/tmp/a.txt"));
}

// A worker thread works in a context of its own; once its save has been merged, the main
// context's objects show the change (before anything the worker queued afterwards runs),
// and keep their in-memory state and their own unsaved changes.
TEST_F(ObjectStoreTest, WorkerSaveIsMergedIntoTheMainContextBeforeLaterMainThreadWork)
{
    PasteboardItem *item = makeItem(QStringLiteral("before"), 3);
    PasteboardType *oldMain = PasteboardType::create();
    oldMain->setType(QStringLiteral("NSStringPboardType"));
    item->setMainType(oldMain);
    PasteboardItem *doomed = makeItem(QStringLiteral("doomed"), 4);
    ASSERT_TRUE(mainContext()->saveAndWait());
    ASSERT_TRUE(item->files().isEmpty()); // the list is in memory, so the merge must extend it
    item->setIconIsPending(true);
    item->setOrder(7); // unsaved here; the worker's save must not undo it

    const HBObjectID id = item->objectID();
    const HBObjectID doomedId = doomed->objectID();
    std::atomic<bool> sawChanges{false};
    bool seenBeforeNotification = false;
    runOnWorker([&] {
        auto context = HBObjectStore::shared()->newContext();
        auto *copy = context->objectWithID<PasteboardItem>(id);
        ASSERT_NE(copy, nullptr);
        copy->setTitle(QStringLiteral("after"));
        PasteboardFile *file = PasteboardFile::create(context.get());
        file->setPath(QStringLiteral("/data/after.txt"));
        copy->addFilesObject(file);
        PasteboardType *newMain = PasteboardType::create(context.get());
        newMain->setType(QStringLiteral("NSFilenamesPboardType"));
        copy->addTypesObject(newMain);
        copy->setMainType(newMain);
        ASSERT_TRUE(context->deleteObject(context->objectWithID(doomedId)));
        ASSERT_TRUE(context->saveAndWait());
        // What the file manager does next: hand over to the main thread.
        QMetaObject::invokeMethod(
            qApp,
            [&, item] {
                seenBeforeNotification
                    = item->title() == QStringLiteral("after") && item->files().size() == 1;
                sawChanges = true;
            },
            Qt::QueuedConnection);
    });
    ASSERT_TRUE(TestSupport::waitUntil([&] { return sawChanges.load(); }));
    EXPECT_TRUE(seenBeforeNotification);

    EXPECT_EQ(mainContext()->objectWithID<PasteboardItem>(id), item);
    EXPECT_EQ(item->title(), QStringLiteral("after"));
    ASSERT_EQ(item->files().size(), 1);
    EXPECT_EQ(item->files().first()->path(), QStringLiteral("/data/after.txt"));
    EXPECT_EQ(item->files().first()->item(), item);
    ASSERT_NE(item->mainType(), nullptr);
    EXPECT_EQ(item->mainType()->type(), QStringLiteral("NSFilenamesPboardType"));
    EXPECT_EQ(item->types(), QList<PasteboardType *>{item->mainType()});
    EXPECT_TRUE(item->iconIsPending());
    EXPECT_EQ(item->order(), 7);
    EXPECT_EQ(mainContext()->fetchItems(), QList<PasteboardItem *>{item});
    EXPECT_EQ(mainContext()->countItems(), 1);

    ASSERT_TRUE(mainContext()->saveAndWait());
    EXPECT_EQ(queryFile(HBPaths::storeFile(), QStringLiteral("SELECT title || \"order\" FROM PasteboardItem"))
                  .toString(),
        QStringLiteral("after7"));
}

// Between a worker's commit and the merge that follows it, the main thread may already read
// the new rows (the shelf draws meanwhile): the merge must still give them to their item,
// whose lists were read before the commit.
TEST_F(ObjectStoreTest, RowsReadBeforeTheirMergeStillJoinTheirItem)
{
    PasteboardItem *item = makeItem(QStringLiteral("note"), 0);
    ASSERT_TRUE(mainContext()->saveAndWait());
    ASSERT_TRUE(item->files().isEmpty());
    ASSERT_TRUE(item->types().isEmpty());

    const HBObjectID id = item->objectID();
    HBObjectID fileId;
    HBObjectID typeId;
    // A plain thread, joined without running the event loop: the merge stays queued.
    std::thread worker([&] {
        auto context = HBObjectStore::shared()->newContext();
        auto *copy = context->objectWithID<PasteboardItem>(id);
        PasteboardFile *file = PasteboardFile::create(context.get());
        file->setPath(QStringLiteral("/data/note.txt"));
        copy->addFilesObject(file);
        PasteboardType *type = PasteboardType::create(context.get());
        type->setType(QStringLiteral("NSFilenamesPboardType"));
        copy->addTypesObject(type);
        if (context->saveAndWait()) {
            fileId = file->objectID();
            typeId = type->objectID();
        }
    });
    worker.join();
    ASSERT_FALSE(fileId.isNull());
    ASSERT_NE(mainContext()->objectWithID(fileId), nullptr);
    ASSERT_NE(mainContext()->objectWithID(typeId), nullptr);

    QCoreApplication::processEvents();

    ASSERT_EQ(item->files().size(), 1);
    EXPECT_EQ(item->files().first()->objectID(), fileId);
    ASSERT_EQ(item->types().size(), 1);
    EXPECT_EQ(item->types().first()->objectID(), typeId);
}

// The file manager's clean-up asks for records by path on its own thread.
TEST_F(ObjectStoreTest, FindsFileRecordsByPathFromAWorkerThread)
{
    const QString path = QStringLiteral("/store/Kelvora Files/x/a b.txt");
    for (int i = 0; i < 2; ++i) {
        PasteboardItem *item = makeItem(QStringLiteral("item"), i);
        PasteboardFile *file = PasteboardFile::create();
        file->setPath(i == 0 ? path : QStringLiteral("/elsewhere.txt"));
        item->addFilesObject(file);
    }
    ASSERT_TRUE(mainContext()->saveAndWait());
    PasteboardFile *unsaved = PasteboardFile::create();
    unsaved->setPath(path);
    EXPECT_EQ(mainContext()->fetchFilesWithPath(path).size(), 2)
        << "the main context sees its unsaved record";

    QList<qint64> idsFromStore;
    int fromContext = -1;
    int missing = -1;
    runOnWorker([&] {
        idsFromStore = HBObjectStore::shared()->fileIDsWithPath(path).value_or(QList<qint64>{-1, -1});
        auto context = HBObjectStore::shared()->newContext();
        const QList<PasteboardFile *> files = context->fetchFilesWithPath(path);
        fromContext = int(files.size());
        missing = int(context->fetchFilesWithPath(QStringLiteral("/nowhere")).size());
    });
    EXPECT_EQ(idsFromStore.size(), 1);
    EXPECT_EQ(fromContext, 1);
    EXPECT_EQ(missing, 0);
}

// The pages a long list was read through are given back on request (the program does so
// once its start-up reads are done); the list reads the same afterwards.
TEST_F(ObjectStoreTest, GivesBackTheCachedPagesOfALongRead)
{
    constexpr int count = 2000;
    for (int i = 0; i < count; ++i)
        makeItem(QStringLiteral("A title long enough to fill a few pages, number %1").arg(i), i);
    ASSERT_TRUE(mainContext()->saveAndWait());
    // A fresh connection, whose cache holds only what the fetch reads.
    ASSERT_TRUE(HBObjectStore::shared()->setup());
    ASSERT_EQ(mainContext()->fetchItems().size(), count);

    const sqlite3_int64 before = sqlite3_memory_used();
    HBObjectStore::shared()->releaseCachedMemory();
    EXPECT_LT(sqlite3_memory_used(), before - 64 * 1024);

    const QList<PasteboardItem *> again = mainContext()->fetchItems();
    ASSERT_EQ(again.size(), count);
    EXPECT_EQ(again.last()->title(), QStringLiteral("A title long enough to fill a few pages, number 1999"));
}

TEST_F(ObjectStoreTest, SavingWithoutChangesWritesNothing)
{
    QSignalSpy saves(HBObjectStore::shared(), &HBObjectStore::contextDidSave);
    EXPECT_TRUE(mainContext()->saveAndWait());
    mainContext()->save();
    EXPECT_EQ(saves.count(), 0);
    makeItem(QStringLiteral("x"), 0);
    mainContext()->save();
    EXPECT_EQ(saves.count(), 1);
    EXPECT_FALSE(mainContext()->hasChanges());
}

TEST_F(ObjectStoreTest, FetchRequestsByEntityName)
{
    bool ok = false;
    HBFetchRequest request
        = HBFetchRequest::fetchRequestWithEntityName(QStringLiteral("PasteboardFile"), &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(request.entity, HBEntity::File);
    HBFetchRequest::fetchRequestWithEntityName(QStringLiteral("Nothing"), &ok);
    EXPECT_FALSE(ok);

    QString error;
    EXPECT_TRUE(
        mainContext()
            ->executeFetchRequest(PasteboardItem::fetchRequest().sortedBy(QStringLiteral("nope")), &error)
            .isEmpty());
    EXPECT_FALSE(error.isEmpty());
}

// A store file that can't be used is left exactly as it is; the program runs on an empty
// store in memory and can tell the user.
struct UnusableStore
{
    const char *name;
    std::function<void(const QString &path)> make;
};

namespace {

void makeDatabase(const QString &path, const char *sql)
{
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

// A store of ours with 50 items, each with a file record.
void makeStoreWithFiles(const QString &path)
{
    HBObjectStore store;
    ASSERT_TRUE(store.setup(path));
    for (int i = 0; i < 50; ++i) {
        PasteboardItem *item = PasteboardItem::create(store.defaultContext());
        PasteboardFile *file = PasteboardFile::create(store.defaultContext());
        file->setPath(QStringLiteral("/files/%1.txt").arg(i));
        item->addFilesObject(file);
    }
    ASSERT_TRUE(store.defaultContext()->saveAndWait());
}

// Such a store whose index on the files' `path` has a page of random bytes (a seeded
// generator: the same bytes every run).
void makeStoreWithDamagedIndex(const QString &path)
{
    makeStoreWithFiles(path);
    StoreTestSupport::overwriteRootPage(path, QStringLiteral("PasteboardFile_path"));
}

} // namespace

class UnusableStoreTest : public ::testing::TestWithParam<UnusableStore>
{
protected:
    void TearDown() override { HBObjectStore::shared()->close(); }

    // The file is made, optionally checked early as at launch, then set up.
    void expectUntouchedAndInMemory(bool checkedEarly);
};

void UnusableStoreTest::expectUntouchedAndInMemory(bool checkedEarly)
{
    const QString path = HBPaths::storeFile();
    GetParam().make(path);
    const QByteArray before = TestSupport::readFile(path);
    ASSERT_FALSE(before.isEmpty());
    if (checkedEarly)
        HBObjectStore::beginIntegrityCheck();

    if (HBObjectStore::shared()->setup()) {
        // Opened while the check begun at launch still read it: its verdict stops every
        // write, and the file stays as it is.
        ASSERT_TRUE(checkedEarly);
        EXPECT_EQ(HBObjectStore::shared()->waitForVerdict(std::chrono::seconds(20)),
            HBObjectStore::Verdict::Damaged);
        EXPECT_FALSE(HBObjectStore::shared()->keepsItems());
        EXPECT_FALSE(HBObjectStore::shared()->notKeptMessage().isEmpty());
        HBObjectStore::shared()->close();
        EXPECT_EQ(TestSupport::readFile(path), before);
        return;
    }
    EXPECT_TRUE(HBObjectStore::shared()->openError());
    EXPECT_TRUE(HBObjectStore::shared()->openErrorMessage().contains(path));

    // The program goes on working, in memory, including on worker threads.
    PasteboardItem *item = PasteboardItem::create();
    item->setTitle(QStringLiteral("kept in memory"));
    item->addFilesObject(PasteboardFile::create());
    ASSERT_TRUE(mainContext()->saveAndWait());
    int seen = -1;
    runOnWorker([&] { seen = HBObjectStore::shared()->newContext()->countItems(); });
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(mainContext()->fetchItems(), QList<PasteboardItem *>{item});
    ASSERT_TRUE(item->deleteEntity());
    ASSERT_TRUE(mainContext()->saveAndWait());
    HBObjectStore::shared()->close();

    EXPECT_EQ(TestSupport::readFile(path), before);
    for (const char *suffix : {"-wal", "-shm", "-journal"})
        EXPECT_FALSE(QFile::exists(path + QString::fromLatin1(suffix))) << suffix;
}

TEST_P(UnusableStoreTest, IsNeverTouchedAndTheStoreRunsInMemory)
{
    expectUntouchedAndInMemory(false);
}

// The check begun before the application starts reads without leaving anything beside the
// file, and its verdict on a bad file is the one setup() gives.
TEST_P(UnusableStoreTest, IsNeverTouchedWhenCheckedAtLaunch)
{
    expectUntouchedAndInMemory(true);
}

INSTANTIATE_TEST_SUITE_P(Store, UnusableStoreTest,
    ::testing::Values(UnusableStore{"NotADatabase",
                          [](const QString &path) {
                              QByteArray junk(8192, '\0');
                              for (int i = 0; i < junk.size(); ++i)
                                  junk[i] = char((i * 37 + 11) % 251);
                              TestSupport::writeFile(path, junk);
                          }},
        UnusableStore{"TruncatedHeader",
            [](const QString &path) {
                TestSupport::writeFile(path, QByteArray("SQLite format 3\0\x10\0\x01\x01", 21));
            }},
        UnusableStore{"NewerSchema",
            [](const QString &path) {
                makeDatabase(path,
                    "CREATE TABLE PasteboardItem (id INTEGER PRIMARY KEY, title TEXT);"
                    "INSERT INTO PasteboardItem (title) VALUES ('from the future');"
                    "PRAGMA user_version = 99;");
            }},
        UnusableStore{"ForeignTables",
            [](const QString &path) {
                makeDatabase(path, "CREATE TABLE PasteboardItem (id INTEGER PRIMARY KEY, name TEXT);");
            }},
        UnusableStore{"DamagedIndexPage", [](const QString &path) { makeStoreWithDamagedIndex(path); }}),
    [](const ::testing::TestParamInfo<UnusableStore> &row) { return std::string(row.param.name); });

// The check begun at launch stands for setup()'s own only for the file it read, as it still
// is: a file damaged, or another file set up, after it began is checked again.
TEST(StoreSetUp, UsesTheLaunchCheckOnlyForTheFileItRead)
{
    const QString path = HBPaths::storeFile();
    const QString other = QFileInfo(path).absolutePath() + QStringLiteral("/other.sqlite");
    struct Case
    {
        const char *name;
        QString checked;
        std::function<void()> afterCheck;
        bool opens;
    };
    const Case cases[] = {
        {"unchanged", path, [] {}, true},
        {"damaged after the check", path,
            [&] { StoreTestSupport::overwriteRootPage(path, QStringLiteral("PasteboardFile_path")); }, false},
        {"another file checked", other, [] {}, true},
        {"another file checked, this one damaged", other,
            [&] { StoreTestSupport::overwriteRootPage(path, QStringLiteral("PasteboardFile_path")); }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(path);
        makeStoreWithFiles(path);
        HBObjectStore::beginIntegrityCheck(c.checked);
        c.afterCheck();
        HBObjectStore store;
        const bool opened = store.setup(path);
        // A damaged file is refused, or, when it opened while the check still read it, never
        // written.
        store.waitForVerdict(std::chrono::seconds(20));
        EXPECT_EQ(store.keepsItems(), c.opens);
        if (c.opens) {
            EXPECT_TRUE(opened);
            EXPECT_EQ(store.defaultContext()->countItems(), 50);
        }
        store.close();
    }
}

// A FIFO (or any file that is not a regular one) in the place of the store, a journal or
// the seal is never opened: SQLite and the seal's reader would wait for a writer that never
// comes, and with them every later `kelvora` command. The store beside a special seal is
// sound and opens; one that is itself special, or has a special journal, is refused as
// unusable and left alone.
TEST(StoreSetUp, NeverWaitsOnASpecialFile)
{
    const QString path = HBPaths::storeFile();
    struct Case
    {
        const char *suffix;
        bool opens;
    };
    for (const Case &c :
        {Case{"-sealed", true}, Case{"", false}, Case{"-wal", false}, Case{"-journal", false}}) {
        SCOPED_TRACE(std::string("a FIFO at Harbrook.sqlite") + c.suffix);
        for (const char *suffix : {"", "-wal", "-shm", "-journal", "-sealed"})
            QFile::remove(path + QString::fromLatin1(suffix));
        if (*c.suffix)
            makeStoreWithFiles(path);
        HBObjectStore::shared()->close();
        const QByteArray fifo = QFile::encodeName(path + QString::fromLatin1(c.suffix));
        ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);

        auto opened = std::async(std::launch::async, [&path] {
            HBObjectStore::beginIntegrityCheck();
            HBObjectStore store;
            const bool ok = store.setup(path);
            const int items = ok ? store.defaultContext()->countItems() : -1;
            const QString message = store.openErrorMessage();
            store.close();
            return std::make_pair(items, message);
        });
        if (opened.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            // Lets a reader that waits see the end of the FIFO, so that the test ends.
            for (int i = 0;
                 i < 50 && opened.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready;
                 ++i) {
                const int writer = ::open(fifo.constData(), O_WRONLY | O_NONBLOCK);
                if (writer >= 0)
                    ::close(writer);
            }
            ADD_FAILURE() << "setup() waited on the FIFO";
        }
        const auto [items, message] = opened.get();
        EXPECT_EQ(items, c.opens ? 50 : -1);
        if (!c.opens) {
            EXPECT_TRUE(message.contains(QStringLiteral("not a regular file"))) << message.toStdString();
        }
        QFileInfo info(QFile::decodeName(fifo));
        EXPECT_TRUE(info.exists() && !info.isFile()) << "the FIFO stays as it was";
        QFile::remove(QFile::decodeName(fifo));
    }
}

// Every launch checks every page before anything writes to the file: a store with a damaged
// page is never taken as sound, whatever lies beside it, checked early or not. A seal that
// an earlier version left, made for the file exactly as it is now (as damage written below
// the file system would leave it), used to stand for that check.
TEST(StoreSetUp, ChecksEveryPageAtEveryLaunch)
{
    const QString path = HBPaths::storeFile();
    const auto sealAsItIsNow = [&] {
        struct stat info = {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
        QByteArray line = "kelvora-seal-1";
        for (const qint64 field : {qint64(info.st_dev), qint64(info.st_ino), qint64(info.st_size),
                 qint64(info.st_mtim.tv_sec), qint64(info.st_mtim.tv_nsec), qint64(info.st_ctim.tv_sec),
                 qint64(info.st_ctim.tv_nsec), QDateTime::currentSecsSinceEpoch()})
            line += ' ' + QByteArray::number(field);
        ASSERT_TRUE(TestSupport::writeFile(path + QStringLiteral("-sealed"), line + '\n'));
    };
    for (const bool sealed : {false, true}) {
        for (const bool checkedEarly : {false, true}) {
            SCOPED_TRACE(
                std::string(sealed ? "sealed" : "not sealed") + (checkedEarly ? ", checked early" : ""));
            for (const char *suffix : {"", "-wal", "-shm", "-sealed"})
                QFile::remove(path + QString::fromLatin1(suffix));
            makeStoreWithDamagedIndex(path);
            HBObjectStore::shared()->close();
            if (sealed)
                sealAsItIsNow();
            const QByteArray before = TestSupport::readFile(path);
            if (checkedEarly)
                HBObjectStore::beginIntegrityCheck();
            HBObjectStore store;
            store.setup(path);
            store.waitForVerdict(std::chrono::seconds(20));
            EXPECT_FALSE(store.keepsItems());
            EXPECT_FALSE(store.seal());
            store.close();
            EXPECT_EQ(TestSupport::readFile(path), before);
        }
    }
}

// Damage met while the store is open (SQLite answers that the file is corrupt) stops every
// write at once, on every connection: saves fail, lookups answer "unknown", the log is not
// emptied into the file, and the program is told once.
TEST(StoreSetUp, DamageMetLaterStopsEveryWrite)
{
    const QString path = HBPaths::storeFile();
    for (const char *suffix : {"", "-wal", "-shm"})
        QFile::remove(path + QString::fromLatin1(suffix));
    makeStoreWithFiles(path);
    HBObjectStore::shared()->close();
    HBObjectStore store;
    ASSERT_TRUE(store.setup(path));
    QSignalSpy told(&store, &HBObjectStore::damaged);
    ASSERT_TRUE(store.fileIDsWithPath(QStringLiteral("/files/1.txt")));

    StoreTestSupport::overwriteRootPage(path, QStringLiteral("PasteboardItem"));
    // The next read of the items from the file (a connection with nothing cached yet)
    // meets the damage.
    runOnWorker([&store] { store.newContext()->fetchItems(); });
    EXPECT_EQ(store.verdict(), HBObjectStore::Verdict::Damaged);
    QString error;
    const QByteArray damaged = TestSupport::readFile(path);

    PasteboardItem *item = PasteboardItem::create(store.defaultContext());
    item->setTitle(QStringLiteral("never written"));
    int code = 0;
    EXPECT_FALSE(store.defaultContext()->saveAndWait(&error, &code));
    EXPECT_FALSE(HBObjectContext::isBusy(code)) << "not a failure to try again";
    bool workerSaved = true;
    runOnWorker([&] {
        std::unique_ptr<HBObjectContext> worker = store.newContext();
        PasteboardItem::create(worker.get())->setTitle(QStringLiteral("nor this"));
        workerSaved = worker->saveAndWait();
    });
    EXPECT_FALSE(workerSaved);
    EXPECT_FALSE(store.fileIDsWithPath(QStringLiteral("/files/1.txt")));
    EXPECT_FALSE(store.keepsItems());
    EXPECT_FALSE(store.seal());
    ASSERT_TRUE(TestSupport::waitUntil([&] { return told.count() > 0; }));
    runOnWorker([&store] { store.newContext()->fetchItems(); });
    QCoreApplication::processEvents();
    EXPECT_EQ(told.count(), 1) << "told once";
    EXPECT_FALSE(told.first().first().toString().isEmpty());
    store.close();
    EXPECT_EQ(TestSupport::readFile(path), damaged);
}

// At a clean exit seal() empties the log into the file, so that the file alone is the store;
// a store in memory has no file to write.
TEST(StoreSeal, EmptiesTheLogIntoTheFile)
{
    const QString path = HBPaths::storeFile();
    for (const char *suffix : {"", "-wal", "-shm"})
        QFile::remove(path + QString::fromLatin1(suffix));
    makeStoreWithFiles(path);
    HBObjectStore::shared()->close();

    HBObjectStore store;
    ASSERT_TRUE(store.setup(path));
    PasteboardItem *item = PasteboardItem::create(store.defaultContext());
    item->setTitle(QStringLiteral("kept in the log"));
    ASSERT_TRUE(store.defaultContext()->saveAndWait());
    ASSERT_GT(QFileInfo(path + QStringLiteral("-wal")).size(), 0);

    ASSERT_TRUE(store.seal());
    EXPECT_EQ(QFileInfo(path + QStringLiteral("-wal")).size(), 0);
    EXPECT_EQ(
        queryFile(path, QStringLiteral("SELECT count(*) FROM PasteboardItem WHERE title = 'kept in the log'"))
            .toInt(),
        1);
    store.close();

    HBObjectStore broken;
    TestSupport::writeFile(path, QByteArray("not a database at all"));
    EXPECT_FALSE(broken.setup(path));
    EXPECT_FALSE(broken.seal());
    broken.close();
}

TEST(StoreSetUp, OpensTheDefaultFileWhenAskedForTheDefaultContext)
{
    HBObjectStore store;
    ASSERT_NE(store.defaultContext(), nullptr);
    EXPECT_FALSE(store.openError());
    EXPECT_EQ(store.path(), HBPaths::storeFile());
    EXPECT_TRUE(QFile::exists(HBPaths::storeFile()));
}

// Files without a schema version (new, empty, or made by hand) are brought to the current
// version; what else they hold stays.
TEST(StoreSetUp, MigratesUnversionedFiles)
{
    const QString path = HBPaths::storeFile();
    struct Case
    {
        const char *name;
        std::function<void()> make;
        bool keepsNotes;
    };
    const Case cases[] = {
        {"missing", [] {}, false},
        {"empty", [&] { TestSupport::writeFile(path, QByteArray()); }, false},
        {"other tables",
            [&] { makeDatabase(path, "CREATE TABLE Notes (text TEXT); INSERT INTO Notes VALUES ('n');"); },
            true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(path);
        c.make();
        HBObjectStore store;
        ASSERT_TRUE(store.setup(path));
        PasteboardItem::create(store.defaultContext())->setTitle(QStringLiteral("t"));
        ASSERT_TRUE(store.defaultContext()->saveAndWait());
        store.close();
        EXPECT_EQ(
            queryFile(path, QStringLiteral("PRAGMA user_version")).toInt(), HBStoreSchema::currentVersion);
        EXPECT_EQ(queryFile(path, QStringLiteral("SELECT title FROM PasteboardItem")).toString(),
            QStringLiteral("t"));
        EXPECT_EQ(queryFile(path, QStringLiteral("SELECT text FROM Notes")).toString(),
            c.keepsNotes ? QStringLiteral("n") : QString());
    }
}

// Row ids are never reused: a job queued for a deleted item must never find a newer item
// under its id.
TEST_F(ObjectStoreTest, RowIdsOfDeletedRowsAreNeverGivenAgain)
{
    for (int i = 0; i < 3; ++i) {
        PasteboardItem *item = makeItem(QStringLiteral("item %1").arg(i), i);
        item->addFilesObject(PasteboardFile::create());
    }
    ASSERT_TRUE(mainContext()->saveAndWait());
    const QList<PasteboardItem *> items = mainContext()->fetchItems();
    const qint64 highest = items.last()->objectID().rowId;
    const qint64 highestFile = items.last()->files().first()->objectID().rowId;
    ASSERT_TRUE(items.last()->deleteEntity());
    ASSERT_TRUE(mainContext()->saveAndWait());

    PasteboardItem *added = makeItem(QStringLiteral("new"), 3);
    added->addFilesObject(PasteboardFile::create());
    ASSERT_TRUE(mainContext()->saveAndWait());
    EXPECT_GT(added->objectID().rowId, highest);
    EXPECT_GT(added->files().first()->objectID().rowId, highestFile);
}

// A store written by the version before ids were kept unique opens with every row, id and
// link as it was, and is brought to the current version.
TEST(StoreSetUp, MigratesVersionOneFilesKeepingTheirRows)
{
    const QString path = HBPaths::storeFile();
    QFile::remove(path);
    makeDatabase(path, R"sql(
        CREATE TABLE PasteboardItem (id INTEGER PRIMARY KEY, date INTEGER, imagePath TEXT, path TEXT,
            title TEXT, "order" INTEGER NOT NULL DEFAULT 0,
            mainType INTEGER REFERENCES PasteboardType(id) ON DELETE SET NULL DEFERRABLE INITIALLY DEFERRED);
        CREATE TABLE PasteboardType (id INTEGER PRIMARY KEY, data BLOB, type TEXT,
            item INTEGER REFERENCES PasteboardItem(id) ON DELETE CASCADE DEFERRABLE INITIALLY DEFERRED);
        CREATE TABLE PasteboardFile (id INTEGER PRIMARY KEY, bookmarkData BLOB,
            isRemovable INTEGER NOT NULL DEFAULT 1, path TEXT, isAlias INTEGER NOT NULL DEFAULT 0,
            item INTEGER REFERENCES PasteboardItem(id) ON DELETE CASCADE DEFERRABLE INITIALLY DEFERRED);
        CREATE INDEX PasteboardFile_path ON PasteboardFile(path);
        CREATE TRIGGER PasteboardItem_deleteMainType AFTER DELETE ON PasteboardItem
        BEGIN DELETE FROM PasteboardType WHERE id = OLD.mainType; END;
        INSERT INTO PasteboardItem (id, title, "order", mainType) VALUES (3, 'three', 0, 30), (7, 'seven', 1, 70);
        INSERT INTO PasteboardType (id, data, type, item) VALUES (30, x'6869', 'public.utf8-plain-text', NULL),
            (31, x'6869', 'public.utf8-plain-text', 3), (70, x'', 'NSFilenamesPboardType', NULL);
        INSERT INTO PasteboardFile (id, path, item) VALUES (5, '/kept/seven.txt', 7);
        PRAGMA user_version = 1;
    )sql");

    HBObjectStore store;
    ASSERT_TRUE(store.setup(path));
    HBObjectContext *context = store.defaultContext();
    auto *three = context->objectWithID<PasteboardItem>({HBEntity::Item, 3});
    auto *seven = context->objectWithID<PasteboardItem>({HBEntity::Item, 7});
    ASSERT_TRUE(three && seven);
    EXPECT_EQ(three->title(), QStringLiteral("three"));
    ASSERT_NE(three->mainType(), nullptr);
    EXPECT_EQ(three->mainType()->objectID().rowId, 30);
    EXPECT_EQ(three->types().size(), 1);
    ASSERT_EQ(seven->files().size(), 1);
    EXPECT_EQ(seven->files().first()->path(), QStringLiteral("/kept/seven.txt"));

    // The trigger and the cascades came through the rebuild: deleting an item takes its
    // main type, representations and files along.
    ASSERT_TRUE(seven->deleteEntity());
    ASSERT_TRUE(context->saveAndWait());
    PasteboardItem *added = PasteboardItem::create(context);
    added->addFilesObject(PasteboardFile::create(context));
    ASSERT_TRUE(context->saveAndWait());
    EXPECT_EQ(added->objectID().rowId, 8) << "the id of the deleted item is not given again";
    store.close();

    EXPECT_EQ(queryFile(path, QStringLiteral("PRAGMA user_version")).toInt(), HBStoreSchema::currentVersion);
    EXPECT_EQ(
        queryFile(path, QStringLiteral("SELECT count(*) FROM PasteboardType WHERE id = 70")).toInt(), 0);
    EXPECT_EQ(queryFile(path, QStringLiteral("SELECT count(*) FROM PasteboardFile WHERE id = 5")).toInt(), 0);
    EXPECT_EQ(
        queryFile(path, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'index'")).toInt(),
        5);
    EXPECT_EQ(queryFile(path, QStringLiteral("PRAGMA foreign_key_check")), QVariant());
    EXPECT_EQ(queryFile(path, QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
}

// The query plans of SQLite on a store file, one line per step, as EXPLAIN QUERY PLAN gives them.
QString queryPlan(const QString &path, const QString &sql)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt *statement = nullptr;
    QString plan;
    if (sqlite3_prepare_v2(db, ("EXPLAIN QUERY PLAN " + sql).toUtf8().constData(), -1, &statement, nullptr)
        == SQLITE_OK) {
        while (sqlite3_step(statement) == SQLITE_ROW)
            plan += QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 3)))
                + u'\n';
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return plan;
}

// The pages SQLite reads from the file for one run of `sql` on a connection of its own.
int pagesRead(const QString &path, const QString &sql)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt *statement = nullptr;
    int misses = -1;
    int highest = 0;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &statement, nullptr) == SQLITE_OK) {
        sqlite3_bind_text(statement, 2, "NSFilenamesPboardType", -1, SQLITE_STATIC);
        int before = 0;
        sqlite3_db_status(db, SQLITE_DBSTATUS_CACHE_MISS, &before, &highest, 0);
        while (sqlite3_step(statement) == SQLITE_ROW) { }
        sqlite3_db_status(db, SQLITE_DBSTATUS_CACHE_MISS, &misses, &highest, 0);
        misses -= before;
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return misses;
}

// An item's representations are listed with their types from an index, never from their
// rows, where each type comes after a picture's bytes: on a new store and on one of the
// version before, which gets the index in its upgrade. The item list read at launch (items
// joined with their representations) and the first drag's read of many items' types both
// use it; only a file list's bytes are read from the rows.
TEST(StoreSetUp, RepresentationTypesAreReadFromTheirIndex)
{
    const QString path = HBPaths::storeFile();
    const auto fill = [&path] {
        QFile::remove(path);
        HBObjectStore store;
        ASSERT_TRUE(store.setup(path));
        HBObjectContext *context = store.defaultContext();
        for (int i = 0; i < 20; ++i) {
            PasteboardItem *item = PasteboardItem::create(context);
            item->setOrder(i);
            PasteboardType *list = PasteboardType::create(context);
            list->setType(QStringLiteral("NSFilenamesPboardType"));
            list->setData(QByteArray("<plist/>"));
            list->setItem(item);
            item->setMainType(list);
            PasteboardType *picture = PasteboardType::create(context);
            picture->setType(QStringLiteral("image/png"));
            picture->setData(QByteArray(256 * 1024, char(i)));
            picture->setItem(item);
        }
        ASSERT_TRUE(context->saveAndWait());
        store.close();
    };
    struct Case
    {
        const char *name;
        const char *before; // run on the file before it is opened again
    };
    const Case cases[] = {
        {"new store", ""},
        {"store of version 2",
            "DROP INDEX PasteboardType_itemType; CREATE INDEX PasteboardType_item ON PasteboardType(item);"
            " PRAGMA user_version = 2;"},
    };
    const QString types = QStringLiteral(
        "SELECT t.id, t.type, t.item, CASE WHEN t.type = ?2 THEN t.data END FROM PasteboardType t"
        " WHERE t.item IN (SELECT value FROM json_each(?1)) ORDER BY t.item, t.id");
    const QString list = QStringLiteral("SELECT i.id, i.title, t.id, t.type, t.item FROM PasteboardItem i"
                                        " LEFT JOIN PasteboardType t ON t.item = i.id ORDER BY i.\"order\"");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fill();
        makeDatabase(path, c.before);
        HBObjectStore store;
        QSignalSpy progress(&store, &HBObjectStore::upgradeProgress);
        ASSERT_TRUE(store.setup(path));
        store.close();
        EXPECT_EQ(progress.count(), 0) << "an upgrade that takes no time shows nothing";
        EXPECT_EQ(
            queryFile(path, QStringLiteral("PRAGMA user_version")).toInt(), HBStoreSchema::currentVersion);
        EXPECT_EQ(queryFile(path,
                      QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'PasteboardType_item'"))
                      .toInt(),
            0);
        EXPECT_TRUE(queryPlan(path, types).contains(QStringLiteral("USING INDEX PasteboardType_itemType")))
            << qPrintable(queryPlan(path, types));
        EXPECT_TRUE(
            queryPlan(path, list).contains(QStringLiteral("USING COVERING INDEX PasteboardType_itemType")))
            << qPrintable(queryPlan(path, list));
        // 20 pictures of 64 pages each: the types of all items come from a handful.
        QString all = types;
        all.replace(QStringLiteral("json_each(?1)"),
            QStringLiteral("json_each('[1,2,3,4,5,6,7,8,9,10,11,12,13,"
                           "14,15,16,17,18,19,20]')"));
        const int pages = pagesRead(path, all);
        EXPECT_GE(pages, 0);
        EXPECT_LT(pages, 60);
        EXPECT_EQ(queryFile(path, QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    }
}

// The pass that looks for items whose content was never written reads only items that may
// need it: those whose files (if any) are all inside the storage folder, less the file lists
// that stand for the user's files as they are.
TEST_F(ObjectStoreTest, FindsItemsWithFilesOnlyInAFolder)
{
    const QString folder = QStringLiteral("/store/Files/");
    const QString fileList = QStringLiteral("NSFilenamesPboardType");
    struct Case
    {
        const char *title;
        /// Representations in the order stored: type, data, and whether it is the main one
        /// (Main), or the main one kept apart from the item's (Apart).
        QList<std::tuple<QString, QByteArray, int>> types;
        /// File paths (a null string: a record without a path).
        QStringList files;
        /// Listed, and with which paths.
        bool listed;
    };
    enum { No, Main, Apart };
    const QString text = QStringLiteral("NSStringPboardType");
    const Case cases[] = {
        {"file list, no record", {{fileList, "<list/>", Main}}, {}, false},
        {"file list kept apart", {{fileList, "<list/>", No}, {fileList, "<list/>", Apart}}, {}, false},
        {"text, no record", {{text, "text", Main}}, {}, true},
        {"no representation", {}, {}, true},
        {"empty file list", {{fileList, "", Main}}, {}, true},
        {"file list after an empty one", {{fileList, "", No}, {fileList, "<list/>", Main}}, {}, true},
        {"file list, main text", {{fileList, "<list/>", No}, {text, "text", Main}}, {}, true},
        {"written file", {{text, "text", Main}}, {folder + QStringLiteral("a/x.txt")}, true},
        {"file list with its record", {{fileList, "<list/>", Main}}, {folder + QStringLiteral("b/y.txt")},
            true},
        {"user's file", {{fileList, "<list/>", Main}}, {QStringLiteral("/home/u/y.txt")}, false},
        {"inside and outside", {}, {folder + QStringLiteral("c/z.txt"), QStringLiteral("/home/u/z.txt")},
            false},
        {"record without a path", {}, {QString()}, false},
        {"folder's name only as a prefix", {}, {QStringLiteral("/store/Files2/w.txt")}, false},
    };
    QHash<QString, qint64> ids;
    QList<PasteboardItem *> made;
    for (const Case &c : cases) {
        PasteboardItem *item = makeItem(QString::fromLatin1(c.title), 0);
        for (const auto &[type, data, role] : c.types) {
            PasteboardType *row = PasteboardType::create();
            row->setType(type);
            row->setData(data);
            if (role != Apart)
                item->addTypesObject(row);
            if (role != No)
                item->setMainType(row);
        }
        for (const QString &path : c.files) {
            PasteboardFile *file = PasteboardFile::create();
            if (!path.isNull())
                file->setPath(path, false);
            item->addFilesObject(file);
        }
        made.append(item);
    }
    ASSERT_TRUE(mainContext()->saveAndWait());
    for (const PasteboardItem *item : std::as_const(made))
        ids.insert(item->title(), item->objectID().rowId);

    QString error;
    const QList<HBObjectContext::ItemFilePaths> found
        = HBObjectStore::shared()->newContext()->fetchItemsWithFilesOnlyIn(folder, fileList, &error);
    EXPECT_TRUE(error.isEmpty()) << qPrintable(error);
    QHash<qint64, QStringList> byId;
    for (const HBObjectContext::ItemFilePaths &entry : found)
        byId.insert(entry.item, entry.paths);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title);
        const qint64 id = ids.value(QString::fromLatin1(c.title));
        EXPECT_EQ(byId.contains(id), c.listed);
        if (c.listed) {
            EXPECT_EQ(byId.value(id), c.files);
        }
    }
}

// The store and the files SQLite keeps beside it are their owner's alone whatever the umask:
// made so, and mended at the next start when an older version (or a crash under another
// umask) left them readable by others.
TEST(StoreSetUp, FilesAreTheOwnersAloneWhateverTheUmask)
{
    const QString path = HBPaths::storeFile();
    const auto modeOf = [](const QString &file) {
        struct stat info = {};
        return ::stat(QFile::encodeName(file).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
    };
    const mode_t previous = ::umask(0);
    for (const char *suffix : {"", "-wal", "-shm"})
        QFile::remove(path + QString::fromLatin1(suffix));
    for (const bool existing : {false, true}) {
        SCOPED_TRACE(existing ? "left readable by all" : "new");
        if (existing) {
            ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0666), 0);
            for (const char *suffix : {"-wal", "-shm"})
                ASSERT_TRUE(TestSupport::writeFile(path + QString::fromLatin1(suffix), QByteArray()));
            ASSERT_EQ(modeOf(path + QStringLiteral("-wal")), 0666);
        }
        HBObjectStore::beginIntegrityCheck(path);
        HBObjectStore store;
        ASSERT_TRUE(store.setup(path));
        PasteboardItem::create(store.defaultContext())->setTitle(QStringLiteral("private"));
        ASSERT_TRUE(store.defaultContext()->saveAndWait());
        for (const char *suffix : {"", "-wal", "-shm"})
            EXPECT_EQ(modeOf(path + QString::fromLatin1(suffix)), 0600) << suffix;
        store.close();
    }
    ::umask(previous);
}

// A store that vanished while the files of its items remain stays vanished until the user
// acts: nothing is made in its place, not even an empty file, at this start or the next.
TEST(StoreSetUp, AVanishedStoreIsNotMadeAgain)
{
    const QString path = HBPaths::storeFile();
    for (const char *suffix : {"", "-wal", "-shm"})
        QFile::remove(path + QString::fromLatin1(suffix));
    ASSERT_TRUE(TestSupport::writeFile(
        HBPaths::storageDirectory() + QStringLiteral("/B0000000-0000-0000-0000-000000000000/note.txt"),
        "kept"));
    for (int start = 0; start < 2; ++start) {
        HBObjectStore::beginIntegrityCheck();
        HBObjectStore store;
        EXPECT_FALSE(store.setup(path));
        EXPECT_TRUE(store.openErrorMessage().contains(QStringLiteral("missing")))
            << qPrintable(store.openErrorMessage());
        EXPECT_FALSE(store.keepsItems());
        store.close();
        for (const char *suffix : {"", "-wal", "-shm", "-journal"})
            EXPECT_FALSE(QFileInfo::exists(path + QString::fromLatin1(suffix))) << suffix;
    }
    QDir(HBPaths::storageDirectory()).removeRecursively();
}
