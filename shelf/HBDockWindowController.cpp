// SPDX-License-Identifier: GPL-3.0-or-later
#include "HBDockWindowController.h"

#include "HBAppExceptionManager.h"
#include "HBArrowAnimator.h"
#include "HBDragSelection.h"
#include "HBDraggingTableView.h"
#include "HBDropOverlay.h"
#include "HBFileManager.h"
#include "HBInputMonitor.h"
#include "HBItemCommands.h"
#include "HBLocalReleaseEventFilter.h"
#include "HBNoInteractionImageView.h"
#include "HBNotificationCenter.h"
#include "HBNotifications.h"
#include "HBObjectContext.h"
#include "HBObjectStore.h"
#include "HBOverlayScrollBar.h"
#include "HBPanel.h"
#include "HBPasteboardHelper.h"
#include "HBPreviewPopover.h"
#include "HBRoundedCornersScrollView.h"
#include "HBRowAnimator.h"
#include "HBSettingsModes.h"
#include "HBShelfContentEventFilter.h"
#include "HBShelfDragSource.h"
#include "HBShelfDropTarget.h"
#include "HBShelfItemModel.h"
#include "HBShelfMenus.h"
#include "HBShelfPanelEventFilter.h"
#include "HBShelfWindowPresenter.h"
#include "HBTableRowView.h"
#include "HBUserDefaults.h"
#include "HBWindowBackgroundView.h"
#include "HBWindowColorFollower.h"
#include "HBWorkspace.h"
#include "JVMagicalButton.h"
#include "JVMagicalTextField.h"
#include "KRStatusItem.h"
#include "NVInterfaceFiles.h"
#include "PasteboardFile.h"
#include "PasteboardItem.h"
#include "ShelfLogging.h"

#include "ui_HBDockWindowController.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <utility>

NV_INTERFACE_FILE(HBDockWindowController);

namespace {

HBUserDefaults &defaults()
{
    return HBUserDefaults::standardUserDefaults();
}

HBWindowPosition currentPosition()
{
    return HBWindowPosition(defaults().windowPosition());
}

} // namespace

QString HBDockWindowController::windowTitleText()
{
    return QStringLiteral("Kelvora Shelf");
}

HBDockWindowController::HBDockWindowController(QObject *parent)
    : NVWindowController(parent)
    , m_model(new HBShelfItemModel(this))
    , m_overlay(new HBDropOverlay(defaults(), this))
    , m_visibility(new HBShelfVisibility([this] { hideWindowForActiveAppIfNeeded(true); }, this))
    , m_presenter(new HBShelfWindowPresenter(defaults(), this))
    , m_dropWindow(new HBDropWindowHost(nullptr, this))
    , m_dragSource(new HBShelfDragSource(
          m_model, [this](const QList<int> &rows) { removeItemsAtIndexes(rows, false); }, this))
    , m_dropTarget(
          new HBShelfDropTarget(m_model, m_dragSource, m_overlay, m_visibility->hideGate(), defaults(), this))
    , m_detector(new HBDragDetector([this] { return isDragging(); }, this))
    , m_layout(new HBShelfContentLayout(this))
    , m_rowAnimator(new HBRowAnimator(defaults(), this))
{
    commonInit();
}

HBDockWindowController::~HBDockWindowController()
{
    // Before the window goes: no fade or move may touch it afterwards.
    m_presenter->stopAnimations();
    m_overlay->stopAnimations();
    // The overlay bar watches its scroll area's events; it goes before the area, whose
    // destruction still sends events once it is no longer a scroll area.
    delete std::exchange(m_views.scrollBar, nullptr);
}

std::unique_ptr<HBDockWindowController> HBDockWindowController::controller()
{
    return NVWindowController::controller<HBDockWindowController>();
}

void HBDockWindowController::commonInit()
{
    addEventListener();
    // The first access loads the interface file, which runs nv_viewDidLoad(): the list is
    // loaded and the shelf shown when it holds items.
    window();
    updateDragOperation();
    registerDropTypes();
    updateContentView();
    if (m_views.settingsButton)
        m_views.settingsButton->setDarkImageName(QStringLiteral("icon-settings-dark"));
    if (m_views.clearButton)
        m_views.clearButton->setDarkImageName(QStringLiteral("icon-clear-dark"));
    makeTrackingArea();
    updateAlpha();
    if (m_views.arrowImageView)
        m_overlay->arrow()->setOriginalFrame(m_views.arrowImageView->geometry());
}

