// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "HBShelfViews.h"

#include <QList>
#include <QObject>

#include <functional>

class HBDraggingInfo;
class HBDropHideGate;
class HBDropOverlay;
class HBRowAnimator;
class HBShelfDragSource;
class HBShelfItemModel;
class HBUserDefaults;
class Pasteboard;
class QDropEvent;
class QEvent;

/// Drops on the shelf: which drags it takes and how (rows of its own list move, anything
/// from another program becomes new items), the insertion line, the reorder and the
/// removal of items, each saved at once. Main thread only.
class HBShelfDropTarget : public QObject
{
    Q_OBJECT

public:
    /// `settings` must outlive the target; the others are the shelf's, its siblings.
    HBShelfDropTarget(HBShelfItemModel *model, HBShelfDragSource *dragSource, HBDropOverlay *overlay,
        HBDropHideGate *hideGate, HBUserDefaults &settings, QObject *parent = nullptr);

    /// The window's parts (the content view takes the drops for the whole window).
    void setViews(const HBShelfViews &views) { m_views = views; }
    /// The list's row animations: rows added by a drop fade in, removed rows slide away.
    void setRowAnimator(HBRowAnimator *animator) { m_rowAnimator = animator; }

    /// Drag events reaching the content view; true when handled.
    bool handleDragEvent(QEvent *event);
    /// What a drop of `info` before row `row` would do: a drag from this program moves rows
    /// (and shows the insertion line) when it carries the private row type, else nothing; a
    /// drag from another program copies, with the drop overlay as its only feedback.
    Qt::DropAction validateDrop(const HBDraggingInfo *info, int row);
    /// Takes a drop before row `row`: rows of this shelf are reordered, anything from another
    /// program becomes new items. False when the drop is refused.
    bool acceptDrop(const HBDraggingInfo *info, int row);
    /// Moves the rows named by the drag's private row type to row `row`, numbers every
    /// item's order by its new place and saves. False when the drag carries no row data, or
    /// when the store refuses the new order (the items keep the stored one; saveFailed).
    bool acceptLocalDrop(const HBDraggingInfo *info, int row);
    /// New items from a pasteboard (a drop, or the clipboard when `info` is null): each is
    /// appended as a row. What the intake answers.
    bool addFromPasteboard(Pasteboard *pasteboard, const HBDraggingInfo *info = nullptr);
    /// Removes the items at `rows` from the store and the list. Their removable files go
    /// too when `deletesFile`; otherwise the setting removeAfterDrag keeps them on disk. Files
    /// are removed only once the removal is saved; a refused save keeps every item (saveFailed).
    void removeItemsAtIndexes(const QList<int> &rows, bool deletesFile);
    /// The insertion row for a drag event's position in the content view.
    int dropRowForEvent(const QDropEvent &event) const;

Q_SIGNALS:
    /// A drag the shelf can take entered its window / left it without a drop.
    void draggingEntered();
    void draggingExited();
    /// New items' saves went through: the shelf shows the grown list. Once for the items a
    /// drop saves before it returns (a drop of many files), once per item saved later.
    void itemAdded();
    /// Rows were removed: the shelf shows the shorter list, or re-evaluates an empty one.
    void itemsRemoved();
    /// A save was refused: what the list shows may no longer be what the store holds.
    void saveFailed();

private:
    /// Saves the default context; on failure `takeBack` undoes the unsaved changes, then the
    /// failure is logged with `what` and announced (saveFailed).
    bool save(const char *what, const std::function<void()> &takeBack = {});
    /// A new item was saved: announced now, or after the drop that is being taken.
    void itemSaved();

    HBShelfItemModel *m_model;
    HBShelfDragSource *m_dragSource;
    HBDropOverlay *m_overlay;
    HBDropHideGate *m_hideGate;
    HBUserDefaults &m_settings;
    HBShelfViews m_views;
    HBRowAnimator *m_rowAnimator = nullptr;
    /// A drop is being taken: the items it saves meanwhile are announced together after it.
    bool m_inDrop = false;
    bool m_addedInDrop = false;
};
