// SPDX-License-Identifier: GPL-3.0-or-later
// The preferences window: pane switching and its hooks, fitting the window to a pane with
// the sidebar's own need, the close notice and closing when another application takes the
// focus.
#include "GXGeneralPreferencesViewController.h"
#include "HBSidebarRowView.h"
#include "HBUserDefaults.h"
#include "NVModuleViewController.h"
#include "NVPreferencesWindowController.h"

#include "TestSupport.h"

#include <QListView>
#include <QPushButton>
#include <QSet>
#include <QStringList>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

/// A pane that writes its hooks into a shared log.
class RecordingModule : public NVModuleViewController
{
public:
    // The log is only pointed to, so it has to outlive the module. The size is applied to the view
    // only once it loads, and the fitting test reads it back as the size the pane asks for.
    RecordingModule(QString name, QStringList *log, QSize size = {300, 200})
        : m_name(std::move(name))
        , m_log(log)
        , m_size(size)
    { }

    QString moduleTitle() const override { return m_name; }
    // Sizing here, when the view is first loaded, is what gives
    // resizeWindowIfNeededForViewController a pane size to fit: 320 by 40 for the small pane
    // below, 0 by 0 for the empty one.
    void nv_viewDidLoad() override { view()->resize(m_size); }
    // Each hook appends "<name>.<hook>", so two modules that share one log leave their calls
    // interleaved in the order they were made.
    void nv_viewWillAppear() override { m_log->append(m_name + QStringLiteral(".willAppear")); }
    void nv_viewDidAppear() override { m_log->append(m_name + QStringLiteral(".didAppear")); }
    void nv_viewWillDisappear() override { m_log->append(m_name + QStringLiteral(".willDisappear")); }
    void nv_viewDidDisappear() override { m_log->append(m_name + QStringLiteral(".didDisappear")); }

private:
    QString m_name;
    // Shared with the other recording modules of the same test; only pointed to.
    QStringList *m_log;
    QSize m_size;
};

// Each test gets a new controller, whose quit notice only counts calls and answers with
// suppressAnswer, so no dialog ever blocks a test.
class PreferencesWindowTest : public ::testing::Test
{
protected:
    PreferencesWindowTest()
    {
        // The fixture owns the controller, so it and its window go away after each test.
        controller = NVPreferencesWindowController::controller();
        // Borrowed from the controller and valid only while the controller lives.
        window = controller->window();
        // The presenter's return value is taken as the user's choice about the notice; the close
        // test sets it to true to see SuppressQuitAlert stored.
        controller->setQuitAlertPresenter([this](QWidget *) {
            ++alerts;
            return suppressAnswer;
        });
    }

    std::unique_ptr<NVPreferencesWindowController> controller;
    QWidget *window = nullptr;
    // Counts the times the quit notice was presented.
    int alerts = 0;
    // The answer the next notice gives.
    bool suppressAnswer = false;
};

TEST_F(PreferencesWindowTest, StartsOnTheWelcomePaneWithFivePanesInSidebarOrder)
{
    ASSERT_NE(window, nullptr);
    QStringList titles;
    for (NVModuleViewController *module : controller->modules())
        titles << module->moduleTitle();
    EXPECT_EQ(titles,
        QStringList({QStringLiteral("Welcome"), QStringLiteral("Preferences"),
            QStringLiteral("Window Behavior"), QStringLiteral("Appearance"), QStringLiteral("About")}));
    // A new controller starts on the first sidebar row, with its pane current and visible.
    EXPECT_EQ(controller->selectedRow(), 0);
    NVModuleViewController *current = controller->currentModule();
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current, controller->modules().at(0));
    EXPECT_TRUE(current->moduleIsVisible());
    // canHide starts true, so another application taking the focus would close the window (see the
    // last test).
    EXPECT_TRUE(controller->canHide());
}

