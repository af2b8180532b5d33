// SPDX-License-Identifier: GPL-3.0-or-later
// Every pane of the preferences window on a real X display, in a light and a dark palette:
// shown, fitted, titled, with its controls inside the window. With KELVORA_SHOTS_DIR set,
// each is saved as preferences-<pane>-<light|dark>.png.
#include "HBFakeWorkspace.h"
#include "HBWindowBehaviorPreferencesViewController.h"
#include "NVModuleViewController.h"
#include "NVPreferencesWindowController.h"
#include "PWAddExceptionWindowController.h"

#include "TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QListWidget>
#include <QPalette>
#include <QStyle>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

// A fixed dark palette. The roles set without a group apply to every group, so the three disabled
// text roles are set afterwards; set earlier, they would be overwritten.
QPalette darkPalette()
{
    QPalette palette;
    const QColor window(0x2b, 0x2d, 0x31);
    const QColor base(0x1f, 0x21, 0x24);
    const QColor text(0xe8, 0xe8, 0xea);
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::AlternateBase, window);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, QColor(0x3a, 0x3d, 0x42));
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::Highlight, QColor(0x3d, 0x7a, 0xd6));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::PlaceholderText, QColor(0x9a, 0x9c, 0xa0));
    palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x8a, 0x8c, 0x90));
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor(0x8a, 0x8c, 0x90));
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x8a, 0x8c, 0x90));
    palette.setColor(QPalette::Light, QColor(0x4a, 0x4d, 0x52));
    palette.setColor(QPalette::Mid, QColor(0x24, 0x26, 0x29));
    palette.setColor(QPalette::Dark, QColor(0x18, 0x19, 0x1b));
    return palette;
}

// One pane to check: its sidebar row, the part of the screenshot file name, and the title the
// window must show.
struct PaneCase
{
    int row;
    const char *file;
    const char *title;
};

// The parameter selects the dark palette. The light run sets the style's standard palette
// explicitly, so a dark run cannot leak into the tests that follow it.
class PreferencesDisplayTest : public ::testing::TestWithParam<bool>
{
protected:
    PreferencesDisplayTest()
    {
        HBWorkspace::setSharedWorkspace(&workspace);
        if (GetParam())
            QApplication::setPalette(darkPalette());
        else
            QApplication::setPalette(QApplication::style()->standardPalette());
    }
    ~PreferencesDisplayTest() override { HBWorkspace::setSharedWorkspace(nullptr); }

    HBFakeWorkspace workspace;
};

TEST_P(PreferencesDisplayTest, EveryPaneShowsInsideItsFittedWindow)
{
    const PaneCase panes[] = {
        {NVPreferencesWindowController::WelcomeRow, "welcome", "Welcome to Kelvora"},
        {NVPreferencesWindowController::GeneralRow, "general", "Preferences"},
        {NVPreferencesWindowController::WindowBehaviorRow, "window-behavior", "Window Behavior"},
        {NVPreferencesWindowController::AppearanceRow, "appearance", "Appearance"},
        {NVPreferencesWindowController::AboutRow, "about", "About"},
    };
    auto controller = NVPreferencesWindowController::controller();
    controller->setQuitAlertPresenter([](QWidget *) { return false; });
    // Only the test's own closes count here.
    controller->setCanHide(false);
    QWidget *window = controller->window();
    window->show();
    // Sizes and grabs are checked only once the window is exposed on the display.
    ASSERT_TRUE(TestSupport::waitUntil(
        [window] { return window->windowHandle() && window->windowHandle()->isExposed(); }));

    const QString shots = qEnvironmentVariable("KELVORA_SHOTS_DIR");
    for (const PaneCase &pane : panes) {
        // The fitting animation settles at the pane's size plus the sidebar.
        NVModuleViewController *module = controller->modules().at(pane.row);
        // The target is computed before the switch, because the window then animates towards it.
        const QSize target = controller->windowSizeWithController(module);
        controller->selectModuleAtRow(pane.row);
        EXPECT_EQ(controller->currentModule(), module);
        EXPECT_EQ(window->windowTitle(), QString::fromLatin1(pane.title));
        ASSERT_TRUE(TestSupport::waitUntil([&] {
            // The height is the larger of the pane's need and the sidebar's. For example, a
            // 600x300 target with a sidebar needing 420 settles at 600x420.
            return window->width() == target.width()
                && window->height() == std::max(target.height(), controller->sidebarHeightNeed());
        })) << pane.file
            << " " << window->width() << "x" << window->height();
        QWidget *view = module->view();
        EXPECT_TRUE(view->isVisible()) << pane.file;
        // The view's rectangle, mapped into window coordinates, must lie wholly inside the window.
        EXPECT_TRUE(window->rect().contains(QRect(view->mapTo(window, QPoint()), view->size()))) << pane.file;
        EXPECT_GE(view->height(), view->minimumSizeHint().height()) << pane.file;
        if (!shots.isEmpty()) {
            QDir().mkpath(shots);
            const QString name = QStringLiteral("%1/preferences-%2-%3.png")
                                     .arg(shots, QString::fromLatin1(pane.file),
                                         GetParam() ? QStringLiteral("dark") : QStringLiteral("light"));
            EXPECT_TRUE(window->grab().save(name)) << qPrintable(name);
        }
    }
    // Hiding is allowed again before close; otherwise the final visibility check would fail.
    controller->setCanHide(true);
    window->close();
    EXPECT_FALSE(window->isVisible());
}

