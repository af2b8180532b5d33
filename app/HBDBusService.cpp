// SPDX-License-Identifier: GPL-3.0-or-later
#include "HBDBusService.h"

#include "HBLocalPaths.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>

HBDBusService::HBDBusService(Handlers handlers, QObject *parent)
    : QObject(parent)
    , m_handlers(std::move(handlers))
{
}

bool HBDBusService::registerOnSessionBus()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    // DoNotQueue: a second instance must learn at once that the name is taken.
    const auto reply = bus.interface()->registerService(QString::fromLatin1(ServiceName),
                                                        QDBusConnectionInterface::DontQueueService,
                                                        QDBusConnectionInterface::DontAllowReplacement);
    if (!reply.isValid() || reply.value() != QDBusConnectionInterface::ServiceRegistered)
        return false;
    return bus.registerObject(QString::fromLatin1(ObjectPath), this, QDBusConnection::ExportScriptableSlots);
}

QString HBDBusService::couldNotAddText(const QStringList &refused)
{
    QStringList quoted;
    for (const QString &entry : refused)
        quoted.append(u'"' + entry + u'"');
    return couldNotAddText() + QStringLiteral(": ") + quoted.join(QStringLiteral(", "));
}

bool HBDBusService::answer(bool added, const QString &message)
{
    if (!added && calledFromDBus())
        sendErrorReply(QString::fromLatin1(ErrorName), message);
    return added;
}

bool HBDBusService::AddFiles(const QStringList &paths)
{
    // The caller's working directory and host are unknown here: only what names the same
    // file in this process is taken.
    const HBLocalPaths::Sorted sorted = HBLocalPaths::sort(paths);
    if (!sorted.refused.isEmpty())
        return answer(false, couldNotAddText(sorted.refused));
    return answer(m_handlers.addFiles && m_handlers.addFiles(sorted.accepted));
}

bool HBDBusService::AddClipboard()
{
    return answer(m_handlers.addClipboard && m_handlers.addClipboard());
}

bool HBDBusService::AddSelection()
{
    return answer(m_handlers.addSelection && m_handlers.addSelection());
}

void HBDBusService::Toggle()
{
    if (m_handlers.toggle)
        m_handlers.toggle();
}
