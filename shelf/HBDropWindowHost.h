// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QPointer>

#include <memory>
#include <vector>

class HBDropOnlyWindowController;
class PasteboardItem;
class QScreen;
class QWidget;

/// Keeps the drop-only window that a drag shows instead of the shelf: made on demand,
/// placed below the pointer, hidden at the drag's end and released a little later (later
/// still while a drop is arriving). Main thread only.
class HBDropWindowHost : public QObject
{
    Q_OBJECT

public:
    /// Delay between hiding the window and releasing its controller, in ms.
    static constexpr int releaseDelay = 200;

    /// `shelfWindow` answers for the pointer's screen when the pointer is on none.
    explicit HBDropWindowHost(QWidget *shelfWindow = nullptr, QObject *parent = nullptr);
    ~HBDropWindowHost() override;

    void setShelfWindow(QWidget *shelfWindow) { m_shelfWindow = shelfWindow; }

    /// The current controller: from show() until releaseDelay after the next hide(); null
    /// otherwise.
    HBDropOnlyWindowController *controller() const { return m_controller.get(); }
    /// Makes the window if there is none (or only one that is being hidden), places it below
    /// the pointer and shows it.
    void show();
    /// Hides the window, if there is one, and releases its controller releaseDelay later. A
    /// show in between gets a fresh window and keeps it.
    void hide();
    /// The first screen whose frame holds the pointer; else the shelf window's screen; else
    /// the primary screen.
    QScreen *screenForCurrentMouseLocation() const;

Q_SIGNALS:
    /// HBDropOnlyWindowController::dropStarted, dropEnded and itemWillBeAnnounced of every
    /// window this host made, for as long as the window's controller lives.
    void dropStarted();
    void dropEnded(bool taken);
    void itemWillBeAnnounced(PasteboardItem *item);

private:
    void release(HBDropOnlyWindowController *controller);

    QPointer<QWidget> m_shelfWindow;
    std::unique_ptr<HBDropOnlyWindowController> m_controller;
    /// Controllers whose windows are being hidden while a newer one is shown; each is
    /// released by its own pending release.
    std::vector<std::unique_ptr<HBDropOnlyWindowController>> m_retired;
    /// The current controller has a release pending.
    bool m_releasePending = false;
};
