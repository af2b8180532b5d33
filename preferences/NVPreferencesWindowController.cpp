// SPDX-License-Identifier: GPL-3.0-or-later
#include "NVPreferencesWindowController.h"

#include "GXGeneralPreferencesViewController.h"
#include "HBApperancePreferencesViewController.h"
#include "HBSidebarRowView.h"
#include "HBUserDefaults.h"
#include "HBWindowBehaviorPreferencesViewController.h"
#include "KRWelcomeViewController.h"
#include "NSWindowHelpers.h"
#include "NVAboutViewController.h"
#include "NVInterfaceFiles.h"
#include "NVModuleViewController.h"
#include "ZRColorWell.h"
#include "ui_NVPreferencesWindowController.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QLayout>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTimer>

#include <algorithm>

NV_INTERFACE_FILE(NVPreferencesWindowController);

namespace {

// Defaults key read by windowShouldClose; once it holds true, the close notice is never shown
// again, and it is only ever set to true, after the presenter answers true.
const QString suppressQuitAlertKey = QStringLiteral("SuppressQuitAlert");
const QString applicationDisplayName = QStringLiteral("Kelvora");

} // namespace

// The notice defaults to the static modal box; setQuitAlertPresenter can replace it, and an empty
// presenter makes windowShouldClose skip the notice altogether.
NVPreferencesWindowController::NVPreferencesWindowController(QObject *parent)
    : NVWindowController(parent)
    , m_quitAlertPresenter(&NVPreferencesWindowController::showQuitAlert)
{ }

NVPreferencesWindowController::~NVPreferencesWindowController()
{
    // The panes go before the window; nothing of the window may call back meanwhile.
    if (isWindowLoaded() && window())
        window()->removeEventFilter(this);
    if (m_moduleContentView)
        m_moduleContentView->removeEventFilter(this);
    // The current pane is dropped before m_modules is cleared, so it is no longer referenced while
    // the panes are destroyed.
    m_currentModule = nullptr;
    m_modules.clear();
}

// Raw pointers borrowed from m_modules; they stay valid only while this controller owns the panes.
QList<NVModuleViewController *> NVPreferencesWindowController::modules() const
{
    QList<NVModuleViewController *> modules;
    for (const auto &module : m_modules)
        modules.append(module.get());
    return modules;
}

void NVPreferencesWindowController::nv_viewDidLoad()
{
    // From load on, losing the focus to another application closes the window, unless
    // setCanHide(false) is called afterwards.
    m_canHide = true;
    QWidget *window = this->window();
    window->setWindowFlag(Qt::Window);
    m_contentView = window->findChild<QWidget *>(QStringLiteral("contentView"));
    m_moduleContentView = window->findChild<QWidget *>(QStringLiteral("moduleContentView"));
    auto *table = window->findChild<QListView *>(QStringLiteral("tableView"));
    m_tableView = table;
    // If any of the three named children is missing from the interface file, no sidebar or panes
    // are built, modules() stays empty and every later selection call does nothing.
    if (!m_contentView || !m_moduleContentView || !table)
        return;

    m_rowView = new HBSidebarRowView(table);
    // Rows follow the desktop's font, so that large fonts still fit.
    m_rowView->setRowHeight(std::max(28, table->fontMetrics().height() + 14));
    table->setItemDelegate(m_rowView);
    table->viewport()->setBackgroundRole(QPalette::Window);
    m_sidebarModel = new QStandardItemModel(table);

    // Each pane builds its view when it is first shown (setCurrentModule): a window opened
    // on one pane, as at every launch, does not make the others.
    auto welcome = std::make_unique<KRWelcomeViewController>();
    // The welcome pane's request for the shortcut field switches to the general pane and focuses
    // that field.
    connect(welcome.get(), &KRWelcomeViewController::shortcutFieldRequested, this,
        &NVPreferencesWindowController::showShortcutField);
    // Push order must match the Row enum (WelcomeRow 0 to AboutRow 4), because selectModuleAtRow,
    // showShortcutField and tableViewSelectionDidChange all index m_modules by sidebar row.
    m_modules.push_back(std::move(welcome));
    m_modules.push_back(std::make_unique<GXGeneralPreferencesViewController>());
    m_modules.push_back(std::make_unique<HBWindowBehaviorPreferencesViewController>());
    m_modules.push_back(std::make_unique<HBApperancePreferencesViewController>());
    m_modules.push_back(std::make_unique<NVAboutViewController>());
    for (const auto &module : m_modules) {
        auto *item = new QStandardItem(module->moduleTitle());
        item->setEditable(false);
        item->setData(module->moduleTitle(), Qt::AccessibleTextRole);
        m_sidebarModel->appendRow(item);
    }
    table->setModel(m_sidebarModel);
    // Selection changes are the only path from the sidebar to setCurrentModule; selectModuleAtRow
    // merely changes the selection.
    connect(table->selectionModel(), &QItemSelectionModel::selectionChanged, this,
        &NVPreferencesWindowController::tableViewSelectionDidChange);

    // The window's filter handles close and deactivation; the module area's filter keeps the shown
    // pane sized to it.
    window->installEventFilter(this);
    m_moduleContentView->installEventFilter(this);
    // Nothing is selected yet, so selectedRow() is -1 and the guard passes; the selection change
    // then shows the welcome pane.
    selectModuleAtRow(WelcomeRow);
}

