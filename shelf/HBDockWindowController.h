// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "HBDragDetector.h"
#include "HBDropWindowHost.h"
#include "HBInputMonitor.h"
#include "HBShelfContentLayout.h"
#include "HBShelfGeometry.h"
#include "HBShelfViews.h"
#include "HBShelfVisibility.h"
#include "HBShelfWindowPresenter.h"
#include "KRStatusItem.h"
#include "NVWindowController.h"

#include <QList>
#include <QPointer>
#include <QRect>
#include <QTimer>

#include <functional>
#include <memory>

class HBDraggingInfo;
class HBDraggingTableView;
class HBDropOverlay;
class HBDropOnlyWindowController;
class HBItemCommands;
class HBNoInteractionImageView;
class HBOverlayScrollBar;
class HBPanel;
class HBPreviewPopover;
class HBRowAnimator;
class HBRoundedCornersScrollView;
class HBShelfDragSource;
class HBShelfItemModel;
class HBShelfDropTarget;
class HBShelfMenus;
class HBWindowBackgroundView;
class HBWorkspace;
class JVMagicalButton;

class Pasteboard;
class PasteboardItem;
class QAction;
class QMenu;
class QScreen;

/// The shelf: a narrow floating window at the left or right edge of the main screen that
/// lists the stored items. The controller sets the window up, wires its collaborators
/// together and keeps the shelf's public methods, each forwarding to the one that does the
/// job: HBShelfVisibility (when it shows and hides), HBShelfWindowPresenter (show and hide
/// steps, fades and moves), HBShelfContentLayout, HBDropOverlay (overlay and arrow),
/// HBShelfDropTarget (drops, reorder, removal), HBShelfDragSource (drags out),
/// HBDragDetector (drags in other applications), HBDropWindowHost, HBShelfMenus and
/// HBItemCommands (the context menu and the commands on items). Its
/// views never read the settings: HBWindowColorFollower hands them the window colour. One
/// instance lives for the whole process; main thread only.
class HBDockWindowController : public NVWindowController
{
    Q_OBJECT

public:
    /// Visibility modes (windowState()): HBShelfVisibility's.
    using WindowState = HBShelfVisibility::WindowState;
    static constexpr WindowState Automatic = HBShelfVisibility::Automatic;
    static constexpr WindowState HiddenByUser = HBShelfVisibility::HiddenByUser;
    static constexpr WindowState ForcedVisible = HBShelfVisibility::ForcedVisible;
    static constexpr WindowState ShownByUser = HBShelfVisibility::ShownByUser;

    /// The shelf window's title, for window-manager rules.
    static QString windowTitleText();
    /// The empty shelf's one line: during a drag, and when the user showed it.
    static QString dropHereText();
    static QString emptyShelfHintText();
    /// Duration of the shelf's fades and moves, in milliseconds.
    static constexpr int animationDuration = HBShelfWindowPresenter::animationDuration;
    /// Space left above the shelf at the top of the screen, and above a shelf clamped to
    /// the screen's height.
    static constexpr int topMargin = HBShelfGeometry::topMargin;
    /// Distance of the buttons from the options bar's ends.
    static constexpr int buttonMargin = HBShelfContentLayout::buttonMargin;

    /// Runs commonInit(): observers, the window with its list, and the shelf shown when
    /// it holds items. Install the program's workspace (HBWorkspace::setSharedWorkspace)
    /// before, so that the shelf follows the frontmost application.
    explicit HBDockWindowController(QObject *parent = nullptr);
    ~HBDockWindowController() override;

    /// The program's shelf controller, made as the application starts.
    static std::unique_ptr<HBDockWindowController> controller();

    // ---- Showing and hiding ----

