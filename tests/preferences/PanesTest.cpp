// SPDX-License-Identifier: GPL-3.0-or-later
// The panes' controls bound to their settings: the general pane's check boxes, menu,
// task-bar guard and hot-key recorder; the appearance pane's force-show pairing, position
// check mark and opacity; the window behaviour pane's menus and removal; the about texts.
#include "GXGeneralPreferencesViewController.h"
#include "HBAppExceptionManager.h"
#include "HBApperancePreferencesViewController.h"
#include "HBNotificationCenter.h"
#include "HBNotifications.h"
#include "HBShortcutRecorder.h"
#include "HBUserDefaults.h"
#include "HBWindowBehaviorPreferencesViewController.h"
#include "NVAboutViewController.h"
#include "NVPreferencesWindowController.h"

#include "TestSupport.h"

#include <QAction>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Shorthand for the shared settings store that each pane writes and that these tests read back.
HBUserDefaults &defaults()
{
    return HBUserDefaults::standardUserDefaults();
}

// ---- General pane ----

TEST(GeneralPaneTest, EveryCheckBoxWritesItsSetting)
{
    // Each row pairs a box with a pointer to its getter, so one loop checks all eight boxes. The
    // name is streamed into failure messages to identify the row.
    auto pane = GXGeneralPreferencesViewController::controller();
    const struct
    {
        const char *name;
        QCheckBox *box;
        bool (HBUserDefaults::*getter)() const;
    } rows[] = {
        {"start", pane->startCheckbox(), &HBUserDefaults::startAtLogin},
        {"hotKeyEnabled", pane->hotKeyEnabledCheckbox(), &HBUserDefaults::hotKeyEnabled},
        {"hide", pane->hideWindowCheckbox(), &HBUserDefaults::hideAtStartup},
        {"menuIcon", pane->showMenuIconCheckbox(), &HBUserDefaults::showMenuIcon},
        {"remove", pane->removeItemCheckBox(), &HBUserDefaults::removeAfterDrag},
        {"combine", pane->combineCheckbox(), &HBUserDefaults::combineIntoStacks},
        {"screenshots", pane->autoAddScreenshotsCheckbox(), &HBUserDefaults::automaticallyAddScreenshots},
        {"dock", pane->showDockIconCheckbox(), &HBUserDefaults::showIconInDock},
    };
    for (const auto &row : rows) {
        ASSERT_NE(row.box, nullptr) << row.name;
        // The current value is read first instead of a default being assumed. A click must then
        // flip both the box and the stored setting.
        const bool before = (defaults().*row.getter)();
        EXPECT_EQ(row.box->isChecked(), before) << row.name;
        row.box->click();
        EXPECT_EQ((defaults().*row.getter)(), !before) << row.name;
        EXPECT_EQ(row.box->isChecked(), !before) << row.name;
    }
}

// After a click the box disables itself, so a second click is lost and the write count stays at 1.
// Once it re-enables, the next click writes again and turns the setting off.
TEST(GeneralPaneTest, TaskBarCheckBoxRefusesASecondChangeFor200Milliseconds)
{
    auto pane = GXGeneralPreferencesViewController::controller();
    QCheckBox *box = pane->showDockIconCheckbox();
    int writes = 0;
    // Counts every write to the key, with the pane as the observer's context object.
    defaults().observe(
        HBSettingsKeys::showIconInDock, pane.get(), [&](const QVariant &, const QVariant &) { ++writes; });

    box->click();
    EXPECT_TRUE(defaults().showIconInDock());
    EXPECT_FALSE(box->isEnabled());
    box->click();
    EXPECT_EQ(writes, 1);
    EXPECT_TRUE(defaults().showIconInDock());
    // Polls until the guard lapses instead of sleeping a fixed time.
    ASSERT_TRUE(TestSupport::waitUntil([box] { return box->isEnabled(); }));
    box->click();
    EXPECT_EQ(writes, 2);
    EXPECT_FALSE(defaults().showIconInDock());
}

