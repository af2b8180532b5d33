// SPDX-License-Identifier: GPL-3.0-or-later
#include "HBShelfItemModel.h"

#include "HBFileCoordinator.h"
#include "HBObjectContext.h"
#include "HBRowPictures.h"
#include "HBTypeIcons.h"
#include "PasteboardItem.h"

#include <QSet>

#include <algorithm>
#include <utility>

namespace {

/// The row of an item whose file is gone: still there, plainly not usable as it is.
constexpr double missingAlpha = 0.35;

// Rearrangements with more moves than this are announced as one reset: announcing each
// move costs a search of the list, which adds up for a reversed list of thousands.
constexpr int maximumAnnouncedMoves = 256;

// A row's item is read with those of the rows around it, which a view draws together: a
// screenful costs a query rather than one per row.
constexpr int loadBehind = 16;
constexpr int loadAhead = 48;

QString extensionOf(const QString &title)
{
    const qsizetype dot = title.lastIndexOf(u'.');
    if (dot < 0 || dot == title.size() - 1 || title.indexOf(u'/', dot) >= 0)
        return {};
    return title.mid(dot + 1).toLower();
}

QHash<QString, QIcon> &typeIconCache()
{
    static QHash<QString, QIcon> cache;
    return cache;
}

// The deferral of type icon lookups (main thread only, like the models).
struct DeferredTypeIcons
{
    bool deferring = false;
    /// Rows asked for a picture meanwhile: pictures are read and made after the first frame.
    bool picturesAsked = false;
    QSet<QString> titles;
    QList<HBShelfItemModel *> models;
};

DeferredTypeIcons &deferredTypeIcons()
{
    static DeferredTypeIcons deferred;
    return deferred;
}

} // namespace

QString HBShelfItemModel::noTitleText()
{
    return QStringLiteral("<No Title>");
}

HBShelfItemModel::HBShelfItemModel(QObject *parent)
    : QAbstractListModel(parent)
    , m_pictures(new HBRowPictures(pictureExtent, this))
{
    deferredTypeIcons().models.append(this);
    // A file of an item moved, went missing or came back: its row is drawn again.
    connect(&HBFileCoordinator::shared(), &HBFileCoordinator::itemFilesChanged, this,
        [this](PasteboardItem *item) { pictureChanged(item); });
    connect(m_pictures, &HBRowPictures::pictureReady, this, [this](PasteboardItem *item) {
        const int row = rowOf(item);
        if (row >= 0)
            Q_EMIT dataChanged(index(row), index(row), {Qt::DecorationRole, PictureRole});
    });
}

HBShelfItemModel::~HBShelfItemModel()
{
    deferredTypeIcons().models.removeOne(this);
}

int HBShelfItemModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant HBShelfItemModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    PasteboardItem *item = itemAt(index.row());
    if (!item)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole: {
        const QString title = item->title();
        return title.isEmpty() ? noTitleText() : title;
    }
    case ItemRole:
        return QVariant::fromValue(static_cast<QObject *>(item));
    case Qt::DecorationRole:
    case PictureRole: {
        // Before the first frame, pictures that would have to be read or made wait.
        DeferredTypeIcons &deferred = deferredTypeIcons();
        bool waiting = false;
        const QImage image = m_pictures->pictureFor(item, !deferred.deferring, &waiting);
        if (waiting && deferred.deferring)
            deferred.picturesAsked = true;
        if (!image.isNull())
            return image;
        return typeIconData(item->title());
    }
    case PictureAlphaRole:
        // A file being looked for shows pending, even one marked missing before.
        if (item->isSearchingForFile())
            return 0.8;
        if (item->hasMissingFile())
            return missingAlpha;
        return item->iconIsPending() ? 0.8 : 1.0;
    case FileMissingRole:
        return item->hasMissingFile();
    default:
        return {};
    }
}