    /// Lays the shelf out for the current position and list and shows it (whatever the
    /// visibility mode); fades it in when it was hidden and `animated`.
    void actuallyShowWindowAnimated(bool animated);
    void actuallyShowWindow() { actuallyShowWindowAnimated(false); }
    /// The "show" command: actuallyShowWindow().
    void showWindow() { actuallyShowWindow(); }
    /// Hides the shelf. Unless `force`, a shelf with items or during a drag stays. While a
    /// drag the shelf can take is over it, any hide waits for its drop or leave (at most
    /// HBDropHideGate::gracePeriod); hideWindowForActiveAppIfNeeded() runs then.
    void actuallyHideWindow(bool force = false, bool animated = false);
    /// The re-evaluation rule: applies the visibility mode, the list and the exception
    /// list's verdict for the frontmost application. A show follows `forceAnimation`, a
    /// hide `animated`.
    void hideWindowForActiveAppIfNeeded(bool animated = false, bool forceAnimation = false);
    /// Reloads the list, then shows the shelf (animated) when it holds items, otherwise
    /// re-evaluates.
    void fullReload();
    /// The global hot key was pressed: toggleWindow(). Nothing while the setting
    /// hotKeyEnabled is off.
    void handleHotKeyEvent();
    /// The user's show or hide (the hot key, the menu's first entry): hides a visible shelf
    /// until the next press, or re-evaluates a hidden one, which shows it even when it holds
    /// nothing (with a hint where to drag).
    void toggleWindow();
    /// Forced visibility ("HB.forceShowWindow", "HB.resetForceWindow").
    void forceShowWindow();
    void resetForceShowWindow();

    qint64 windowState() const { return m_visibility->windowState(); }
    qint64 previousWindowState() const { return m_visibility->previousWindowState(); }
    /// Whether the shelf window is shown.
    bool isWindowVisible() const;

    /// A droppable drag from another application is in progress: set by drag detection,
    /// cleared at its end. While set, no non-forced hide happens and showing a list with
    /// items keeps the overlay.
    bool isDragging() const { return m_visibility->isDragging(); }
    void setDragging(bool dragging) { m_visibility->setDragging(dragging); }

    // ---- The list ----

    /// Loads the list from the store (order ascending, date descending).
    void reloadData();
    /// "HB.didAddItem" for `item` (nullptr: the notification named none): lists a new item
    /// as one more row when the list already holds every other item and the new one sorts
    /// last, as it does when it was just added; else fullReload(). A drop on the drop-only
    /// window lays the shelf out once, at the drop's end.
    void didAddItem(PasteboardItem *item);
    /// The rows, in display order.
    QList<PasteboardItem *> itemsArray() const;
    /// The list's model.
    HBShelfItemModel *itemsModel() const { return m_model; }

    // ---- Drag and drop ----

    /// The types the shelf takes in drops, in registration order (14, the private row type
    /// first).
    static QStringList supportedTypes();
    /// The types never written for a drag out (pictures, link names, promises); a type whose
    /// name contains "promise" in any letter case is left out as well.
    static const QStringList &excludedDragTypes();

    /// Fills a drag's pasteboard for the rows `rows` (out-of-range rows are ignored): the
    /// private row type with the rows, the items' files as one file list (each path once,
    /// the user's own files at the place their bookmark resolves to), and every other stored
    /// representation except the excluded and promise types. Records the drag in progress.
    /// Always true: a file that can't be found does not stop the drag.
    bool writeRowsWithIndexes(const QList<int> &rows, Pasteboard *pasteboard);
    /// A drag out ended with the receiver's `operation`. With the setting removeAfterDrag on,
    /// an operation other than none that another program (or another window) performed
    /// removes the dragged items (leaving their files); a drop the shelf itself took (a
    /// reorder) removes nothing. Where the pointer is now never counts: it may have moved on
    /// after the drop. Ends the drag.
    void draggingSessionEnded(Qt::DropAction operation);
    /// The rows of the drag out in progress; empty when there is none.
    QList<int> draggingIndexes() const;

