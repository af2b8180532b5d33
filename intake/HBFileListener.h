// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class HBFolderWatcher;

/// Waits for the files another program promised to write into a folder: once a file of
/// every expected name has been seen there, the completion runs, once, on the main thread
/// (queued). Files already in the folder when listening starts count at once; later ones
/// count when they are complete in the folder (closed after writing, or renamed into
/// place; a folder or a symbolic link once it exists), as inotify reports them
/// (HBFolderWatcher), so the completion never meets a file half written. Names in
/// subfolders do not count.
///
/// Listening keeps the listener alive, whoever else holds it, until it completes; a
/// promise that never completes keeps its listener for the life of the process. Main
/// thread only.
class HBFileListener : public QObject, public std::enable_shared_from_this<HBFileListener>
{
    Q_OBJECT
public:
    /// Receives true: every expected name was seen.
    using CompletionBlock = std::function<void(bool)>;

    /// Made shared, as listening keeps a reference to it.
    static std::shared_ptr<HBFileListener> create();
    ~HBFileListener() override;

    /// Starts watching `folder` for `names`. A folder that cannot be watched is still
    /// scanned once, so files already there count.
    void listenForFileCreationInFolder(const QString &folder, const QStringList &names);

    /// Counts `name` as seen when it is expected; completes when it was the last one.
    void addCompletedFile(const QString &name);

    QString directory() const { return m_directory; }
    QSet<QString> fileNames() const { return m_fileNames; }
    QSet<QString> completedFileNames() const { return m_completedFileNames; }
    void setCompletionBlock(CompletionBlock block) { m_completionBlock = std::move(block); }
    /// Whether it still listens (neither complete nor never started).
    bool isListening() const;

    /// How many listeners wait for their files now.
    static int listeningCount();

private:
    HBFileListener();
    void complete();

    QString m_directory;
    QSet<QString> m_fileNames;
    QSet<QString> m_completedFileNames;
    CompletionBlock m_completionBlock;
    std::unique_ptr<HBFolderWatcher> m_watcher;
    bool m_completing = false;
};
