// SPDX-License-Identifier: GPL-3.0-or-later
#include "HBObjectContext.h"

#include "HBManagedObject.h"
#include "HBObjectStore.h"
#include "HBSqliteConnection.h"
#include "HBStoredPath.h"
#include "HBStoredRow.h"
#include "PasteboardFile.h"
#include "PasteboardItem.h"
#include "PasteboardType.h"
#include "StoreLogging.h"

#include <QDateTime>
#include <QMutexLocker>
#include <QThread>

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <bit>
#include <limits>

namespace {

// Turns a field index into its one-bit mask in the 32-bit field sets used throughout. For example,
// field 3 gives 8. A field index must be below 32.
constexpr quint32 bit(int field)
{
    return 1u << field;
}

// Double-quotes a column name so SQLite reads it as an identifier even when it is a keyword such
// as "order". The name itself is not escaped.
QString quoted(QLatin1StringView column)
{
    return u'"' + column + u'"';
}

// "SELECT id, <every column> FROM <table>": column n + 1 of a row is field n.
const QString &selectPrefix(HBEntity entity)
{
    // Built once on first use and shared by every later call. The array is indexed by the entity's
    // underlying value, so the three entities must convert to 0, 1 and 2. Each entry is the prefix
    // that other queries append their WHERE and ORDER BY clauses to.
    static const std::array<QString, 3> cache = [] {
        std::array<QString, 3> result;
        for (HBEntity e : {HBEntity::Item, HBEntity::Type, HBEntity::File}) {
            const HBEntityDescription &d = HBEntityDescription::of(e);
            QString sql = QStringLiteral("SELECT id");
            for (QLatin1StringView column : d.columns)
                sql += QStringLiteral(", ") + quoted(column);
            result[size_t(e)] = sql + QStringLiteral(" FROM ") + d.name;
        }
        return result;
    }();
    return cache[size_t(entity)];
}

// An item fetch that prefetches representations reads, per row, the item (from column 0)
// and one of its representations, without its bytes ("... FROM PasteboardItem i LEFT JOIN
// PasteboardType t ON t.item = i.id"); an item with several representations spans
// consecutive rows. Main representations kept apart from their item's representations
// (their `item` is NULL) come from a second query.
constexpr quint32 kWithoutData = 1u << PasteboardType::DataField;

// Lists the representation's id and every column except the one DataField names, each prefixed
// with the alias. A row read this way goes to HBStoredRow with kWithoutData, so the data field
// counts as absent and the later fields still line up with their columns.
QString typeColumnsWithoutData(QLatin1StringView alias)
{
    QString sql = alias + QStringLiteral(".id");
    const HBEntityDescription &d = HBEntityDescription::of(HBEntity::Type);
    for (int field = 0; field < d.columns.size(); ++field) {
        if (!(kWithoutData & bit(field)))
            sql += QStringLiteral(", ") + alias + u'.' + quoted(d.columns.at(field));
    }
    return sql;
}

// The quoted column that links a representation to its item. Both prefetch queries use it.
QString typeItemColumn()
{
    return quoted(HBEntityDescription::of(HBEntity::Type).columns.at(PasteboardType::ItemField));
}

const QString &selectItemsWithTypesPrefix()
{
    // Column 0 is the item's id and the next columns are its fields, so prefetchedTypeColumn() is
    // where the representation's id begins. The LEFT JOIN keeps items that have no representation,
    // with NULL in the representation's columns.
    static const QString sql = []() -> QString {
        QString result = QStringLiteral("SELECT i.id");
        for (QLatin1StringView column : HBEntityDescription::of(HBEntity::Item).columns)
            result += QStringLiteral(", i.") + quoted(column);
        return result + QStringLiteral(", ") + typeColumnsWithoutData(QLatin1StringView("t"))
            + QStringLiteral(" FROM PasteboardItem i LEFT JOIN PasteboardType t ON t.") + typeItemColumn()
            + QStringLiteral(" = i.id");
    }();
    return sql;
}

// The main representations kept apart of the items a prefetching fetch reads (the index on
// PasteboardType.item finds the few rows without an item).
const QString &selectApartMainTypesPrefix()
{
    // The join on the item's main-type column reads only representations that some item names as
    // its main one. A fetch's predicate is appended with AND and refers to i, which this join
    // provides too.
    static const QString sql = QStringLiteral("SELECT ") + typeColumnsWithoutData(QLatin1StringView("t"))
        + QStringLiteral(" FROM PasteboardType t JOIN PasteboardItem i ON i.")
        + quoted(HBEntityDescription::of(HBEntity::Item).columns.at(PasteboardItem::MainTypeField))
        + QStringLiteral(" = t.id WHERE t.") + typeItemColumn() + QStringLiteral(" IS NULL");
    return sql;
}

// Where the representation starts in a prefetching row.
int prefetchedTypeColumn()
{
    // If the item entity had 6 columns, the joined row would hold i.id in column 0, the item's
    // fields in columns 1 to 6, and the representation's id in column 7.
    return 1 + int(HBEntityDescription::of(HBEntity::Item).columns.size());
}

// Takes the entity's lowest relationship field as its link to its owner. A mask of 0b100 gives
// field 2. An entity with no relationship gives -1.
int ownerField(HBEntity entity)
{
    const quint32 mask = HBEntityDescription::of(entity).relationshipMask;
    return mask ? std::countr_zero(mask) : -1;
}

// Values compare and bind in their stored form: dates as milliseconds, flags as integers.
QVariant storedForm(const QVariant &value)
{
    // An invalid date becomes NULL rather than a number, so it matches and sorts like a stored
    // NULL. A true bool becomes 1, and every listed integer type widens to qint64, so integers of
    // different types compare by their numbers.
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        return value.toDateTime().isValid()
            ? QVariant::fromValue<qint64>(value.toDateTime().toMSecsSinceEpoch())
            : QVariant();
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return QVariant::fromValue<qint64>(value.toLongLong());
    default:
        return value;
    }
}

// Binds one parameter, counted from 1 as SQLite counts them, after passing it through
// storedForm(). SQLITE_TRANSIENT makes SQLite copy blob and text bytes, which is needed because
// `bytes` and `text` are destroyed at the end of their case. Any type not listed is bound as its
// string form in UTF-8.
void bindValue(sqlite3_stmt *statement, int index, const QVariant &raw)
{
    const QVariant value = storedForm(raw);
    if (value.isNull()) {
        sqlite3_bind_null(statement, index);
        return;
    }
    switch (value.typeId()) {
    case QMetaType::LongLong:
        sqlite3_bind_int64(statement, index, value.toLongLong());
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        sqlite3_bind_double(statement, index, value.toDouble());
        break;
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        sqlite3_bind_blob64(
            statement, index, bytes.constData(), sqlite3_uint64(bytes.size()), SQLITE_TRANSIENT);
        break;
    }
    default: {
        const QByteArray text = value.toString().toUtf8();
        sqlite3_bind_text64(
            statement, index, text.constData(), sqlite3_uint64(text.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
        break;
    }
    }
}

// SQLite's order: NULL first, then numbers, then text, then blobs.
int compareStored(const QVariant &a, const QVariant &b)
{
    // NULL equals NULL and sorts before any value. For two non-null values QVariant::compare
    // decides, and a pair it reports as unordered counts as equal.
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull() ? 0 : (a.isNull() ? -1 : 1);
    const QPartialOrdering order = QVariant::compare(a, b);
    if (order == QPartialOrdering::Less)
        return -1;
    if (order == QPartialOrdering::Greater)
        return 1;
    return 0;
}

// Saved rows keep row-id order; unsaved objects follow in creation order.
qint64 tieKey(const HBObjectID &id)
{
    // An unsaved object's id comes from a counter that only goes down. Ids -1 and -2 give max/2 +
    // 1 and max/2 + 2, so the object created first sorts first, and every unsaved object sorts
    // after every saved row. Halving the maximum leaves room for the subtraction.
    return id.rowId > 0 ? id.rowId : std::numeric_limits<qint64>::max() / 2 - id.rowId;
}

/// How long a worker's save waits for the check of the file begun at launch: its reading a
/// large store from a slow disk.
constexpr std::chrono::milliseconds kVerdictWait{120000};

} // namespace

// The connection is held through a shared_ptr, so it can be shared with other owners. `isDefault`
// decides how long saveAndWait() waits for the store's verdict on the file.
HBObjectContext::HBObjectContext(
    HBObjectStore *store, std::shared_ptr<HBSqliteConnection> connection, bool isDefault)
    : m_store(store)
    , m_connection(std::move(connection))
    , m_isDefault(isDefault)
{ }

// Calls failure() even when the caller wants no message, so the store still hears of the failing
// code.
void HBObjectContext::reportFailure(QString *error) const
{
    const QString message = failure();
    if (error)
        *error = message;
}