void HBDockWindowController::nv_viewDidLoad()
{
    m_views.panel = qobject_cast<HBPanel *>(window());
    m_views.contentView = outlet<HBWindowBackgroundView>(QStringLiteral("actualContentView"));
    m_views.scrollView = outlet<HBRoundedCornersScrollView>(QStringLiteral("scrollView"));
    m_views.tableView = outlet<HBDraggingTableView>(QStringLiteral("tableView"));
    m_views.optionsView = outlet<QWidget>(QStringLiteral("optionsView"));
    m_views.clearButton = outlet<JVMagicalButton>(QStringLiteral("clearButton"));
    m_views.settingsButton = outlet<JVMagicalButton>(QStringLiteral("settingsButton"));
    m_views.overlayView = outlet<HBWindowBackgroundView>(QStringLiteral("overlayView"));
    m_views.arrowImageView = outlet<HBNoInteractionImageView>(QStringLiteral("arrowImageView"));
    m_views.dropLabel = outlet<JVMagicalTextField>(QStringLiteral("dropLabel"));
    Q_ASSERT(m_views.panel && m_views.contentView && m_views.scrollView && m_views.tableView
        && m_views.optionsView && m_views.overlayView);

    m_views.panel->setTitle(windowTitleText());
    m_presenter->setViews(m_views);
    m_overlay->setViews(m_views);
    m_dropTarget->setViews(m_views);
    m_layout->setViews(m_views);
    m_rowAnimator->setView(m_views.tableView);
    m_views.tableView->rowView()->setRowAnimator(m_rowAnimator);
    m_dropTarget->setRowAnimator(m_rowAnimator);
    // The list's own scroll bar stays hidden: a thin one in the shelf's colours is laid
    // over the list instead, shown while it scrolls or the pointer is on it.
    m_views.scrollBar = new HBOverlayScrollBar(m_views.scrollView);
    // The views draw with the window colour they are handed, never reading the settings.
    (new HBWindowColorFollower(defaults(), this))->follow(m_views.panel);
    m_dropWindow->setShelfWindow(m_views.panel);

    // The list scrolls inside the scroll view, which is as wide as the shelf.
    if (m_views.scrollView->widget() != m_views.tableView) {
        m_views.scrollView->setWidget(m_views.tableView);
    }
    m_views.scrollView->setWidgetResizable(true);
    m_views.scrollView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_views.tableView->setModel(m_model);
    // A shelf the user showed empty returns to the automatic mode with its first item.
    const auto itemsMayHaveArrived = [this] {
        if (!m_model->isEmpty())
            m_visibility->itemsArrived();
    };
    connect(m_model, &QAbstractItemModel::rowsInserted, this, itemsMayHaveArrived);
    connect(m_model, &QAbstractItemModel::modelReset, this, itemsMayHaveArrived);

    // The content view takes the drops for the whole window and lays its parts out.
    auto *contentEvents = new HBShelfContentEventFilter(
        m_views.contentView, [this](QEvent *event) { return m_dropTarget->handleDragEvent(event); }, this);
    connect(
        contentEvents, &HBShelfContentEventFilter::resized, this, &HBDockWindowController::layoutContentView);
    updateOverlayArtwork();

    makeMenus();
    connect(
        m_views.settingsButton, &QAbstractButton::clicked, this, &HBDockWindowController::openSettingsMenu);
    if (m_views.clearButton)
        connect(m_views.clearButton, &QAbstractButton::clicked, this, &HBDockWindowController::removeAll);
    connect(m_views.tableView, &HBDraggingTableView::contextMenuRequested, this, [this](const QPoint &where) {
        menuNeedsUpdate();
        // An empty menu (no row under the pointer, nothing selected) does not open.
        if (!tableMenu()->isEmpty())
            tableMenu()->popup(where);
    });
    connect(
        m_views.tableView, &QAbstractItemView::doubleClicked, this, &HBDockWindowController::didDoubleClick);

    layoutContentView();
    reloadData();
    if (!m_model->isEmpty())
        actuallyShowWindow();
    m_views.panel->setMouseTracking(true);
}

