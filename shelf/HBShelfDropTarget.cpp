// SPDX-License-Identifier: GPL-3.0-or-later
#include "HBShelfDropTarget.h"

#include "HBDraggingInfo.h"
#include "HBDraggingTableView.h"
#include "HBDropHideGate.h"
#include "HBDropOverlay.h"
#include "HBMimeTypes.h"
#include "HBObjectContext.h"
#include "HBObjectStore.h"
#include "HBPasteboardHelper.h"
#include "HBRowAnimator.h"
#include "HBShelfDragSource.h"
#include "HBShelfItemModel.h"
#include "HBShelfRows.h"
#include "HBUserDefaults.h"
#include "HBWindowBackgroundView.h"
#include "Pasteboard.h"
#include "PasteboardItem.h"
#include "PasteboardTypes.h"
#include "ShelfLogging.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPointer>

#include <algorithm>
#include <optional>
#include <utility>

namespace {

namespace T = PasteboardTypes;

} // namespace

HBShelfDropTarget::HBShelfDropTarget(HBShelfItemModel *model, HBShelfDragSource *dragSource,
    HBDropOverlay *overlay, HBDropHideGate *hideGate, HBUserDefaults &settings, QObject *parent)
    : QObject(parent)
    , m_model(model)
    , m_dragSource(dragSource)
    , m_overlay(overlay)
    , m_hideGate(hideGate)
    , m_settings(settings)
{ }

bool HBShelfDropTarget::save(const char *what, const std::function<void()> &takeBack)
{
    QString error;
    if (HBObjectStore::shared()->defaultContext()->saveAndWait(&error))
        return true;
    if (takeBack)
        takeBack();
    qCWarning(lcShelf).noquote() << "could not save" << what << "-" << error;
    Q_EMIT saveFailed();
    return false;
}

Qt::DropAction HBShelfDropTarget::validateDrop(const HBDraggingInfo *info, int row)
{
    if (!info)
        return Qt::IgnoreAction;
    if (info->draggingSource()) {
        const Pasteboard *pasteboard = info->draggingPasteboard();
        const bool rows = pasteboard && !pasteboard->dataForType(T::DragIdentifier).isNull();
        m_views.tableView->setDropIndicatorRow(rows ? std::clamp(row, 0, m_model->count()) : -1);
        return rows ? Qt::MoveAction : Qt::IgnoreAction;
    }
    m_views.tableView->setDropIndicatorRow(-1);
    return Qt::CopyAction;
}

bool HBShelfDropTarget::acceptDrop(const HBDraggingInfo *info, int row)
{
    m_views.tableView->setDropIndicatorRow(-1);
    if (!info)
        return false;
    if (info->draggingSource())
        return acceptLocalDrop(info, row);
    if (m_overlay->isShown())
        m_overlay->remove(false);
    return addFromPasteboard(info->draggingPasteboard(), info);
}

bool HBShelfDropTarget::acceptLocalDrop(const HBDraggingInfo *info, int row)
{
    const Pasteboard *pasteboard = info ? info->draggingPasteboard() : nullptr;
    if (!pasteboard)
        return false;
    QList<PasteboardItem *> list = m_model->items();
    if (list.size() != m_model->count())
        return false; // rows whose items are gone: numbers would not match the list
    const int count = int(list.size());
    const std::optional<QList<int>> decoded
        = HBShelfRows::decodeRows(pasteboard->dataForType(T::DragIdentifier), count);
    if (!decoded)
        return false;
    QList<int> moved = *decoded;
    if (m_dragSource->hasDraggedItems()) {
        // Our own drag is still running: its items say where the rows are now.
        moved = HBShelfRows::validRows(m_dragSource->currentRows(), count);
    }
    if (moved.isEmpty())
        return false;
    const int r = std::clamp(row, 0, count);
    const int below = int(std::count_if(moved.cbegin(), moved.cend(), [r](int i) { return i < r; }));

    QList<PasteboardItem *> block;
    for (int i : std::as_const(moved))
        block.append(list.at(i));
    for (qsizetype i = moved.size() - 1; i >= 0; --i)
        list.removeAt(moved.at(i));
    const int destination = r - below;
    for (qsizetype i = 0; i < block.size(); ++i)
        list.insert(destination + i, block.at(i));

    QList<int> previous;
    previous.reserve(count);
    for (int i = 0; i < count; ++i) {
        previous.append(list.at(i)->order());
        list.at(i)->setOrder(i);
    }
    // The drop itself says the drag ended here, taken or refused: the end of the drag must
    // not take the rows for a drop elsewhere.
    m_dragSource->takenByShelf();
    // A refused order is put back before saveFailed's reload lists the items (their order
    // is the context's), and so that no later save writes it.
    const bool saved = save("the new order of items", [&list, &previous, count] {
        for (int i = 0; i < count; ++i)
            list.at(i)->setOrder(previous.at(i));
    });
    if (!saved)
        return false;

    if (moved.size() == 1)
        m_model->moveItem(moved.first(), destination);
    else
        m_model->resetItems(list);
    return true;
}