// Reads the connection's last message and extended code, so it must run before any other call on
// the connection replaces them.
QString HBObjectContext::failure() const
{
    const QString message = m_connection->errorMessage();
    // A file found corrupt here is damaged for every connection: the store stops writing.
    if (m_store)
        m_store->noteFailure(sqlite3_extended_errcode(m_connection->handle()), message);
    return message;
}

HBObjectContext::~HBObjectContext()
{
    // Freed in address order, which is about the order they were made in: walking the
    // identity map's own order would touch the objects of a large fetch at random.
    std::vector<HBManagedObject *> all;
    all.reserve(size_t(m_objects[0].size() + m_objects[1].size() + m_objects[2].size()));
    for (auto &objects : m_objects)
        all.insert(all.end(), objects.cbegin(), objects.cend());
    std::sort(all.begin(), all.end());
    for (HBManagedObject *object : all) {
        object->m_context = nullptr;
        delete object;
    }
    // Buried objects were taken out of the identity maps before bury() ran, so none of them is
    // among the objects freed above.
    for (HBManagedObject *object : m_graveyard)
        delete object;
}

// Only the three known entities produce an object; any other value gives nullptr.
HBManagedObject *HBObjectContext::makeObject(HBEntity entity)
{
    switch (entity) {
    case HBEntity::Item:
        return new PasteboardItem(this);
    case HBEntity::Type:
        return new PasteboardType(this);
    case HBEntity::File:
        return new PasteboardFile(this);
    }
    return nullptr;
}

// A new object gets the next temporary id and is entered in the identity map under it. It is also
// appended to m_inserted, in creation order, which is the order its row is inserted at save.
// saveAndWait() moves it to its real row id once written. awakeFromInsert() runs last, when the
// object is already registered.
HBManagedObject *HBObjectContext::insertNewObject(HBEntity entity)
{
    Q_ASSERT_X(QThread::currentThread() == thread(), Q_FUNC_INFO, "a context is used by its own thread");
    HBManagedObject *object = makeObject(entity);
    object->m_rowId = m_nextTemporaryId--;
    object->m_inserted = true;
    objects(entity).insert(object->m_rowId, object);
    m_inserted[int(entity)].append(object);
    object->awakeFromInsert();
    return object;
}

// The identity map holds at most one object per row. When the row is already known, the object in
// memory is returned as it stands, so its unsaved changes win over the row just read. operator[]
// creates the empty slot that a new object fills. New objects go into `awoken`, and callers run
// awakeFromFetch() on them only after releasing the connection's mutex.
HBManagedObject *HBObjectContext::objectFromRow(
    HBEntity entity, const HBStoredRow &row, QList<HBManagedObject *> &awoken)
{
    const qint64 rowId = row.rowId();
    HBManagedObject *&slot = objects(entity)[rowId];
    if (slot)
        return slot;
    HBManagedObject *object = makeObject(entity);
    object->m_rowId = rowId;
    object->readStoredRow(row);
    slot = object;
    awoken.append(object);
    return object;
}

// Reads every stored field of one row into `values`, in field order, without creating an object. A
// missing row returns false quietly, while any other step failure also goes through failure().
// `values` is left untouched whenever false is returned.
bool HBObjectContext::readRow(HBEntity entity, qint64 rowId, QVariantList *values)
{
    QMutexLocker lock(&m_connection->mutex());
    sqlite3_stmt *statement = m_connection->statement(selectPrefix(entity) + QStringLiteral(" WHERE id = ?"));
    if (!statement)
        return false;
    HBStatementReset reset(statement);
    sqlite3_bind_int64(statement, 1, rowId);
    if (const int rc = sqlite3_step(statement); rc != SQLITE_ROW) {
        if (rc != SQLITE_DONE)
            failure();
        return false;
    }
    const int fieldCount = int(HBEntityDescription::of(entity).columns.size());
    const HBStoredRow row(statement, 0);
    values->clear();
    for (int field = 0; field < fieldCount; ++field)
        values->append(row.value(field));
    return true;
}

// Reads one column of an object's stored row on demand. For field 3 the mask is bit(3) - 1 =
// 0b111: fields 0 to 2 count as absent, so column 1 of the row is read as field 3. A missing row
// gives false and leaves `value` untouched.
bool HBObjectContext::readField(const HBManagedObject *object, int field, QVariant *value)
{
    Q_ASSERT_X(QThread::currentThread() == thread(), Q_FUNC_INFO, "a context is used by its own thread");
    const HBEntityDescription &d = HBEntityDescription::of(object->m_entity);
    QMutexLocker lock(&m_connection->mutex());
    sqlite3_stmt *statement = m_connection->statement(QStringLiteral("SELECT id, ")
        + quoted(d.columns.at(field)) + QStringLiteral(" FROM ") + d.name + QStringLiteral(" WHERE id = ?"));
    if (!statement)
        return false;
    HBStatementReset reset(statement);
    sqlite3_bind_int64(statement, 1, object->m_rowId);
    if (const int rc = sqlite3_step(statement); rc != SQLITE_ROW) {
        if (rc != SQLITE_DONE)
            failure();
        return false;
    }
    // The row holds the one field: every field before it counts as left out.
    *value = HBStoredRow(statement, 0, bit(field) - 1).value(field);
    return true;
}

// Looks in the identity map first, so unsaved objects and objects pending deletion come from
// memory. Id 0 names nothing. A temporary id not found in memory has no row to read. Otherwise one
// row is read, and a row absent from the store gives nullptr.
HBManagedObject *HBObjectContext::objectWithID(const HBObjectID &id)
{
    Q_ASSERT_X(QThread::currentThread() == thread(), Q_FUNC_INFO, "a context is used by its own thread");
    if (id.rowId == 0)
        return nullptr;
    if (HBManagedObject *known = objects(id.entity).value(id.rowId))
        return known;
    if (id.isTemporary())
        return nullptr;
    QList<HBManagedObject *> awoken;
    HBManagedObject *object = nullptr;
    {
        QMutexLocker lock(&m_connection->mutex());
        sqlite3_stmt *statement
            = m_connection->statement(selectPrefix(id.entity) + QStringLiteral(" WHERE id = ?"));
        if (!statement)
            return nullptr;
        HBStatementReset reset(statement);
        sqlite3_bind_int64(statement, 1, id.rowId);
        if (sqlite3_step(statement) == SQLITE_ROW)
            object = objectFromRow(id.entity, HBStoredRow(statement, 0), awoken);
    }
    for (HBManagedObject *awake : std::as_const(awoken))
        awake->awakeFromFetch();
    return object;
}

// The related object in memory wins, since its link may not be saved yet and its id may be
// temporary. Otherwise the stored key is used, and NULL becomes 0, the id of no row.
qint64 HBObjectContext::relatedRowId(const HBManagedObject *object, int field) const
{
    if (const HBManagedObject *related = object->relatedObjectForField(field))
        return related->m_rowId;
    const QVariant value = object->primitiveValue(field);
    return value.isNull() ? 0 : value.toLongLong();
}

// Only rows in the store are read. An unsaved owner (id 0 or below) therefore has none, and
// children inserted but not yet saved are not listed. Results come in row-id order.
QList<HBManagedObject *> HBObjectContext::fetchChildren(const HBManagedObject *owner, HBEntity childEntity)
{
    QList<HBManagedObject *> children;
    if (owner->m_rowId <= 0)
        return children;
    const int field = ownerField(childEntity);
    // ownerField() picks the child column that points at the owner, and the query finds rows whose
    // stored link names this owner.
    const QLatin1StringView column = HBEntityDescription::of(childEntity).columns.at(field);
    QList<HBManagedObject *> awoken;
    {
        QMutexLocker lock(&m_connection->mutex());
        sqlite3_stmt *statement = m_connection->statement(selectPrefix(childEntity)
            + QStringLiteral(" WHERE ") + quoted(column) + QStringLiteral(" = ? ORDER BY id"));
        if (!statement)
            return children;
        HBStatementReset reset(statement);
        sqlite3_bind_int64(statement, 1, owner->m_rowId);
        while (sqlite3_step(statement) == SQLITE_ROW) {
            HBManagedObject *child = objectFromRow(childEntity, HBStoredRow(statement, 0), awoken);
            // A child moved to another owner in memory belongs to that owner's list now.
            if (child->m_deleted || relatedRowId(child, field) != owner->m_rowId)
                continue;
            children.append(child);
        }
    }
    for (HBManagedObject *awake : std::as_const(awoken))
        awake->awakeFromFetch();
    return children;
}