// The box follows the setting both ways without any refresh call, so the pane must observe the key
// itself.
TEST(GeneralPaneTest, StartCheckBoxFollowsChangesMadeElsewhere)
{
    auto pane = GXGeneralPreferencesViewController::controller();
    ASSERT_FALSE(pane->startCheckbox()->isChecked());
    defaults().setStartAtLogin(true);
    EXPECT_TRUE(pane->startCheckbox()->isChecked());
    defaults().setStartAtLogin(false);
    EXPECT_FALSE(pane->startCheckbox()->isChecked());
}

// Setting the index alone stores nothing; the activated signal, as from a user pick, does. Values
// changed behind the pane show only after nv_viewWillAppear rereads them.
TEST(GeneralPaneTest, SecondDragOperationItemStoresOneAndAppearingRereadsTheSettings)
{
    auto pane = GXGeneralPreferencesViewController::controller();
    QComboBox *menu = pane->dragOperationDropDown();
    ASSERT_EQ(menu->count(), 2);
    EXPECT_EQ(menu->currentIndex(), 0);
    menu->setCurrentIndex(1);
    Q_EMIT menu->activated(1);
    EXPECT_EQ(defaults().dragOperation(), 1);

    defaults().setDragOperation(0);
    defaults().setCombineIntoStacks(false);
    pane->nv_viewWillAppear();
    EXPECT_EQ(menu->currentIndex(), 0);
    EXPECT_FALSE(pane->combineCheckbox()->isChecked());
}

// The checker records each combination it is asked about and returns whatever answer currently
// holds. The test switches that answer between steps.
TEST(GeneralPaneTest, RecordedHotKeyIsStoredUnlessAnotherProgramHoldsIt)
{
    auto pane = GXGeneralPreferencesViewController::controller();
    QList<HBKeyCombo> tried;
    HBHotKeyAvailability answer = HBHotKeyAvailability::Available;
    pane->setHotKeyChecker([&](const HBKeyCombo &combo) {
        tried.append(combo);
        return answer;
    });
    HBShortcutRecorder *recorder = pane->shortcutRecorder();
    // The stored forms expected from the two recordings. Qt's Control and Alt become the control
    // and option flags, and Meta becomes the command flag.
    const HBKeyCombo controlAltK{HBKeyCombo::ControlFlag | HBKeyCombo::OptionFlag, 107};
    const HBKeyCombo superJ{HBKeyCombo::CommandFlag, 106};

    recorder->recordCombination(QKeyCombination(Qt::ControlModifier | Qt::AltModifier, Qt::Key_K));
    EXPECT_EQ(defaults().hotKeyCombo(), controlAltK);
    // Pins the raw stored modifier value, so the encoding written to the settings cannot drift
    // unnoticed.
    EXPECT_EQ(defaults().value(HBSettingsKeys::hotKeyModifier).toLongLong(), 786432);

    answer = HBHotKeyAvailability::InUse;
    // The checker is still consulted, but when it reports InUse neither the setting nor the
    // recorder's shown combination changes, and the status label says so.
    recorder->recordCombination(QKeyCombination(Qt::MetaModifier, Qt::Key_J));
    EXPECT_EQ(tried.last(), superJ);
    EXPECT_EQ(defaults().hotKeyCombo(), controlAltK) << "a combination in use is not stored";
    EXPECT_EQ(recorder->keyCombo(), controlAltK);
    EXPECT_TRUE(pane->hotKeyStatusLabel()->text().contains(QStringLiteral("in use")));

    // A plain letter would be taken from typing everywhere; it is not even tried.
    const int tries = int(tried.size());
    // Shift with a letter never reaches the checker, so the count of tries stays the same.
    recorder->recordCombination(QKeyCombination(Qt::ShiftModifier, Qt::Key_A));
    EXPECT_EQ(tried.size(), tries);
    EXPECT_EQ(defaults().hotKeyCombo(), controlAltK);

    // Another recorder's report is not this pane's business.
    HBShortcutRecorder stranger;
    // A report from a recorder other than the pane's own is dropped.
    pane->shortcutRecorderDidChange(&stranger, superJ);
    EXPECT_EQ(defaults().hotKeyCombo(), controlAltK);

    // Starting a new recording empties the field for a moment; that is no clearing.
    QTest::keyClick(recorder, Qt::Key_J, Qt::ControlModifier);
    // Lets queued signals from the key press arrive before the setting is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(defaults().hotKeyCombo(), controlAltK);

    answer = HBHotKeyAvailability::Available;
    // Clearing stores an empty combination. It is polled because the change may arrive through the
    // event loop.
    recorder->clear();
    EXPECT_TRUE(TestSupport::waitUntil([] { return defaults().hotKeyCombo().isEmpty(); }));
}

