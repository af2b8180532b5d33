// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

/// One application that can open a file, as the desktop's MIME-apps rules list it.
struct HBApplicationEntry
{
    /// The desktop file id ("org.example.Editor.desktop").
    QString id;
    /// The application's name, as menus show it.
    QString name;
    /// The absolute path of its desktop file: what launch() takes.
    QString path;
    /// A theme icon name, or an absolute path of an icon file; empty when none.
    QString icon;
    /// The user's or the system's default application for the type.
    bool isDefault = false;
};

/// The applications that open a type of file, and launching one with files. The program's
/// implementation asks GIO (the freedesktop MIME-apps rules, desktop files of XDG_DATA_HOME
/// and XDG_DATA_DIRS), from a module loaded on first use; a null one answers nothing, and
/// HBFakeAppLauncher stands in for tests. Main thread.
class HBAppLauncher : public QObject
{
    Q_OBJECT
public:
    explicit HBAppLauncher(QObject *parent = nullptr);
    ~HBAppLauncher() override;

    /// Every application that declares `mimeType` (or a type it inherits), in no particular
    /// order; empty when there is none or the lookup can't be made.
    virtual QList<HBApplicationEntry> applicationsForType(const QString &mimeType) = 0;
    /// Starts the application of the desktop file at `applicationPath` with `files`. False,
    /// with `error` saying why, when it could not be started.
    virtual bool launch(const QString &applicationPath, const QList<QUrl> &files, QString *error) = 0;

    /// The launcher the program uses: the installed one, else GIO's.
    static HBAppLauncher *sharedLauncher();
    /// Installs a launcher (not taken over; when it is destroyed the default returns).
    static void setSharedLauncher(HBAppLauncher *launcher);
};

/// The GIO module's entry points, looked up by name.
using HBGioApplicationsForType = bool (*)(const QString &mimeType, QList<HBApplicationEntry> *applications);
using HBGioLaunch = bool (*)(const QString &applicationPath, const QStringList &uris, QString *error);
inline constexpr char HBGioApplicationsForTypeSymbol[] = "kelvora_gio_applications_for_type";
inline constexpr char HBGioLaunchSymbol[] = "kelvora_gio_launch";