void HBDockWindowController::addEventListener()
{
    installEventMonitors();

    setWorkspace(HBWorkspace::sharedWorkspace());

    const auto screensChanged = [this] { hideWindowForActiveAppIfNeeded(); };
    const auto followScreen = [this, screensChanged](QScreen *screen) {
        if (screen)
            connect(screen, &QScreen::availableGeometryChanged, this, screensChanged);
    };
    const auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    if (app) {
        connect(app, &QGuiApplication::primaryScreenChanged, this,
            [followScreen, screensChanged](QScreen *screen) {
                followScreen(screen);
                screensChanged();
            });
        connect(app, &QGuiApplication::screenAdded, this, screensChanged);
        connect(app, &QGuiApplication::screenRemoved, this, screensChanged);
        followScreen(QGuiApplication::primaryScreen());
    }

    connect(HBNotificationCenter::defaultCenter(), &HBNotificationCenter::posted, this,
        [this](const QString &name, QObject *object) {
            if (name == HBNotifications::DidAddItem) {
                PasteboardItem *announced = std::exchange(m_announcedItem, nullptr);
                didAddItem(object ? qobject_cast<PasteboardItem *>(object) : announced);
            } else if (name == HBNotifications::IconChanged) {
                iconChanged(qobject_cast<PasteboardItem *>(object));
            } else if (name == HBNotifications::ForceShowWindow)
                forceShowWindow();
            else if (name == HBNotifications::ResetForceWindow)
                resetForceShowWindow();
        });

    connect(m_dropWindow, &HBDropWindowHost::itemWillBeAnnounced, this,
        [this](PasteboardItem *item) { m_announcedItem = item; });
    connect(m_dropWindow, &HBDropWindowHost::dropStarted, this, [this] {
        m_inWindowDrop = true;
        m_listedInWindowDrop = false;
        m_dropListMatchesStore = false;
    });
    connect(m_dropWindow, &HBDropWindowHost::dropEnded, this, &HBDockWindowController::dropWindowDropEnded);

    connect(m_dropTarget, &HBShelfDropTarget::draggingEntered, this,
        &HBDockWindowController::draggingEnteredShelf);
    connect(
        m_dropTarget, &HBShelfDropTarget::draggingExited, this, &HBDockWindowController::draggingExitedShelf);
    connect(m_dropTarget, &HBShelfDropTarget::itemAdded, this, [this] {
        actuallyShowWindowAnimated(true);
        updateContentView();
    });
    connect(m_dropTarget, &HBShelfDropTarget::itemsRemoved, this, [this] {
        // The rows moved under the popover, and its item may be gone.
        closePreviewPopover();
        if (!m_model->isEmpty())
            actuallyShowWindowAnimated(true);
        else
            hideWindowForActiveAppIfNeeded(true);
        updateContentView();
    });
    // A refused save: the list shows again what the store holds, and the user hears it.
    connect(m_dropTarget, &HBShelfDropTarget::saveFailed, this, [this] {
        fullReload();
        QApplication::beep();
    });

    HBUserDefaults &settings = defaults();
    settings.observe(
        HBSettingsKeys::windowAlpha, this, [this](const QVariant &, const QVariant &) { updateAlpha(); });
    settings.observe(
        HBSettingsKeys::windowPosition, this, [this](const QVariant &oldValue, const QVariant &) {
            updatePositionMenuUI();
            windowPositionChangedFrom(oldValue.toLongLong());
        });
    settings.observe(HBSettingsKeys::dragOperation, this,
        [this](const QVariant &, const QVariant &) { updateDragOperation(); });
    settings.observe(HBSettingsKeys::windowColor, this,
        [this](const QVariant &, const QVariant &) { updateOverlayArtwork(); });
}

void HBDockWindowController::installEventMonitors()
{
    connect(inputMonitor(), &HBInputMonitor::globalEvent, this, &HBDockWindowController::handleEvent);
    connect(HBDragSelection::sharedSelection(), &HBDragSelection::changed, m_detector,
        &HBDragDetector::dragSelectionChanged);
    connect(m_detector, &HBDragDetector::dragDetected, this, [this] {
        m_visibility->setDragging(true);
        QMetaObject::invokeMethod(
            this, &HBDockWindowController::showWindowForDraggingBehavior, Qt::QueuedConnection);
    });
    connect(m_detector, &HBDragDetector::mousePositionUpdated, this,
        &HBDockWindowController::mousePositionUpdated);
    connect(m_detector, &HBDragDetector::gestureEnded, this, [this](const QPoint &location) {
        if (isPreviewPopoverShown() && !pointIsInWindow(location))
            closePreviewPopover();
        m_visibility->setDragging(false);
        hideDropOnlyWindow();
        QTimer::singleShot(dragEndDelay, this, [this] { hideWindowForActiveAppIfNeeded(true); });
    });
    // The local monitor: releases over this program's own windows. It watches nothing else:
    // the window's and the content view's events reach their own filters, once.
    connect(new HBLocalReleaseEventFilter(this), &HBLocalReleaseEventFilter::released, this,
        &HBDockWindowController::handleLocalEvent);
}

