// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "HBChangeSet.h"

#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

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
///   program tell the user once. So is a file that fails SQLite's quick check (damage), and
///   a missing or empty file while the storage folder beside it still holds files.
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
    /// file waits for it and takes a sound verdict instead of checking again, provided the
    /// file is still the one that was checked; any other outcome (damage, a check that could
    /// not run, a file changed since) makes setup() check as it always does. A check already
    /// started and not yet taken is replaced.
    /// A file that Kelvora sealed at its last clean exit (seal()) and that is still exactly
    /// as it was left is not read at all, while the last check of every page is recent.
    static void beginIntegrityCheck(const QString &path = QString());

    /// Opens the store at `path` (empty: HBPaths::storeFile()), creating or migrating its
    /// tables; a store already open is closed first. False when the file could not be used
    /// and the store runs in memory instead.
    bool setup(const QString &path = QString());
    /// Closes the store and destroys the default context with its objects. Contexts from
    /// newContext() must be gone by then.
    void close();
    bool isOpen() const;
    /// At a clean exit, after the last save: writes every change into the file itself and
    /// seals it (HBStoreSeal), so that the next launch need not check every page of a file
    /// nobody touched since. The store stays open. False, and no seal, when the store runs
    /// in memory or another connection keeps the log in use; a later write to the file
    /// breaks the seal by itself.
    bool seal();

    /// The file in use (also when it failed and the store runs in memory).
    QString path() const;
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

    /// Gives back the pages the store's own connections (the default context's and the
    /// one for queries from any thread) keep cached from earlier reads, such as the whole
    /// list read at start; they are read again when needed. Safe on any thread.
    void releaseCachedMemory();

Q_SIGNALS:
    /// A context committed a save (emitted on the saving thread). `source` identifies the
    /// context, so that it can skip its own changes.
    void contextDidSave(const HBChangeSet &changes, quintptr source);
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
    void makeDefaultContext(std::shared_ptr<HBSqliteConnection> connection);

    mutable QMutex m_mutex;
    QString m_path;
    bool m_open = false;
    bool m_inMemory = false;
    QString m_openErrorMessage;
    /// When every page of the open file was last checked, in seconds since the epoch.
    qint64 m_checkedAt = 0;
    /// In memory every context shares this one connection (a second connection to ":memory:"
    /// would be another database); its lock serialises them.
    std::shared_ptr<HBSqliteConnection> m_memoryConnection;
    std::shared_ptr<HBSqliteConnection> m_queryConnection;
    std::unique_ptr<HBObjectContext> m_defaultContext;
};
