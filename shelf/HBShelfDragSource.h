// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>

class HBShelfItemModel;
class Pasteboard;
class PasteboardItem;

/// Drags out of the shelf: what a drag of some rows writes to its pasteboard, which items
/// the drag in progress carries, and what its end does to them. Main thread only.
class HBShelfDragSource : public QObject
{
    Q_OBJECT

public:
    /// `removeRows` takes dragged items out of the list (their files stay) when a drag
    /// taken elsewhere ends with the setting removeAfterDrag on.
    HBShelfDragSource(HBShelfItemModel *model, std::function<void(const QList<int> &)> removeRows,
        QObject *parent = nullptr);

    /// The types never written for a drag out (pictures, link names, promises); a type whose
    /// name contains "promise" in any letter case is left out as well.
    static const QStringList &excludedDragTypes();

    /// Fills a drag's pasteboard for `rows` (out-of-range rows are ignored): the private row
    /// type with the rows, the items' files as one file list (each path once, the user's own
    /// files at the place their bookmark resolves to), and every other stored
    /// representation except the excluded and promise types. Records the drag in progress.
    /// Always true: a file that can't be found does not stop the drag.
    bool writeRows(const QList<int> &rows, Pasteboard *pasteboard);
    /// The drag out ended with the receiver's `operation`: with removeAfterDrag on, an
    /// operation other than none that the shelf itself did not take removes the dragged
    /// items. Ends the drag.
    void sessionEnded(Qt::DropAction operation);
    /// The shelf's own drop target took the drag in progress (a reorder): its end removes
    /// nothing.
    void takenByShelf() { m_takenByShelf = true; }

    /// The rows of the drag in progress as it started; empty when there is none.
    QList<int> draggingIndexes() const { return m_draggingIndexes; }
    /// Whether a drag out with items is in progress.
    bool hasDraggedItems() const { return !m_draggingItems.isEmpty(); }
    /// The rows the dragged items are at now (the list may have changed during the drag), in
    /// the drag's order; items gone from the list are left out.
    QList<int> currentRows() const;

private:
    /// The paths a stored file list names, parsed once for as long as its bytes stay the
    /// same.
    QStringList pathsOf(const QByteArray &fileList);

    HBShelfItemModel *m_model;
    std::function<void(const QList<int> &)> m_removeRows;
    QList<int> m_draggingIndexes;
    QList<QPointer<PasteboardItem>> m_draggingItems;
    bool m_takenByShelf = false;
    /// Parsed file lists by the address of their bytes, each with a copy of the bytes that
    /// a hit is compared with, and the drag that last used it. Those the latest drags did
    /// not use are dropped from time to time.
    struct ParsedFileList
    {
        QByteArray bytes;
        QStringList paths;
        quint64 lastUsed = 0;
    };
    QHash<const char *, ParsedFileList> m_fileLists;
    quint64 m_dragSerial = 0;

    /// A type name met by the drag being written: whether it is the file list, whether it
    /// is written (neither the file list nor excluded), and whether an item declared it yet.
    struct TypeSlot
    {
        QString name;
        bool isFileList = false;
        bool written = false;
        bool declared = false;
    };
    int slotOf(const QString &type);
    QList<TypeSlot> m_typeSlots;
};