void HBDockWindowController::makeTrackingArea()
{
    // Entering and leaving the shelf with the pointer (or with a drag, whose events reach
    // the drop targets) is followed from the window's events.
    if (!m_views.panel)
        return;
    auto *panelEvents = new HBShelfPanelEventFilter(m_views.panel, this);
    connect(panelEvents, &HBShelfPanelEventFilter::entered, this, &HBDockWindowController::mouseEntered);
    connect(panelEvents, &HBShelfPanelEventFilter::exited, this, &HBDockWindowController::mouseExited);
}

void HBDockWindowController::updateDragOperation()
{
    if (!m_views.tableView)
        return;
    // Move only when the user allows it; Qt has no counterparts of the generic and private
    // operations the copy-only choice would add.
    const Qt::DropActions actions = HBDragOperation(defaults().dragOperation()) == HBDragOperation::CopyOrMove
        ? Qt::CopyAction | Qt::MoveAction
        : Qt::DropActions(Qt::CopyAction);
    m_views.tableView->setDraggingSourceOperationMask(actions);
}

void HBDockWindowController::registerDropTypes()
{
    if (!m_views.contentView || !m_views.tableView)
        return;
    // The content view takes the drops for the whole window: the list, the empty part below
    // its rows, the options bar and the overlay (which lets drops through) all forward to
    // it, since none of them accepts drops itself.
    m_views.contentView->setAcceptDrops(true);
    m_views.tableView->setRowWriter([this](const QList<int> &rows, Pasteboard *pasteboard) {
        return writeRowsWithIndexes(rows, pasteboard);
    });
    m_views.tableView->setDragEndHandler(
        [this](Qt::DropAction operation) { draggingSessionEnded(operation); });
}

void HBDockWindowController::cleanupStorageFolder()
{
    HBFileManager::sharedManager().cleanup();
}

void HBDockWindowController::closePreviewPopover()
{
    if (m_popover)
        m_popover->closePopover();
}

bool HBDockWindowController::isPreviewPopoverShown() const
{
    return m_popover && m_popover->isShown();
}

void HBDockWindowController::popoverWillClose()
{
    m_previewURL.clear();
}

HBInputMonitor *HBDockWindowController::inputMonitor() const
{
    return HBInputMonitor::sharedMonitor();
}

void HBDockWindowController::setWorkspace(HBWorkspace *workspace)
{
    if (m_workspaceConnection)
        disconnect(m_workspaceConnection);
    m_workspace = workspace;
    if (!workspace)
        return;
    m_workspaceConnection = connect(
        workspace, &HBWorkspace::frontmostApplicationChanged, this, [this](const HBRunningApplication &) {
            closePreviewPopover();
            hideWindowForActiveAppIfNeeded(false, false);
        });
}

// ---- Showing and hiding ----

bool HBDockWindowController::isWindowVisible() const
{
    return m_views.panel && m_views.panel->isVisible();
}

void HBDockWindowController::actuallyShowWindowAnimated(bool animated)
{
    if (!m_views.panel)
        return;
    const qint64 count = m_model->count();
    // An empty shelf shows where to drop; a shelf with items shows its list, unless a drop
    // may be coming. Shown without a drag (by the user), the empty shelf says what it is for.
    if (m_views.dropLabel)
        m_views.dropLabel->setText(isDragging() ? dropHereText() : emptyShelfHintText());
    if (count == 0)
        showOverlayAnimated(false);
    else if (!isDragging())
        removeOverlayAnimated(false);
    m_presenter->show(animated, count);
}

QString HBDockWindowController::dropHereText()
{
    return tr("Drop here");
}

QString HBDockWindowController::emptyShelfHintText()
{
    return tr("Drag items here");
}

void HBDockWindowController::actuallyHideWindow(bool force, bool animated)
{
    if (!m_views.panel || !m_visibility->allowsHide(force, !m_model->isEmpty()))
        return;
    resetArrow();
    closePreviewPopover();
    m_presenter->hide(animated);
}

