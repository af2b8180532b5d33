// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QObject>
#include <QUrl>

#include <functional>

/// Shows files in the user's file manager, selected. The program's browser asks the file
/// manager over D-Bus (org.freedesktop.FileManager1.ShowItems, the freedesktop file-manager
/// interface) and, where no service answers, opens the first file's folder with the
/// desktop's default handler; HBFakeFileBrowser stands in for tests. Main thread.
class HBFileBrowser : public QObject
{
    Q_OBJECT
public:
    /// Runs on the main thread once the request was taken (true) or nothing could show the
    /// files (false).
    using Completion = std::function<void(bool shown)>;

    explicit HBFileBrowser(QObject *parent = nullptr);
    ~HBFileBrowser() override;

    /// Shows `files` (local file URLs), selected; returns at once.
    virtual void revealFiles(const QList<QUrl> &files, Completion completion = {});

    /// The browser the program uses: the installed one, else the D-Bus one.
    static HBFileBrowser *sharedBrowser();
    /// Installs a browser (not taken over; when it is destroyed the default returns).
    static void setSharedBrowser(HBFileBrowser *browser);

    /// The file-manager service, its object and interface.
    static QString serviceName();

private:
    /// The fallback: the first file's folder opened by the default handler.
    static bool openContainingFolder(const QList<QUrl> &files);
};
