// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "HBChangeSet.h"
#include "HBFetchRequest.h"
#include "HBObjectID.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class HBManagedObject;
class HBObjectStore;
class HBSqliteConnection;
class HBStoredRow;
class PasteboardFile;
class PasteboardItem;
struct sqlite3_stmt;

/// A scratch pad of stored objects on one SQLite connection, used by one thread (the
/// thread that created it).
///
/// - It holds one object per row (identity map): every fetch or lookup of a row returns the
///   same pointer, with its unsaved changes and its in-memory state.
/// - Objects created in it are unsaved until saveAndWait() or save(); until then its
///   fetches and counts include them, and exclude objects marked deleted.
/// - A save writes the context's inserts, changed fields and deletions in one transaction.
///   The default context then merges what other contexts saved: their change sets reach it
///   through HBObjectStore::contextDidSave, queued to the main thread in the order the saves
///   committed, so work a thread queues to the main thread after its saveAndWait() returned
///   sees the merged objects.
///
/// Relationships must link objects of the same context.
class HBObjectContext : public QObject
{
    Q_OBJECT

public:
    ~HBObjectContext() override;

    /// The store this context reads and writes.
    HBObjectStore *store() const { return m_store; }
    /// The store's main-thread context (HBObjectStore::defaultContext()).
    bool isDefaultContext() const { return m_isDefault; }

    /// Creates an unsaved object of the entity (attributes at their defaults).
    HBManagedObject *insertNewObject(HBEntity entity);
    /// The object for an id: the one already in this context, or the row read from the
    /// store; nullptr when there is no such row, or for another context's temporary id.
    HBManagedObject *objectWithID(const HBObjectID &id);
    template <class T> T *objectWithID(const HBObjectID &id) { return qobject_cast<T *>(objectWithID(id)); }

    /// All objects matching the request, in its order (ties in row order, unsaved objects
    /// last). Includes unsaved inserts; excludes objects marked deleted. Empty with `error`
    /// when the request names an unknown key or the store can't be read.
    QList<HBManagedObject *> executeFetchRequest(const HBFetchRequest &request, QString *error = nullptr);
    /// The number of objects executeFetchRequest() would return.
    int countForFetchRequest(const HBFetchRequest &request, QString *error = nullptr);
    /// Every item as the shelf lists them: `order` ascending, then `date` descending (an item
    /// without a date after the dated ones of its order). With `withTypes`, each item's
    /// representations and main representation are read in the same query (their bytes on
    /// first use; see HBFetchRequest::prefetchesTypes).
    QList<PasteboardItem *> fetchItems(bool withTypes = false);
    /// The ids of fetchItems(), in its order, without making an object for a row: a long
    /// list reads its ids and makes items only for the rows it shows (itemsWithIDs()).
    /// Unsaved items have their temporary ids. Empty with `error` when the store can't be read.
    QList<qint64> fetchItemIDs(QString *error = nullptr);
    /// The item of each id in `ids` (nullptr where there is none): the ones in memory as they
    /// are, the others read in one query for all of them.
    QList<PasteboardItem *> itemsWithIDs(const QList<qint64> &ids);
    /// Whether fetchItems() lists `item` after `other` (by their values in memory).
    static bool listsItemAfter(const PasteboardItem *item, const PasteboardItem *other);
    /// The number of items, unsaved ones included.
    int countItems();
    /// The highest `order` of the items as this context sees them (unsaved changes
    /// included), or nullopt when there is none or the store can't be read.
    std::optional<int> lastItemOrder();
    /// The latest `date` of the items of `order` as this context sees them; invalid when
    /// none has a date.
    QDateTime newestItemDate(int order);
    /// Reads the stored representations and file records of every saved item in `items`
    /// whose lists are not in memory yet: one query for each kind, for all of them, rather
    /// than one per item on first use. Representations come without their bytes, except
    /// those of the type `withDataType` (small ones the caller is about to read, such as
    /// file lists); the others read theirs when asked.
    void prefetchChildren(const QList<PasteboardItem *> &items, const QString &withDataType = QString());
    /// An item and the paths of its file records.
    struct ItemFilePaths
    {
        qint64 item = 0;
        QStringList paths;
    };
    /// Every saved item whose file records (if any) all name paths inside `folder` (a path
    /// that starts with it), in row order, with those paths; without the items that have no
    /// file record, a `fileListType` main representation, and data in their first
    /// representation of that type. Reads no object: for a pass over all items that needs
    /// only a few of them. Empty with `error` when the store can't be read.
    QList<ItemFilePaths> fetchItemsWithFilesOnlyIn(
        const QString &folder, const QString &fileListType, QString *error = nullptr);
    /// The saved items, in row order, that have no file record and whose main representation
    /// is of `fileListType`: items whose files were never recorded (the program ended between
    /// their save and the recording). Reads no object. Empty with `error` when the store
    /// can't be read.
    QList<qint64> fetchItemIDsWithUnrecordedFileList(const QString &fileListType, QString *error = nullptr);
    /// File records whose `path` equals `path`.
    QList<PasteboardFile *> fetchFilesWithPath(const QString &path);

