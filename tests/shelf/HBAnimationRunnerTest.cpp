// SPDX-License-Identifier: GPL-3.0-or-later
// The animation runner's account of what runs: tests wait on isIdle() for the shelf to come
// to rest, so it must turn true after every way an animation ends and not before.
#include "HBAnimationRunner.h"

#include "TestSupport.h"

#include <QObject>

#include <gtest/gtest.h>

#include <memory>

TEST(HBAnimationRunner, IsIdleOnlyWhenEveryAnimationHasEnded)
{
    ASSERT_TRUE(HBAnimationRunner::isIdle());
    auto owner = std::make_unique<QObject>();
    QPointer<QVariantAnimation> first;
    QPointer<QVariantAnimation> second;
    QPointer<QVariantAnimation> chained;

    // No time: applied and completed at once, nothing left running.
    bool completed = false;
    HBAnimationRunner::run(
        owner.get(), first, 0.0, 1.0, 0, [](const QVariant &) {}, [&] { completed = true; });
    EXPECT_TRUE(completed);
    EXPECT_TRUE(HBAnimationRunner::isIdle());

    // Finished: idle once it has ended and its completion has run.
    QVariant last;
    completed = false;
    HBAnimationRunner::run(
        owner.get(), first, 0.0, 1.0, 40, [&](const QVariant &v) { last = v; }, [&] { completed = true; });
    EXPECT_FALSE(HBAnimationRunner::isIdle());
    ASSERT_TRUE(TestSupport::waitUntil([] { return HBAnimationRunner::isIdle(); }));
    EXPECT_TRUE(completed);
    EXPECT_DOUBLE_EQ(last.toDouble(), 1.0);
    EXPECT_TRUE(first.isNull());

    // A completion that starts the next animation leaves no idle moment in between.
    HBAnimationRunner::run(
        owner.get(), first, 0.0, 1.0, 40, [](const QVariant &) {},
        [&] { HBAnimationRunner::run(owner.get(), chained, 0.0, 1.0, 60000, [](const QVariant &) {}); });
    ASSERT_TRUE(TestSupport::waitUntil([&] { return first.isNull(); }));
    EXPECT_FALSE(chained.isNull());
    EXPECT_FALSE(HBAnimationRunner::isIdle());
    HBAnimationRunner::stop(chained);
    EXPECT_TRUE(HBAnimationRunner::isIdle());

    // Stopped, replaced in its slot, or destroyed with its owner: nothing is counted twice
    // or left behind.
    HBAnimationRunner::run(owner.get(), first, 0.0, 1.0, 10000, [](const QVariant &) {});
    HBAnimationRunner::run(owner.get(), first, 0.0, 1.0, 10000, [](const QVariant &) {});
    HBAnimationRunner::run(owner.get(), second, 0.0, 1.0, 10000, [](const QVariant &) {});
    EXPECT_FALSE(HBAnimationRunner::isIdle());
    HBAnimationRunner::stop(first);
    EXPECT_FALSE(HBAnimationRunner::isIdle());
    owner.reset();
    EXPECT_TRUE(HBAnimationRunner::isIdle());
}
