// SPDX-License-Identifier: GPL-3.0-or-later
#include "HBFileBrowser.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QPointer>

Q_LOGGING_CATEGORY(lcFileBrowser, "kelvora.platform.filebrowser")

namespace {

// A QPointer: once an installed browser is destroyed, this reads as null and sharedBrowser()
// returns the D-Bus one again.
QPointer<HBFileBrowser> &installedBrowser()
{
    static QPointer<HBFileBrowser> browser;
    return browser;
}

} // namespace

HBFileBrowser::HBFileBrowser(QObject *parent)
    : QObject(parent)
{ }

HBFileBrowser::~HBFileBrowser() = default;

QString HBFileBrowser::serviceName()
{
    return QStringLiteral("org.freedesktop.FileManager1");
}

HBFileBrowser *HBFileBrowser::sharedBrowser()
{
    if (HBFileBrowser *browser = installedBrowser())
        return browser;
    // Without an installed browser, this class itself serves, asking the session bus's file
    // manager.
    static HBFileBrowser dbusBrowser;
    return &dbusBrowser;
}

void HBFileBrowser::setSharedBrowser(HBFileBrowser *browser)
{
    installedBrowser() = browser;
}

// The completion runs once, if set: false at once for an empty list, the folder fallback's result
// when there is no session bus, otherwise later from the D-Bus reply.
void HBFileBrowser::revealFiles(const QList<QUrl> &files, Completion completion)
{
    const auto finish = [completion](bool shown) {
        if (completion)
            completion(shown);
    };
    if (files.isEmpty()) {
        finish(false);
        return;
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        finish(openContainingFolder(files));
        return;
    }
    QStringList uris;
    for (const QUrl &url : files)
        uris.append(url.toString(QUrl::FullyEncoded));
    // Calls ShowItems on the FileManager1 interface at its standard object path, with the URIs
    // fully encoded.
    QDBusMessage call = QDBusMessage::createMethodCall(serviceName(),
        QStringLiteral("/org/freedesktop/FileManager1"), serviceName(), QStringLiteral("ShowItems"));
    // The second argument is the startup notification id; none is known here.
    call << uris << QString();
    // Asynchronous: a file manager that D-Bus must start first may take seconds, and the
    // shelf must not freeze meanwhile.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    // The watcher is parented to this browser; destroying the browser deletes a pending watcher,
    // and its completion then never runs. The files and finish are copied into the lambda.
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [files, finish](QDBusPendingCallWatcher *w) {
        // deleteLater, not delete: the watcher is still emitting the signal that called this.
        w->deleteLater();
        const QDBusPendingReply<> reply = *w;
        if (!reply.isError()) {
            finish(true);
            return;
        }
        qCInfo(lcFileBrowser, "No file manager shows the files (%s): opening their folder",
            qPrintable(reply.error().message()));
        finish(openContainingFolder(files));
    });
}

bool HBFileBrowser::openContainingFolder(const QList<QUrl> &files)
{
    // Only the first file's folder opens, even when the files lie in several folders; revealFiles
    // calls this only with a non-empty list.
    const QString folder = QFileInfo(files.first().toLocalFile()).absolutePath();
    if (QDesktopServices::openUrl(QUrl::fromLocalFile(folder)))
        return true;
    qCWarning(lcFileBrowser, "The folder %s could not be opened", qPrintable(folder));
    return false;
}