Qt::ItemFlags HBShelfItemModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags flags = QAbstractListModel::flags(index);
    if (index.isValid())
        flags |= Qt::ItemIsDragEnabled;
    return flags;
}

qint64 HBShelfItemModel::keyOf(const Row &row)
{
    if (const PasteboardItem *item = row.item.data())
        return item->objectID().rowId;
    return row.id;
}

HBShelfItemModel::Row HBShelfItemModel::rowFor(PasteboardItem *item)
{
    return {item ? item->objectID().rowId : 0, item};
}

void HBShelfItemModel::loadRows(const QList<int> &rows) const
{
    HBObjectContext *context = m_context.data();
    QList<int> wanted;
    QList<qint64> ids;
    for (int row : rows) {
        if (row < 0 || row >= m_rows.size())
            continue;
        Row &entry = m_rows[row];
        if (entry.item || entry.id == 0)
            continue;
        if (!context) {
            // The store the ids came from is gone: so are their items.
            entry.id = 0;
            continue;
        }
        wanted.append(row);
        ids.append(entry.id);
    }
    if (ids.isEmpty())
        return;
    const QList<PasteboardItem *> items = context->itemsWithIDs(ids);
    for (qsizetype i = 0; i < wanted.size(); ++i) {
        Row &entry = m_rows[wanted.at(i)];
        entry.item = items.at(i);
        // An item gone from the store is not looked for again.
        if (!entry.item)
            entry.id = 0;
    }
}

bool HBShelfItemModel::isRowLoaded(int row) const
{
    return row >= 0 && row < m_rows.size() && (m_rows.at(row).item || m_rows.at(row).id == 0);
}

int HBShelfItemModel::rowOf(const PasteboardItem *item) const
{
    if (!item)
        return -1;
    const qint64 id = item->objectID().rowId;
    const bool ownContext = m_context && item->managedObjectContext() == m_context.data();
    for (int row = 0; row < m_rows.size(); ++row) {
        Row &entry = m_rows[row];
        if (entry.item == item)
            return row;
        // A row not loaded yet stands for the item with its id.
        if (!entry.item && ownContext && entry.id == id) {
            entry.item = const_cast<PasteboardItem *>(item);
            return row;
        }
    }
    return -1;
}

void HBShelfItemModel::moveItem(int from, int to)
{
    const int count = int(m_rows.size());
    if (from < 0 || from >= count || to < 0 || to >= count || from == to)
        return;
    // Qt names the destination as the row the moved row goes before, counted before the move.
    beginMoveRows({}, from, from, {}, to > from ? to + 1 : to);
    m_rows.move(from, to);
    endMoveRows();
}

void HBShelfItemModel::resetItems(const QList<PasteboardItem *> &items)
{
    beginResetModel();
    m_rows.clear();
    m_rows.reserve(items.size());
    for (PasteboardItem *item : items)
        m_rows.append(rowFor(item));
    endResetModel();
}

QList<PasteboardItem *> HBShelfItemModel::items() const
{
    QList<int> all;
    all.reserve(m_rows.size());
    for (int row = 0; row < m_rows.size(); ++row)
        all.append(row);
    return itemsAt(all);
}

QList<PasteboardItem *> HBShelfItemModel::itemsAt(const QList<int> &rows) const
{
    loadRows(rows);
    QList<PasteboardItem *> items;
    items.reserve(rows.size());
    for (int row : rows) {
        if (row >= 0 && row < m_rows.size()) {
            if (PasteboardItem *item = m_rows.at(row).item.data())
                items.append(item);
        }
    }
    return items;
}

PasteboardItem *HBShelfItemModel::itemAt(int row) const
{
    if (row < 0 || row >= m_rows.size())
        return nullptr;
    if (!isRowLoaded(row)) {
        // The rows around it are about to be drawn too: they are read with it.
        QList<int> block;
        const int first = std::max(0, row - loadBehind);
        const int last = std::min(int(m_rows.size()) - 1, row + loadAhead);
        block.reserve(last - first + 1);
        for (int candidate = first; candidate <= last; ++candidate) {
            if (!isRowLoaded(candidate))
                block.append(candidate);
        }
        loadRows(block);
    }
    return m_rows.at(row).item.data();
}

