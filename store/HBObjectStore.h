// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "HBChangeSet.h"

#include <QList>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

class HBObjectContext;
class HBSqliteConnection;

/// The item store: the SQLite file "Harbrook.sqlite" (tables PasteboardItem, PasteboardType,
/// PasteboardFile, schema version in PRAGMA user_version, WAL journal) and the contexts
/// that read and write it.
///
/// - setup() opens it once at launch; defaultContext() is the main thread's context, which
///   the user interface shares; newContext() gives a thread a context of its own, on its own
///   connection, whose saves the default context merges (see HBObjectContext).
/// - A file that can't be opened or migrated (not a database, written by a newer Kelvora,
///   tables of another shape) is never written, moved or deleted: the store then runs on an
///   empty database in memory, logs one line, and openError() / openErrorMessage() let the
///   program tell the user once. So is a file that fails SQLite's quick check (damage), a
///   file that is not a regular file, and a missing or empty file while the storage folder
///   beside it still holds files.
/// - Every page of the file is checked at every launch, before anything is written to it:
///   nothing that can be seen from outside (sizes, times) proves that a file is as it was
///   left. When the check begun at launch (beginIntegrityCheck()) has not finished by the
///   time setup() runs, the file is opened for reading and every save waits for the verdict
///   (see verdict()); the main thread's saves meanwhile fail as busy, as for a locked store.
/// - Damage found later (SQLite reports the file corrupt or not a database on any
///   connection), or by a check still running when the store opened, makes the store
///   damaged: nothing is written to the file again, saves fail, lookups answer "unknown",
///   and damaged() tells the program once.
/// - The main thread's connection waits at most a few milliseconds for a store another
///   connection holds locked; its save then fails with a busy code (HBObjectContext::isBusy)
///   instead of blocking the user interface, and the caller may try again later. Worker
///   connections wait up to five seconds.
class HBObjectStore : public QObject
{
    Q_OBJECT

public:
    explicit HBObjectStore(QObject *parent = nullptr);
    ~HBObjectStore() override;

    /// The program's store. Its first use should be on the main thread.
    static HBObjectStore *shared();

    /// Starts SQLite's quick check of the store file at `path` (empty: HBPaths::storeFile())
    /// on a thread of its own, so that it reads the file while the rest of the program
    /// starts. It only reads: the file is opened read-only and as unchanging, and only when
    /// no journal beside it holds changes the file itself lacks. A later setup() of the same
    /// file takes its verdict instead of checking again, provided the file is still the one
    /// that was checked; when the check has not finished by then, setup() opens the file
    /// without writing and the store's writes wait for the verdict. A check already started
    /// and not yet taken is replaced.
    static void beginIntegrityCheck(const QString &path = QString());

    /// Whether the open file may be written.
    enum class Verdict {
        /// Checked and found sound, or the store runs in memory.
        Sound,
        /// The check begun at launch is still reading the file: nothing is written yet.
        Checking,
        /// The file is damaged: nothing is written to it again.
        Damaged,
    };
    Verdict verdict() const;
    /// Waits up to `timeout` for the check of the open file to end and answers the verdict
    /// then. Safe on any thread; the main thread should not wait long.
    Verdict waitForVerdict(std::chrono::milliseconds timeout);
    /// Called where SQLite answered that the file is corrupt or not a database
    /// (SQLITE_CORRUPT, SQLITE_NOTADB; other codes are ignored): the store turns damaged.
    /// Safe on any thread.
    void noteFailure(int sqliteCode, const QString &what);
    /// Whether adds are kept: false while the store runs in memory or is damaged.
    bool keepsItems() const;
    /// A sentence for the user on why nothing is kept; empty while items are kept.
    QString notKeptMessage() const;

    /// Opens the store at `path` (empty: HBPaths::storeFile()), creating or migrating its
    /// tables; a store already open is closed first. False when the file could not be used
    /// and the store runs in memory instead.
    bool setup(const QString &path = QString());
    /// Closes the store and destroys the default context with its objects. Contexts from
    /// newContext() must be gone by then.
    void close();
    bool isOpen() const;
    /// At a clean exit, after the last save: writes every change into the file itself and
    /// empties the log, so that the file alone is the store (for copies and backups) and the
    /// next launch's check can read it without a journal. The store stays open. False when
    /// the store runs in memory, is damaged or not yet checked, or another connection keeps
    /// the log in use.
    bool seal();