    /// What a drop of `info` before row `row` would do: a drag from this program moves rows
    /// (and shows the insertion line) when it carries the private row type, else nothing; a
    /// drag from another program copies, with the drop overlay as its only feedback.
    Qt::DropAction validateDrop(const HBDraggingInfo *info, int row);
    /// Takes a drop before row `row`: rows of this shelf are reordered, anything from another
    /// program becomes new items. False when the drop is refused.
    bool acceptDrop(const HBDraggingInfo *info, int row);
    /// Moves the rows named by the drag's private row type to row `row`, numbers every
    /// item's order by its new place and saves. False when the drag carries no row data.
    bool acceptLocalDrop(const HBDraggingInfo *info, int row);
    /// New items from a pasteboard (a drop, or the clipboard when `info` is null): each is
    /// appended as a row, then the shelf shows. What the intake answers.
    bool addFromPasteboard(Pasteboard *pasteboard, const HBDraggingInfo *info = nullptr);
    /// Removes the items at `rows` from the store and the list. Their removable files go
    /// too when `deletesFile`; otherwise the setting removeAfterDrag keeps them on disk.
    void removeItemsAtIndexes(const QList<int> &rows, bool deletesFile);

    // ---- Layout and appearance ----

    /// Corner shape and button places for the current side; the clear button only with items.
    void updateContentView();
    /// Checks the current position in the position menu.
    void updatePositionMenuUI();
    /// The position menu's command: stores `position` and moves the shelf.
    void changeWindowPosition(qint64 position);
    /// Re-lays out after the position changed from `oldPosition`: animated along one screen
    /// side, a jump to the other side. Shows the shelf even when empty; closes the preview
    /// popover, whose row moves away.
    void windowPositionChangedFrom(qint64 oldPosition);
    /// The window's opacity := windowAlpha.
    void updateAlpha();

    /// The drop overlay over the whole shelf, with the animated arrow.
    void showOverlayAnimated(bool animated);
    void showOverlay() { showOverlayAnimated(true); }
    void removeOverlayAnimated(bool animated);
    /// Whether the overlay is in place (also while it fades in or out).
    bool isOverlayShown() const;

    /// The arrow animation (HBArrowAnimator).
    void resetArrow();
    void animateArrow();
    void actuallyAnimateArrow();
    bool isArrowTimerActive() const;
    QRect originalArrowFrame() const;

    /// Whether a point in screen coordinates lies inside the shelf window's frame.
    bool pointIsInWindow(const QPoint &point) const;

    // ---- Drag detection ----

    /// Pointer travel, in points, after which a press in another application counts as a drag.
    static constexpr double dragThreshold = HBDragDetector::dragThreshold;
    /// With draggingBehavior 2, how near (in points beyond its inner edge) the pointer must
    /// come to the shelf's screen edge for the shelf to show.
    static constexpr int screenEdgeDistance = HBShelfGeometry::screenEdgeDistance;
    /// Delay of the re-evaluation after the mouse button is released, in milliseconds.
    static constexpr int dragEndDelay = 200;

    /// The global monitor's handler: input that went to another application.
    void handleEvent(const HBInputEvent &event);
    /// The local monitor's handler: the left button was released over one of this program's
    /// windows at `screenLocation`.
    void handleLocalEvent(const QPoint &screenLocation);
    /// Straight-line distance of the pointer from where the left button went down.
    double mouseDragDistance() const;
    /// A drag event while the screen-edge rule follows the pointer.
    void mousePositionUpdated();
    /// What a detected drag shows, by the setting draggingBehavior.
    void showWindowForDraggingBehavior();
    /// Whether the exception list lets a drag in the frontmost application show anything.
    bool shouldTriggerWindowShowForCurrentApp() const;
    /// Shows the shelf while the pointer is near the shelf's screen edge.
    void showWindowForScreenEdgePosition();
    bool needsMousePositionUpdates() const { return m_detector->needsMousePositionUpdates(); }
    QPoint dragStartPoint() const { return m_detector->dragStartPoint(); }
    /// Pointer tracking over the shelf: with a button held (a drag coming in) the overlay
    /// shows; leaving a shelf with items outside a detected drag removes it.
    void mouseEntered();
    void mouseExited();

    // ---- Item commands ----

    /// Shows the preview popover for the item at `row`, beside the row: on its right with
    /// the shelf at the left screen edge, on its left at the right edge. Beeps, and shows
    /// nothing, when there is no such row or its item has no file or more than one. The
    /// user's own file is found through its bookmark; one that can't be found shows as
    /// missing.
    void quickLookRow(int row);
    /// The preview popover; null until the first preview.
    HBPreviewPopover *previewPopover() const { return m_popover.get(); }
    /// The file the open popover shows, found for it; empty while it is closed.
    QString previewURL() const { return m_previewURL; }