// Combines a SQL query over the stored rows with this context's unsaved state. Rows are read in
// the requested order, and objects whose predicate key changed in memory are judged by their
// current value. Changed or inserted objects that match are added, and the list is sorted again in
// memory only when that could change the order. An unknown key, an unsortable key or a read
// failure gives an empty result with `error` set; objects the read created are awoken at the very
// end.
QList<HBManagedObject *> HBObjectContext::executeFetchRequest(const HBFetchRequest &request, QString *error)
{
    Q_ASSERT_X(QThread::currentThread() == thread(), Q_FUNC_INFO, "a context is used by its own thread");
    const HBEntityDescription &description = HBEntityDescription::of(request.entity);
    // Prefetching applies only to items; for any other entity the flag is ignored.
    const bool prefetch = request.prefetchesTypes && request.entity == HBEntity::Item;
    // In the prefetch's join every column names its table.
    const QString qualifier = prefetch ? QStringLiteral("i.") : QString();
    QString sql = prefetch ? selectItemsWithTypesPrefix() : selectPrefix(request.entity);

    int predicateField = -1;
    QVariant predicateValue;
    QString predicateSql;
    if (!request.predicateKey.isEmpty()) {
        predicateField = description.field(request.predicateKey);
        if (predicateField < 0) {
            if (error)
                *error = QStringLiteral("%1 has no key %2").arg(description.name, request.predicateKey);
            return {};
        }
        // The value is kept in stored form, so a date or bool in the request matches the integer
        // the column holds. The same value is bound to the query and used by matches().
        predicateValue = storedForm(request.predicateValue);
        // IS also matches a null value.
        predicateSql = qualifier + quoted(description.columns.at(predicateField)) + QStringLiteral(" IS ?");
        sql += QStringLiteral(" WHERE ") + predicateSql;
    }
    QList<std::pair<int, bool>> sortFields;
    quint32 sortMask = 0;
    // The ORDER BY clause is always present; with no sort descriptors it is just "ORDER BY id".
    sql += QStringLiteral(" ORDER BY ");
    for (const HBSortDescriptor &sort : request.sortDescriptors) {
        const int field = description.field(sort.key);
        // Relationship fields and unknown keys are refused with an error and an empty result.
        if (field < 0 || (description.relationshipMask & bit(field))) {
            if (error)
                *error = QStringLiteral("%1 can't be sorted by %2").arg(description.name, sort.key);
            return {};
        }
        sortFields.append({field, sort.ascending});
        sortMask |= bit(field);
        sql += qualifier + quoted(description.columns.at(field))
            + (sort.ascending ? QStringLiteral(" ASC, ") : QStringLiteral(" DESC, "));
    }
    // The row id breaks every remaining tie, as tieKey() does for saved rows, so the store's order
    // and the in-memory sort agree.
    sql += qualifier + QStringLiteral("id");
    // An item's representations in the order they were stored, as types() lists them.
    if (prefetch)
        sql += QStringLiteral(", t.id");

    const quint32 predicateMask = predicateField >= 0 ? bit(predicateField) : 0;
    const bool relationshipPredicate = predicateMask & description.relationshipMask;
    // For a relationship key, the current value is the related object's id, temporary ids
    // included, with 0 turned into NULL. For any other key it is the primitive value in stored
    // form.
    const auto currentValue = [&](const HBManagedObject *object) {
        if (relationshipPredicate) {
            const qint64 id = relatedRowId(object, predicateField);
            return id ? QVariant::fromValue<qint64>(id) : QVariant();
        }
        return storedForm(object->primitiveValue(predicateField));
    };
    // Without a predicate everything matches. NULL matches only NULL, as the SQL IS does. Other
    // values match when compareStored() finds them equal.
    const auto matches = [&](const HBManagedObject *object) {
        if (predicateField < 0)
            return true;
        const QVariant value = currentValue(object);
        if (value.isNull() || predicateValue.isNull())
            return value.isNull() && predicateValue.isNull();
        return compareStored(value, predicateValue) == 0;
    };

    QList<HBManagedObject *> results;
    QList<HBManagedObject *> awoken;
    const QList<HBManagedObject *> &inserted = m_inserted[int(request.entity)];
    // Objects the query returns are remembered only when the later pass over m_updated must skip
    // them. Without a predicate, or without updated objects, that pass adds nothing.
    const bool trackSeen = predicateMask && !m_updated.isEmpty();
    QSet<const HBManagedObject *> seen;
    {
        QMutexLocker lock(&m_connection->mutex());
        sqlite3_stmt *statement = m_connection->statement(sql);
        if (!statement) {
            reportFailure(error);
            return {};
        }
        HBStatementReset reset(statement);
        if (predicateField >= 0)
            bindValue(statement, 1, predicateValue);
        // When not prefetching, the column is 0 and is never read.
        const int typeColumn = prefetch ? prefetchedTypeColumn() : 0;
        // The item whose rows are being read, and its representations as stored.
        HBManagedObject *current = nullptr;
        qint64 currentId = 0;
        QList<HBManagedObject *> children;
        const auto finishItem = [&] {
            if (current && !current->m_deleted)
                current->childrenPrefetched(HBEntity::Type, children);
            children.clear();
        };
        int rc;
        while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
            // When prefetching, consecutive rows with the same i.id belong to one item, so only
            // its first row creates the object and decides whether it is a result. Every other
            // fetch treats each row as a new object.
            if (!prefetch || !current || sqlite3_column_int64(statement, 0) != currentId) {
                if (prefetch)
                    finishItem();
                HBManagedObject *object = objectFromRow(request.entity, HBStoredRow(statement, 0), awoken);
                current = object;
                currentId = object->m_rowId;
                // The row matched as stored; an unsaved change of the key decides instead.
                if (!object->m_deleted && (!(object->m_changedFields & predicateMask) || matches(object))) {
                    results.append(object);
                    if (trackSeen)
                        seen.insert(object);
                }
            }
            // A NULL representation id is the LEFT JOIN's row for an item that has no
            // representations.
            if (prefetch && sqlite3_column_type(statement, typeColumn) != SQLITE_NULL) {
                HBManagedObject *child
                    = objectFromRow(HBEntity::Type, HBStoredRow(statement, typeColumn, kWithoutData), awoken);
                // As fetchChildren(): a child moved to another owner in memory, or deleted,
                // is not this item's any more.
                if (!child->m_deleted && relatedRowId(child, PasteboardType::ItemField) == currentId)
                    children.append(child);
            }
        }
        // An item's rows end where the next item's begin; the last one's only when the
        // query ran to its end.
        if (prefetch && rc == SQLITE_DONE) {
            finishItem();
            // Best effort: a main representation this misses is read when first asked for.
            const QString mainSql = selectApartMainTypesPrefix()
                + (predicateSql.isEmpty() ? QString() : QStringLiteral(" AND ") + predicateSql);
            if (sqlite3_stmt *mains = m_connection->statement(mainSql)) {
                HBStatementReset resetMains(mains);
                if (predicateField >= 0)
                    bindValue(mains, 1, predicateValue);
                // These representations only enter the identity map and `awoken`; no list is built
                // from them.
                while (sqlite3_step(mains) == SQLITE_ROW)
                    objectFromRow(HBEntity::Type, HBStoredRow(mains, 0, kWithoutData), awoken);
            }
        }
        // A failed step leaves an empty result with `error` set. The objects already read stay in
        // the identity map and are still awoken below.
        if (rc != SQLITE_DONE) {
            reportFailure(error);
            results.clear();
        }
    }

    bool needsSort = false;
    if (trackSeen) {
        // An object whose key was changed in memory to a matching value has a stored row the query
        // could not match, so it is added here unless the query already returned it. Deleted
        // objects are never in m_updated, because deleteObject() removes them and markChanged()
        // skips them.
        for (HBManagedObject *object : std::as_const(m_updated)) {
            if (object->m_entity == request.entity && (object->m_changedFields & predicateMask)
                && !seen.contains(object) && matches(object)) {
                results.append(object);
                needsSort = true;
            }
        }
    }
    // Inserted objects have no row yet, so each is tested in memory. An inserted object that was
    // deleted has been forgotten and is no longer in this list.
    for (HBManagedObject *object : inserted) {
        if (matches(object)) {
            results.append(object);
            needsSort = true;
        }
    }
    // Results straight from the store are already in order, since the query sorted them by stored
    // values. Only a sort key changed in memory can break that order.
    if (!needsSort && sortMask && !m_updated.isEmpty()) {
        needsSort = std::any_of(results.cbegin(), results.cend(),
            [&](const HBManagedObject *o) { return o->m_changedFields & sortMask; });
    }
    if (needsSort) {
        // The comparator follows the SQL order. It compares each sort field in stored form, with
        // NULL lowest and descending fields reversed, and then tieKey(), which puts unsaved
        // objects after saved rows. With `order` ascending and `date` descending, two items of
        // order 0 dated 10:00 and 11:00 put the 11:00 one first.
        std::stable_sort(
            results.begin(), results.end(), [&](const HBManagedObject *a, const HBManagedObject *b) {
                for (const auto &[field, ascending] : std::as_const(sortFields)) {
                    const int order = compareStored(
                        storedForm(a->primitiveValue(field)), storedForm(b->primitiveValue(field)));
                    if (order != 0)
                        return ascending ? order < 0 : order > 0;
                }
                return tieKey(a->objectID()) < tieKey(b->objectID());
            });
    }
    for (HBManagedObject *awake : std::as_const(awoken))
        awake->awakeFromFetch();
    return results;
}

