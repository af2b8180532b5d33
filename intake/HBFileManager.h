// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "HBObjectID.h"

#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>

class NVHTTPRequest;
class Pasteboard;
class PasteboardFile;
class PasteboardItem;
class QThread;

/// Gives every item real files, so that it can be dragged out as files: references to the
/// user's own files, or the item's content written into the storage folder ("Kelvora
/// Files"), each file alone in a folder named by a new upper-case UUID.
///
/// All materialisation and clean-up run on one worker thread, "com.norvale.filemaker", one
/// job at a time in the order they were queued, so that a clean-up never sees a file that
/// is written but not yet recorded. Each materialisation works on an object context of its
/// own and reaches the main thread's objects through its save; then, on the main thread,
/// the item's iconIsPending is cleared, the completion runs and "HB.icon.changed" is posted.
///
/// Files are written atomically (a temporary file renamed into place) and recorded only
/// once complete; a write that fails records nothing, leaves no folder behind and tells
/// nobody.
class HBFileManager : public QObject
{
    Q_OBJECT

public:
    using Completion = std::function<void()>;
    /// Told whether the item's files are recorded: false when the store refused the save
    /// of its file records (the files written for it are removed again) or keeps nothing.
    using Recorded = std::function<void(bool recorded)>;

    /// The shared manager, made on first use, which must be on the main thread.
    static HBFileManager &sharedManager();
    ~HBFileManager() override;

    /// Queues the materialisation of a saved item of the default context and returns at
    /// once. An unsaved item is saved first, since the worker finds it by its stored id.
    /// `pasteboard` is accepted and not consulted. `completion`, if any, runs on the main
    /// thread once the item's files are recorded and merged into the default context.
    void makeFileForItemIfNeeded(
        PasteboardItem *item, const Pasteboard *pasteboard = nullptr, Completion completion = {});
    /// The same, with `recorded` told (on the main thread, once the records are merged)
    /// whether the item's file records were saved: the answer an add gives its caller.
    void makeFileForItemIfNeeded(PasteboardItem *item, const Pasteboard *pasteboard, Recorded recorded);

    /// Why a clean-up runs: routinely (at start), or right after the user removed items,
    /// when many files going at once is what the user asked for.
    enum class CleanupOrigin { Routine, UserRemovedItems };

    /// Queues the clean-up of the storage folder. `completion`, if any, runs on the main
    /// thread afterwards.
    ///
    /// A file no file record names (nor a folder above it) is not deleted at once: it is
    /// moved into the hidden holding folder (".deleted/<time>/" in the storage folder, the
    /// same relative path below it), where it stays for seven days; a file a record names
    /// that is missing but held there is put back first. The records are read by a scan
    /// of their table, never through an index; a read that fails in any way keeps every
    /// file, and so does a store running in memory. A routine clean-up that would move more
    /// than a small share of the folder's files stops without moving any: something is
    /// wrong with what the store says, and cleanupStopped() tells the user once.
    void cleanup(Completion completion = {}, CleanupOrigin origin = CleanupOrigin::Routine);

    /// The hidden folder inside the storage folder that holds removed files for a while.
    static QString holdingPath();

    /// Queues, for the launch, the writing of what an earlier run saved but never wrote
    /// (ended between an item's save and its file): items made from pictures or written
    /// representations with no file record, or whose written file in the storage folder is
    /// gone (that record and the file list naming it are dropped first). References to the
    /// user's own files are left as they are. `completion` runs on the main thread after.
    void recoverUnwrittenItems(Completion completion = {});

    /// Queues, for the launch, the file records of items whose files were dropped or handed
    /// over but never recorded (the program ended between an item's save and the recording
    /// of its files): an item without any file record whose main representation is a list
    /// of files gets a record of each file in that list, as its drop would have made.
    /// Queued before the clean-up, so that no file such an item names counts as
    /// unreferenced. `completion` runs on the main thread after.
    void recoverFileReferences(Completion completion = {});

    /// Ends the worker after the job it is running; queued jobs are dropped. For the end
    /// of the program, so that a file being written is finished and recorded.
    void shutdown();

    /// The materialisation itself, first rule that applies: pictures, links offered with a
    /// file promise, written representations (text, HTML, PDF, rich text, colour), the
    /// user's files. Runs on the worker thread with an item of a worker context; the caller
    /// saves.
    void actuallyMakeFileForItemIfNeeded(PasteboardItem *item);
    /// For a link main type (links with titles, URL lists): writes or downloads the link's
    /// file and answers true; false for any other main type, and for a URL list whose first
    /// address is not on the web (a local file is never copied: it was not dropped).
    bool makeFileWithItem(PasteboardItem *item);
    /// Writes the item's first link and title as a web location file (".webloc").
    void makeWebLocFileWithItem(PasteboardItem *item);
    /// Writes the item's picture of `type`, named by its title, and records it.
    void makeImageDataWithItem(PasteboardItem *item, const QString &type);
    /// Downloads `url` as the item's file. The result arrives later on the worker thread
    /// and is recorded through a context of its own; then, on the main thread, the item's
    /// icon is updated (or, on failure, its pending state cleared and the change posted).
    /// Only http and https addresses are fetched; anything else is ignored.
    void generateThumbnailWithURL(const QUrl &url, PasteboardItem *item);