    // ---- Menus and buttons ----

    /// The settings menu (settings button; also the tray icon's menu).
    QMenu *settingsMenu() const;
    QMenu *windowPositionMenu() const;
    /// Pops the settings menu up at the pointer.
    void openSettingsMenu();
    /// Posts "KR.openPreferences".
    void openPreferences();
    /// Ends the program.
    void quitApp();
    /// The settings menu's web pages (HBProductLinks), in the default browser.
    void openCustomerSupport();
    void rateApp();
    void openWelcomeWindow();
    /// Kelvora has no updater: opens the project's page.
    void checkForUpdates();

    // ---- Item commands (HBItemCommands) ----

    /// The list's context menu, rebuilt by menuNeedsUpdate() each time it opens.
    QMenu *tableMenu() const;
    void menuNeedsUpdate();
    /// The rows the commands act on: the selection, or the row right-clicked outside it.
    QList<int> nv_selectedOrClickedIndexes() const;
    void groupItems();
    void expandItems();
    /// The preview of the first selected item, through the preview handler (quickLookRow()
    /// unless a test installs another).
    void quickLook();
    /// Installs what quickLook() runs for an item of one file (the preview popover).
    void setQuickLookHandler(std::function<void(PasteboardItem *item, int row)> handler);
    void showInFinder();
    void openWith(QAction *entry);
    bool addOpenWithMenuForItem(PasteboardItem *item, QAction *entry);
    void addFromClipboard();
    /// "Delete": the selected items with their removable files.
    void removeItem();
    /// The clear button: the whole shelf, after asking.
    void removeAll();
    /// The list's double click: reveals the row's files.
    void didDoubleClick();
    /// The commands themselves (their seams for tests: the alert runner).
    HBItemCommands *itemCommands() const { return m_commands; }
    /// The tray icon, not owned: it opens the settings menu from now on.
    void setStatusItem(KRStatusItem *statusItem);
    KRStatusItem *statusItem() const { return m_statusItem; }

    // ---- Outlets ----

    HBPanel *panel() const { return m_views.panel; }
    HBWindowBackgroundView *contentView() const { return m_views.contentView; }
    HBRoundedCornersScrollView *scrollView() const { return m_views.scrollView; }
    HBOverlayScrollBar *overlayScrollBar() const { return m_views.scrollBar; }
    HBDraggingTableView *tableView() const { return m_views.tableView; }
    QWidget *optionsView() const { return m_views.optionsView; }
    JVMagicalButton *clearButton() const { return m_views.clearButton; }
    JVMagicalButton *settingsButton() const { return m_views.settingsButton; }
    HBWindowBackgroundView *overlayView() const { return m_views.overlayView; }
    HBNoInteractionImageView *arrowImageView() const { return m_views.arrowImageView; }

    /// The list's row animations.
    HBRowAnimator *rowAnimator() const { return m_rowAnimator; }

    /// Follows another workspace's frontmost application from now on.
    void setWorkspace(HBWorkspace *workspace);

    void nv_viewDidLoad() override;

    // ---- The drop-only window ----

    /// Delay between hiding the drop-only window and releasing its controller, in ms.
    static constexpr int dropWindowReleaseDelay = HBDropWindowHost::releaseDelay;
    /// The window's distance from the pointer, and from a screen edge it would cross.
    static constexpr int dropWindowPointerDistance = HBShelfGeometry::dropWindowPointerDistance;
    static constexpr int dropWindowEdgeMargin = HBShelfGeometry::dropWindowEdgeMargin;