// With a predicate, the count needs the in-memory checks of executeFetchRequest(), so it fetches
// and counts the results. Without one, it is the stored rows minus this context's pending
// deletions plus its inserted objects: 10 rows, 2 deleted and 3 inserted give 11. Inserted objects
// that are deleted are forgotten at once, so m_deleted holds only saved objects.
int HBObjectContext::countForFetchRequest(const HBFetchRequest &request, QString *error)
{
    if (!request.predicateKey.isEmpty())
        return int(executeFetchRequest(request, error).size());
    qint64 stored = 0;
    {
        QMutexLocker lock(&m_connection->mutex());
        sqlite3_stmt *statement = m_connection->statement(
            QStringLiteral("SELECT count(*) FROM ") + HBEntityDescription::of(request.entity).name);
        if (!statement) {
            reportFailure(error);
            return 0;
        }
        HBStatementReset reset(statement);
        if (sqlite3_step(statement) == SQLITE_ROW)
            stored = sqlite3_column_int64(statement, 0);
    }
    const auto deleted = std::count_if(m_deleted.cbegin(), m_deleted.cend(),
        [&](const HBManagedObject *o) { return o->m_entity == request.entity; });
    return int(stored - deleted + m_inserted[int(request.entity)].size());
}

// The list is ordered by `order` ascending, then newest date first, then row id, and
// listsItemAfter() compares two items the same way. `withTypes` also reads each item's
// representations, without their bytes, in the same pass.
QList<PasteboardItem *> HBObjectContext::fetchItems(bool withTypes)
{
    HBFetchRequest request = PasteboardItem::fetchRequest()
                                 .sortedBy(QStringLiteral("order"), true)
                                 .sortedBy(QStringLiteral("date"), false);
    request.prefetchesTypes = withTypes;
    const QList<HBManagedObject *> objects = executeFetchRequest(request);
    QList<PasteboardItem *> items;
    items.reserve(objects.size());
    for (HBManagedObject *object : objects)
        items.append(static_cast<PasteboardItem *>(object));
    return items;
}

// Returns item row ids in fetchItems() order. Without pending item changes, the ids come from one
// index-only query and no object is created. With them, the full fetch runs so unsaved items and
// changed orders are placed as fetchItems() places them.
QList<qint64> HBObjectContext::fetchItemIDs(QString *error)
{
    Q_ASSERT_X(QThread::currentThread() == thread(), Q_FUNC_INFO, "a context is used by its own thread");
    // Unsaved changes that add, remove or move an item order the list in memory, as
    // fetchItems() does: only then are the items made.
    const quint32 sortFields = bit(PasteboardItem::OrderField) | bit(PasteboardItem::DateField);
    // Changes to fields other than `order` and `date` do not move an item, so they leave the
    // stored order valid.
    const bool pending = !m_inserted[int(HBEntity::Item)].isEmpty()
        || std::any_of(m_deleted.cbegin(), m_deleted.cend(),
            [](const HBManagedObject *o) { return o->m_entity == HBEntity::Item; })
        || std::any_of(m_updated.cbegin(), m_updated.cend(), [sortFields](const HBManagedObject *o) {
               return o->m_entity == HBEntity::Item && (o->m_changedFields & sortFields);
           });
    QList<qint64> ids;
    if (pending) {
        QString fetchError;
        const QList<HBManagedObject *> objects
            = executeFetchRequest(PasteboardItem::fetchRequest()
                                      .sortedBy(QStringLiteral("order"), true)
                                      .sortedBy(QStringLiteral("date"), false),
                &fetchError);
        if (!fetchError.isEmpty()) {
            if (error)
                *error = fetchError;
            return {};
        }
        ids.reserve(objects.size());
        for (const HBManagedObject *object : objects)
            ids.append(object->m_rowId);
        return ids;
    }
    const QList<QLatin1StringView> &columns = HBEntityDescription::of(HBEntity::Item).columns;
    // The index on ("order", date DESC) lists its rows in this order, ties by row id: the
    // query reads the index alone.
    static const QString sql = QStringLiteral("SELECT id FROM PasteboardItem ORDER BY ")
        + quoted(columns.at(PasteboardItem::OrderField)) + QStringLiteral(" ASC, ")
        + quoted(columns.at(PasteboardItem::DateField)) + QStringLiteral(" DESC, id");
    QMutexLocker lock(&m_connection->mutex());
    sqlite3_stmt *statement = m_connection->statement(sql);
    if (!statement) {
        reportFailure(error);
        return {};
    }
    HBStatementReset reset(statement);
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW)
        ids.append(sqlite3_column_int64(statement, 0));
    if (rc != SQLITE_DONE) {
        reportFailure(error);
        return {};
    }
    return ids;
}

// Returns one entry per id, in the same order. Each entry is the object in memory, else the one
// read from the store, else nullptr, for id 0, a row that no longer exists or a failed read.
// Temporary ids are only looked up in memory, never queried. For ids [5, -2, 7] with 5 already
// known, the query gets "[7]".
QList<PasteboardItem *> HBObjectContext::itemsWithIDs(const QList<qint64> &ids)
{
    Q_ASSERT_X(QThread::currentThread() == thread(), Q_FUNC_INFO, "a context is used by its own thread");
    QHash<qint64, HBManagedObject *> &known = objects(HBEntity::Item);
    // The saved rows not in memory, as a JSON array that json_each() turns into rows: one
    // statement for any number of them.
    QByteArray missing("[");
    bool anyMissing = false;
    for (qint64 id : ids) {
        if (id <= 0 || known.contains(id))
            continue;
        if (anyMissing)
            missing += ',';
        missing += QByteArray::number(id);
        anyMissing = true;
    }
    missing += ']';
    QList<HBManagedObject *> awoken;
    if (anyMissing) {
        QMutexLocker lock(&m_connection->mutex());
        sqlite3_stmt *statement = m_connection->statement(
            selectPrefix(HBEntity::Item) + QStringLiteral(" WHERE id IN (SELECT value FROM json_each(?1))"));
        if (statement) {
            HBStatementReset reset(statement);
            // SQLITE_STATIC binds without copying; `missing` lives until the function returns,
            // past the last step.
            sqlite3_bind_text(statement, 1, missing.constData(), int(missing.size()), SQLITE_STATIC);
            int rc;
            while ((rc = sqlite3_step(statement)) == SQLITE_ROW)
                objectFromRow(HBEntity::Item, HBStoredRow(statement, 0), awoken);
            // A failed read is only logged, and the ids it would have found come back as nullptr.
            if (rc != SQLITE_DONE)
                qCWarning(lcStore, "[DEBUG] Could not read items: %s", qPrintable(failure()));
        } else {
            qCWarning(lcStore, "[DEBUG] Could not read items: %s", qPrintable(failure()));
        }
    }
    for (HBManagedObject *awake : std::as_const(awoken))
        awake->awakeFromFetch();
    QList<PasteboardItem *> items;
    items.reserve(ids.size());
    for (qint64 id : ids)
        items.append(static_cast<PasteboardItem *>(id ? known.value(id) : nullptr));
    return items;
}

// Returns true when `item` is listed after `other`. With equal orders, `item` dated 10:00 and
// `other` dated 11:00 gives true, because newer dates come first. Dates compare in whole
// milliseconds.
bool HBObjectContext::listsItemAfter(const PasteboardItem *item, const PasteboardItem *other)
{
    // fetchItems()'s order: `order` ascending, `date` descending with no date last (NULL
    // sorts first, so last when descending), then saved rows by id and unsaved ones after.
    if (item->order() != other->order())
        return item->order() > other->order();
    const QDateTime date = item->date();
    const QDateTime otherDate = other->date();
    if (date.isValid() != otherDate.isValid())
        return !date.isValid();
    if (date.isValid() && date.toMSecsSinceEpoch() != otherDate.toMSecsSinceEpoch())
        return date.toMSecsSinceEpoch() < otherDate.toMSecsSinceEpoch();
    return tieKey(item->objectID()) > tieKey(other->objectID());
}

// Counts without a predicate: stored rows less pending deletions plus inserted items.
int HBObjectContext::countItems()
{
    return countForFetchRequest(PasteboardItem::fetchRequest());
}