// Each row must convert in both directions, so the mapping round-trips. A Qt key with no mapping
// gives an empty combination, and an unknown key code gives an empty QKeyCombination.
TEST(ShortcutRecorderTest, QtCombinationsConvertToKeysymsAndBack)
{
    constexpr quint64 shift = HBKeyCombo::ShiftFlag;
    constexpr quint64 control = HBKeyCombo::ControlFlag;
    constexpr quint64 alt = HBKeyCombo::OptionFlag;
    constexpr quint64 super = HBKeyCombo::CommandFlag;
    const struct
    {
        QKeyCombination qt;
        HBKeyCombo stored;
    } rows[] = {
        {QKeyCombination(Qt::ControlModifier | Qt::AltModifier, Qt::Key_K), {control | alt, 107}},
        {QKeyCombination(Qt::MetaModifier, Qt::Key_Space), {super, 0x20}},
        {QKeyCombination(Qt::ShiftModifier | Qt::ControlModifier, Qt::Key_F5), {shift | control, 0xffc2}},
        {QKeyCombination(Qt::AltModifier, Qt::Key_1), {alt, 0x31}},
        {QKeyCombination(Qt::ControlModifier, Qt::Key_Escape), {control, 0xff1b}},
        {QKeyCombination(Qt::ControlModifier, Qt::Key_Adiaeresis), {control, 0xe4}},
        {QKeyCombination(Qt::AltModifier, Qt::Key_PageDown), {alt, 0xff56}},
    };
    for (const auto &row : rows) {
        EXPECT_EQ(HBShortcutRecorder::keyComboFromQt(row.qt), row.stored) << row.stored.keyCode;
        EXPECT_EQ(HBShortcutRecorder::qtFromKeyCombo(row.stored), row.qt) << row.stored.keyCode;
    }
    EXPECT_TRUE(
        HBShortcutRecorder::keyComboFromQt(QKeyCombination(Qt::ControlModifier, Qt::Key_Launch0)).isEmpty());
    EXPECT_EQ(HBShortcutRecorder::qtFromKeyCombo({control, 0x12345678}), QKeyCombination());
}