    /// The file in use (also when it failed and the store runs in memory).
    QString path() const;
    /// The folder of the store file, which the records of written files are relative to
    /// (HBStoredPath).
    QString dataFolder() const;
    /// Whether the store runs on an empty in-memory database because the file failed.
    bool openError() const;
    /// A sentence for the user about the failure; empty when there was none.
    QString openErrorMessage() const;

    /// The main thread's context; sets the store up with the default file if nobody did.
    HBObjectContext *defaultContext();
    /// A new context for the calling thread, on a connection of its own. Bring objects in
    /// with HBObjectContext::objectWithID(); its saves reach the default context's objects.
    std::unique_ptr<HBObjectContext> newContext();

    /// Row ids of the file records whose `path` equals `path`, as saved. Safe on any thread.
    /// nullopt when the store could not be read (closed, damaged, locked): never "none".
    std::optional<QList<qint64>> fileIDsWithPath(const QString &path);
    /// The absolute path of every file record, as saved, read by a scan of the records themselves
    /// rather than through the index on paths, which a damaged page can empty without
    /// SQLite's quick check noticing. The one lookup that decides whether a file of the
    /// storage folder is still wanted. Safe on any thread. nullopt when any part of the read
    /// failed (closed, in memory, damaged, locked): never "none".
    std::optional<QSet<QString>> referencedFilePaths();

    /// Gives back the pages the store's own connections (the default context's and the
    /// one for queries from any thread) keep cached from earlier reads, such as the whole
    /// list read at start; they are read again when needed. Safe on any thread.
    void releaseCachedMemory();

Q_SIGNALS:
    /// A context committed a save (emitted on the saving thread). `source` identifies the
    /// context, so that it can skip its own changes.
    void contextDidSave(const HBChangeSet &changes, quintptr source);
    /// The open file was found damaged (emitted once per opening, on the store's thread,
    /// the main thread). `message` is for the user.
    void damaged(const QString &message);
    /// setup() is upgrading a file written by an older Kelvora and has taken longer than half
    /// a second: `done` runs from 0 towards 1 (an estimate), and is 1 once when the upgrade is
    /// over. Emitted on the thread that runs setup(), from inside it, while the store is not
    /// yet usable: a receiver may show and repaint a window, but must not use the store.
    void upgradeProgress(double done);

private:
    bool openFile(QString *error, bool *filesWithoutStore);
    /// The folder of the items' written files beside the store file.
    QString storageFolder() const;
    void openInMemory();
    std::shared_ptr<HBSqliteConnection> openConnection(QString *error) const;
    /// The connection for answers about files on disk, and the data folder stored paths are
    /// relative to; null when the file is not known sound (not yet checked on the main
    /// thread, damaged, in memory, closed): then nothing may be read as "not named".
    std::shared_ptr<HBSqliteConnection> soundQueryConnection(QString *dataFolder);
    void makeDefaultContext(std::shared_ptr<HBSqliteConnection> connection);
    /// Ends the check that still runs for the open file, if any.
    void joinVerdictWaiter();
    void settleVerdict(bool sound, const QString &damage);

    mutable QMutex m_mutex;
    QString m_path;
    QString m_dataFolder;
    bool m_open = false;
    bool m_inMemory = false;
    QString m_openErrorMessage;
    /// In memory every context shares this one connection (a second connection to ":memory:"
    /// would be another database); its lock serialises them.
    std::shared_ptr<HBSqliteConnection> m_memoryConnection;
    std::shared_ptr<HBSqliteConnection> m_queryConnection;
    std::unique_ptr<HBObjectContext> m_defaultContext;

    /// The verdict and what waits for it; apart from m_mutex, which is held while a context
    /// is made and must not wait for a check.
    mutable std::mutex m_verdictMutex;
    std::condition_variable m_verdictChanged;
    Verdict m_verdict = Verdict::Sound;
    QString m_damage;
    /// Waits for a check begun at launch that had not ended when the file was opened.
    std::thread m_verdictWaiter;
};