void HBDockWindowController::hideWindowForActiveAppIfNeeded(bool animated, bool forceAnimation)
{
    // The exception list's verdict counts only in the automatic mode.
    bool excluded = false;
    if (m_visibility->windowState() == Automatic) {
        const HBWorkspace *workspace = m_workspace.data();
        const QString frontmost = (workspace ? *workspace : *HBWorkspace::sharedWorkspace())
                                      .frontmostApplication()
                                      .bundleIdentifier;
        excluded = HBAppExceptionManager::sharedManager().automaticShowing(frontmost)
            == HBAppExceptionManager::AutomaticShowing::Excluded;
    }
    const HBShelfVisibility::Step step
        = m_visibility->reevaluation(!m_model->isEmpty(), excluded, animated, forceAnimation);
    if (step.kind == HBShelfVisibility::Step::Hide)
        actuallyHideWindow(step.force, step.animated);
    else
        actuallyShowWindowAnimated(step.animated);
}

void HBDockWindowController::fullReload()
{
    reloadData();
    if (!m_model->isEmpty())
        actuallyShowWindowAnimated(true);
    else
        hideWindowForActiveAppIfNeeded(true, false);
}

void HBDockWindowController::iconChanged(const PasteboardItem *item)
{
    // An item the list doesn't hold yet may be in the store: the whole list is read again.
    if (!m_model->pictureChanged(item)) {
        fullReload();
        return;
    }
    // Only that row changed; the rest is what a reload does with a list that has items.
    actuallyShowWindowAnimated(true);
}

void HBDockWindowController::handleHotKeyEvent()
{
    if (defaults().hotKeyEnabled())
        toggleWindow();
}

void HBDockWindowController::toggleWindow()
{
    if (m_visibility->hotKeyPressed(isWindowVisible(), !m_model->isEmpty()))
        actuallyHideWindow(true, true);
    else
        hideWindowForActiveAppIfNeeded(true, true);
}

void HBDockWindowController::forceShowWindow()
{
    m_visibility->forceShow();
    actuallyShowWindowAnimated(false);
}

void HBDockWindowController::resetForceShowWindow()
{
    if (m_visibility->resetForceShow())
        hideWindowForActiveAppIfNeeded(true, true);
}

// ---- The list ----

void HBDockWindowController::reloadData()
{
    // The ids alone: the rows make their items when they are drawn or acted on.
    HBObjectContext *context = HBObjectStore::shared()->defaultContext();
    QString error;
    const QList<qint64> ids = context->fetchItemIDs(&error);
    if (error.isEmpty())
        m_model->setItemIDs(ids, context);
    else
        qCWarning(lcShelf, "[DEBUG] Could not read the shelf's items: %s", qPrintable(error));
    updateContentView();
}

void HBDockWindowController::didAddItem(PasteboardItem *item)
{
    if (!item || !listNewItem(item)) {
        fullReload();
        return;
    }
    if (m_inWindowDrop) {
        m_listedInWindowDrop = true;
        return;
    }
    updateContentView();
    actuallyShowWindowAnimated(true);
}

bool HBDockWindowController::listNewItem(PasteboardItem *item)
{
    // A reload per new item would cost a fetch and a layout each: a drop of a thousand files
    // on the drop-only window announces a thousand items. One row is appended instead, but
    // only where a reload would list the same: the store holds exactly the listed items and
    // this one, and this one sorts after the last row.
    HBObjectContext *context = HBObjectStore::shared()->defaultContext();
    if (item->managedObjectContext() != context || item->isDeleted())
        return false;
    const int count = m_model->count();
    // Counting reads the whole table. A drop on the window announces its items one after
    // the other with nothing in between, so after its first item agreed with the store the
    // later ones only need to sort after the last row; the drop's end counts once more.
    const bool agreed = m_inWindowDrop && std::exchange(m_dropListMatchesStore, false);
    if (!agreed && context->countItems() != count + 1)
        return false;
    if (count > 0) {
        const PasteboardItem *last = m_model->itemAt(count - 1);
        if (!last || last == item || !HBObjectContext::listsItemAfter(item, last))
            return false;
    }
    m_model->appendItem(item);
    m_dropListMatchesStore = m_inWindowDrop;
    return true;
}