    /// Marks an object deleted, with what it owns (an item's representations, files and
    /// main representation). An object never saved leaves at once. False when the object is
    /// not this context's or already deleted. The caller saves.
    bool deleteObject(HBManagedObject *object);
    /// Takes back the unsaved deletion of a saved object that nothing owns (an item), with
    /// the deletions deleteObject() cascaded from it: they leave the context, so that the next
    /// fetch reads them again as the store holds them, and no later save removes them. For a
    /// caller whose save of the deletion failed. The object and its children must not be used
    /// afterwards (they are freed on the next turn of the event loop); objects that hold them
    /// are to be fetched again. False when the object is not this context's pending deletion
    /// or has an owner.
    bool discardDeletion(HBManagedObject *object);
    /// Takes back every unsaved change of `objects`, for a caller whose save of a change that
    /// spans several objects failed: an inserted object leaves with what it holds (saved
    /// representations and files moved into it are read again as the store holds them);
    /// a deleted one is restored as discardDeletion() does; a changed saved one leaves with
    /// what it holds, to be read again. The objects must not be used afterwards; lists
    /// that hold them are to be fetched again. Other objects' changes stay pending.
    void discardChanges(const QList<HBManagedObject *> &objects);

    /// Whether a save would write anything.
    bool hasChanges() const;
    /// Writes every change in one transaction and returns when SQLite has committed it (WAL
    /// journal: the commit survives a crash of the program). On failure nothing is written,
    /// the changes stay pending, `error` says why and `code` holds SQLite's extended result
    /// code (see isBusy()). With no changes it does nothing.
    bool saveAndWait(QString *error = nullptr, int *code = nullptr);
    /// Whether a save's result code means another connection held the store locked past
    /// the busy time-out (SQLITE_BUSY, SQLITE_LOCKED and their extended codes): the same
    /// save may succeed later, unlike a full disk or a damaged file.
    static bool isBusy(int code);
    /// The save for callers that do not check the result. It commits at once as well: a
    /// commit costs well under a millisecond, and writing in call order keeps a later save of
    /// another context from being overwritten by an older one.
    void save();

    /// Applies another context's committed save to the objects in this one: changed fields
    /// are re-read (fields with unsaved changes here keep them), deleted objects leave,
    /// inserted representations and files join the relationship lists already in memory.
    void mergeChanges(const HBChangeSet &changes);

Q_SIGNALS:
    /// Another context's save has been merged into this one's objects.
    void objectsDidChange();

private:
    friend class HBObjectStore;
    friend class HBManagedObject;

    /// The highest value of the item column `field` (of the items of `ofOrder` only, when
    /// given): the store's rows merged with the unsaved changes, whose values `inMemory`
    /// gives (nullopt for none).
    std::optional<qint64> itemExtreme(int field, std::optional<int> ofOrder,
        const std::function<std::optional<qint64>(const PasteboardItem *)> &inMemory);

    HBObjectContext(HBObjectStore *store, std::shared_ptr<HBSqliteConnection> connection, bool isDefault);
    /// The connection's last error, told to the store so that damage stops its writes.
    /// Called with the connection's lock held.
    QString failure() const;
    /// failure(), into `error` when one is given; the store hears of it either way.
    void reportFailure(QString *error) const;

    QHash<qint64, HBManagedObject *> &objects(HBEntity entity) { return m_objects[int(entity)]; }
    HBManagedObject *makeObject(HBEntity entity);
    HBManagedObject *objectFromRow(HBEntity entity, const HBStoredRow &row, QList<HBManagedObject *> &awoken);
    bool readRow(HBEntity entity, qint64 rowId, QVariantList *values);
    bool readField(const HBManagedObject *object, int field, QVariant *value);
    QList<HBManagedObject *> fetchChildren(const HBManagedObject *owner, HBEntity childEntity);
    qint64 relatedRowId(const HBManagedObject *object, int field) const;
    void forget(HBManagedObject *object);
    void bury(HBManagedObject *object);
    void markChanged(HBManagedObject *object, int field);
    bool writeChanges(QHash<HBManagedObject *, qint64> &newIds, QString *error);

    HBObjectStore *m_store;
    std::shared_ptr<HBSqliteConnection> m_connection;
    bool m_isDefault;
    qint64 m_nextTemporaryId = -1;
    QHash<qint64, HBManagedObject *> m_objects[3];
    QList<HBManagedObject *> m_inserted[3];
    QSet<HBManagedObject *> m_updated;
    QList<HBManagedObject *> m_deleted;
    /// For each saved object in m_deleted that went with its owner's deletion: that owner.
    QHash<HBManagedObject *, HBManagedObject *> m_deletedWith;
    /// Objects that left the context; freed on the next turn of the event loop, or with the
    /// context, so that pointers held during the current call stay valid.
    std::vector<HBManagedObject *> m_graveyard;
    bool m_burialScheduled = false;
};