// Finds the largest value of `field` over all items, or over those whose order is `ofOrder`, as
// the store will hold it after saving. Items this context changed are judged from memory through
// `inMemory`, and the store's max() covers the rest by leaving their ids out. Example: stored
// items A with 7 and B with 5, A changed to 2 in memory, and an inserted C with 4. The SQL max
// over B gives 5, memory gives 2 and 4, so the result is 5. With no values at all the result is
// nullopt.
std::optional<qint64> HBObjectContext::itemExtreme(int field, std::optional<int> ofOrder,
    const std::function<std::optional<qint64>(const PasteboardItem *)> &inMemory)
{
    Q_ASSERT_X(QThread::currentThread() == thread(), Q_FUNC_INFO, "a context is used by its own thread");
    // Items this context inserted, deleted or changed are read from memory, not from the
    // store; the rest is one look into the index on ("order", date DESC).
    std::optional<qint64> extreme;
    const auto consider = [&extreme](std::optional<qint64> value) {
        if (value)
            extreme = extreme ? std::max(*extreme, *value) : *value;
    };
    // Only changes to `order` or to the requested field make a stored value stale; items changed
    // in other fields stay in the store's max().
    const quint32 fields = bit(PasteboardItem::OrderField) | bit(field);
    QByteArray changed("[");
    bool anyChanged = false;
    // Unsaved objects have no row to leave out, so only positive ids go into the JSON list. With
    // none, the list is "[]" and NOT IN leaves nothing out.
    const auto exclude = [&](const HBManagedObject *object) {
        if (object->m_rowId <= 0)
            return;
        if (anyChanged)
            changed += ',';
        changed += QByteArray::number(object->m_rowId);
        anyChanged = true;
    };
    const auto counts
        = [&ofOrder](const PasteboardItem *item) { return !ofOrder || item->order() == *ofOrder; };
    for (const HBManagedObject *object : std::as_const(m_deleted)) {
        if (object->m_entity == HBEntity::Item)
            exclude(object);
    }
    for (const HBManagedObject *object : std::as_const(m_updated)) {
        if (object->m_entity != HBEntity::Item || object->m_deleted || !(object->m_changedFields & fields))
            continue;
        exclude(object);
        const auto *item = static_cast<const PasteboardItem *>(object);
        if (counts(item))
            consider(inMemory(item));
    }
    for (const HBManagedObject *object : std::as_const(m_inserted[int(HBEntity::Item)])) {
        const auto *item = static_cast<const PasteboardItem *>(object);
        if (!object->m_deleted && counts(item))
            consider(inMemory(item));
    }
    changed += ']';
    const QList<QLatin1StringView> &columns = HBEntityDescription::of(HBEntity::Item).columns;
    QString sql = QStringLiteral("SELECT max(") + quoted(columns.at(field))
        + QStringLiteral(") FROM PasteboardItem WHERE id NOT IN (SELECT value FROM json_each(?1))");
    if (ofOrder)
        sql += QStringLiteral(" AND ") + quoted(columns.at(PasteboardItem::OrderField))
            + QStringLiteral(" = ?2");
    QMutexLocker lock(&m_connection->mutex());
    sqlite3_stmt *statement = m_connection->statement(sql);
    if (!statement) {
        qCWarning(
            lcStore, "[DEBUG] Could not read the items' order: %s", qPrintable(m_connection->errorMessage()));
        // A query that cannot be prepared leaves the answer from memory alone.
        return extreme;
    }
    HBStatementReset reset(statement);
    sqlite3_bind_text(statement, 1, changed.constData(), int(changed.size()), SQLITE_STATIC);
    if (ofOrder)
        sqlite3_bind_int(statement, 2, *ofOrder);
    // max() over no rows still gives one row, holding NULL, which adds nothing.
    if (sqlite3_step(statement) == SQLITE_ROW && sqlite3_column_type(statement, 0) != SQLITE_NULL)
        consider(sqlite3_column_int64(statement, 0));
    return extreme;
}

// Gives the highest `order` among all items, or nullopt when there are none.
std::optional<int> HBObjectContext::lastItemOrder()
{
    const std::optional<qint64> last = itemExtreme(
        PasteboardItem::OrderField, std::nullopt, [](const PasteboardItem *item) { return item->order(); });
    // With no item at all there is no order to give. A stored 40000 would come back as 32767.
    if (!last)
        return std::nullopt;
    // As an item reads its stored order: within the 16 bits the attribute has.
    return int(qBound(
        qint64(std::numeric_limits<qint16>::min()), *last, qint64(std::numeric_limits<qint16>::max())));
}

// Gives the newest date among items of the given order, in UTC. Items without a valid date are
// left out, and with none the result is an invalid QDateTime.
QDateTime HBObjectContext::newestItemDate(int order)
{
    const std::optional<qint64> newest = itemExtreme(
        PasteboardItem::DateField, order, [](const PasteboardItem *item) -> std::optional<qint64> {
            const QDateTime date = item->date();
            if (!date.isValid())
                return std::nullopt;
            return date.toMSecsSinceEpoch();
        });
    return newest ? QDateTime::fromMSecsSinceEpoch(*newest, Qt::UTC) : QDateTime();
}

// Reads the representations, then the file records, of many items with one query each, and gives
// every item its complete list through childrenPrefetched(). Items are skipped when null, of
// another context, deleted, unsaved, already loaded for that kind, or listed twice. Only
// representations of type `withDataType` get their bytes; the others are read without them.
void HBObjectContext::prefetchChildren(const QList<PasteboardItem *> &items, const QString &withDataType)
{
    Q_ASSERT_X(QThread::currentThread() == thread(), Q_FUNC_INFO, "a context is used by its own thread");
    QList<HBManagedObject *> awoken;
    for (HBEntity childEntity : {HBEntity::Type, HBEntity::File}) {
        const bool types = childEntity == HBEntity::Type;
        // The owners as a JSON array, which json_each() turns into rows: one statement for
        // any number of items.
        QHash<qint64, PasteboardItem *> owners;
        QByteArray ids("[");
        for (PasteboardItem *item : items) {
            if (!item || item->m_context != this || item->m_deleted || item->m_rowId <= 0
                || (types ? item->m_typesLoaded : item->m_filesLoaded) || owners.contains(item->m_rowId))
                continue;
            if (!owners.isEmpty())
                ids += ',';
            ids += QByteArray::number(item->m_rowId);
            owners.insert(item->m_rowId, item);
        }
        ids += ']';
        if (owners.isEmpty())
            continue;
        const int field = ownerField(childEntity);
        const QString ownerColumn = quoted(HBEntityDescription::of(childEntity).columns.at(field));
        // A representation's bytes come in a last column, for the one type asked for only.
        QString sql = types ? QStringLiteral("SELECT ") + typeColumnsWithoutData(QLatin1StringView("t"))
                + QStringLiteral(", CASE WHEN t.") + quoted(QLatin1StringView("type"))
                + QStringLiteral(" = ?2 THEN t.data END FROM PasteboardType t")
                            : QString(selectPrefix(childEntity) + QStringLiteral(" t"));
        sql += QStringLiteral(" WHERE t.") + ownerColumn
            + QStringLiteral(" IN (SELECT value FROM json_each(?1)) ORDER BY t.") + ownerColumn
            + QStringLiteral(", t.id");
        // File records are read whole, so none of their fields is absent.
        const quint32 absent = types ? kWithoutData : 0;
        const int dataColumn = int(HBEntityDescription::of(HBEntity::Type).columns.size());
        QHash<qint64, QList<HBManagedObject *>> children;
        {
            QMutexLocker lock(&m_connection->mutex());
            sqlite3_stmt *statement = m_connection->statement(sql);
            // A query that cannot be prepared leaves this kind of list unmarked for every item, as
            // a read cut short does.
            if (!statement)
                continue;
            HBStatementReset reset(statement);
            sqlite3_bind_text(statement, 1, ids.constData(), int(ids.size()), SQLITE_STATIC);
            const QByteArray dataType = withDataType.toUtf8();
            if (types)
                sqlite3_bind_text(statement, 2, dataType.constData(), int(dataType.size()), SQLITE_STATIC);
            int rc;
            while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
                HBManagedObject *child
                    = objectFromRow(childEntity, HBStoredRow(statement, 0, absent), awoken);
                const qint64 ownerId = relatedRowId(child, field);
                // As fetchChildren(): a child moved to another owner in memory, or deleted, is
                // not this item's any more.
                if (child->m_deleted || !owners.contains(ownerId))
                    continue;
                children[ownerId].append(child);
                if (types && sqlite3_column_type(statement, dataColumn) != SQLITE_NULL) {
                    auto *type = static_cast<PasteboardType *>(child);
                    // Bytes already loaded are kept, so data read or set earlier is not replaced.
                    // SQLite gives a null pointer for a zero-length blob, so that case becomes an
                    // empty but non-null QByteArray.
                    if (!type->m_dataLoaded) {
                        const auto *bytes
                            = static_cast<const char *>(sqlite3_column_blob(statement, dataColumn));
                        const int size = sqlite3_column_bytes(statement, dataColumn);
                        type->m_data = size ? QByteArray(bytes, size) : QByteArray("");
                        type->m_dataLoaded = true;
                    }
                }
            }
            // A read cut short leaves every list to be read on first use.
            if (rc != SQLITE_DONE)
                continue;
        }
        // Items without any also have their (empty) list now.
        for (auto owner = owners.cbegin(); owner != owners.cend(); ++owner)
            owner.value()->childrenPrefetched(childEntity, children.value(owner.key()));
    }
    for (HBManagedObject *awake : std::as_const(awoken))
        awake->awakeFromFetch();
}