void HBDockWindowController::dropWindowDropEnded(bool taken)
{
    m_inWindowDrop = false;
    m_dropListMatchesStore = false;
    if (!std::exchange(m_listedInWindowDrop, false))
        return;
    if (!taken) {
        // The store refused the save: the items listed went with it.
        fullReload();
        return;
    }
    // The drop's later items were appended without a count each: the list must still hold
    // exactly what the store does.
    if (HBObjectStore::shared()->defaultContext()->countItems() != m_model->count()) {
        fullReload();
        return;
    }
    updateContentView();
    actuallyShowWindowAnimated(true);
}

QList<PasteboardItem *> HBDockWindowController::itemsArray() const
{
    return m_model->items();
}

// ---- Drag and drop ----

QStringList HBDockWindowController::supportedTypes()
{
    return HBPasteboardHelper::shelfDropTypes();
}

const QStringList &HBDockWindowController::excludedDragTypes()
{
    return HBShelfDragSource::excludedDragTypes();
}

bool HBDockWindowController::writeRowsWithIndexes(const QList<int> &rows, Pasteboard *pasteboard)
{
    return m_dragSource->writeRows(rows, pasteboard);
}

void HBDockWindowController::draggingSessionEnded(Qt::DropAction operation)
{
    m_dragSource->sessionEnded(operation);
}

QList<int> HBDockWindowController::draggingIndexes() const
{
    return m_dragSource->draggingIndexes();
}

Qt::DropAction HBDockWindowController::validateDrop(const HBDraggingInfo *info, int row)
{
    return m_dropTarget->validateDrop(info, row);
}

bool HBDockWindowController::acceptDrop(const HBDraggingInfo *info, int row)
{
    return m_dropTarget->acceptDrop(info, row);
}

bool HBDockWindowController::acceptLocalDrop(const HBDraggingInfo *info, int row)
{
    return m_dropTarget->acceptLocalDrop(info, row);
}

bool HBDockWindowController::addFromPasteboard(Pasteboard *pasteboard, const HBDraggingInfo *info)
{
    return m_dropTarget->addFromPasteboard(pasteboard, info);
}

void HBDockWindowController::removeItemsAtIndexes(const QList<int> &rows, bool deletesFile)
{
    m_dropTarget->removeItemsAtIndexes(rows, deletesFile);
}

void HBDockWindowController::draggingEnteredShelf()
{
    // Another program's drag reaches the window as drag events, not as pointer crossings.
    mouseEntered();
}

void HBDockWindowController::draggingExitedShelf()
{
    mouseExited();
}

// ---- Layout and appearance ----

void HBDockWindowController::layoutContentView()
{
    m_layout->layout(m_overlay->listCoversOptions());
    updateContentView();
}

void HBDockWindowController::updateContentView()
{
    m_layout->update(currentPosition(), !m_model->isEmpty());
    updatePositionMenuUI();
}

void HBDockWindowController::updatePositionMenuUI()
{
    if (m_menus)
        m_menus->updatePositionMenuUI();
}

void HBDockWindowController::changeWindowPosition(qint64 position)
{
    const qint64 old = defaults().windowPosition();
    if (position == old) {
        windowPositionChangedFrom(old);
        return;
    }
    // The settings observer re-lays out the shelf, as for a change made in the preferences.
    defaults().setWindowPosition(position);
}

void HBDockWindowController::windowPositionChangedFrom(qint64 oldPosition)
{
    // The row the popover belongs to is moving away from it.
    closePreviewPopover();
    updateContentView();
    const qint64 position = defaults().windowPosition();
    // Along one side the move is animated; to the other side it is a jump.
    const bool animated
        = HBShelfGeometry::staysOnSide(HBWindowPosition(oldPosition), HBWindowPosition(position));
    actuallyShowWindowAnimated(animated);
}

void HBDockWindowController::updateAlpha()
{
    m_presenter->updateAlpha();
}

void HBDockWindowController::updateOverlayArtwork()
{
    m_overlay->updateArtwork();
}

void HBDockWindowController::showOverlayAnimated(bool animated)
{
    m_overlay->show(animated);
}

void HBDockWindowController::removeOverlayAnimated(bool animated)
{
    m_overlay->remove(animated);
}

bool HBDockWindowController::isOverlayShown() const
{
    return m_overlay->isShown();
}

void HBDockWindowController::resetArrow()
{
    m_overlay->arrow()->resetArrow();
}

void HBDockWindowController::animateArrow()
{
    m_overlay->arrow()->animateArrow();
}