bool HBShelfDropTarget::addFromPasteboard(Pasteboard *pasteboard, const HBDraggingInfo *info)
{
    // Rows appear at once and fade in over it. A row stays while its save waits for a store
    // another program holds locked. Promised files may arrive after the shelf is gone.
    const auto preSave = [model = QPointer<HBShelfItemModel>(m_model),
                             animator = QPointer<HBRowAnimator>(m_rowAnimator)](PasteboardItem *item) {
        if (!model)
            return;
        model->appendItem(item);
        if (animator)
            animator->fadeIn({model->count() - 1});
    };
    const QPointer<HBShelfDropTarget> self(this);
    const auto postSave = [self](PasteboardItem *) {
        if (self)
            self->itemSaved();
    };
    const auto outcome = [self](bool added) {
        if (added || !self)
            return;
        // A refused save took the row's item out again.
        Q_EMIT self->saveFailed();
    };
    // Each item of a drop of many files is saved before the drop returns: the shelf is
    // re-laid out (window frame, list size, corner mask) once for all of them, not per item.
    m_inDrop = true;
    m_addedInDrop = false;
    const bool accepted
        = HBPasteboardHelper::sharedHelper().acceptDrop(pasteboard, info, preSave, postSave, outcome);
    m_inDrop = false;
    if (std::exchange(m_addedInDrop, false))
        Q_EMIT itemAdded();
    return accepted;
}

void HBShelfDropTarget::removeItemsAtIndexes(const QList<int> &rows, bool deletesFile)
{
    const QList<int> valid = HBShelfRows::validRows(rows, m_model->count());
    if (valid.isEmpty())
        return;
    const bool leaveFiles = deletesFile ? false : m_settings.removeAfterDrag();
    HBObjectContext *context = HBObjectStore::shared()->defaultContext();
    QList<PasteboardItem *> removed;
    QList<PasteboardItem::OwnFiles> files;
    // The rows' items read together, rather than a block at a time below.
    m_model->itemsAt(valid);
    for (int row : valid) {
        PasteboardItem *item = m_model->itemAt(row);
        if (!item)
            continue;
        // The files go only once the store no longer lists the item: a refused save must
        // leave an item whose files are all still there.
        const PasteboardItem::OwnFiles own = leaveFiles ? PasteboardItem::OwnFiles{} : item->ownFiles();
        if (item->deleteEntityIgnoringFiles(true)) {
            removed.append(item);
            if (!leaveFiles)
                files.append(own);
        }
    }
    // Refused removals are taken back, or the next save of anything else would commit them;
    // saveFailed's reload then lists the items again as the store holds them.
    const bool saved = save("the removal of items", [context, &removed] {
        for (PasteboardItem *item : std::as_const(removed))
            context->discardDeletion(item);
    });
    if (!saved)
        return;
    for (const PasteboardItem::OwnFiles &own : std::as_const(files))
        PasteboardItem::removeOwnFiles(own);
    // Taken while the rows still show: they slide away from where they are.
    if (m_rowAnimator)
        m_rowAnimator->slideAway(valid);
    m_model->removeRowsAt(valid);
    Q_EMIT itemsRemoved();
}

void HBShelfDropTarget::itemSaved()
{
    if (m_inDrop)
        m_addedInDrop = true;
    else
        Q_EMIT itemAdded();
}

int HBShelfDropTarget::dropRowForEvent(const QDropEvent &event) const
{
    const QPoint inList = m_views.tableView->mapFrom(m_views.contentView, event.position().toPoint());
    return m_views.tableView->dropRowAt(inList);
}

bool HBShelfDropTarget::handleDragEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::DragEnter: {
        auto *enter = static_cast<QDragEnterEvent *>(event);
        const QStringList formats = enter->mimeData() ? enter->mimeData()->formats() : QStringList();
        // Judged from the offered names alone: asking another program for data here would
        // run its data handlers (and start promised transfers) before any drop.
        const bool takes = enter->source()
            ? HBMimeTypes::formatsCanCarry(formats, {QString(T::DragIdentifier)})
            : HBMimeTypes::formatsCanCarry(formats, HBPasteboardHelper::shelfDropTypes());
        if (!takes) {
            enter->ignore();
            return true;
        }
        m_hideGate->dropStarted();
        Q_EMIT draggingEntered();
        [[fallthrough]];
    }
    case QEvent::DragMove: {
        auto *move = static_cast<QDragMoveEvent *>(event);
        const HBDraggingInfo info(*move);
        const Qt::DropAction action = validateDrop(&info, dropRowForEvent(*move));
        if (action == Qt::IgnoreAction) {
            move->ignore();
        } else if (move->possibleActions() & action) {
            move->setDropAction(action);
            move->accept();
        } else {
            move->acceptProposedAction();
        }
        return true;
    }
    case QEvent::DragLeave:
        m_views.tableView->setDropIndicatorRow(-1);
        if (m_hideGate->isDropInFlight()) {
            Q_EMIT draggingExited();
            m_hideGate->dropEnded();
        }
        return true;
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        const HBDraggingInfo info(*drop);
        const bool local = info.draggingSource() != nullptr;
        const Qt::DropAction action = local ? Qt::MoveAction : Qt::CopyAction;
        if (acceptDrop(&info, dropRowForEvent(*drop))) {
            if (drop->possibleActions() & action)
                drop->setDropAction(action);
            drop->accept();
        } else {
            drop->ignore();
        }
        m_hideGate->dropEnded();
        return true;
    }
    default:
        return false;
    }
}
