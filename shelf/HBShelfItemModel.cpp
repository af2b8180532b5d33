// SPDX-License-Identifier: GPL-3.0-or-later
#include "HBShelfItemModel.h"

#include "HBFileCoordinator.h"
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
    return parent.isValid() ? 0 : int(m_items.size());
}

QVariant HBShelfItemModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    PasteboardItem *item = m_items.at(index.row());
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

int HBShelfItemModel::rowOf(const PasteboardItem *item) const
{
    if (!item)
        return -1;
    for (int row = 0; row < m_items.size(); ++row) {
        if (m_items.at(row) == item)
            return row;
    }
    return -1;
}

void HBShelfItemModel::moveItem(int from, int to)
{
    const int count = int(m_items.size());
    if (from < 0 || from >= count || to < 0 || to >= count || from == to)
        return;
    // Qt names the destination as the row the moved row goes before, counted before the move.
    beginMoveRows({}, from, from, {}, to > from ? to + 1 : to);
    m_items.move(from, to);
    endMoveRows();
}

void HBShelfItemModel::resetItems(const QList<PasteboardItem *> &items)
{
    beginResetModel();
    m_items.clear();
    m_items.reserve(items.size());
    for (PasteboardItem *item : items)
        m_items.append(item);
    endResetModel();
}

QList<PasteboardItem *> HBShelfItemModel::items() const
{
    QList<PasteboardItem *> items;
    items.reserve(m_items.size());
    for (const QPointer<PasteboardItem> &item : m_items) {
        if (item)
            items.append(item);
    }
    return items;
}

PasteboardItem *HBShelfItemModel::itemAt(int row) const
{
    return row >= 0 && row < m_items.size() ? m_items.at(row).data() : nullptr;
}

void HBShelfItemModel::setItems(const QList<PasteboardItem *> &items)
{
    if (m_items.isEmpty() && items.isEmpty())
        return;
    if (m_items.isEmpty()) {
        beginInsertRows({}, 0, int(items.size()) - 1);
        m_items.reserve(items.size());
        for (PasteboardItem *item : items)
            m_items.append(item);
        endInsertRows();
        return;
    }
    if (items.isEmpty()) {
        beginRemoveRows({}, 0, int(m_items.size()) - 1);
        m_items.clear();
        endRemoveRows();
        return;
    }

    // 1. Remove the rows whose items are gone, in blocks, from the bottom up.
    const QSet<const PasteboardItem *> wanted(items.cbegin(), items.cend());
    for (int row = int(m_items.size()) - 1; row >= 0;) {
        if (m_items.at(row) && wanted.contains(m_items.at(row).data())) {
            --row;
            continue;
        }
        int first = row;
        while (first > 0 && !(m_items.at(first - 1) && wanted.contains(m_items.at(first - 1).data())))
            --first;
        beginRemoveRows({}, first, row);
        m_items.remove(first, row - first + 1);
        endRemoveRows();
        row = first - 1;
    }

    // 2. Put the remaining rows into the new order.
    applyMoves(items);

    // 3. Insert the new items at their places, in blocks.
    QSet<const PasteboardItem *> present;
    present.reserve(m_items.size());
    for (const QPointer<PasteboardItem> &item : m_items)
        present.insert(item.data());
    for (int i = 0; i < items.size();) {
        if (present.contains(items.at(i))) {
            ++i;
            continue;
        }
        int last = i;
        while (last + 1 < items.size() && !present.contains(items.at(last + 1)))
            ++last;
        beginInsertRows({}, i, last);
        for (int k = i; k <= last; ++k)
            m_items.insert(k, items.at(k));
        endInsertRows();
        i = last + 1;
    }

    // Titles and pictures may have changed on any row.
    if (!m_items.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(m_items.size()) - 1));
}

void HBShelfItemModel::applyMoves(const QList<PasteboardItem *> &target)
{
    // The order the kept rows must take: the target's order restricted to them.
    QSet<const PasteboardItem *> kept;
    kept.reserve(m_items.size());
    for (const QPointer<PasteboardItem> &item : m_items)
        kept.insert(item.data());
    QList<PasteboardItem *> order;
    order.reserve(m_items.size());
    for (PasteboardItem *item : target) {
        if (kept.contains(item))
            order.append(item);
    }
    int misplaced = 0;
    for (int i = 0; i < order.size(); ++i) {
        if (m_items.at(i) != order.at(i))
            ++misplaced;
    }
    if (misplaced == 0)
        return;
    if (misplaced > maximumAnnouncedMoves) {
        beginResetModel();
        m_items.clear();
        for (PasteboardItem *item : order)
            m_items.append(item);
        endResetModel();
        return;
    }
    for (int i = 0; i < order.size(); ++i) {
        if (m_items.at(i) == order.at(i))
            continue;
        int from = i + 1;
        while (from < m_items.size() && m_items.at(from) != order.at(i))
            ++from;
        if (from >= m_items.size())
            continue;
        beginMoveRows({}, from, from, {}, i);
        m_items.move(from, i);
        endMoveRows();
    }
}

void HBShelfItemModel::appendItem(PasteboardItem *item)
{
    if (!item)
        return;
    const int row = int(m_items.size());
    beginInsertRows({}, row, row);
    m_items.append(item);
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
        if (last < 0 || last >= m_items.size()) {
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
        m_items.remove(first, last - first + 1);
        endRemoveRows();
    }
}

void HBShelfItemModel::itemChanged(PasteboardItem *item)
{
    for (int row = 0; row < m_items.size(); ++row) {
        if (m_items.at(row) == item) {
            Q_EMIT dataChanged(index(row), index(row));
            return;
        }
    }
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
        if (!model->m_items.isEmpty())
            Q_EMIT model->dataChanged(model->index(0), model->index(int(model->m_items.size()) - 1),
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
