// SPDX-License-Identifier: GPL-3.0-or-later
// The add-exception sheet: which running applications it offers and in which order, the
// add button, and when its completion runs; the window behaviour pane around it.
#include "HBAppExceptionManager.h"
#include "HBFakeWorkspace.h"
#include "HBWindowBehaviorPreferencesViewController.h"
#include "NVPreferencesWindowController.h"
#include "PWAddExceptionWindowController.h"

#include "TestSupport.h"

#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// Builds a fake running application through the workspace helper and overrides only its activation
// policy, so the fixture can mix regular, accessory and prohibited entries in one list.
HBRunningApplication app(const QString &bundle, const QString &name,
    HBRunningApplication::ActivationPolicy policy = HBRunningApplication::ActivationPolicy::Regular)
{
    HBRunningApplication application = HBFakeWorkspace::application(bundle, name);
    application.activationPolicy = policy;
    return application;
}

// Reduces applications to their localized names in list order, so the sheet's ordering can be
// compared as a plain string list.
QStringList names(const QList<HBRunningApplication> &apps)
{
    QStringList result;
    for (const HBRunningApplication &application : apps)
        result << application.localizedName;
    return result;
}

// Fixture that installs a fake workspace as the shared one and lists one exception before the
// sheet is built. The nine running apps cover each case the sheet must filter.
class AddExceptionSheetTest : public ::testing::Test
{
protected:
    AddExceptionSheetTest()
    {
        // The shared workspace points at the member, and the destructor sets it back to null so no
        // later test reaches a destroyed object.
        HBWorkspace::setSharedWorkspace(&workspace);
        // The pre-listed entry drops two running apps: "Listed again", which has the same bundle,
        // and "Listed", which has another bundle but the same name. The first test expects neither
        // of them, so a match on either field is enough to exclude an app.
        HBAppExceptionManager::sharedManager().addBlackListedApp(HBBlacklistedApp::appWithName(
            QStringLiteral("Listed"), QStringLiteral("org.test.listed"), QImage()));
        // Of these nine apps only Beta, alpha and gamma should be offered. Tool and Panel are not
        // regular, the two Listed apps collide with the exception, Ignored is ignored below, and
        // the bundle before gamma is in the shipped ignore list.
        workspace.setRunningApplications({
            app(QStringLiteral("org.test.beta"), QStringLiteral("Beta")),
            app(QStringLiteral("org.test.alpha"), QStringLiteral("alpha")),
            app(QStringLiteral("org.test.tool"), QStringLiteral("Tool"),
                HBRunningApplication::ActivationPolicy::Accessory),
            app(QStringLiteral("org.test.panel"), QStringLiteral("Panel"),
                HBRunningApplication::ActivationPolicy::Prohibited),
            app(QStringLiteral("org.test.listed"), QStringLiteral("Listed again")),
            app(QStringLiteral("org.other.listed"), QStringLiteral("Listed")),
            app(QStringLiteral("org.test.ignored"), QStringLiteral("Ignored")),
            app(QStringLiteral("com.norvale.Kelvora"), QStringLiteral("Kelvora")),
            app(QStringLiteral("org.test.gamma"), QStringLiteral("gamma")),
        });
        // The window is built and the ignore list extended before refreshApps reruns the filter,
        // so every test starts from the filtered, sorted rows.
        sheet = PWAddExceptionWindowController::controller();
        sheet->window();
        // Appends to the loaded ignore list rather than replacing it, so the shipped entries keep
        // filtering as well.
        sheet->setIgnoredApps(sheet->ignoredApps() << QStringLiteral("org.test.ignored"));
        sheet->refreshApps();
    }
    ~AddExceptionSheetTest() override { HBWorkspace::setSharedWorkspace(nullptr); }

    HBFakeWorkspace workspace;
    std::unique_ptr<PWAddExceptionWindowController> sheet;
};

// The sort ignores case. A plain code-point sort would put "Beta" before "alpha" and "gamma". Rows
// start unchecked, so the add button starts disabled.
TEST_F(AddExceptionSheetTest, OffersRegularUnlistedApplicationsSortedIgnoringCase)
{
    EXPECT_EQ(names(sheet->runningApplications()),
        QStringList({QStringLiteral("alpha"), QStringLiteral("Beta"), QStringLiteral("gamma")}));
    ASSERT_EQ(sheet->tableView()->count(), 3);
    EXPECT_EQ(sheet->tableView()->item(0)->text(), QStringLiteral("alpha"));
    EXPECT_EQ(sheet->tableView()->item(0)->checkState(), Qt::Unchecked);
    EXPECT_FALSE(sheet->addButton()->isEnabled());
}

// The loader returns nothing both for a plist whose root is a dictionary rather than an array and
// for a file that does not exist. The shipped list must parse and contain the bundle the fixture
// relies on.
TEST_F(AddExceptionSheetTest, IgnoreListComesFromItsResourceAndMalformedListsIgnoreNothing)
{
    const std::optional<QStringList> shipped = PWAddExceptionWindowController::arrayFromPropertyListAtPath(
        PWAddExceptionWindowController::ignoreListPath);
    ASSERT_TRUE(shipped.has_value());
    EXPECT_TRUE(shipped->contains(QStringLiteral("com.norvale.Kelvora")));

    const QString dictionary = TestSupport::home() + QStringLiteral("/dictionary.plist");
    ASSERT_TRUE(TestSupport::writeFile(dictionary,
        "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>a</key><string>b</string></dict></plist>"));
    EXPECT_FALSE(PWAddExceptionWindowController::arrayFromPropertyListAtPath(dictionary).has_value());
    EXPECT_FALSE(PWAddExceptionWindowController::arrayFromPropertyListAtPath(
        TestSupport::home() + QStringLiteral("/none.plist"))
                     .has_value());
}

