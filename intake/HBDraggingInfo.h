// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPointer>

#include <QStringList>

#include <memory>

class HBMimePasteboard;
class Pasteboard;
class QDropEvent;
class QObject;

/// What a drop target knows about the drag being dropped: its pasteboard and where it
/// came from. Lives no longer than the drop event it was made from.
class HBDraggingInfo
{
public:
    /// The drag of a drop (or drag-enter/move) event; its pasteboard reads the event's data.
    explicit HBDraggingInfo(const QDropEvent &event);
    /// A drag given by its parts (tests, and callers that already hold a pasteboard).
    HBDraggingInfo(Pasteboard *pasteboard, QObject *source);
    virtual ~HBDraggingInfo();

    HBDraggingInfo(const HBDraggingInfo &) = delete;
    HBDraggingInfo &operator=(const HBDraggingInfo &) = delete;

    /// The pasteboard of the drag.
    Pasteboard *draggingPasteboard() const { return m_pasteboard; }
    /// The object that started the drag inside this application; nullptr when the drag
    /// began in another application (Qt knows the source only of its own drags).
    QObject *draggingSource() const { return m_source; }

    /// Takes the drag's promised files into `folder`, an existing folder, by X Direct Save:
    /// the source's suggested name is made safe (HBPromisedFileName), the source is told to
    /// write the file there and asked to, through the drag's XdndDirectSave0 target. Its
    /// answer "S" means written; "F" means the source could not write it, so its
    /// application/octet-stream content is written here instead (HBPromiseFolder: inside
    /// `folder`, never through a link; a name the source made a link is refused); "E" is an error, but some
    /// sources answer it after writing, so the file counts when it is there. The names of
    /// the files the source writes or wrote, in `folder`; empty when the drag promises no
    /// file or the transfer failed. The file may appear after the call returns.
    virtual QStringList namesOfPromisedFilesDroppedAtDestination(const QString &folder) const;

private:
    std::unique_ptr<HBMimePasteboard> m_ownPasteboard;
    Pasteboard *m_pasteboard = nullptr;
    QPointer<QObject> m_source;
};
