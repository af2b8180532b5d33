// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QIcon>
#include <QList>
#include <QPointer>

class HBObjectContext;
class HBRowPictures;
class PasteboardItem;

/// The shelf's rows: one per item, in display order (the controller's itemsArray). Every
/// change is announced row by row (insert, remove, move, dataChanged), so that the view
/// keeps its selection and scroll position across reloads.
///
/// A row loaded by setItemIDs() holds only its item's id until the item is asked for
/// (drawn, or acted on): a long list costs a query of its ids, and items are made for the
/// rows in sight, a block at a time, or for the rows a command touches, in one query.
class HBShelfItemModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role {
        /// The PasteboardItem (QObject *).
        ItemRole = Qt::UserRole + 1,
        /// The picture to draw: the item's icon image at row size (QImage) or, until it has
        /// one, its type icon (QIcon).
        PictureRole,
        /// 0.8 while the item's picture or files are still being made, 0.35 while a file
        /// of it is gone, otherwise 1.0.
        PictureAlphaRole,
        /// Whether a file of the item is gone (bool): the whole row is drawn dimmed.
        FileMissingRole,
    };

    /// The title shown for an item without one.
    static QString noTitleText();

    explicit HBShelfItemModel(QObject *parent = nullptr);
    ~HBShelfItemModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    /// Rows can be dragged (out of the shelf, or within it to reorder).
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    /// The items in row order (items deleted meanwhile are left out).
    QList<PasteboardItem *> items() const;
    PasteboardItem *itemAt(int row) const;
    /// The items of `rows`, in that order, read together; rows out of range and rows whose
    /// items are gone are left out.
    QList<PasteboardItem *> itemsAt(const QList<int> &rows) const;
    /// Whether the row's item has been made (a row loaded by id makes it on first use).
    bool isRowLoaded(int row) const;
    /// The row of `item`; -1 when it is not listed.
    int rowOf(const PasteboardItem *item) const;
    int count() const { return int(m_rows.size()); }
    bool isEmpty() const { return m_rows.isEmpty(); }

    /// Makes the rows show `items`: rows of items that are gone are removed, new items are
    /// inserted, moved items are moved, and every remaining row is reported as changed
    /// (its title or picture may be new).
    void setItems(const QList<PasteboardItem *> &items);
    /// setItems() for the items of `ids` (HBObjectContext::fetchItemIDs()) in `context`,
    /// without making them: rows keep an id until their item is asked for.
    void setItemIDs(const QList<qint64> &ids, HBObjectContext *context);
    /// Appends one row.
    void appendItem(PasteboardItem *item);
    /// Removes the rows at `rows` (any order; out-of-range rows are ignored).
    void removeRowsAt(QList<int> rows);
    /// Moves one row from `from` to the index `to` it has afterwards (one row move).
    void moveItem(int from, int to);
    /// Shows `items` in place of the rows, announced as one reset (for rearrangements that
    /// are not a single move).
    void resetItems(const QList<PasteboardItem *> &items);
    /// Reports the row of `item` as changed; nothing when it is not listed.
    void itemChanged(PasteboardItem *item);
    /// The picture (or pending state) of `item` changed: its row alone is reported changed,
    /// so that the view redraws that row and nothing else. False when it is not listed.
    bool pictureChanged(const PasteboardItem *item);

    /// The longest side, in pixels, of the pictures rows are given: the row's picture at
    /// twice the pixel density.
    static constexpr int pictureExtent = 72;

    /// The type icon for a title: the icon of the type its file-name extension names, or
    /// the generic one for a title without extension (the icon theme's, or a drawn one
    /// where the theme has none). Cached per extension.
    static QIcon typeIconForTitle(const QString &title);

    /// From now on rows show no type icon that is not looked up yet, and the lookups wait
    /// for lookUpDeferredTypeIcons(). The first lookup reads the MIME database, the icon
    /// theme and the image plugins: the program's first frame does not wait for that.
    static void deferTypeIconLookups();
    /// Looks up the type icons rows asked for meanwhile, reports the rows of every model as
    /// changed in their picture, and ends the deferral.
    static void lookUpDeferredTypeIcons();

private:
    /// A row: its item once made, and the item's id (which names the row until then).
    struct Row
    {
        qint64 id = 0;
        QPointer<PasteboardItem> item;
    };

    /// What tells rows apart across reloads: the item's id (its current one, as a save
    /// turns a temporary id into the stored one), or the id the row was loaded with.
    static qint64 keyOf(const Row &row);
    static Row rowFor(PasteboardItem *item);
    void applyRows(const QList<Row> &target);
    void applyMoves(const QList<Row> &target);
    /// Makes the items of the rows in `rows` that have none yet, in one query.
    void loadRows(const QList<int> &rows) const;
    QVariant typeIconData(const QString &title) const;

    mutable QList<Row> m_rows;
    QPointer<HBObjectContext> m_context;
    HBRowPictures *m_pictures;
};