// The add button is enabled exactly while at least one row is checked. Unchecking a row removes it
// from the collected set again.
TEST_F(AddExceptionSheetTest, AddButtonFollowsTheCheckedRows)
{
    QListWidget *table = sheet->tableView();
    table->item(1)->setCheckState(Qt::Checked);
    EXPECT_TRUE(sheet->addButton()->isEnabled());
    table->item(1)->setCheckState(Qt::Unchecked);
    EXPECT_FALSE(sheet->addButton()->isEnabled()) << "an unchecked key is not collected";

    // Row 2 is gamma after the sort. The check survives refreshApps rebuilding the rows, and
    // blacklistedApps returns only the checked apps.
    table->item(2)->setCheckState(Qt::Checked);
    sheet->refreshApps();
    EXPECT_EQ(sheet->tableView()->item(2)->checkState(), Qt::Checked) << "checks survive a refresh";
    EXPECT_EQ(names(sheet->blacklistedApps()), QStringList({QStringLiteral("gamma")}));
}

// The completion records whether the sheet was still up when it ran. With add it runs while the
// sheet is open; with cancel it runs after the sheet has closed.
TEST_F(AddExceptionSheetTest, AddRunsTheCompletionBeforeTheSheetEndsAndCancelAfter)
{
    QWidget parent;
    parent.resize(600, 400);
    parent.show();

    QStringList log;
    sheet->setCompletionBlock(
        [&] { log << (sheet->isSheet() ? QStringLiteral("add:open") : QStringLiteral("closed")); });
    sheet->beginSheetInWindow(&parent);
    // Nothing checked: the sheet stays open and nothing runs.
    sheet->add();
    EXPECT_TRUE(log.isEmpty());
    EXPECT_TRUE(sheet->isSheet());

    sheet->tableView()->item(0)->setCheckState(Qt::Checked);
    sheet->tableView()->item(1)->setCheckState(Qt::Checked);
    // Beta quits before the user presses add.
    workspace.setRunningApplications({app(QStringLiteral("org.test.alpha"), QStringLiteral("alpha"))});
    // With alpha and Beta checked but Beta no longer running, only alpha is appended. It comes
    // after the pre-listed entry, and the sheet ends.
    sheet->add();
    EXPECT_EQ(log, QStringList({QStringLiteral("add:open")}));
    EXPECT_FALSE(sheet->isSheet());
    QStringList listed;
    for (const HBBlacklistedAppPtr &entry : HBAppExceptionManager::sharedManager().apps())
        listed << entry->bundle();
    EXPECT_EQ(listed, QStringList({QStringLiteral("org.test.listed"), QStringLiteral("org.test.alpha")}));
    // A second add after the sheet has ended must not call the completion again.
    sheet->add();
    EXPECT_EQ(log.size(), 1) << "the completion runs once";

    // A fresh controller with nothing checked. Cancel closes it before the completion runs, and
    // the manager still holds just the two entries.
    auto second = PWAddExceptionWindowController::controller();
    QStringList secondLog;
    second->setCompletionBlock(
        [&] { secondLog << (second->isSheet() ? QStringLiteral("open") : QStringLiteral("closed")); });
    second->beginSheetInWindow(&parent);
    second->cancel();
    EXPECT_EQ(secondLog, QStringList({QStringLiteral("closed")}));
    EXPECT_EQ(HBAppExceptionManager::sharedManager().apps().size(), 2);
}

// While the sheet is up, the preferences window refuses to hide when it loses key status. After
// add, the pane's table reloads at once, but hiding is allowed only later, once the pane has
// dropped its sheet controller.
TEST_F(AddExceptionSheetTest, PreferencesStayOpenWhileTheSheetIsUpAndMayCloseAgainAfter)
{
    auto preferences = NVPreferencesWindowController::controller();
    // The quit alert is replaced by one that answers false at once, so no modal dialog blocks the
    // test.
    preferences->setQuitAlertPresenter([](QWidget *) { return false; });
    preferences->window();
    preferences->selectModuleAtRow(NVPreferencesWindowController::WindowBehaviorRow);
    preferences->window()->show();
    auto *pane = qobject_cast<HBWindowBehaviorPreferencesViewController *>(preferences->currentModule());
    ASSERT_NE(pane, nullptr);

    pane->addException();
    PWAddExceptionWindowController *opened = pane->addWindowController();
    ASSERT_NE(opened, nullptr);
    EXPECT_TRUE(opened->isSheet());
    EXPECT_FALSE(preferences->canHide());
    preferences->windowDidResignKey(nullptr);
    EXPECT_TRUE(preferences->window()->isVisible());

    opened->tableView()->item(0)->setCheckState(Qt::Checked);
    opened->add();
    // The two rows are the fixture's pre-listed entry and alpha, which was row 0 of the sheet.
    EXPECT_EQ(pane->tableView()->count(), 2) << "the table is reloaded at once";
    EXPECT_FALSE(preferences->canHide());
    // Polled rather than checked directly, because the sheet controller is released after the add
    // returns.
    ASSERT_TRUE(
        TestSupport::waitUntil([&] { return preferences->canHide() && !pane->addWindowController(); }));
    preferences->windowDidResignKey(nullptr);
    EXPECT_FALSE(preferences->window()->isVisible());
}

} // namespace