void HBDockWindowController::actuallyAnimateArrow()
{
    m_overlay->arrow()->actuallyAnimateArrow();
}

bool HBDockWindowController::isArrowTimerActive() const
{
    return m_overlay->arrow()->isTimerActive();
}

QRect HBDockWindowController::originalArrowFrame() const
{
    return m_overlay->arrow()->originalFrame();
}

bool HBDockWindowController::pointIsInWindow(const QPoint &point) const
{
    return m_views.panel && m_views.panel->frameGeometry().contains(point);
}

// ---- Drag detection ----

void HBDockWindowController::handleEvent(const HBInputEvent &event)
{
    m_detector->handleEvent(event);
}

void HBDockWindowController::detectDrag()
{
    m_detector->detectDrag();
}

void HBDockWindowController::handleLocalEvent(const QPoint &screenLocation)
{
    if (isPreviewPopoverShown() && pointIsInWindow(screenLocation))
        closePreviewPopover();
}

double HBDockWindowController::mouseDragDistance() const
{
    return m_detector->mouseDragDistance();
}

void HBDockWindowController::mousePositionUpdated()
{
    showWindowForScreenEdgePosition();
}

void HBDockWindowController::showWindowForDraggingBehavior()
{
    if (!defaults().automaticallyShowWindow() || !shouldTriggerWindowShowForCurrentApp())
        return;
    switch (HBDraggingBehavior(defaults().draggingBehavior())) {
    case HBDraggingBehavior::ShowShelf:
        actuallyShowWindow();
        showOverlay();
        break;
    case HBDraggingBehavior::ShowDropWindow:
        showDropWindowNearCursor();
        break;
    case HBDraggingBehavior::ShowShelfNearScreenEdge:
        showWindowForScreenEdgePosition();
        break;
    }
}

bool HBDockWindowController::shouldTriggerWindowShowForCurrentApp() const
{
    const HBAppExceptionManager &exceptions = HBAppExceptionManager::sharedManager();
    if (exceptions.apps().isEmpty())
        return true;
    const HBWorkspace *workspace = m_workspace ? m_workspace.data() : HBWorkspace::sharedWorkspace();
    return exceptions.allowsAutomaticShowing(workspace->frontmostApplication().bundleIdentifier);
}

QRect HBDockWindowController::currentShelfFrame() const
{
    if (!m_views.panel)
        return {};
    QRect frame = m_views.panel->geometry();
    if (m_views.panel->isVisible())
        return frame;
    // A hidden shelf keeps its last frame; its side follows the current position.
    return HBShelfGeometry::hiddenShelfFrame(currentPosition(), HBShelfGeometry::primaryArea(), frame);
}

void HBDockWindowController::showWindowForScreenEdgePosition()
{
    // Followed from now until the gesture ends.
    m_detector->setNeedsMousePositionUpdates(true);
    const bool near = HBShelfGeometry::isNearScreenEdge(
        currentPosition(), currentShelfFrame(), m_detector->mouseLocation().x());
    if (near)
        actuallyShowWindowAnimated(true);
    else
        hideWindowForActiveAppIfNeeded(false);
}

void HBDockWindowController::mouseEntered()
{
    if (inputMonitor()->pressedMouseButtons() != Qt::NoButton)
        showOverlay();
}

void HBDockWindowController::mouseExited()
{
    resetArrow();
    if (!m_model->isEmpty() && !isDragging())
        removeOverlayAnimated(true);
}

// ---- Item commands ----

void HBDockWindowController::quickLookRow(int row)
{
    PasteboardItem *item = m_model->itemAt(row);
    // A stack has no one file to show.
    if (!item || item->files().size() != 1 || !m_views.tableView) {
        QApplication::beep();
        return;
    }
    // The user's own file may have been renamed or moved since it was added; one that is
    // gone is shown as missing under its last known path.
    const HBFileResolution found = item->resolveUserFile();
    if (!found.found())
        qCInfo(lcShelf, "The preview can't find the file: %s", qPrintable(found.error));
    const QString path = found.found() ? found.path : item->previewFile()->path();

    if (!m_popover) {
        m_popover = std::make_unique<HBPreviewPopover>();
        connect(m_popover.get(), &HBPreviewPopover::popoverWillClose, this,
            &HBDockWindowController::popoverWillClose);
    }
    // The row as the screen shows it now.
    const QRect inList = m_views.tableView->visualRect(m_model->index(row));
    const QRect onScreen(m_views.tableView->viewport()->mapToGlobal(inList.topLeft()), inList.size());
    m_previewURL = path;
    m_popover->showForRow(
        path, item->previewItemTitle(), onScreen, HBShelfGeometry::isLeftPosition(currentPosition()));
}

