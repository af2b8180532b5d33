// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

#include <functional>

class QWidget;

/// Watches the shelf's content view alone: its resizes, and the drag events that reach it
/// (it takes the drops for the whole window), which go to a drag handler. Installed on the
/// view only, so that each event is seen once. Main thread only.
class HBShelfContentEventFilter : public QObject
{
    Q_OBJECT

public:
    /// Takes a drag event (enter, move, leave, drop); true when it handled it.
    using DragHandler = std::function<bool(QEvent *)>;

    /// Installs itself on `contentView`.
    HBShelfContentEventFilter(QWidget *contentView, DragHandler dragHandler, QObject *parent = nullptr);

Q_SIGNALS:
    void resized();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QObject *m_contentView;
    DragHandler m_dragHandler;
};
