// SPDX-License-Identifier: GPL-3.0-or-later
#include "HBDBusService.h"

#include "HBLocalPaths.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>

#include <memory>

HBDBusService::HBDBusService(Handlers handlers, QObject *parent)
    : QObject(parent)
    , m_handlers(std::move(handlers))
{ }

// The name is claimed before the object is exported. When the name is already held, nothing is
// exported and the call answers false.
bool HBDBusService::registerOnSessionBus()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    // DoNotQueue: a second instance must learn at once that the name is taken.
    const auto reply = bus.interface()->registerService(QString::fromLatin1(ServiceName),
        QDBusConnectionInterface::DontQueueService, QDBusConnectionInterface::DontAllowReplacement);
    // Because the request neither queues nor replaces, any answer other than ServiceRegistered
    // means another process holds the name.
    if (!reply.isValid() || reply.value() != QDBusConnectionInterface::ServiceRegistered)
        return false;
    // Only the Q_SCRIPTABLE slots become methods on the bus.
    return bus.registerObject(QString::fromLatin1(ObjectPath), this, QDBusConnection::ExportScriptableSlots);
}

// For example, {"a", "b c"} gives: Could not add file: "a", "b c".
QString HBDBusService::couldNotAddText(const QStringList &refused)
{
    QStringList quoted;
    for (const QString &entry : refused)
        quoted.append(u'"' + entry + u'"');
    return couldNotAddText() + QStringLiteral(": ") + quoted.join(QStringLiteral(", "));
}

bool HBDBusService::answer(bool added, const QString &message)
{
    // Over the bus, a refusal becomes an error reply named ErrorName, which the client reads as
    // delivered but not added. A direct call just gets false.
    if (!added && calledFromDBus())
        sendErrorReply(QString::fromLatin1(ErrorName), message);
    return added;
}

bool HBDBusService::answerLater(const std::function<void(const Answer &)> &handler)
{
    if (!handler)
        return answer(false);
    if (!calledFromDBus()) {
        // A direct call gets the answer only when it is known at once.
        auto added = std::make_shared<bool>(false);
        // The shared bool outlives this call, so a handler that answers later writes into it
        // without harm. The direct caller has already been told false by then.
        handler([added](bool result) { *added = result; });
        return *added;
    }
    // A delayed reply keeps Qt from sending the slot's return value. The message and connection
    // are copied so the lambda can reply after this method has returned.
    setDelayedReply(true);
    const QDBusMessage call = message();
    QDBusConnection bus = connection();
    handler([call, bus, reason = m_handlers.refusalReason](bool added) mutable {
        if (added) {
            bus.send(call.createReply(true));
            return;
        }
        // The refusal reason is read when the answer arrives, not when the call came in.
        const QString why = reason ? reason() : QString();
        bus.send(call.createErrorReply(QString::fromLatin1(ErrorName),
            why.isEmpty() ? couldNotAddText() : couldNotAddText() + QStringLiteral(": ") + why));
    });
    return false; // not sent: the reply goes out above
}

bool HBDBusService::AddFiles(const QStringList &paths)
{
    // The caller's working directory and host are unknown here: only what names the same
    // file in this process is taken.
    const HBLocalPaths::Sorted sorted = HBLocalPaths::sort(paths);
    // One refused entry rejects the whole call before the handler runs, so nothing is added.
    if (!sorted.refused.isEmpty())
        return answer(false, couldNotAddText(sorted.refused));
    if (!m_handlers.addFiles)
        return answer(false);
    return answerLater(
        [this, accepted = sorted.accepted](const Answer &reply) { m_handlers.addFiles(accepted, reply); });
}

bool HBDBusService::AddClipboard()
{
    return answerLater(m_handlers.addClipboard);
}

bool HBDBusService::AddSelection()
{
    return answerLater(m_handlers.addSelection);
}

// Toggle and Reopen send no answer. Without a handler, they do nothing.
void HBDBusService::Toggle()
{
    if (m_handlers.toggle)
        m_handlers.toggle();
}

void HBDBusService::Reopen()
{
    if (m_handlers.reopen)
        m_handlers.reopen();
}