TEST_F(PreferencesWindowTest, APaneIsBuiltWhenFirstShown)
{
    // Opened on the welcome pane, as at every launch: the other panes are not made.
    const QList<NVModuleViewController *> modules = controller->modules();
    ASSERT_EQ(modules.size(), 5);
    EXPECT_TRUE(modules.at(NVPreferencesWindowController::WelcomeRow)->isViewLoaded());
    // The pane's title is streamed into the failure message so that a failure names the pane.
    for (qsizetype row = 1; row < modules.size(); ++row)
        EXPECT_FALSE(modules.at(row)->isViewLoaded()) << qPrintable(modules.at(row)->moduleTitle());

    // Selecting About loads only About's view and puts it into the window; General, which lies
    // between it and Welcome, stays unloaded.
    controller->selectModuleAtRow(NVPreferencesWindowController::AboutRow);
    NVModuleViewController *about = modules.at(NVPreferencesWindowController::AboutRow);
    ASSERT_EQ(controller->currentModule(), about);
    ASSERT_TRUE(about->isViewLoaded());
    EXPECT_NE(about->view()->parentWidget(), nullptr);
    EXPECT_FALSE(modules.at(NVPreferencesWindowController::GeneralRow)->isViewLoaded());
}

TEST_F(PreferencesWindowTest, TheWelcomePanesButtonOpensTheShortcutField)
{
    // The outlet is looked up by its object name; a missing one comes back null, which the next
    // line catches.
    auto *button = controller->modules()
                       .at(NVPreferencesWindowController::WelcomeRow)
                       ->outlet<QPushButton>(QStringLiteral("setShortcutButton"));
    ASSERT_NE(button, nullptr);
    button->click();
    // The button switches the selection to the General row as well as the pane.
    EXPECT_EQ(controller->selectedRow(), int(NVPreferencesWindowController::GeneralRow));
    auto *general = qobject_cast<GXGeneralPreferencesViewController *>(controller->currentModule());
    ASSERT_NE(general, nullptr);
    ASSERT_NE(general->shortcutRecorder(), nullptr);
    // The window is not active here: the field is the one that gets the focus when it is.
    QWidget *focused = window->focusWidget();
    // focusWidget() names the child that last had or was given the focus, even in an inactive
    // window. The recorder may be made of several widgets, so a child of it is accepted too.
    EXPECT_TRUE(focused == general->shortcutRecorder() || general->shortcutRecorder()->isAncestorOf(focused))
        << (focused ? qPrintable(focused->objectName()) : "no focus");
}

TEST_F(PreferencesWindowTest, WindowTitleFollowsThePane)
{
    // The welcome row's window title differs from its sidebar title, so the window title is not
    // simply moduleTitle().
    const struct
    {
        int row;
        const char *title;
    } rows[] = {
        {NVPreferencesWindowController::GeneralRow, "Preferences"},
        {NVPreferencesWindowController::WindowBehaviorRow, "Window Behavior"},
        {NVPreferencesWindowController::AppearanceRow, "Appearance"},
        {NVPreferencesWindowController::AboutRow, "About"},
        {NVPreferencesWindowController::WelcomeRow, "Welcome to Kelvora"},
    };
    // The rows are visited from Welcome, through the rest and back to Welcome, so every step is a
    // real switch; selecting the row that is already selected would change nothing.
    for (const auto &row : rows) {
        controller->selectModuleAtRow(row.row);
        EXPECT_EQ(window->windowTitle(), QString::fromLatin1(row.title)) << row.row;
        EXPECT_EQ(controller->currentModule(), controller->modules().at(row.row));
    }
}

