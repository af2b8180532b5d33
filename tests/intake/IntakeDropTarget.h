// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "HBDraggingInfo.h"
#include "HBMimeTypes.h"
#include "HBPasteboardHelper.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QWidget>

/// A window that takes drags from other programs as the shelf list does: only drags that
/// can carry a type the shelf registers, only from outside, handed to the intake.
class IntakeDropTarget : public QWidget
{
public:
    int drops = 0;
    bool accepted = false;

protected:
    void dragEnterEvent(QDragEnterEvent *event) override
    {
        if (!event->source()
            && HBMimeTypes::formatsCanCarry(
                event->mimeData()->formats(), HBPasteboardHelper::shelfDropTypes()))
            event->acceptProposedAction();
    }
    void dragMoveEvent(QDragMoveEvent *event) override { event->acceptProposedAction(); }
    void dropEvent(QDropEvent *event) override
    {
        const HBDraggingInfo info(*event);
        accepted = !info.draggingSource()
            && HBPasteboardHelper::sharedHelper().acceptDrop(info.draggingPasteboard(), &info);
        ++drops;
        if (accepted)
            event->acceptProposedAction();
        else
            event->ignore();
    }
};