int NVPreferencesWindowController::selectedRow() const
{
    if (!m_tableView || !m_tableView->selectionModel())
        return -1;
    const QModelIndexList rows = m_tableView->selectionModel()->selectedRows();
    // Only the first selected row counts.
    return rows.isEmpty() ? -1 : rows.first().row();
}

void NVPreferencesWindowController::selectModuleAtRow(int row)
{
    if (!isWindowLoaded() || !m_tableView || !m_sidebarModel)
        return;
    // Re-selecting the shown row emits nothing, so the pane is not shown again; a row such as 5
    // with five panes is ignored.
    if (row < 0 || row >= m_sidebarModel->rowCount() || row == selectedRow())
        return;
    // ClearAndSelect replaces the old selection and emits selectionChanged, which reaches
    // tableViewSelectionDidChange and then setCurrentModule.
    m_tableView->selectionModel()->setCurrentIndex(
        m_sidebarModel->index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void NVPreferencesWindowController::showShortcutField()
{
    // The switch comes first, so the general pane is the one on screen when its field takes the
    // focus.
    selectModuleAtRow(GeneralRow);
    for (const auto &module : m_modules) {
        if (auto *general = qobject_cast<GXGeneralPreferencesViewController *>(module.get()))
            general->focusShortcutField();
    }
}

void NVPreferencesWindowController::tableViewSelectionDidChange()
{
    const int row = selectedRow();
    // A cleared selection (-1) leaves the current pane shown.
    if (row < 0 || row >= int(m_modules.size()))
        return;
    NVModuleViewController *module = m_modules[size_t(row)].get();
    module->setParentWindow(window());
    setCurrentModule(module);
}

void NVPreferencesWindowController::setCurrentModule(NVModuleViewController *module)
{
    NVModuleViewController *old = m_currentModule;
    if (module == old)
        return;
    // Hook order: old willDisappear, new willAppear, old didDisappear, and new didAppear last,
    // after the new view is in place.
    if (old)
        old->nv_viewWillDisappear();
    if (module) {
        // Built on first show, before the pane hears of it.
        module->view();
        module->nv_viewWillAppear();
    }
    if (old) {
        QWidget *oldView = old->view();
        oldView->hide();
        // Out of the window, still the pane's: it comes back as it was.
        oldView->setParent(nullptr);
        // Only after its view has left the window is the old pane unlinked from this controller
        // and marked not visible.
        old->setParentWindowController(nullptr);
        old->nv_viewDidDisappear();
        old->setModuleIsVisible(false);
    }
    // Passing null hides the old pane and leaves the module area empty, with the window's size and
    // title unchanged.
    m_currentModule = module;
    if (!module)
        return;
    module->setModuleIsVisible(true);
    module->setParentWindowController(this);
    QWidget *window = this->window();
    module->setParentWindow(window);

    // A fixed-size pane fits the window to itself; in full screen the window keeps the screen's
    // size.
    nv_setResizable(window, module->moduleIsResizable());
    if (!module->moduleIsResizable() && !nv_isFullScreen(window))
        resizeWindowIfNeededForViewController(module, true);

    QWidget *view = module->view();
    if (QWidget *area = m_moduleContentView) {
        // The area is laid out first, so the new view takes the area's current size even while the
        // window is hidden.
        layOutWindow();
        view->setParent(area);
        view->setGeometry(QRect(QPoint(0, 0), area->size()));
        view->show();
    }
    module->nv_viewDidAppear();

    // Title comes from moduleWindowTitle, else moduleTitle; when both are empty the window keeps
    // its previous title.
    QString title = module->moduleWindowTitle();
    if (title.isEmpty())
        title = module->moduleTitle();
    if (!title.isEmpty())
        window->setWindowTitle(title);
}

void NVPreferencesWindowController::layOutWindow()
{
    // A hidden window's layout runs only when it is shown; the measurements need it now.
    QWidget *window = this->window();
    // Setting the layout's geometry places its children at once, instead of waiting for the window
    // to be shown.
    if (window && window->layout())
        window->layout()->setGeometry(window->rect());
    if (QWidget *content = m_contentView; content && content->layout())
        content->layout()->setGeometry(content->rect());
}

int NVPreferencesWindowController::sidebarHeightNeed()
{
    const QWidget *content = m_contentView;
    const QListView *table = m_tableView;
    // Returns 0 before load; the resize then rests on the pane's height alone, since it takes the
    // larger of the two.
    if (!content || !table || !m_rowView)
        return 0;
    layOutWindow();
    const int fixed = content->height() - table->height();
    // Height outside the list, plus one row and its spacing per pane. Example: content 400, table
    // 360, five rows of 30 with spacing 2 gives 40 + 5 × 32 = 200.
    return fixed + int(m_modules.size()) * (m_rowView->rowHeight() + m_rowView->intercellSpacing());
}

namespace {

// The pane's size: its own, grown to what its layout needs, so that a desktop with a
// larger font never clips a control.
QSize paneSize(NVModuleViewController *module)
{
    // A size the pane declares is used as is; otherwise the view's size is grown to its hint, e.g.
    // 300×200 with hint 320×180 gives 320×200.
    QSize size = module->viewMinSize();
    if (size.isNull()) {
        QWidget *view = module->view();
        size = view->size().expandedTo(view->minimumSizeHint());
    }
    return size;
}

} // namespace

bool NVPreferencesWindowController::resizeWindowIfNeededForViewController(
    NVModuleViewController *module, bool animated)
{
    QWidget *window = isWindowLoaded() ? this->window() : nullptr;
    const QWidget *area = m_moduleContentView;
    if (!module || !window || !area)
        return false;
    const QSize size = paneSize(module);
    // A 0×0 size leaves the window as it is.
    if (size.isNull())
        return false;
    const int need = sidebarHeightNeed();
    // The module area's left offset in the window, which is everything to the left of the pane,
    // sidebar included.
    const int ax = area->mapTo(window, QPoint(0, 0)).x();
    const int ah = area->height();
    const int H = window->height();
    // Example: pane 300×250, ax 180, window 400 high, area 360, sidebar need 220 gives 480 ×
    // max(220, 250 + 40) = 480×290.
    const QSize content(size.width() + ax, std::max(need, size.height() + (H - ah)));
    // The top-left corner stays: a window that re-centred at every pane switch would jump
    // about under the pointer.
    nv_setContentSizeKeepingTopLeft(window, content, animated);
    return true;
}

QSize NVPreferencesWindowController::windowSizeWithController(NVModuleViewController *module)
{
    QWidget *window = isWindowLoaded() ? this->window() : nullptr;
    const QWidget *area = m_moduleContentView;
    if (!module || !window || !area)
        return {};
    layOutWindow();
    const QSize size = paneSize(module);
    const int ax = area->mapTo(window, QPoint(0, 0)).x();
    // Same arithmetic as the resize, without the sidebar minimum; empty without a window or module
    // area.
    return {size.width() + ax, size.height() + (window->height() - area->height())};
}

bool NVPreferencesWindowController::showQuitAlert(QWidget *window)
{
    QMessageBox box(QMessageBox::Warning, applicationDisplayName,
        tr("%1 will continue to run in the background").arg(applicationDisplayName), QMessageBox::NoButton,
        window);
    box.setInformativeText(tr("You can open the preferences again from Kelvora's icon in the system tray "
                              "or from the settings button on the shelf."));
    // The only button; as the default it is what Enter triggers.
    QPushButton *okay = box.addButton(tr("OK"), QMessageBox::AcceptRole);
    box.setDefaultButton(okay);
    // The box owns the check box, so it is read after exec() while the box still exists.
    auto *suppress = new QCheckBox(tr("Do not show this message again"), &box);
    box.setCheckBox(suppress);
    box.exec();
    // True only when OK was the clicked button and the box was ticked.
    return box.clickedButton() == okay && suppress->isChecked();
}

bool NVPreferencesWindowController::windowShouldClose()
{
    // The close is never refused: every path returns true, and only whether the notice shows and
    // whether its suppression is stored varies.
    HBUserDefaults &defaults = HBUserDefaults::standardUserDefaults();
    if (defaults.value(suppressQuitAlertKey).toBool())
        return true;
    if (m_quitAlertPresenter && m_quitAlertPresenter(window())) {
        defaults.setValue(suppressQuitAlertKey, true);
        // The suppression is written out at once rather than at some later save.
        defaults.synchronize();
    }
    return true;
}

void NVPreferencesWindowController::windowDidResignKey(QWidget *newKeyWindow)
{
    // Kelvora's own windows (the close notice, the colour chooser, the add sheet, the
    // shelf) keep the preferences open; another application taking the focus closes them.
    if (newKeyWindow)
        return;
    // The shared colour panel closes whenever the focus leaves to another application, even when
    // the window itself stays open.
    ZRColorWell::closeSharedColorPanel();
    if (!m_canHide || !isWindowLoaded() || !window() || !window()->isVisible())
        return;
    // close() delivers the Close event before returning, so the flag makes eventFilter skip the
    // notice for this self-close only.
    m_closingWithoutAlert = true;
    window()->close();
    m_closingWithoutAlert = false;
}

void NVPreferencesWindowController::setHotKeyChecker(HBHotKeyChecker checker)
{
    // Goes to each general pane in m_modules; before load that list is empty, so a checker set
    // then reaches no pane.
    for (const auto &module : m_modules) {
        if (auto *general = qobject_cast<GXGeneralPreferencesViewController *>(module.get()))
            general->setHotKeyChecker(checker);
    }
}

bool NVPreferencesWindowController::eventFilter(QObject *watched, QEvent *event)
{
    if (isWindowLoaded() && watched == window()) {
        switch (event->type()) {
        case QEvent::Close:
            // Only the user's close (from the window manager) gets the notice; the program
            // quitting closes its windows too, and must not wait for an answer.
            if (!m_closingWithoutAlert && event->spontaneous())
                windowShouldClose();
            // Every close is accepted and announced through windowWillClose, whether the user or
            // the controller closed the window; returning false lets the window handle it too.
            event->accept();
            Q_EMIT windowWillClose();
            return false;
        case QEvent::WindowDeactivate:
            // The newly active window is known only once the activation has been handled.
            QTimer::singleShot(0, this, [this] {
                // A window that became active again in the meantime stays open; a null active
                // window means another application has the focus.
                if (isWindowLoaded() && window() && !window()->isActiveWindow())
                    windowDidResignKey(QApplication::activeWindow());
            });
            return false;
        default:
            return false;
        }
    }
    QWidget *area = m_moduleContentView;
    NVModuleViewController *current = m_currentModule.data();
    if (area && current && watched == area && event->type() == QEvent::Resize) {
        // The pane follows the module area's size.
        current->view()->setGeometry(QRect(QPoint(0, 0), area->size()));
        // The area still handles its own resize.
        return false;
    }
    return NVWindowController::eventFilter(watched, event);
}
