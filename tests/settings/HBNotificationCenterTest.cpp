// SPDX-License-Identifier: GPL-3.0-or-later
#include "HBNotificationCenter.h"
#include "HBNotifications.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>

namespace {

// One observer call: the notification name, its object and the thread the observer ran on.
struct Delivery
{
    QString name;
    QObject *object = nullptr;
    QThread *thread = nullptr;
};

} // namespace

// Observers always hear on the main thread, whichever thread posted; a notification about
// an object that is gone before delivery is dropped rather than handed out dangling.
TEST(HBNotificationCenter, DeliversOnTheMainThread)
{
    HBNotificationCenter *center = HBNotificationCenter::defaultCenter();
    QList<Delivery> deliveries;
    QObject receiver;
    // receiver lives on the main thread. Qt's automatic connection therefore runs the lambda
    // there, queued when the signal is emitted from another thread.
    QObject::connect(
        center, &HBNotificationCenter::posted, &receiver, [&](const QString &name, QObject *object) {
            deliveries.append({name, object, QThread::currentThread()});
        });

    QObject item;
    // A post from the main thread is delivered before post() returns.
    center->post(HBNotifications::DidAddItem, &item);
    ASSERT_EQ(deliveries.size(), 1) << "posted on the main thread: delivered at once";
    EXPECT_EQ(deliveries.at(0).name, QStringLiteral("HB.didAddItem"));
    EXPECT_EQ(deliveries.at(0).object, &item);

    auto doomed = std::make_unique<QObject>();
    QObject *doomedPointer = doomed.get();
    // The worker posts one notification about a live object, one with no object, and one about an
    // object that is deleted before the main thread gets to the delivery.
    std::unique_ptr<QThread> worker(QThread::create([&] {
        center->post(HBNotifications::IconChanged, &item);
        center->post(HBNotifications::OpenPreferences);
        center->post(HBNotifications::IconChanged, doomedPointer);
    }));
    worker->start();
    worker->wait();
    // The worker has finished posting but nothing has been delivered yet, so the third
    // notification now names a deleted object.
    doomed.reset();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return deliveries.size() >= 3; }));
    // A last pass over the event queue lets any late fourth delivery arrive; the count of exactly
    // 3 shows that the notification about the deleted object was dropped.
    QCoreApplication::processEvents();
    ASSERT_EQ(deliveries.size(), 3);
    EXPECT_EQ(deliveries.at(1).name, QStringLiteral("HB.icon.changed"));
    EXPECT_EQ(deliveries.at(1).object, &item);
    EXPECT_EQ(deliveries.at(2).name, QStringLiteral("KR.openPreferences"));
    EXPECT_EQ(deliveries.at(2).object, nullptr);
    // Every delivery, including the two posted from the worker, ran on the application's thread.
    for (const Delivery &delivery : deliveries)
        EXPECT_EQ(delivery.thread, QCoreApplication::instance()->thread());
}