// ---- Menus ----

void HBDockWindowController::makeMenus()
{
    m_menus = new HBShelfMenus([this](qint64 position) { changeWindowPosition(position); }, this);
    m_menus->setShelfToggle([this] { return isWindowVisible(); }, [this] { toggleWindow(); });
    HBItemCommands::Host host;
    host.selectedRows = [this] { return nv_selectedOrClickedIndexes(); };
    host.fullReload = [this] { fullReload(); };
    host.addFromPasteboard = [this](Pasteboard *pasteboard) { return addFromPasteboard(pasteboard); };
    host.removeItemsAtIndexes
        = [this](const QList<int> &rows, bool deletesFile) { removeItemsAtIndexes(rows, deletesFile); };
    m_commands = new HBItemCommands(m_model, std::move(host), defaults(), this);
    m_commands->setQuickLookHandler([this](PasteboardItem *, int row) { quickLookRow(row); });
}

QMenu *HBDockWindowController::settingsMenu() const
{
    return m_menus ? m_menus->settingsMenu() : nullptr;
}

QMenu *HBDockWindowController::windowPositionMenu() const
{
    return m_menus ? m_menus->windowPositionMenu() : nullptr;
}

void HBDockWindowController::openSettingsMenu()
{
    if (m_menus)
        m_menus->openSettingsMenu();
}

void HBDockWindowController::openPreferences()
{
    HBShelfMenus::openPreferences();
}

void HBDockWindowController::quitApp()
{
    HBShelfMenus::quitApp();
}

void HBDockWindowController::openCustomerSupport()
{
    HBShelfMenus::openCustomerSupport();
}

void HBDockWindowController::rateApp()
{
    HBShelfMenus::rateApp();
}

void HBDockWindowController::openWelcomeWindow()
{
    HBShelfMenus::openWelcomeWindow();
}

void HBDockWindowController::checkForUpdates()
{
    HBShelfMenus::checkForUpdates();
}

// ---- Item commands ----

QMenu *HBDockWindowController::tableMenu() const
{
    return m_commands->tableMenu();
}

void HBDockWindowController::menuNeedsUpdate()
{
    m_commands->menuNeedsUpdate();
}

QList<int> HBDockWindowController::nv_selectedOrClickedIndexes() const
{
    return m_views.tableView ? m_views.tableView->nv_selectedOrClickedIndexes() : QList<int>();
}

void HBDockWindowController::groupItems()
{
    m_commands->groupItems();
}

void HBDockWindowController::expandItems()
{
    m_commands->expandItems();
}

void HBDockWindowController::quickLook()
{
    m_commands->quickLook();
}

void HBDockWindowController::setQuickLookHandler(std::function<void(PasteboardItem *, int)> handler)
{
    m_commands->setQuickLookHandler(std::move(handler));
}

void HBDockWindowController::showInFinder()
{
    m_commands->showInFinder();
}

void HBDockWindowController::openWith(QAction *entry)
{
    m_commands->openWith(entry);
}

bool HBDockWindowController::addOpenWithMenuForItem(PasteboardItem *item, QAction *entry)
{
    return m_commands->addOpenWithMenuForItem(item, entry);
}

void HBDockWindowController::addFromClipboard()
{
    m_commands->addFromClipboard();
}

void HBDockWindowController::removeItem()
{
    m_commands->removeItem();
}

void HBDockWindowController::removeAll()
{
    m_commands->removeAll();
}

void HBDockWindowController::didDoubleClick()
{
    // Qt reports the second press of a double click only: a triple click reveals once.
    showInFinder();
}

void HBDockWindowController::setStatusItem(KRStatusItem *statusItem)
{
    m_statusItem = statusItem;
    if (statusItem)
        statusItem->setContextMenu(settingsMenu());
}

// ---- The drop-only window ----

QScreen *HBDockWindowController::screenForCurrentMouseLocation() const
{
    return m_dropWindow->screenForCurrentMouseLocation();
}

void HBDockWindowController::showDropWindowNearCursor()
{
    m_dropWindow->show();
}

void HBDockWindowController::hideDropOnlyWindow()
{
    m_dropWindow->hide();
}
