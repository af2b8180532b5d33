// SPDX-License-Identifier: GPL-3.0-or-later
// The preferences opener: which pane each open action shows, the controller kept for a
// quick reopen and released after its window closed, and hot keys tried before storing.
#include "HBPreferencesOpener.h"
#include "HBFakeHotKeyService.h"
#include "HBUserDefaults.h"
#include "NVModuleViewController.h"
#include "NVPreferencesWindowController.h"

#include "TestSupport.h"

#include <QPointer>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

class HBPreferencesOpenerTest : public ::testing::Test
{
protected:
    // The opener is built with a factory lambda instead of a service. The lambda records a raw
    // pointer to the fake it makes and marks Super with key 106 as held by another program, so
    // `service` stays null until the opener first calls the factory.
    HBPreferencesOpenerTest()
        : opener(nullptr, [this] {
            auto owned = std::make_unique<HBFakeHotKeyService>();
            service = owned.get();
            owned->heldElsewhere.append({106, HBHotKeyService::Super});
            return owned;
        })
    {
        // No close notice in tests.
        HBUserDefaults::standardUserDefaults().setValue(QStringLiteral("SuppressQuitAlert"), true);
    }

    HBPreferencesOpener opener;
    // Points into the fake that the opener owns, so it is only usable while the opener keeps that
    // service.
    HBFakeHotKeyService *service = nullptr;
};

TEST_F(HBPreferencesOpenerTest, EachOpenActionShowsItsPane)
{
    EXPECT_FALSE(opener.hasController());
    // Pairs each open action, as a member function pointer, with the pane row it must select.
    const struct
    {
        void (HBPreferencesOpener::*open)();
        int row;
    } rows[] = {
        {&HBPreferencesOpener::openPreferences, NVPreferencesWindowController::GeneralRow},
        {&HBPreferencesOpener::openAbout, NVPreferencesWindowController::AboutRow},
        {&HBPreferencesOpener::openWelcome, NVPreferencesWindowController::WelcomeRow},
    };
    // All three actions run in turn on one opener, so the later ones may reuse a controller made
    // earlier and still have to select their own row.
    for (const auto &row : rows) {
        (opener.*row.open)();
        ASSERT_TRUE(opener.hasController());
        NVPreferencesWindowController *controller = opener.preferencesController();
        EXPECT_EQ(controller->selectedRow(), row.row);
        // Row constants are also indexes into `modules()`: the shown module must be the one at the
        // selected row.
        EXPECT_EQ(controller->currentModule(), controller->modules().at(row.row));
        EXPECT_TRUE(controller->window()->isVisible());
    }
}

TEST_F(HBPreferencesOpenerTest, QuickReopenReusesTheControllerWhichGoesSoonAfterAClose)
{
    opener.openPreferences();
    QPointer<NVPreferencesWindowController> first = opener.preferencesController();
    first->window()->close();
    // A close does not drop the controller at once, so `openAbout` gets back the very same object.
    EXPECT_TRUE(opener.hasController()) << "kept for a moment after the close";
    opener.openAbout();
    EXPECT_EQ(opener.preferencesController(), first.data());

    first->window()->close();
    // After a second close the controller is released and deleted, which the `QPointer` sees as
    // null. A later open must build a new one.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !opener.hasController(); }));
    EXPECT_TRUE(first.isNull());
    opener.openWelcome();
    EXPECT_TRUE(opener.hasController());
}

TEST_F(HBPreferencesOpenerTest, HotKeysAreTriedWithoutBeingKept)
{
    // `CommandFlag` with 106 matches the Super+106 combination the fixture marked as held
    // elsewhere, so it reports `InUse`.
    const HBKeyCombo superJ{HBKeyCombo::CommandFlag, 106};
    const HBKeyCombo controlAltK{HBKeyCombo::ControlFlag | HBKeyCombo::OptionFlag, 107};
    EXPECT_EQ(opener.checkHotKey(superJ), HBHotKeyAvailability::InUse);
    EXPECT_EQ(opener.checkHotKey(controlAltK), HBHotKeyAvailability::Available);
    ASSERT_NE(service, nullptr);
    // An empty grab list after an `Available` result shows the check let the key go again.
    EXPECT_TRUE(service->grabs.isEmpty()) << "a tried key is released at once";

    // Kelvora's own key is never reported as held by another program.
    HBUserDefaults::standardUserDefaults().setHotKeyCombo(superJ);
    // Once `superJ` is the stored combination, the check reports it `Available` even though the
    // fake still lists it as held.
    EXPECT_EQ(opener.checkHotKey(superJ), HBHotKeyAvailability::Available);
}

} // namespace