TEST_F(PreferencesWindowTest, PaneSwitchRunsTheHooksInOrderAndTheSamePaneChangesNothing)
{
    QStringList log;
    RecordingModule first(QStringLiteral("first"), &log);
    RecordingModule second(QStringLiteral("second"), &log);
    // first is made current, and the log is cleared, so that only the switch to second is
    // recorded.
    controller->setCurrentModule(&first);
    log.clear();

    controller->setCurrentModule(&second);
    // Both "will" hooks run before either "did" hook, with the old pane first in each pair.
    EXPECT_EQ(log,
        QStringList({QStringLiteral("first.willDisappear"), QStringLiteral("second.willAppear"),
            QStringLiteral("first.didDisappear"), QStringLiteral("second.didAppear")}));
    EXPECT_FALSE(first.moduleIsVisible());
    EXPECT_TRUE(second.moduleIsVisible());
    EXPECT_EQ(second.parentWindowController(), controller.get());
    // The old pane loses its link to the controller when it is swapped out.
    EXPECT_EQ(first.parentWindowController(), nullptr);
    // The old pane's view is out of the window but kept.
    EXPECT_EQ(first.view()->parentWidget(), nullptr);
    EXPECT_EQ(second.view()->parentWidget(), controller->moduleContentView());

    log.clear();
    // Making the current module current again runs no hook.
    controller->setCurrentModule(&second);
    EXPECT_TRUE(log.isEmpty());

    // Leave the real panes current again before the recording ones go away.
    controller->setCurrentModule(controller->modules().at(0));
}

TEST_F(PreferencesWindowTest, SelectingTheSelectedRowChangesNothing)
{
    controller->selectModuleAtRow(NVPreferencesWindowController::AboutRow);
    NVModuleViewController *about = controller->currentModule();
    // The marker shows whether selecting the same row set the title again.
    window->setWindowTitle(QStringLiteral("marker"));
    controller->selectModuleAtRow(NVPreferencesWindowController::AboutRow);
    EXPECT_EQ(controller->currentModule(), about);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("marker"));
    // Row 99 lies beyond the five panes, so the selection stays on About.
    controller->selectModuleAtRow(99);
    EXPECT_EQ(controller->currentModule(), about);
}

TEST_F(PreferencesWindowTest, SidebarNeedGrowsByOneRowPerPane)
{
    const HBSidebarRowView *rows = controller->rowView();
    ASSERT_NE(rows, nullptr);
    // fixed is everything in the content view that is not the sidebar's table: the height the
    // sidebar needs before its rows.
    const int fixed = controller->contentView()->height() - controller->tableView()->height();
    // Each row adds its height plus the spacing between rows. With a row height of 24 and a
    // spacing of 2, five rows add 5 × 26 = 130.
    EXPECT_EQ(controller->sidebarHeightNeed() - fixed, 5 * (rows->rowHeight() + rows->intercellSpacing()));
}

TEST_F(PreferencesWindowTest, FitsTheWindowToThePaneButNeverBelowTheSidebarNeed)
{
    QStringList log;
    const int need = controller->sidebarHeightNeed();
    // ax is the pane area's x offset in the window, so the window is ax wider than the pane it
    // shows.
    const int ax = controller->moduleContentView()->mapTo(window, QPoint()).x();
    ASSERT_GT(ax, 0);

    RecordingModule small(QStringLiteral("small"), &log, QSize(320, 40));
    ASSERT_TRUE(controller->resizeWindowIfNeededForViewController(&small, false));
    // The pane asks for only 40 high, so the height is raised to the sidebar's need, and the width
    // becomes 320 + ax.
    EXPECT_EQ(window->size(), QSize(320 + ax, need));

    RecordingModule tall(QStringLiteral("tall"), &log, QSize(360, need + 150));
    ASSERT_TRUE(controller->resizeWindowIfNeededForViewController(&tall, false));
    // A pane taller than the need sets the height itself: need + 150.
    EXPECT_EQ(window->size(), QSize(360 + ax, need + 150));
    // windowSizeWithController gives the same size that the resize just applied.
    EXPECT_EQ(controller->windowSizeWithController(&tall), QSize(360 + ax, need + 150));

    RecordingModule empty(QStringLiteral("empty"), &log, QSize(0, 0));
    // A 0 by 0 pane makes the method return false and leaves the window at its last size.
    EXPECT_FALSE(controller->resizeWindowIfNeededForViewController(&empty, false));
    EXPECT_EQ(window->size(), QSize(360 + ax, need + 150));
}