// Tab and Backtab are left to move the focus. Nothing is recorded and keyComboChanged is never
// emitted.
TEST(ShortcutRecorderTest, TabMovesOnInsteadOfBeingRecorded)
{
    HBShortcutRecorder recorder;
    int reports = 0;
    QObject::connect(&recorder, &HBShortcutRecorder::keyComboChanged, [&] { ++reports; });
    QTest::keyClick(&recorder, Qt::Key_Tab);
    QTest::keyClick(&recorder, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(recorder.keySequence().isEmpty());
    EXPECT_EQ(reports, 0);
}

// ---- Appearance pane ----

class NotificationLog
{
public:
    // Keeps, in posting order, only the two force-window notifications from the default center.
    // The destructor disconnects, so the lambda capturing this cannot outlive the log.
    NotificationLog()
    {
        m_connection = QObject::connect(HBNotificationCenter::defaultCenter(), &HBNotificationCenter::posted,
            [this](const QString &name, QObject *) {
                if (name == HBNotifications::ForceShowWindow || name == HBNotifications::ResetForceWindow)
                    names.append(name);
            });
    }
    ~NotificationLog() { QObject::disconnect(m_connection); }
    QStringList names;

private:
    QMetaObject::Connection m_connection;
};

const QString forceShow(HBNotifications::ForceShowWindow);
const QString resetForce(HBNotifications::ResetForceWindow);

// Selecting the appearance pane posts one force-show and leaving it posts one reset. Destroying
// the controller while that pane shows posts exactly one reset.
TEST(AppearancePaneTest, ShelfIsForcedVisibleWhileThePaneIsShownAndReleasedOnSwitchOrClose)
{
    NotificationLog log;
    auto controller = NVPreferencesWindowController::controller();
    controller->window();
    // Building the window posts nothing, so the initially shown pane is not the appearance pane.
    EXPECT_TRUE(log.names.isEmpty());

    controller->selectModuleAtRow(NVPreferencesWindowController::AppearanceRow);
    EXPECT_EQ(log.names, QStringList({forceShow}));
    controller->selectModuleAtRow(NVPreferencesWindowController::AboutRow);
    EXPECT_EQ(log.names, QStringList({forceShow, resetForce}));

    log.names.clear();
    controller->selectModuleAtRow(NVPreferencesWindowController::AppearanceRow);
    controller.reset();
    EXPECT_EQ(log.names, QStringList({forceShow, resetForce})) << "one reset for the one request";

    // Closed while another pane shows: the pane released the shelf already and resets
    // nothing more, which would end a mode the user chose since (the hot key's hide).
    controller = NVPreferencesWindowController::controller();
    controller->window();
    controller->selectModuleAtRow(NVPreferencesWindowController::AppearanceRow);
    controller->selectModuleAtRow(NVPreferencesWindowController::AboutRow);
    log.names.clear();
    controller.reset();
    EXPECT_TRUE(log.names.isEmpty()) << qPrintable(log.names.join(u' '));
}

// For each stored value, exactly one of the six items is checked. For 9 the check is known to be
// false, so the first item carries the mark with data 0, yet the stored value stays 9.
TEST(AppearancePaneTest, ExactlyOnePositionCarriesTheCheckMarkAfterEveryRefresh)
{
    auto pane = HBApperancePreferencesViewController::controller();
    const QList<QAction *> items = pane->positionItems();
    ASSERT_EQ(items.size(), 6);
    // Covers all six valid positions plus one value above the range and one below it.
    for (const qint64 stored : {0, 1, 2, 3, 4, 5, 9, -1}) {
        // Set from outside, as the shelf's own menu does: the pane follows.
        defaults().setWindowPosition(stored);
        int checked = 0;
        QAction *mark = nullptr;
        for (QAction *item : items) {
            if (item->isChecked()) {
                ++checked;
                mark = item;
            }
        }
        ASSERT_EQ(checked, 1) << stored;
        const bool known = stored >= 0 && stored <= 5;
        // For 0 to 5 the checked item's index equals the stored value, so the items are ordered by
        // value.
        EXPECT_EQ(mark, known ? items.at(int(stored)) : items.first()) << stored;
        EXPECT_EQ(mark->data().toLongLong(), known ? stored : 0) << stored;
        // The drop-down's button text follows the checked item.
        EXPECT_EQ(pane->positionDropDown()->text(), mark->text());
        EXPECT_EQ(defaults().windowPosition(), stored) << "the fallback writes nothing";
    }

    // Triggering item 3 writes 3. Triggering the already checked item again must leave it checked
    // rather than toggle it off.
    items.at(3)->trigger();
    EXPECT_EQ(defaults().windowPosition(), 3);
    items.at(3)->trigger();
    EXPECT_TRUE(items.at(3)->isChecked()) << "choosing the checked item keeps it checked";
}

// The slider's integer value divided by opacityScale is the stored alpha. The maximum must give
// exactly 1.0, since the comparison has no tolerance, and the minimum must stay above 0.
TEST(AppearancePaneTest, SliderEndsStoreExactlyTheirValuesAndControlsWriteTheirSettings)
{
    auto pane = HBApperancePreferencesViewController::controller();
    QSlider *slider = pane->opacitySlider();
    EXPECT_EQ(slider->value(), slider->maximum()) << "the default opacity is 1";
    slider->setValue(slider->minimum());
    EXPECT_EQ(defaults().windowAlpha(),
        double(slider->minimum()) / HBApperancePreferencesViewController::opacityScale);
    slider->setValue(slider->maximum());
    EXPECT_EQ(defaults().windowAlpha(), 1.0);
    EXPECT_GT(slider->minimum(), 0) << "the shelf never becomes invisible";

    pane->disableAnimationsCheckbox()->click();
    EXPECT_TRUE(defaults().disableAnimations());

    // A colour taken from the well's panel is stored unchanged.
    pane->colorWell()->takeColorFromPanel(QColor(200, 30, 40));
    EXPECT_EQ(defaults().windowColor(), QColor(200, 30, 40));
}

// ---- Window behaviour pane ----

QImage iconImage(QRgb color)
{
    // A solid 16x16 icon, so each entry has an icon file; the removal test checks that the file is
    // deleted.
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

// Names of the manager's entries in the order it holds them.
QStringList listedNames()
{
    QStringList names;
    for (const HBBlacklistedAppPtr &app : HBAppExceptionManager::sharedManager().apps())
        names << app->name();
    return names;
}

// Lists alpha, beta and gamma under org.test bundles before the pane is created, so its table
// starts with three rows.
class WindowBehaviorPaneTest : public ::testing::Test
{
protected:
    WindowBehaviorPaneTest()
    {
        HBAppExceptionManager &manager = HBAppExceptionManager::sharedManager();
        for (const char *name : {"alpha", "beta", "gamma"}) {
            const QString text = QString::fromLatin1(name);
            manager.addBlackListedApp(HBBlacklistedApp::appWithName(
                text, QStringLiteral("org.test.") + text, iconImage(0xff336699)));
        }
        pane = HBWindowBehaviorPreferencesViewController::controller();
    }

    // Replaces the table's selection with exactly the given rows.
    void select(std::initializer_list<int> rows)
    {
        pane->tableView()->clearSelection();
        for (int row : rows)
            pane->tableView()->item(row)->setSelected(true);
    }

    std::unique_ptr<HBWindowBehaviorPreferencesViewController> pane;
};

// If the clicked row lies outside the selection, only that row is removed; if it lies inside, the
// whole selection is. Removal deletes the icon file and writes through to the stored list.
TEST_F(WindowBehaviorPaneTest, RemovesTheSelectionOrOnlyTheClickedRowOutsideIt)
{
    ASSERT_EQ(pane->tableView()->count(), 3);
    EXPECT_FALSE(pane->removeButton()->isEnabled());
    const QString gammaIcon = HBAppExceptionManager::sharedManager().apps().at(2)->iconPath();
    ASSERT_TRUE(QFile::exists(gammaIcon));

    select({0, 1});
    // Rows 0 and 1 are selected and row 2 is clicked, which gives {2}, so only gamma is removed.
    pane->setClickedRow(2);
    EXPECT_EQ(pane->selectedOrClickedIndexes(), QList<int>({2}));
    pane->removeException();
    EXPECT_EQ(listedNames(), QStringList({QStringLiteral("alpha"), QStringLiteral("beta")}));
    EXPECT_EQ(pane->tableView()->count(), 2);
    EXPECT_FALSE(QFile::exists(gammaIcon));

    select({0, 1});
    // Row 0 is clicked inside the selection {0, 1}, so both rows go.
    pane->setClickedRow(0);
    EXPECT_EQ(pane->selectedOrClickedIndexes(), QList<int>({0, 1}));
    EXPECT_TRUE(pane->removeButton()->isEnabled());
    pane->removeException();
    EXPECT_TRUE(listedNames().isEmpty());
    EXPECT_EQ(pane->tableView()->count(), 0);
    EXPECT_FALSE(pane->removeButton()->isEnabled());
    EXPECT_TRUE(defaults().blacklistedApps().isEmpty());

    // Nothing to remove: a beep and no change.
    pane->removeException();
    EXPECT_TRUE(listedNames().isEmpty());
}

TEST_F(WindowBehaviorPaneTest, MenusStoreTheChosenIndexAndANewPaneShowsIt)
{
    const struct
    {
        QComboBox *menu;
        int items;
        qint64 (HBUserDefaults::*getter)() const;
    } rows[] = {
        {pane->hidingDropdown(), 2, &HBUserDefaults::windowHidingBehavior},
        {pane->dragBehaviorDropDown(), 3, &HBUserDefaults::draggingBehavior},
    };
    for (const auto &row : rows) {
        ASSERT_EQ(row.menu->count(), row.items);
        EXPECT_EQ(row.menu->currentIndex(), 0);
        row.menu->setCurrentIndex(row.items - 1);
        Q_EMIT row.menu->activated(row.items - 1);
        EXPECT_EQ((defaults().*row.getter)(), row.items - 1);
    }
    pane->automaticallyShowWindowCheckbox()->click();
    // The box starts checked, so one click stores false.
    EXPECT_FALSE(defaults().automaticallyShowWindow());

    // A new pane reads the stored values: hiding index 1, drag index 2 and the box unchecked.
    auto reopened = HBWindowBehaviorPreferencesViewController::controller();
    EXPECT_EQ(reopened->hidingDropdown()->currentIndex(), 1);
    EXPECT_EQ(reopened->dragBehaviorDropDown()->currentIndex(), 2);
    EXPECT_FALSE(reopened->automaticallyShowWindowCheckbox()->isChecked());
}

// ---- About pane ----

TEST(AboutPaneTest, VersionAndCopyrightTexts)
{
    // The version text is the given string prefixed by "Version ".
    EXPECT_EQ(NVAboutViewController::versionText(QStringLiteral("2.1")), QStringLiteral("Version 2.1"));
    const struct
    {
        const char *text;
        const char *expected;
    } rows[] = {
        {"Copyright CURRENT_YEAR", "Copyright 2031"},
        {"CURRENT_YEAR and CURRENT_YEAR", "2031 and 2031"},
        {"No token here", "No token here"},
    };
    for (const auto &row : rows)
        EXPECT_EQ(NVAboutViewController::copyrightText(QString::fromUtf8(row.text), 2031),
            QString::fromUtf8(row.expected));
    EXPECT_EQ(
        NVAboutViewController::copyrightText(QStringLiteral("CURRENT_YEAR"), 12345), QStringLiteral("12345"))
        << "plain decimal, no grouping";

    // The live pane substitutes year(), which must have four digits, so the raw token never shows
    // in the label.
    auto pane = NVAboutViewController::controller();
    const QString year = QString::number(NVAboutViewController::year());
    EXPECT_EQ(year.size(), 4);
    EXPECT_TRUE(pane->copyrightLabel()->text().contains(year));
    EXPECT_FALSE(pane->copyrightLabel()->text().contains(QStringLiteral("CURRENT_YEAR")));
    EXPECT_TRUE(pane->appVersionLabel()->text().startsWith(QStringLiteral("Version ")));
    EXPECT_EQ(pane->appNameLabel()->text(), QStringLiteral("Kelvora"));

    QList<QUrl> opened;
    // The opener records each URL instead of launching anything. The two page buttons must open
    // their constants in click order, and the two social buttons must not exist.
    pane->setUrlOpener([&](const QUrl &url) {
        opened.append(url);
        return false;
    });
    for (const char *button : {"faqButton", "norvaleButton"})
        pane->outlet<QPushButton>(QString::fromLatin1(button))->click();
    EXPECT_EQ(opened,
        QList<QUrl>({QUrl(NVAboutViewController::faqPage), QUrl(NVAboutViewController::norvalePage)}));
    // Buttons for pages on social networks read like another platform's program.
    for (const char *button : {"fanButton", "twitterButton"})
        EXPECT_FALSE(pane->outlet<QPushButton>(QString::fromLatin1(button))) << button;
}

TEST(AboutPaneTest, ShowsTheLogoAboveTheName)
{
    auto pane = NVAboutViewController::controller();
    QLabel *logo = pane->appIconView();
    ASSERT_TRUE(logo);
    // The logo's size is divided by the device pixel ratio, so 96x96 holds on high-density screens
    // too. A non-transparent middle pixel shows an icon was actually drawn.
    const QImage image = logo->pixmap().toImage();
    ASSERT_FALSE(image.isNull()) << "the logo is drawn from the application's icon";
    EXPECT_EQ(image.size() / image.devicePixelRatio(), QSize(96, 96));
    EXPECT_GT(image.pixelColor(48, 48).alpha(), 0) << "the middle of the logo is not blank";
    auto *layout = qobject_cast<QBoxLayout *>(pane->view()->layout());
    ASSERT_TRUE(layout);
    // The logo must precede the name label in the pane's box layout.
    EXPECT_LT(layout->indexOf(logo), layout->indexOf(pane->appNameLabel()));
}

} // namespace
