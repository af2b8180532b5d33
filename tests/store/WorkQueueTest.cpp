// SPDX-License-Identifier: GPL-3.0-or-later
#include "HBWorkQueue.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace {

struct Tally
{
    std::atomic<int> ran{0};
    std::atomic<int> onMainThread{0};

    std::function<void()> job()
    {
        return [this] {
            if (QThread::currentThread() == QCoreApplication::instance()->thread())
                ++onMainThread;
            ++ran;
        };
    }
};

} // namespace

// A burst queued on the main thread takes none of its time: its jobs start once the event
// loop turns, and then all of them run, off the main thread, also those a job queues.
TEST(WorkQueue, ABurstRunsOnceTheLoopTurns)
{
    HBWorkQueue queue(QStringLiteral("test"));
    Tally tally;
    for (int i = 0; i < 500; ++i)
        queue.enqueue(tally.job());
    EXPECT_EQ(tally.ran.load(), 0);

    ASSERT_TRUE(TestSupport::waitUntil([&] { return tally.ran.load() == 500; }));
    queue.enqueue([&] { queue.enqueue(tally.job()); });
    ASSERT_TRUE(TestSupport::waitUntil([&] { return tally.ran.load() == 501; }));
    EXPECT_EQ(tally.onMainThread.load(), 0);
}

// Waiting for the queue runs the jobs whose start is still in the event queue, and a queue
// that goes with a start still posted leaves nothing behind to run.
TEST(WorkQueue, WaitingAndGoingRunEveryJob)
{
    Tally tally;
    {
        HBWorkQueue queue(QStringLiteral("test"));
        for (int i = 0; i < 100; ++i)
            queue.enqueue(tally.job());
        queue.waitForDone();
        EXPECT_EQ(tally.ran.load(), 100);

        queue.enqueue(tally.job());
    }
    EXPECT_EQ(tally.ran.load(), 101);
    QCoreApplication::processEvents();
    EXPECT_EQ(tally.ran.load(), 101);
}