void HBShelfItemModel::setItemIDs(const QList<qint64> &ids, HBObjectContext *context)
{
    if (context != m_context.data()) {
        // Rows not loaded yet named items of the other store.
        for (Row &row : m_rows) {
            if (!row.item)
                row.id = 0;
        }
        m_context = context;
    }
    QList<Row> target;
    target.reserve(ids.size());
    for (qint64 id : ids)
        target.append({id, nullptr});
    applyRows(target);
}

void HBShelfItemModel::setItems(const QList<PasteboardItem *> &items)
{
    QList<Row> target;
    target.reserve(items.size());
    for (PasteboardItem *item : items)
        target.append(rowFor(item));
    applyRows(target);
}

void HBShelfItemModel::applyRows(const QList<Row> &target)
{
    if (m_rows.isEmpty() && target.isEmpty())
        return;
    if (m_rows.isEmpty()) {
        beginInsertRows({}, 0, int(target.size()) - 1);
        m_rows = target;
        endInsertRows();
        return;
    }
    if (target.isEmpty()) {
        beginRemoveRows({}, 0, int(m_rows.size()) - 1);
        m_rows.clear();
        endRemoveRows();
        return;
    }

    // A row whose item is gone has no key (0) and leaves.
    const auto keyed = [](const Row &row) { return row.item || row.id != 0; };
    // 1. Remove the rows whose items are gone, in blocks, from the bottom up.
    QSet<qint64> wanted;
    wanted.reserve(target.size());
    for (const Row &row : target)
        wanted.insert(keyOf(row));
    const auto kept
        = [&](int row) { return keyed(m_rows.at(row)) && wanted.contains(keyOf(m_rows.at(row))); };
    for (int row = int(m_rows.size()) - 1; row >= 0;) {
        if (kept(row)) {
            --row;
            continue;
        }
        int first = row;
        while (first > 0 && !kept(first - 1))
            --first;
        beginRemoveRows({}, first, row);
        m_rows.remove(first, row - first + 1);
        endRemoveRows();
        row = first - 1;
    }

    // 2. Put the remaining rows into the new order.
    applyMoves(target);

    // 3. Insert the new items at their places, in blocks.
    QSet<qint64> present;
    present.reserve(m_rows.size());
    for (const Row &row : std::as_const(m_rows))
        present.insert(keyOf(row));
    for (int i = 0; i < target.size();) {
        if (present.contains(keyOf(target.at(i)))) {
            // An item the row did not hold yet (a row loaded by id meets its item).
            if (target.at(i).item && !m_rows.at(i).item)
                m_rows[i].item = target.at(i).item;
            ++i;
            continue;
        }
        int last = i;
        while (last + 1 < target.size() && !present.contains(keyOf(target.at(last + 1))))
            ++last;
        beginInsertRows({}, i, last);
        for (int k = i; k <= last; ++k)
            m_rows.insert(k, target.at(k));
        endInsertRows();
        i = last + 1;
    }

    // Titles and pictures may have changed on any row.
    if (!m_rows.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(m_rows.size()) - 1));
}

