// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMutex>
#include <QObject>
#include <QString>
#include <QThreadPool>

#include <deque>
#include <functional>

/// Jobs run in the order they came on a few threads of the queue's own, as many at once as
/// there are threads. Threads are set going once per turn of the main event loop, not once
/// per job: a burst of jobs (a drop of a thousand files asks for a thousand pictures) costs
/// its caller a lock per job, and the threads then take one job after another themselves.
/// Without an application object, jobs start at once.
class HBWorkQueue
{
public:
    explicit HBWorkQueue(const QString &name);
    ~HBWorkQueue();
    HBWorkQueue(const HBWorkQueue &) = delete;
    HBWorkQueue &operator=(const HBWorkQueue &) = delete;

    void enqueue(std::function<void()> job);
    /// Waits until every job, also those queued meanwhile, has run.
    void waitForDone();

private:
    void startDraining();
    void drain();

    QThreadPool m_pool;
    // Receives the posted start, on the main thread; a start still queued when the queue
    // goes is dropped with it.
    QObject m_receiver;
    QMutex m_mutex;
    std::deque<std::function<void()>> m_jobs;
    int m_draining = 0;
    bool m_startPosted = false;
};