// Returns items whose file records all have a path under `folder`, each with its paths made
// absolute. An item without file records is also returned, unless its main representation is a
// file list with non-empty data. Rows come ordered by item and file id, and consecutive rows of
// one item are gathered into one entry. An item without file records gets an entry with no paths.
QList<HBObjectContext::ItemFilePaths> HBObjectContext::fetchItemsWithFilesOnlyIn(
    const QString &folder, const QString &fileListType, QString *error)
{
    Q_ASSERT_X(QThread::currentThread() == thread(), Q_FUNC_INFO, "a context is used by its own thread");
    // ?1 the folder, ?2 the file-list type. A record without a path counts as outside.
    static const QString sql = QStringLiteral(
        "SELECT i.id, f.path FROM PasteboardItem i LEFT JOIN PasteboardFile f ON f.item = i.id"
        " WHERE NOT EXISTS (SELECT 1 FROM PasteboardFile o WHERE o.item = i.id"
        "   AND (o.path IS NULL OR substr(o.path, 1, length(?1)) IS NOT ?1))"
        // A file list as the main representation, whose data (that of the item's first
        // representation of the type) is not empty.
        " AND (EXISTS (SELECT 1 FROM PasteboardFile e WHERE e.item = i.id)"
        "   OR NOT (EXISTS (SELECT 1 FROM PasteboardType m WHERE m.id = i.mainType AND m.type = ?2)"
        "     AND coalesce((SELECT length(t.data) FROM PasteboardType t WHERE t.item = i.id"
        "       AND t.type = ?2 ORDER BY t.id LIMIT 1), 0) > 0))"
        " ORDER BY i.id, f.id");
    QList<ItemFilePaths> result;
    QMutexLocker lock(&m_connection->mutex());
    sqlite3_stmt *statement = m_connection->statement(sql);
    if (!statement) {
        reportFailure(error);
        return {};
    }
    HBStatementReset reset(statement);
    const QString dataFolder = m_store->dataFolder();
    // The folder goes through the same conversion as the stored paths, because the query compares
    // it as a text prefix of that stored form.
    const QByteArray folderUtf8 = HBStoredPath::toStored(folder, dataFolder).toUtf8();
    const QByteArray typeUtf8 = fileListType.toUtf8();
    sqlite3_bind_text(statement, 1, folderUtf8.constData(), int(folderUtf8.size()), SQLITE_STATIC);
    sqlite3_bind_text(statement, 2, typeUtf8.constData(), int(typeUtf8.size()), SQLITE_STATIC);
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        const qint64 item = sqlite3_column_int64(statement, 0);
        // ORDER BY i.id makes each item's rows consecutive, so a new entry starts whenever the id
        // changes.
        if (result.isEmpty() || result.last().item != item)
            result.append(ItemFilePaths{item, {}});
        if (sqlite3_column_type(statement, 1) != SQLITE_NULL) {
            const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, 1));
            result.last().paths.append(HBStoredPath::toAbsolute(
                QString::fromUtf8(text, sqlite3_column_bytes(statement, 1)), dataFolder));
        }
    }
    if (rc != SQLITE_DONE) {
        reportFailure(error);
        return {};
    }
    return result;
}

// Returns, in row-id order, the items whose main representation is of `fileListType` and that have
// no file record at all.
QList<qint64> HBObjectContext::fetchItemIDsWithUnrecordedFileList(const QString &fileListType, QString *error)
{
    Q_ASSERT_X(QThread::currentThread() == thread(), Q_FUNC_INFO, "a context is used by its own thread");
    static const QString sql = QStringLiteral(
        "SELECT i.id FROM PasteboardItem i JOIN PasteboardType m ON m.id = i.mainType AND m.type = ?1"
        " WHERE NOT EXISTS (SELECT 1 FROM PasteboardFile f WHERE f.item = i.id) ORDER BY i.id");
    QMutexLocker lock(&m_connection->mutex());
    sqlite3_stmt *statement = m_connection->statement(sql);
    if (!statement) {
        if (error)
            *error = m_connection->errorMessage();
        return {};
    }
    HBStatementReset reset(statement);
    const QByteArray typeUtf8 = fileListType.toUtf8();
    sqlite3_bind_text(statement, 1, typeUtf8.constData(), int(typeUtf8.size()), SQLITE_STATIC);
    QList<qint64> ids;
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW)
        ids.append(sqlite3_column_int64(statement, 0));
    if (rc != SQLITE_DONE) {
        reportFailure(error);
        return {};
    }
    return ids;
}

// Goes through executeFetchRequest(), so unsaved path changes and inserted records count. The path
// is converted to stored form to match the column.
QList<PasteboardFile *> HBObjectContext::fetchFilesWithPath(const QString &path)
{
    const QList<HBManagedObject *> objects = executeFetchRequest(PasteboardFile::fetchRequest().where(
        QStringLiteral("path"), HBStoredPath::toStored(path, m_store->dataFolder())));
    QList<PasteboardFile *> files;
    files.reserve(objects.size());
    for (HBManagedObject *object : objects)
        files.append(static_cast<PasteboardFile *>(object));
    return files;
}

// Sets the field's bit in every case. Inserted objects are written whole at save and deleted ones
// are not written at all, so only other objects join m_updated.
void HBObjectContext::markChanged(HBManagedObject *object, int field)
{
    object->m_changedFields |= bit(field);
    if (!object->m_inserted && !object->m_deleted)
        m_updated.insert(object);
}

// Uses the object's current row id as the identity-map key, so it must run before that id changes.
// It clears the object from every bookkeeping collection and leaves the object itself alone.
void HBObjectContext::forget(HBManagedObject *object)
{
    objects(object->m_entity).remove(object->m_rowId);
    m_inserted[int(object->m_entity)].removeOne(object);
    m_updated.remove(object);
    m_deleted.removeOne(object);
    m_deletedWith.remove(object);
}

// Deletion waits for a queued call on the context's thread, so the memory behind pointers that
// callers still hold lasts until the event loop runs it. Only one call is queued at a time. It
// clears the flag and swaps out the graveyard first, so an object buried after the swap goes into
// a fresh graveyard with a new call.
void HBObjectContext::bury(HBManagedObject *object)
{
    object->m_context = nullptr;
    object->m_deleted = true;
    m_graveyard.push_back(object);
    if (m_burialScheduled)
        return;
    m_burialScheduled = true;
    // Threads without an event loop never run this; their contexts free the objects when
    // they are destroyed.
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_burialScheduled = false;
            std::vector<HBManagedObject *> dead;
            dead.swap(m_graveyard);
            for (HBManagedObject *corpse : dead)
                delete corpse;
        },
        Qt::QueuedConnection);
}

// Marks an object and the children it owns as deleted. Objects never saved leave memory at once;
// saved ones wait in m_deleted for the next save. m_deletedWith records which object each child
// went with, so discardDeletion() can drop them together. Returns false for null, for another
// context's object, and for an object already deleted.
bool HBObjectContext::deleteObject(HBManagedObject *object)
{
    Q_ASSERT_X(QThread::currentThread() == thread(), Q_FUNC_INFO, "a context is used by its own thread");
    if (!object || object->m_context != this || object->m_deleted)
        return false;
    object->prepareForDeletion();
    // The cascade list is taken once. The children are handled before the object leaves its own
    // owner's list and the identity map.
    const QList<HBManagedObject *> owned = object->cascadeTargets();
    object->m_deleted = true;
    for (HBManagedObject *child : owned) {
        if (child && child->m_context == this && !child->m_deleted) {
            child->prepareForDeletion();
            // Representations and file records own nothing, and their owner goes too, so
            // only the owner's own lists need the child removed.
            child->m_deleted = true;
            object->relatedObjectWillVanish(child);
            if (child->m_inserted) {
                forget(child);
                bury(child);
            } else {
                m_updated.remove(child);
                m_deleted.append(child);
                m_deletedWith.insert(child, object);
            }
        }
    }
    if (HBManagedObject *owner = object->owner())
        owner->childRemoved(object);
    if (object->m_entity == HBEntity::Type) {
        // A main representation need not be one of its item's types: look for the item
        // that names it.
        for (HBManagedObject *item : std::as_const(objects(HBEntity::Item))) {
            if (item->m_deleted)
                continue;
            const quint32 mask = item->relatedObjectWillVanish(object);
            // Walks the set bits up to the highest: a mask of 0b1010 marks fields 1 and 3, then
            // stops once mask >> field is 0. Each marked field is written at the next save.
            for (int field = 0; mask >> field; ++field) {
                if (mask & bit(field))
                    markChanged(item, field);
            }
        }
    }
    // An unsaved object has no row to delete, so it leaves memory now. A saved one keeps its map
    // entry until the save, so objectWithID() still returns it.
    if (object->m_inserted) {
        forget(object);
        bury(object);
    } else {
        m_updated.remove(object);
        m_deleted.append(object);
    }
    return true;
}

