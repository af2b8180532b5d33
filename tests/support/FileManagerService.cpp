// SPDX-License-Identifier: GPL-3.0-or-later
// Plays the file manager in reveal tests: owns org.freedesktop.FileManager1 on the session
// bus, prints "ready" once it does, then one line "ShowItems <uri> <uri>…" per call.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QObject>
#include <QStringList>

#include <cstdio>

class FileManager : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public Q_SLOTS:
    void ShowItems(const QStringList &uris, const QString &startupId)
    {
        Q_UNUSED(startupId)
        std::printf("ShowItems %s\n", qPrintable(uris.join(u' ')));
        std::fflush(stdout);
    }
    void ShowFolders(const QStringList &uris, const QString &startupId) { ShowItems(uris, startupId); }
    void ShowItemProperties(const QStringList &uris, const QString &startupId) { ShowItems(uris, startupId); }
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    FileManager manager;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.registerObject(
            QStringLiteral("/org/freedesktop/FileManager1"), &manager, QDBusConnection::ExportAllSlots)
        || !bus.registerService(QStringLiteral("org.freedesktop.FileManager1"))) {
        std::fprintf(stderr, "cannot own org.freedesktop.FileManager1\n");
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    return app.exec();
}

#include "FileManagerService.moc"
