// SPDX-License-Identifier: GPL-3.0-or-later
#include "HBDBusClient.h"

#include "HBDBusService.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>

namespace {

// Every client request comes through here. It makes one blocking method call to the running
// instance and turns the reply, or the error, into a Result.
HBDBusClient::Result call(const QString &method, const QVariantList &arguments = {})
{
    QDBusMessage message = QDBusMessage::createMethodCall(QString::fromLatin1(HBDBusService::ServiceName),
        QString::fromLatin1(HBDBusService::ObjectPath), QString::fromLatin1(HBDBusService::ServiceName),
        method);
    message.setArguments(arguments);
    // Adding many files can take a while on a slow disk; a minute bounds a hung instance.
    const QDBusMessage reply = QDBusConnection::sessionBus().call(message, QDBus::Block, 60000);
    if (reply.type() == QDBusMessage::ErrorMessage) {
        // Only the service's own refusal error counts as delivered. Any other error name, such as
        // a timeout or no owner of the name, is a transport failure with delivered false.
        const bool refused = reply.errorName() == QLatin1String(HBDBusService::ErrorName);
        return {refused, false, reply.errorMessage()};
    }
    // A reply without arguments, as from the void Toggle and Reopen, counts as added. A bool reply
    // of false gets the plain refusal text.
    const bool added = reply.arguments().isEmpty() || reply.arguments().constFirst().toBool();
    return {true, added, added ? QString() : HBDBusService::couldNotAddText()};
}

} // namespace

namespace HBDBusClient {

bool instanceIsRunning()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    return bus.isConnected()
        && bus.interface()->isServiceRegistered(QString::fromLatin1(HBDBusService::ServiceName));
}

Result addFiles(const QStringList &absolutePaths)
{
    // The whole list goes as a single argument, matching the one QStringList parameter of the
    // service's AddFiles.
    return call(QStringLiteral("AddFiles"), {absolutePaths});
}

Result addClipboard()
{
    return call(QStringLiteral("AddClipboard"));
}

Result addSelection()
{
    return call(QStringLiteral("AddSelection"));
}

Result toggle()
{
    return call(QStringLiteral("Toggle"));
}

Result reopen()
{
    return call(QStringLiteral("Reopen"));
}

} // namespace HBDBusClient