// Works only for an object this context deleted and that has no owner. Instead of being restored,
// it and every child deleted with it leave memory, and the next read takes them from the store as
// they stand. Returns false in every other case.
bool HBObjectContext::discardDeletion(HBManagedObject *object)
{
    Q_ASSERT_X(QThread::currentThread() == thread(), Q_FUNC_INFO, "a context is used by its own thread");
    if (!object || object->m_context != this || !m_deleted.contains(object) || object->owner())
        return false;
    // Undoing the deletion in place would need what it cleared (an owner's lists, a main
    // representation); the store still holds all of it, so the objects are read again instead.
    const QList<HBManagedObject *> pending = m_deleted;
    for (HBManagedObject *child : pending) {
        if (m_deletedWith.value(child) == object) {
            forget(child);
            bury(child);
        }
    }
    forget(object);
    bury(object);
    return true;
}

// Drops every given object of this context from memory, together with what depends on it. Inserted
// ones vanish, and saved ones are read again from the store on next use. For a pending deletion,
// the children deleted with it go too; otherwise its current cascade targets do. `leaving` holds
// each object once, so none is forgotten or buried twice.
void HBObjectContext::discardChanges(const QList<HBManagedObject *> &objects)
{
    Q_ASSERT_X(QThread::currentThread() == thread(), Q_FUNC_INFO, "a context is used by its own thread");
    QList<HBManagedObject *> leaving;
    const auto leave = [&](HBManagedObject *object) {
        if (object && object->m_context == this && !leaving.contains(object))
            leaving.append(object);
    };
    for (HBManagedObject *object : objects) {
        if (!object || object->m_context != this)
            continue;
        if (m_deleted.contains(object)) {
            // What went with it: the store still holds all of it.
            for (HBManagedObject *child : std::as_const(m_deleted)) {
                if (m_deletedWith.value(child) == object)
                    leave(child);
            }
        } else {
            // Children in memory name it: they leave with it. Saved ones moved into an
            // inserted object (a stack's file records) are read again where the store has them.
            for (HBManagedObject *child : object->cascadeTargets())
                leave(child);
        }
        leave(object);
    }
    for (HBManagedObject *object : std::as_const(leaving)) {
        forget(object);
        bury(object);
    }
}

// Pending updates, pending deletions or any of the three inserted lists count as changes.
bool HBObjectContext::hasChanges() const
{
    return !m_updated.isEmpty() || !m_deleted.isEmpty() || !m_inserted[0].isEmpty()
        || !m_inserted[1].isEmpty() || !m_inserted[2].isEmpty();
}

// Writes every pending change: inserts entity by entity, then the links deferred during the
// inserts, then updates, then deletes. It stops at the first failure and reports it. It takes
// neither the mutex nor a transaction, because saveAndWait() holds both around it. In-memory state
// is not changed here; newIds maps each inserted object to its new row id for the caller to apply
// after the commit.
bool HBObjectContext::writeChanges(QHash<HBManagedObject *, qint64> &newIds, QString *error)
{
    sqlite3 *db = m_connection->handle();
    const auto fail = [&] {
        reportFailure(error);
        return false;
    };
    // Computes the value stored for a link. A related object of another context counts as none. An
    // inserted one uses its new id, which is 0, and so NULL, until its row exists. A stored key of
    // 0 or below is NULL, so a temporary id is never written.
    const auto relationshipValue = [&](const HBManagedObject *object, int field) -> QVariant {
        if (HBManagedObject *related = object->relatedObjectForField(field)) {
            if (related->m_context != this)
                return {};
            const qint64 id = related->m_inserted ? newIds.value(related) : related->m_rowId;
            return id > 0 ? QVariant::fromValue<qint64>(id) : QVariant();
        }
        const QVariant value = object->primitiveValue(field);
        return value.isNull() || value.toLongLong() <= 0 ? QVariant() : value;
    };
    // One statement text per entity and set of fields, built once per save.
    QHash<quint64, QString> updateStatements;
    // Builds, caches and runs an UPDATE of the masked fields of one row, returning false on any
    // failure.
    const auto update = [&](HBManagedObject *object, qint64 rowId, quint32 mask) {
        const HBEntityDescription &d = HBEntityDescription::of(object->m_entity);
        // Keeps only the bits of existing columns. With 4 columns, bit(4) - 1 = 0b1111.
        mask &= bit(int(d.columns.size())) - 1;
        if (!mask)
            return true;
        // The entity sits in the high 32 bits and the field mask in the low ones, giving one
        // cached text per entity and field set.
        QString &sql = updateStatements[quint64(object->m_entity) << 32 | mask];
        if (sql.isEmpty()) {
            sql = QStringLiteral("UPDATE ") + d.name + QStringLiteral(" SET ");
            // `written` counts the columns added so far, so only the first gets no comma.
            for (int field = 0, written = 0; field < d.columns.size(); ++field) {
                if (mask & bit(field)) {
                    sql += (written++ ? QStringLiteral(", ") : QString()) + quoted(d.columns.at(field))
                        + QStringLiteral(" = ?");
                }
            }
            sql += QStringLiteral(" WHERE id = ?");
        }
        sqlite3_stmt *statement = m_connection->statement(sql);
        if (!statement)
            return false;
        HBStatementReset reset(statement);
        // Parameters bind in the same field order as the SET clause, with the row id last for the
        // WHERE.
        int index = 1;
        for (int field = 0; field < d.columns.size(); ++field) {
            if (!(mask & bit(field)))
                continue;
            bindValue(statement, index++,
                (d.relationshipMask & bit(field)) ? relationshipValue(object, field)
                                                  : object->primitiveValue(field));
        }
        sqlite3_bind_int64(statement, index, rowId);
        return sqlite3_step(statement) == SQLITE_DONE;
    };

    // Inserts first, in entity order. A new row's id is known only once it exists: an item
    // is inserted before its representations and files, so their link to it goes in with
    // their row; a link to a row inserted later (an item's new main representation) is
    // written once every row exists.
    std::vector<std::pair<HBManagedObject *, quint32>> unlinked;
    for (HBEntity entity : {HBEntity::Item, HBEntity::Type, HBEntity::File}) {
        if (m_inserted[int(entity)].isEmpty())
            continue;
        const HBEntityDescription &d = HBEntityDescription::of(entity);
        QString columns;
        QString values;
        for (int field = 0; field < d.columns.size(); ++field) {
            columns += (field ? QStringLiteral(", ") : QString()) + quoted(d.columns.at(field));
            values += field ? QStringLiteral(", ?") : QStringLiteral("?");
        }
        const QString sql = QStringLiteral("INSERT INTO ") + d.name + QStringLiteral(" (") + columns
            + QStringLiteral(") VALUES (") + values + u')';
        sqlite3_stmt *statement = m_connection->statement(sql);
        if (!statement)
            return fail();
        for (HBManagedObject *object : std::as_const(m_inserted[int(entity)])) {
            HBStatementReset reset(statement);
            quint32 pending = 0;
            for (int field = 0; field < d.columns.size(); ++field) {
                if (d.relationshipMask & bit(field)) {
                    // A link that resolves to nothing yet is inserted as NULL and remembered. For
                    // example, a new item whose main representation is also new goes in before
                    // that representation exists.
                    const QVariant link = relationshipValue(object, field);
                    if (link.isNull())
                        pending |= bit(field);
                    bindValue(statement, field + 1, link);
                } else {
                    bindValue(statement, field + 1, object->primitiveValue(field));
                }
            }
            if (sqlite3_step(statement) != SQLITE_DONE)
                return fail();
            // The connection's last inserted row id is the row just made, read before any other
            // insert runs.
            newIds.insert(object, sqlite3_last_insert_rowid(db));
            if (pending)
                unlinked.emplace_back(object, pending);
        }
    }
    // Once every row exists, each remembered link is tried again, and only the fields that now
    // resolve are updated. This is where a new item's mainType gets its representation's new id. A
    // link that still resolves to nothing stays NULL.
    for (const auto &[object, pending] : unlinked) {
        quint32 mask = 0;
        for (int field = 0; pending >> field; ++field) {
            if ((pending & bit(field)) && !relationshipValue(object, field).isNull())
                mask |= bit(field);
        }
        if (mask && !update(object, newIds.value(object), mask))
            return fail();
    }
    // Saved objects write only their changed fields. A relationship field writes the related
    // object's id, with new objects resolved through newIds.
    for (HBManagedObject *object : std::as_const(m_updated)) {
        if (!update(object, object->m_rowId, object->m_changedFields))
            return fail();
    }
    // Each pending deletion removes its row by id. A row that is already gone still steps to
    // SQLITE_DONE.
    for (HBManagedObject *object : std::as_const(m_deleted)) {
        sqlite3_stmt *statement = m_connection->statement(QStringLiteral("DELETE FROM ")
            + HBEntityDescription::of(object->m_entity).name + QStringLiteral(" WHERE id = ?"));
        if (!statement)
            return fail();
        HBStatementReset reset(statement);
        sqlite3_bind_int64(statement, 1, object->m_rowId);
        if (sqlite3_step(statement) != SQLITE_DONE)
            return fail();
    }
    return true;
}

