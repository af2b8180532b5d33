// SPDX-License-Identifier: GPL-3.0-or-later
#include "HBWorkQueue.h"

#include <QCoreApplication>

#include <utility>

HBWorkQueue::HBWorkQueue(const QString &name)
{
    m_pool.setObjectName(name);
    // The receiver lives on the application's thread, so a posted start runs on the main event
    // loop even when the queue is built on another thread. Without an application, enqueue starts
    // threads directly instead.
    if (const QCoreApplication *app = QCoreApplication::instance())
        m_receiver.moveToThread(app->thread());
}

HBWorkQueue::~HBWorkQueue()
{
    // Waiting first keeps pool threads from running drain() against m_mutex and m_jobs after they
    // are destroyed.
    waitForDone();
}

void HBWorkQueue::enqueue(std::function<void()> job)
{
    QMutexLocker lock(&m_mutex);
    m_jobs.push_back(std::move(job));
    // No post is needed when every thread is already draining, since they will take this job, or
    // when a start is already posted. This is what batches a burst into one post.
    if (m_draining >= m_pool.maxThreadCount() || m_startPosted)
        return;
    if (!QCoreApplication::instance()) {
        lock.unlock();
        startDraining();
        return;
    }
    m_startPosted = true;
    lock.unlock();
    QMetaObject::invokeMethod(
        &m_receiver, [this] { startDraining(); }, Qt::QueuedConnection);
}

void HBWorkQueue::startDraining()
{
    int starts = 0;
    {
        QMutexLocker lock(&m_mutex);
        m_startPosted = false;
        // For example, with 4 threads, 1 draining and 10 jobs, 3 threads start.
        const qsizetype idle = qMax(0, m_pool.maxThreadCount() - m_draining);
        starts = int(qMin(idle, qsizetype(m_jobs.size())));
        m_draining += starts;
    }
    for (int i = 0; i < starts; ++i)
        m_pool.start([this] { drain(); });
}

void HBWorkQueue::drain()
{
    for (;;) {
        std::function<void()> job;
        {
            QMutexLocker lock(&m_mutex);
            // The emptiness check and the decrement share one lock, so an enqueue that pushes
            // right after sees one fewer drainer and starts another thread. No job is left
            // unclaimed.
            if (m_jobs.empty()) {
                --m_draining;
                return;
            }
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        // The job runs outside the lock so enqueue and other drainers are not held up by it.
        job();
    }
}

void HBWorkQueue::waitForDone()
{
    // Jobs whose start is still in the event queue start here; a thread leaves only once it
    // found the queue empty.
    startDraining();
    m_pool.waitForDone();
}
