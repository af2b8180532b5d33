// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>

class HBFolderWatcher;

/// Waits for the files another program promised to write into a folder, and collects what
/// it actually wrote there. Files count when they are complete (closed after writing, or
/// renamed into place; a folder or a symbolic link once it exists), as inotify reports them
/// (HBFolderWatcher), so the completion never meets a file half written; files already in
/// the folder when listening starts count at once, and so do files in its subfolders.
///
/// The promise is complete when a file of every expected name has been seen (in the folder
/// or a subfolder of it), or, since sources do not always write the name they suggested
/// (an archive manager suggests a placeholder and writes the member under its own name),
/// when as many complete files as names were promised have arrived and stayed for
/// SettleInterval. arrivedFiles() then says what arrived. The completion runs once, on the
/// main thread (queued), with true; with false when timeout() passed and nothing arrived.
///
/// Listening keeps the listener alive, whoever else holds it, until it completes. Every
/// listener's watching shares the process's one inotify instance. Main thread only.
class HBFileListener : public QObject, public std::enable_shared_from_this<HBFileListener>
{
    Q_OBJECT
public:
    /// Receives true when files arrived, false when the time-out passed without any.
    using CompletionBlock = std::function<void(bool)>;

    /// How long a file of a name nobody promised must stay before it counts for the
    /// promise: a source that writes a temporary name and renames it into place has done
    /// so by then.
    static constexpr std::chrono::milliseconds SettleInterval{300};
    /// How long a promise waits for its files by default.
    static constexpr std::chrono::milliseconds DefaultTimeout{std::chrono::minutes(5)};

    /// Made shared, as listening keeps a reference to it.
    static std::shared_ptr<HBFileListener> create();
    ~HBFileListener() override;

    /// Starts watching `folder` for `names`. A folder that cannot be watched is still
    /// scanned once, so files already there count.
    void listenForFileCreationInFolder(const QString &folder, const QStringList &names);

    /// Counts `name` as seen when it is expected; completes when it was the last one.
    void addCompletedFile(const QString &name);

    QString directory() const { return m_directory; }
    QSet<QString> fileNames() const { return QSet<QString>(m_names.cbegin(), m_names.cend()); }
    QSet<QString> completedFileNames() const { return m_completedFileNames; }
    void setCompletionBlock(CompletionBlock block) { m_completionBlock = std::move(block); }
    /// Whether it still listens (neither complete nor never started).
    bool isListening() const;

    /// The full paths of the files that arrived and are still there: each expected name
    /// found in the folder, in the order promised; then, when some expected name is
    /// missing, every other complete file that arrived (in subfolders too), in the order
    /// they arrived.
    QStringList arrivedFiles() const;

    /// How long this promise waits (default DefaultTimeout); set before listening.
    void setTimeout(std::chrono::milliseconds timeout) { m_timeout = timeout; }
    std::chrono::milliseconds timeout() const { return m_timeout; }

    /// How many listeners wait for their files now.
    static int listeningCount();
    /// Tests shorten the time-out of listeners made from then on; zero restores the default.
    static void setDefaultTimeout(std::chrono::milliseconds timeout);

private:
    HBFileListener();
    /// A complete file or entry at `path` (anywhere below the folder).
    void arrived(const QString &path);
    /// Completes when enough files arrived.
    void settle();
    void finish(bool filesArrived);
    void complete(bool filesArrived);

    QString m_directory;
    QStringList m_names;
    QSet<QString> m_completedFileNames;
    /// Paths relative to the folder of the complete files that arrived, in order.
    QStringList m_arrived;
    CompletionBlock m_completionBlock;
    std::unique_ptr<HBFolderWatcher> m_watcher;
    QTimer m_settleTimer;
    QTimer m_timeoutTimer;
    std::chrono::milliseconds m_timeout;
    bool m_completing = false;
};