// The sheet opens over the window and takes the focus while the window stays visible. Cancel hides
// only the sheet.
TEST_P(PreferencesDisplayTest, AddSheetHangsOverTheWindowAndKeepsItOpen)
{
    const auto regular = [](const char *bundle, const char *name) {
        return HBFakeWorkspace::application(QString::fromLatin1(bundle), QString::fromLatin1(name));
    };
    workspace.setRunningApplications({regular("org.example.Editor", "Text Editor"),
        regular("org.example.files", "files"), regular("org.example.Browser", "Web Browser")});
    auto controller = NVPreferencesWindowController::controller();
    controller->setQuitAlertPresenter([](QWidget *) { return false; });
    QWidget *window = controller->window();
    controller->selectModuleAtRow(NVPreferencesWindowController::WindowBehaviorRow);
    window->show();
    ASSERT_TRUE(TestSupport::waitUntil(
        [window] { return window->windowHandle() && window->windowHandle()->isExposed(); }));
    auto *pane = qobject_cast<HBWindowBehaviorPreferencesViewController *>(controller->currentModule());
    ASSERT_NE(pane, nullptr);

    pane->addException();
    PWAddExceptionWindowController *sheet = pane->addWindowController();
    ASSERT_NE(sheet, nullptr);
    QWidget *sheetWindow = sheet->window();
    ASSERT_TRUE(TestSupport::waitUntil(
        [sheetWindow] { return sheetWindow->windowHandle() && sheetWindow->windowHandle()->isExposed(); }));
    QListWidget *table = sheet->tableView();
    ASSERT_EQ(table->count(), 3);
    // Lower-case "files" sorts first because the sort ignores case.
    EXPECT_EQ(table->item(0)->text(), QStringLiteral("files"));
    table->item(2)->setCheckState(Qt::Checked);
    // The sheet has the focus; the preferences window stays.
    ASSERT_TRUE(TestSupport::waitUntil([sheetWindow] { return sheetWindow->isActiveWindow(); }));
    EXPECT_TRUE(window->isVisible());

    const QString shots = qEnvironmentVariable("KELVORA_SHOTS_DIR");
    if (!shots.isEmpty()) {
        QDir().mkpath(shots);
        EXPECT_TRUE(sheetWindow->grab().save(
            QStringLiteral("%1/preferences-add-sheet-%2.png")
                .arg(shots, GetParam() ? QStringLiteral("dark") : QStringLiteral("light"))));
    }
    sheet->cancel();
    EXPECT_FALSE(sheetWindow->isVisible());
    EXPECT_TRUE(window->isVisible());
    window->close();
}

// Asks only the light run. A close through the window manager while hiding is refused shows the
// quit notice exactly once, and a false answer from it still lets the window close.
TEST_P(PreferencesDisplayTest, ClosingFromTheWindowManagerShowsTheNotice)
{
    if (GetParam())
        GTEST_SKIP() << "one palette is enough";
    auto controller = NVPreferencesWindowController::controller();
    int alerts = 0;
    controller->setQuitAlertPresenter([&alerts](QWidget *) {
        ++alerts;
        return false;
    });
    controller->setCanHide(false);
    QWidget *window = controller->window();
    window->show();
    ASSERT_TRUE(TestSupport::waitUntil(
        [window] { return window->windowHandle() && window->windowHandle()->isExposed(); }));
    // openbox closes the active window on Alt+F4 by asking it (WM_DELETE_WINDOW), as a
    // click on its close button does.
    ASSERT_TRUE(TestSupport::playXdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"),
        QString::number(window->winId()), QStringLiteral("key"), QStringLiteral("alt+F4")}));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !window->isVisible(); }));
    EXPECT_EQ(alerts, 1);
}

// Runs every test twice, under the names Light and Dark, so the palette shows in each test's name.
INSTANTIATE_TEST_SUITE_P(Palettes, PreferencesDisplayTest, ::testing::Values(false, true),
    [](const ::testing::TestParamInfo<bool> &palette) { return palette.param ? "Dark" : "Light"; });

} // namespace