// Compares the primary code kept in the low 8 bits of an extended code, so SQLITE_BUSY_SNAPSHOT
// counts as busy, as every SQLITE_LOCKED variant does.
bool HBObjectContext::isBusy(int code)
{
    const int primary = code & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

// Saves every pending change in one transaction. Only after the commit does it move inserted
// objects to their new ids, clear the change marks, bury deleted objects and announce the change
// set through the store. `code` receives SQLITE_OK, SQLITE_BUSY while the file is still being
// checked, SQLITE_CORRUPT once it was found damaged, or the connection's extended code when a
// write fails. A failure leaves everything in memory as it was, so the same changes can be saved
// again.
bool HBObjectContext::saveAndWait(QString *error, int *code)
{
    Q_ASSERT_X(QThread::currentThread() == thread(), Q_FUNC_INFO, "a context is used by its own thread");
    if (code)
        *code = SQLITE_OK;
    if (!hasChanges())
        return true;
    // Nothing is written before the check of the file has found it sound, nor ever again
    // once it was found damaged. The main thread does not wait: its save fails as busy, as
    // for a store another program holds, and its callers try again.
    if (m_store) {
        using namespace std::chrono_literals;
        // Zero milliseconds makes the default context only look at the verdict.
        const HBObjectStore::Verdict verdict = m_store->waitForVerdict(m_isDefault ? 0ms : kVerdictWait);
        if (verdict != HBObjectStore::Verdict::Sound) {
            const bool checking = verdict == HBObjectStore::Verdict::Checking;
            if (code)
                *code = checking ? SQLITE_BUSY : SQLITE_CORRUPT;
            if (error)
                *error = checking ? QStringLiteral("the item store is still being checked")
                                  : QStringLiteral("the item store is damaged");
            return false;
        }
    }
    QHash<HBManagedObject *, qint64> newIds;
    {
        QMutexLocker lock(&m_connection->mutex());
        // Read before the rollback, which answers with a code of its own.
        const auto failureCode = [&] {
            const int failed = sqlite3_extended_errcode(m_connection->handle());
            if (code)
                *code = failed;
            if (m_store)
                m_store->noteFailure(failed, m_connection->errorMessage());
        };
        // BEGIN IMMEDIATE takes the write lock at once, so a store held by another connection
        // fails here with a busy code before anything is written.
        if (!m_connection->exec("BEGIN IMMEDIATE", error)) {
            failureCode();
            return false;
        }
        bool ok = writeChanges(newIds, error);
        ok = ok && m_connection->exec("COMMIT", error);
        if (!ok) {
            failureCode();
            // The rollback undoes the partial writes, rows already inserted included.
            m_connection->exec("ROLLBACK");
            qCWarning(
                lcStore, "[DEBUG] Saving the item store failed: %s", qPrintable(error ? *error : QString()));
            return false;
        }
    }

    HBChangeSet changes;
    // Each inserted object moves from its temporary key to its new row id in the identity map. An
    // inserted object deleted before the save was forgotten and is not in newIds.
    for (auto it = newIds.cbegin(); it != newIds.cend(); ++it) {
        HBManagedObject *object = it.key();
        objects(object->m_entity).remove(object->m_rowId);
        object->m_rowId = it.value();
        object->m_inserted = false;
        object->m_changedFields = 0;
        objects(object->m_entity).insert(object->m_rowId, object);
        changes.inserted.append(object->objectID());
    }
    for (auto &inserted : m_inserted)
        inserted.clear();
    // The change set keeps each updated object's field mask. mergeChanges() in other contexts uses
    // it to apply only those fields.
    for (HBManagedObject *object : std::as_const(m_updated)) {
        changes.updated.append({object->objectID(), object->m_changedFields});
        object->m_changedFields = 0;
    }
    m_updated.clear();
    m_deletedWith.clear();
    // std::exchange empties m_deleted before the loop. The objects leave the identity map only now
    // that their rows are gone.
    const QList<HBManagedObject *> deleted = std::exchange(m_deleted, {});
    for (HBManagedObject *object : deleted) {
        changes.deleted.append(object->objectID());
        objects(object->m_entity).remove(object->m_rowId);
        bury(object);
    }
    // The saving context passes its own address, which identifies where the change set came from.
    if (m_store)
        Q_EMIT m_store->contextDidSave(changes, quintptr(this));
    return true;
}

// Saves and drops the message. Write failures still reach the store through saveAndWait().
void HBObjectContext::save()
{
    QString error;
    saveAndWait(&error);
}

// Applies another context's saved change set to the objects this context holds; objects it does
// not hold are left for later reads. Deletions come first, then updates, then inserted children,
// and objectsDidChange() is emitted once at the end.
void HBObjectContext::mergeChanges(const HBChangeSet &changes)
{
    for (const HBObjectID &id : changes.deleted) {
        HBManagedObject *object = objects(id.entity).value(id.rowId);
        if (!object)
            continue;
        // The deleted row's object leaves its owner's list and, for a representation, every item
        // in memory drops it as main representation, before it is forgotten and buried.
        if (HBManagedObject *owner = object->owner())
            owner->childRemoved(object);
        if (id.entity == HBEntity::Type) {
            for (HBManagedObject *item : std::as_const(objects(HBEntity::Item)))
                item->relatedObjectWillVanish(object);
        }
        forget(object);
        bury(object);
        if (id.entity == HBEntity::Item) {
            // SQLite's cascade removed the item's children, also any this context knows
            // that the saving context did not.
            for (HBEntity childEntity : {HBEntity::Type, HBEntity::File}) {
                const int field = ownerField(childEntity);
                // values() copies the objects because forget() removes entries from the same hash
                // during the loop. A child matches either through the object it links to in memory
                // or through its stored key.
                const QList<HBManagedObject *> known = objects(childEntity).values();
                for (HBManagedObject *child : known) {
                    if (child->relatedObjectForField(field) == object
                        || relatedRowId(child, field) == id.rowId) {
                        forget(child);
                        bury(child);
                    }
                }
            }
        }
    }

    QVariantList values;
    for (const auto &[id, mask] : changes.updated) {
        HBManagedObject *object = objects(id.entity).value(id.rowId);
        // Objects not held here, objects pending deletion here, and rows that cannot be read are
        // skipped.
        if (!object || object->m_deleted || !readRow(id.entity, id.rowId, &values))
            continue;
        const quint32 relationships = HBEntityDescription::of(id.entity).relationshipMask;
        // Fields changed here and not yet saved keep this context's value.
        const quint32 fields = mask & ~object->m_changedFields;
        for (int field = 0; field < values.size(); ++field) {
            if (!(fields & bit(field)))
                continue;
            // A change of the owner link also moves the object between the owners' lists in
            // memory. An owner not in memory has no list to update.
            if ((relationships & bit(field)) && field == ownerField(id.entity)) {
                HBManagedObject *oldOwner = object->owner();
                object->setPrimitiveValue(field, values.at(field));
                const qint64 newOwnerId = values.at(field).isNull() ? 0 : values.at(field).toLongLong();
                HBManagedObject *newOwner = objects(HBEntity::Item).value(newOwnerId);
                if (oldOwner != newOwner) {
                    if (oldOwner)
                        oldOwner->childRemoved(object);
                    if (newOwner)
                        newOwner->childAdded(object);
                }
            } else {
                object->setPrimitiveValue(field, values.at(field));
            }
        }
    }

    for (const HBObjectID &id : changes.inserted) {
        // New items join no list here; fetches find them in the store.
        if (id.entity == HBEntity::Item)
            continue;
        // A row read here after the commit and before this merge (the shelf draws while the
        // merge waits in the queue) is known already, but an item whose list was read before
        // the commit still lacks it.
        if (HBManagedObject *known = objects(id.entity).value(id.rowId)) {
            HBManagedObject *owner = known->m_deleted ? nullptr : known->owner();
            if (owner && !owner->m_deleted)
                owner->childAdded(known);
            continue;
        }
        const int field = ownerField(id.entity);
        // A row that cannot be read, or that has no owner, is skipped.
        if (!readRow(id.entity, id.rowId, &values) || values.at(field).isNull())
            continue;
        // Only owners in memory have lists to extend; others read their children when asked.
        HBManagedObject *owner = objects(HBEntity::Item).value(values.at(field).toLongLong());
        if (!owner || owner->m_deleted)
            continue;
        // objectWithID() reads the row and creates the object, which is then added to the owner
        // held in memory.
        if (HBManagedObject *child = objectWithID(id))
            owner->childAdded(child);
    }
    Q_EMIT objectsDidChange();
}

// An object without a context, such as a buried one, has no children to fetch.
QList<HBManagedObject *> HBManagedObject::fetchChildren(HBEntity childEntity) const
{
    return m_context ? m_context->fetchChildren(this, childEntity) : QList<HBManagedObject *>();
}