TEST_F(PreferencesWindowTest, PaneSwitchesKeepTheWindowsTopLeftCorner)
{
    window->move(130, 90);
    // frameGeometry includes the window manager's frame; the frame's corner must stay where move()
    // put it.
    const QPoint corner = window->frameGeometry().topLeft();
    QSet<int> widths;
    // Each pane is visited, and so are the way back to Welcome and a repeat of row 2.
    for (int row : {1, 2, 3, 4, 0, 2}) {
        controller->selectModuleAtRow(row);
        widths.insert(window->width());
        EXPECT_EQ(window->frameGeometry().topLeft(), corner) << row;
    }
    // Without a change of width, an unmoved corner would prove nothing.
    EXPECT_GT(widths.size(), 1) << "the panes differ in size, so the window did change";
}

TEST_F(PreferencesWindowTest, EveryPaneGetsAtLeastTheSpaceItsLayoutNeeds)
{
    for (int row = 0; row < 5; ++row) {
        controller->selectModuleAtRow(row);
        const QWidget *view = controller->currentModule()->view();
        EXPECT_EQ(view->parentWidget(), controller->moduleContentView()) << row;
        // Each pane's view is given at least what its layout's minimumSizeHint asks for, in both
        // directions.
        EXPECT_GE(view->width(), view->minimumSizeHint().width()) << row;
        EXPECT_GE(view->height(), view->minimumSizeHint().height()) << row;
        // The window's height never falls below the sidebar's need, whichever pane is shown.
        EXPECT_GE(window->height(), controller->sidebarHeightNeed()) << row;
    }
}

TEST_F(PreferencesWindowTest, UserCloseShowsTheNoticeUntilTheUserSuppressesIt)
{
    // The close goes ahead even while the notice is shown: the return is true.
    EXPECT_TRUE(controller->windowShouldClose());
    EXPECT_EQ(alerts, 1);
    // Answering false stores nothing, so the next close asks again.
    EXPECT_FALSE(HBUserDefaults::standardUserDefaults().value(QStringLiteral("SuppressQuitAlert")).toBool());

    suppressAnswer = true;
    EXPECT_TRUE(controller->windowShouldClose());
    EXPECT_EQ(alerts, 2);
    // Answering true stores SuppressQuitAlert in the shared settings.
    EXPECT_TRUE(HBUserDefaults::standardUserDefaults().value(QStringLiteral("SuppressQuitAlert")).toBool());

    EXPECT_TRUE(controller->windowShouldClose());
    // With SuppressQuitAlert stored, the presenter is not called again and the count stays at 2.
    EXPECT_EQ(alerts, 2);
}

TEST_F(PreferencesWindowTest, ClosesMadeByTheProgramShowNoNotice)
{
    // The program quitting closes every window; a notice would keep it from ending.
    int closes = 0;
    QObject::connect(controller.get(), &NVPreferencesWindowController::windowWillClose, [&] { ++closes; });
    window->show();
    // A close() from code hides the window and emits windowWillClose once, without calling the
    // presenter.
    window->close();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(alerts, 0);
    EXPECT_EQ(closes, 1);
}

TEST_F(PreferencesWindowTest, AnotherApplicationTakingTheFocusClosesTheWindowUnlessItMayNotHide)
{
    int closes = 0;
    QObject::connect(controller.get(), &NVPreferencesWindowController::windowWillClose, [&] { ++closes; });
    QWidget ownWindow;

    window->show();
    // A non-null widget means a window of this program took the focus, so the window stays.
    controller->windowDidResignKey(&ownWindow);
    EXPECT_TRUE(window->isVisible()) << "Kelvora's own window took the focus";

    controller->setCanHide(false);
    // Null stands for another application taking the focus; with canHide false the window stays.
    controller->windowDidResignKey(nullptr);
    EXPECT_TRUE(window->isVisible());

    controller->setCanHide(true);
    // With canHide true the window closes itself, emitting windowWillClose once.
    controller->windowDidResignKey(nullptr);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(alerts, 0) << "closing itself shows no notice";
}

} // namespace
