// SPDX-License-Identifier: GPL-3.0-or-later
// The hot-key registry over a fake service: identifiers, modifier flags, the blocks.
#include "NVHotKeyHelper.h"
#include "HBFakeHotKeyService.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using M = HBHotKeyService;
// Flag constants widened to `quint64` so they can be combined into the flags of an `HBKeyCombo`.
constexpr quint64 control = HBKeyCombo::ControlFlag;
constexpr quint64 alt = HBKeyCombo::OptionFlag;
const HBKeyCombo controlAltK{control | alt, 107};
const HBKeyCombo controlAltJ{control | alt, 106};

class NVHotKeyHelperTest : public ::testing::Test
{
protected:
    // The raw pointer is taken before ownership moves into the helper. It stays valid until
    // `helper.reset()` destroys the service.
    NVHotKeyHelperTest()
    {
        auto owned = std::make_unique<HBFakeHotKeyService>();
        service = owned.get();
        helper = std::make_unique<NVHotKeyHelper>(std::move(owned));
    }

    HBFakeHotKeyService *service;
    std::unique_ptr<NVHotKeyHelper> helper;
};

TEST_F(NVHotKeyHelperTest, IdentifiersCountSuccessesOnlyAndTheEmptyCombinationRegistersNothing)
{
    NVHotKeyHelper::RegistrationError error{};
    // An empty combination is refused before the service is asked anything, so the call log stays
    // empty.
    EXPECT_EQ(helper->registerHotKey({}, &error), NVHotKeyHelper::notRegistered);
    EXPECT_EQ(error, NVHotKeyHelper::RegistrationError::Empty);
    EXPECT_TRUE(service->calls->isEmpty());

    EXPECT_EQ(helper->registerHotKey(controlAltK, &error), 1u);
    EXPECT_EQ(error, NVHotKeyHelper::RegistrationError::None);
    service->heldElsewhere.append({106, M::Control | M::Alt});
    // Failed registrations use up no identifier: after 1 and two refusals, the next success gets
    // 2.
    EXPECT_EQ(helper->registerHotKey(controlAltJ, &error), NVHotKeyHelper::notRegistered);
    EXPECT_EQ(error, NVHotKeyHelper::RegistrationError::InUse);
    // Control with key 0 is refused as `Unavailable`, which is a different error from `InUse`.
    EXPECT_EQ(helper->registerHotKey({control, 0}, &error), NVHotKeyHelper::notRegistered);
    EXPECT_EQ(error, NVHotKeyHelper::RegistrationError::Unavailable);
    EXPECT_EQ(helper->registerHotKey({alt, 108}), 2u);
    EXPECT_EQ(helper->hotkeys().keys().size(), 2);

    // Unknown identifiers, the refused one among them, reach nothing.
    service->calls->clear();
    // Neither `notRegistered` nor an identifier that was never handed out reaches the service.
    helper->unregisterHotkeyWithID(NVHotKeyHelper::notRegistered);
    helper->unregisterHotkeyWithID(7);
    EXPECT_TRUE(service->calls->isEmpty());
    helper->unregisterHotkeyWithID(1);
    // Unregistering twice ungrabs once: the log holds a single "ungrab 1".
    helper->unregisterHotkeyWithID(1);
    EXPECT_EQ(*service->calls, QStringList{QStringLiteral("ungrab 1")});
    // What is left goes with the helper.
    const std::shared_ptr<QStringList> calls = service->calls;
    helper.reset();
    // Destroying the helper ungrabs the one identifier still registered, 2.
    EXPECT_EQ(calls->last(), QStringLiteral("ungrab 2"));
}

TEST_F(NVHotKeyHelperTest, ModifierFlagsTranslateToTheServicesModifiers)
{
    struct Row
    {
        quint64 flags;
        M::Modifiers modifiers;
    };
    // 0x40000 plus 0x80000 is 786432, the stored value the trailing comment gives for Control+Alt.
    const Row rows[] = {
        {HBKeyCombo::CommandFlag | HBKeyCombo::ShiftFlag, M::Super | M::Shift},
        {control | alt, M::Control | M::Alt},
        {0x40000 | 0x80000, M::Control | M::Alt}, // as stored: Control+Alt is 786432
        // Caps Lock (1<<16), the function key (1<<23) and the numeric pad (1<<21) drop out.
        {(quint64(1) << 16) | (quint64(1) << 23) | (quint64(1) << 21) | HBKeyCombo::ShiftFlag, M::Shift},
        {0, {}},
    };
    for (const Row &row : rows)
        EXPECT_EQ(NVHotKeyHelper::translateModifierFlags(row.flags), row.modifiers) << row.flags;
}

TEST_F(NVHotKeyHelperTest, APressCallsThePressedBlockWithTheIdentifierOfItsKey)
{
    // Without blocks a press does nothing.
    helper->registerHotKey(controlAltJ);
    // The press of J succeeds even though no block is set yet, and nothing is recorded.
    EXPECT_TRUE(service->press(106, M::Control | M::Alt));

    std::vector<quint64> pressed;
    std::vector<quint64> released;
    helper->setPressedBlock([&](quint64 id) { pressed.push_back(id); });
    helper->setReleasedBlock([&](quint64 id) { released.push_back(id); });
    // J already holds 1, so K gets 2.
    const quint64 k = helper->registerHotKey(controlAltK);
    EXPECT_TRUE(service->press(107, M::Control | M::Alt));
    EXPECT_TRUE(service->press(106, M::Control | M::Alt));
    // The identifiers follow the order of the presses, K and then J, so the list is 2 then 1.
    EXPECT_EQ(pressed, (std::vector<quint64>{k, 1}));
    // Each press also runs the released block once with the same identifier.
    EXPECT_EQ(released, pressed);
}

} // namespace