    /// The drop-only window's controller: from showDropWindowNearCursor() until
    /// dropWindowReleaseDelay after the next hideDropOnlyWindow(); null otherwise.
    HBDropOnlyWindowController *dropWindowController() const { return m_dropWindow->controller(); }
    /// Makes the drop-only window if there is none (or only one that is being hidden), places
    /// it below the pointer and shows it.
    void showDropWindowNearCursor();
    /// Hides the drop-only window, if there is one, and releases its controller
    /// dropWindowReleaseDelay later (later still if a drop is still arriving). A show in
    /// between gets a fresh window and keeps it.
    void hideDropOnlyWindow();
    /// The first screen whose frame holds the pointer; else the shelf window's screen.
    QScreen *screenForCurrentMouseLocation() const;
    /// The drop-only window's frame (HBShelfGeometry::dropWindowFrame).
    static QRect dropWindowFrame(QPoint mouse, QRect screenFrame, QSize size)
    {
        return HBShelfGeometry::dropWindowFrame(mouse, screenFrame, size);
    }

private:
    /// "HB.icon.changed" for `item`: its row is redrawn and the shelf shown as a reload with
    /// items would, without reading the whole list again (a list whose pictures are generated
    /// at load sends one per item). An item not listed yet reloads the list.
    void iconChanged(const PasteboardItem *item);

    void commonInit();
    void addEventListener();
    void installEventMonitors();
    void makeTrackingArea();
    void updateDragOperation();
    void registerDropTypes();

public:
    /// Removes what the storage folder holds for no item, on the file worker. The program
    /// asks for it once the shelf's first frame is on screen.
    void cleanupStorageFolder();
    /// Closes the preview popover, if it is shown.
    void closePreviewPopover();
    bool isPreviewPopoverShown() const;

private:
    /// popoverWillClose: what was found for the preview is let go.
    void popoverWillClose();
    /// A press in another application that travelled dragThreshold, holding a new drag of
    /// droppable content, becomes a detected drag: isDragging is set and the dragging
    /// behaviour runs one turn later.
    void detectDrag();
    HBInputMonitor *inputMonitor() const;
    /// Where the shelf is or would be laid out now (its frame when shown).
    QRect currentShelfFrame() const;
    void makeMenus();
    void layoutContentView();
    void updateOverlayArtwork();
    /// A drag the shelf can take entered its window / left it without a drop.
    void draggingEnteredShelf();
    void draggingExitedShelf();
    /// Appends `item` as a row when that is what a reload would list; false otherwise.
    bool listNewItem(PasteboardItem *item);
    /// The end of a drop on the drop-only window: one layout for the rows it listed, or a
    /// reload when the intake refused the drop after listing some (their items are gone).
    void dropWindowDropEnded(bool taken);

    /// Outlets: children of the window, which the controller owns, so they live as long as it.
    HBShelfViews m_views;
    /// The settings menu; made with the window.
    HBShelfMenus *m_menus = nullptr;
    /// The item commands and the list's context menu.
    HBItemCommands *m_commands = nullptr;
    QPointer<KRStatusItem> m_statusItem;
    HBShelfItemModel *m_model;
    QPointer<HBWorkspace> m_workspace;
    QMetaObject::Connection m_workspaceConnection;

    /// The drop overlay with its arrow.
    HBDropOverlay *m_overlay;

    /// The visibility mode and hide rules, with the gate that holds hides while a drop is
    /// in flight.
    HBShelfVisibility *m_visibility;
    /// The window's show and hide steps.
    HBShelfWindowPresenter *m_presenter;

    /// The drop-only window.
    HBDropWindowHost *m_dropWindow;
    /// The item of the drop-only window's next "HB.didAddItem", which names none.
    QPointer<PasteboardItem> m_announcedItem;
    /// A drop on the drop-only window is being taken, and whether it listed rows so far.
    bool m_inWindowDrop = false;
    bool m_listedInWindowDrop = false;
    /// During a drop on the window: the last new item was appended after a check that the
    /// list and the store agreed, so the next one of the same drop needs no count of its own.
    bool m_dropListMatchesStore = false;
    /// Drags out of the list.
    HBShelfDragSource *m_dragSource;
    /// Drops on the shelf, the reorder and the removal of items.
    HBShelfDropTarget *m_dropTarget;
    /// Drags in other applications.
    HBDragDetector *m_detector;
    /// The window's inside: list, options bar, overlay, corners and buttons.
    HBShelfContentLayout *m_layout;
    /// New rows fade in, removed ones slide away.
    HBRowAnimator *m_rowAnimator;
    /// The preview popover, a window of its own; made on the first preview.
    std::unique_ptr<HBPreviewPopover> m_popover;
    QString m_previewURL;
};