    /// A new file record for `path` in the item's context, not yet added to its files. A
    /// symbolic link is recorded as the file it points to (isAlias set), and the item's
    /// file-name, URL and file-URL representations are rewritten to name the record's path.
    /// An item without a file-name representation gets one, which becomes its main type.
    PasteboardFile *pasteboardFileWithPath(const QString &path, PasteboardItem *item);
    /// Whether one of the item's types is a file-name list (NSFilenamesPboardType).
    static bool itemHasFileURL(const PasteboardItem *item);
    /// The strings of a property-list array, trimmed, empty ones dropped.
    static QStringList filesFromData(const QByteArray &data);
    /// The file-name extension of a picture type (a MIME picture type, a public.* picture
    /// identifier or NSTIFFPboardType); empty for other types.
    static QString extensionFromType(const QString &type);
    /// The extension for encoded picture bytes, read from their signature; empty when the
    /// format is not recognised.
    static QString extensionFromImageData(const QByteArray &data);
    /// The file name made from a title: line breaks and / \ ? % * | " < > removed, the
    /// extension appended unless the title already ends in it, cut to the file system's 255
    /// bytes. Empty when nothing is left of the title.
    static QString fileNameForTitle(const QString &title, const QString &extension);

    /// Full path of a file to write, in a new folder that this creates: named by the item's
    /// title when `useTitleName` (falling back to a UUID name), else by a new UUID. Empty
    /// when the folder can't be made.
    QString uniqueFileNameWithExtension(
        const QString &extension, PasteboardItem *item, bool useTitleName = true);
    /// A new, created folder in the storage folder, named by a new upper-case UUID; empty
    /// when it can't be made.
    QString uniqueFolderName();
    /// The storage folder, created when missing.
    static QString basePath();

    /// A new folder as uniqueFolderName() makes it, which the clean-up leaves alone, empty
    /// or not, until releaseFolder(): for files a promise's source writes, which have no
    /// record until they are all there. Safe on any thread.
    QString reserveFolder();
    /// The clean-up may look at `folder` again (its files are recorded, or given up).
    void releaseFolder(const QString &folder);
    /// The folders reserved now.
    QStringList reservedFolders() const;

    /// The link download most recently started; null when none runs.
    std::shared_ptr<NVHTTPRequest> downloadRequest() const;
    /// The time-out of downloads started from now on (120 seconds by default).
    void setDownloadTimeoutInterval(double seconds);

Q_SIGNALS:
    /// A routine clean-up found too many files unreferenced and removed none (emitted on
    /// the main thread, once per run of the program): `message` is for the user.
    void cleanupStopped(const QString &message);

private:
    HBFileManager();

    void enqueue(std::function<void()> job);
    void onMainThread(std::function<void()> step);
    /// Writes `bytes` atomically to `path` (in a folder from uniqueFileNameWithExtension());
    /// on failure removes the folder when empty. Remembers the path for the running job.
    bool writeFile(const QString &path, const QByteArray &bytes);
    /// Writes, records and adds a file in one step; false when the write failed.
    bool writeAndRecord(PasteboardItem *item, const QString &path, const QByteArray &bytes);
    QString pathForNewFile(const QString &extension, const QString &title, bool useTitleName);
    void startDownload(const QUrl &url, const HBObjectID &itemId, const QString &title);
    void cleanupNow(CleanupOrigin origin);
    /// Puts back from the holding folder every missing file that `referenced` names, and
    /// drops what has been held for longer than the holding time.
    void restoreHeldFiles(const QSet<QString> &referenced);
    void materialiseNow(const HBObjectID &id, QPointer<PasteboardItem> original, Recorded recorded);
    QList<HBObjectID> prepareUnwrittenItems();
    void recordUnrecordedFiles();
    /// Records the user's files of a file list as the item's, where they are.
    void recordUsersFiles(PasteboardItem *item, const QByteArray &fileList);
    static bool writesContentFromRepresentations(const PasteboardItem *item);

    QThread *m_thread = nullptr;
    QObject *m_worker = nullptr;

    /// What the running materialisation wrote (worker thread only): removed again when its
    /// save fails, so that no unrecorded file outlives it.
    QStringList m_jobWritten;
    /// The picture the running materialisation wrote, for the item's icon.
    QString m_jobIconFile;

    mutable QMutex m_mutex;
    std::shared_ptr<NVHTTPRequest> m_downloadRequest;
    double m_downloadTimeout;
    /// Folders of pending promises (reserveFolder()), under m_mutex.
    QSet<QString> m_reservedFolders;
    /// Whether the user was told of a stopped clean-up (worker thread only).
    bool m_toldCleanupStopped = false;
};