void HBShelfItemModel::applyMoves(const QList<Row> &target)
{
    // The order the kept rows must take: the target's order restricted to them.
    QSet<qint64> kept;
    kept.reserve(m_rows.size());
    for (const Row &row : std::as_const(m_rows))
        kept.insert(keyOf(row));
    QList<qint64> order;
    order.reserve(m_rows.size());
    for (const Row &row : target) {
        if (kept.contains(keyOf(row)))
            order.append(keyOf(row));
    }
    int misplaced = 0;
    for (int i = 0; i < order.size(); ++i) {
        if (keyOf(m_rows.at(i)) != order.at(i))
            ++misplaced;
    }
    if (misplaced == 0)
        return;
    if (misplaced > maximumAnnouncedMoves) {
        QHash<qint64, Row> byKey;
        byKey.reserve(m_rows.size());
        for (const Row &row : std::as_const(m_rows))
            byKey.insert(keyOf(row), row);
        beginResetModel();
        m_rows.clear();
        for (qint64 key : std::as_const(order))
            m_rows.append(byKey.value(key));
        endResetModel();
        return;
    }
    for (int i = 0; i < order.size(); ++i) {
        if (keyOf(m_rows.at(i)) == order.at(i))
            continue;
        int from = i + 1;
        while (from < m_rows.size() && keyOf(m_rows.at(from)) != order.at(i))
            ++from;
        if (from >= m_rows.size())
            continue;
        beginMoveRows({}, from, from, {}, i);
        m_rows.move(from, i);
        endMoveRows();
    }
}

void HBShelfItemModel::appendItem(PasteboardItem *item)
{
    if (!item)
        return;
    const int row = int(m_rows.size());
    beginInsertRows({}, row, row);
    m_rows.append(rowFor(item));
    endInsertRows();
}

void HBShelfItemModel::removeRowsAt(QList<int> rows)
{
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    // From the bottom up, in blocks of neighbouring rows, so that the rows still to remove
    // keep their numbers.
    for (qsizetype i = rows.size() - 1; i >= 0;) {
        const int last = rows.at(i);
        if (last < 0 || last >= m_rows.size()) {
            --i;
            continue;
        }
        int first = last;
        while (i > 0 && rows.at(i - 1) == first - 1 && rows.at(i - 1) >= 0) {
            --first;
            --i;
        }
        --i;
        beginRemoveRows({}, first, last);
        m_rows.remove(first, last - first + 1);
        endRemoveRows();
    }
}

void HBShelfItemModel::itemChanged(PasteboardItem *item)
{
    const int row = rowOf(item);
    if (row >= 0)
        Q_EMIT dataChanged(index(row), index(row));
}

bool HBShelfItemModel::pictureChanged(const PasteboardItem *item)
{
    const int row = rowOf(item);
    if (row < 0)
        return false;
    // Every role: whoever announces a new picture may have changed the title with it.
    Q_EMIT dataChanged(index(row), index(row));
    return true;
}

QVariant HBShelfItemModel::typeIconData(const QString &title) const
{
    DeferredTypeIcons &deferred = deferredTypeIcons();
    if (deferred.deferring && !typeIconCache().contains(extensionOf(title))) {
        // Nothing is drawn until the lookup; the row is reported changed then.
        deferred.titles.insert(title);
        return QIcon();
    }
    return typeIconForTitle(title);
}

void HBShelfItemModel::deferTypeIconLookups()
{
    deferredTypeIcons().deferring = true;
}

void HBShelfItemModel::lookUpDeferredTypeIcons()
{
    DeferredTypeIcons &deferred = deferredTypeIcons();
    if (!deferred.deferring)
        return;
    deferred.deferring = false;
    const QSet<QString> titles = std::exchange(deferred.titles, {});
    if (titles.isEmpty() && !std::exchange(deferred.picturesAsked, false))
        return;
    for (const QString &title : titles)
        typeIconForTitle(title);
    for (HBShelfItemModel *model : std::as_const(deferred.models)) {
        if (!model->m_rows.isEmpty())
            Q_EMIT model->dataChanged(model->index(0), model->index(int(model->m_rows.size()) - 1),
                {Qt::DecorationRole, PictureRole});
    }
}

QIcon HBShelfItemModel::typeIconForTitle(const QString &title)
{
    QHash<QString, QIcon> &cache = typeIconCache();
    const QString extension = extensionOf(title);
    const auto cached = cache.constFind(extension);
    if (cached != cache.constEnd())
        return *cached;
    const QIcon icon = HBTypeIcons::iconForExtension(extension);
    cache.insert(extension, icon);
    return icon;
}
