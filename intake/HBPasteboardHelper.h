// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QClipboard>
#include <QDeadlineTimer>
#include <QList>
#include <QPointer>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class HBDraggingInfo;
class HBFileListener;
class HBObjectContext;
class Pasteboard;
class PasteboardItem;

/// The one gate through which outside content becomes shelf items: drops on the shelf
/// and on the drop-only window, the clipboard and the primary selection, files handed
/// over from outside. It chooses an item's main representation, keeps every other
/// representation the pasteboard offers, names, dates and places the item, saves it in
/// the store's default context and queues the writing of its files.
///
/// Main thread only. Content is read and the item made during the call; a save that meets
/// a store another program holds locked is retried later (saveNewItem()), so postSave and
/// the outcome may run after the call has returned.
class HBPasteboardHelper
{
public:
    /// Receives the new item. Pre-save: the item is complete in memory, not yet saved.
    /// Post-save: it is saved and its files are queued. Either may be empty.
    using ItemCallback = std::function<void(PasteboardItem *item)>;
    /// Told once whether an item's file records were saved.
    using Recorded = std::function<void(bool recorded)>;
    /// Queues the writing of an item's files (the file manager's makeFileForItemIfNeeded).
    /// `pasteboard` is the one the item came from, or nullptr for items made from file
    /// paths; it is valid only during the call, so whatever is needed later is copied.
    /// `recorded` must be called once, now or later: the add's outcome waits for it.
    using FileMaker
        = std::function<void(PasteboardItem *item, const Pasteboard *pasteboard, const Recorded &recorded)>;
    /// Takes a drop whose main type is a files promise; true when it made a (pending) item.
    using PromisedFilesHandler = std::function<bool(
        const HBDraggingInfo *info, const ItemCallback &preSave, const ItemCallback &postSave)>;
    /// Names a platform pasteboard; the intake asks it for "itunes" when a pasteboard
    /// offers nothing acceptable.
    using PasteboardLookup = std::function<Pasteboard *(const QString &name)>;
    /// Tells the user why content was refused (the message is ready to show).
    using RefusalHandler = std::function<void(const QString &message)>;
    /// The final answer of an add, run once: true when its items and their file records are
    /// saved (after postSave ran), false when they were not all kept. It runs later than
    /// the call, once the file maker has answered, or before the call returns when the
    /// answer is known then.
    using Outcome = std::function<void(bool added)>;
    /// Told once whether a new item was saved; on false the item has left its context.
    using SaveDone = std::function<void(PasteboardItem *item, bool saved)>;

    /// The most one drop, clipboard or selection may bring in: the bytes of every
    /// representation kept, each distinct large one counted once. More is refused.
    static constexpr qint64 DefaultMaximumIntakeSize = qint64(256) << 20;
    /// From this size on, a representation whose bytes another kept one already holds
    /// (one text offered as several formats) is stored once: as the main representation
    /// when it is of the main type, else not at all, as the kept one carries the same
    /// content for a drag out.
    static constexpr qsizetype LargeRepresentationSize = qsizetype(1) << 20;
    /// How long a new item waits for a store another program holds locked before it is
    /// refused with a message.
    static constexpr std::chrono::milliseconds DefaultBusyDeadline{5000};
    /// How often a waiting save tries again. Each try blocks the main thread at most the
    /// main connection's busy time-out (well under a frame).
    static constexpr std::chrono::milliseconds BusyRetryInterval{40};

    /// The shared helper, made on first use.
    static HBPasteboardHelper &sharedHelper();

    /// The types a main representation is chosen from, highest priority first.
    static const QStringList &acceptedTypes();
    /// The types the shelf list takes in drops, in registration order (14).
    static const QStringList &shelfDropTypes();
    /// The types the drop-only window takes in drops, in registration order (12).
    static const QStringList &dropWindowDropTypes();

    /// Whether the pasteboard (or, failing that, the "itunes" pasteboard) offers an
    /// accepted type. A null pasteboard offers nothing.
    bool pasteboardHasDroppableItems(const Pasteboard *pasteboard) const;

    /// Makes items from a pasteboard: a promise drop goes to the promise path (and, when no
    /// promised file can be had, to the next accepted type the drop offers);
    /// file names with combineIntoStacks off make one item per file; anything else one
    /// item with every representation. False, with nothing created and no callback run,
    /// when nothing acceptable is offered, the chosen type has no data, a file list is
    /// empty, or the content is larger than maximumIntakeSize() (then the refusal handler
    /// says so); false as well when the store refused the save (the item is removed again
    /// and postSave does not run). True when the item is saved or waits for a locked store
    /// (see saveNewItem()); `outcome` gives the final answer in every case. `info` is the
    /// drag when there is one.
    bool acceptDrop(const Pasteboard *pasteboard, const HBDraggingInfo *info = nullptr,
        const ItemCallback &preSave = {}, const ItemCallback &postSave = {}, const Outcome &outcome = {});

    /// One item per path, in order, each titled by its file name, dated now and placed
    /// last. A path no item can be made for is skipped. All the items are saved together,
    /// in one transaction (saveNewItems()): preSave runs for each item in order before the
    /// save, then the files and postSave of each item in order after it. False when the
    /// store refused the save: every item of the call is removed again. The outcome is true
    /// when every item made was saved.
    bool addItemsWithFilePaths(const QStringList &paths, const ItemCallback &preSave = {},
        const ItemCallback &postSave = {}, const Outcome &outcome = {});

    /// The promise path (or the promised-files handler, when one is set). The drop's files
    /// are asked for into a new folder of the storage folder; the item, titled by the
    /// promised name (or "N files"), pending and without representations, is saved at
    /// once, and a file listener (fileListener()) waits for the files. Once the promised
    /// files are there, the item gets a file-name list of those that are readable, a file
    /// record for each, and its icon from the first one. False, with nothing created, when
    /// there is no drag, the folder cannot be made or the drag's source promises no file
    /// (a failed transfer): an item without a name that never gets files helps nobody.
    /// (acceptDrop() then takes the drop's next accepted type, if it offers one.) The item
    /// is titled by the files that actually arrive (HBFileListener::arrivedFiles()); its
    /// save waits for a locked store as an add does, and a save that fails for good is told
    /// through the refusal handler. A promise of which nothing arrives within the listener's
    /// time-out loses its empty item, and the user is told.
    bool handlePromisedFilesWithInfo(const HBDraggingInfo *info, const ItemCallback &preSave = {},
        const ItemCallback &postSave = {}, const Outcome &outcome = {});

    /// Adds what the clipboard (QClipboard::Clipboard) or the X11 primary selection
    /// (QClipboard::Selection: the text just selected anywhere) holds, as "Add from
    /// clipboard" does. False when it holds nothing acceptable or the platform has no
    /// such selection.
    bool addFromClipboard(QClipboard::Mode mode, const ItemCallback &preSave = {},
        const ItemCallback &postSave = {}, const Outcome &outcome = {});

    /// Saves the store's default context, which holds the new, unsaved `item`, and runs
    /// `done` once with the answer. When another program holds the store locked, the item
    /// stays (listed, unsaved) and the save is tried again every BusyRetryInterval, never
    /// blocking the main thread longer than one try, until it commits or busyDeadline()
    /// passes; then the item leaves the context, lists reload (HB.didAddItem), the refusal
    /// handler tells the user and `done` answers false. New items saved meanwhile wait
    /// behind the first and are saved with it, in the order they came. Any other failure
    /// (full disk, damage) takes the item out at once. False when the save failed at once.
    bool saveNewItem(PasteboardItem *item, SaveDone done);
    /// saveNewItem() for several new items of the default context at once: one transaction
    /// commits them all or none, and `done` runs once per item, in the list's order, with
    /// the same answer for all. While the store is locked they wait as one would.
    bool saveNewItems(const QList<PasteboardItem *> &items, const SaveDone &done);
    /// Whether a new item waits for a locked store.
    bool hasPendingSaves() const { return !m_pendingSaves.isEmpty(); }

    /// Gives a new item the place after the current last item (`order` one above the
    /// highest there is), whatever was removed before: drops, the drop-only window's drops,
    /// the clipboard and promises.
    static void placeLast(PasteboardItem *item);
    /// Gives a new item the top place: `order` 0 and a date later than every other item of
    /// order 0, so the newest of them is listed first. Items handed over from outside (the
    /// command line, D-Bus, screenshots).
    static void placeFirst(PasteboardItem *item);

    /// The URL strings of the pasteboard's NSURLPboardType list, trimmed, empty ones left
    /// out; nullopt when it has no such list.
    static std::optional<QStringList> nv_fileStrings(const Pasteboard &pasteboard);

    /// Seams the program wires at start-up (and tests replace).
    void setFileMaker(FileMaker fileMaker) { m_fileMaker = std::move(fileMaker); }
    /// Replaces the promise path (tests); an empty handler restores it.
    void setPromisedFilesHandler(PromisedFilesHandler handler)
    {
        m_promisedFilesHandler = std::move(handler);
    }
    void setRefusalHandler(RefusalHandler handler) { m_refusalHandler = std::move(handler); }
    /// The listener of the most recent promise drop while it waits; null once any listener
    /// completed. A later drop replaces it without stopping the earlier listener.
    std::shared_ptr<HBFileListener> fileListener() const { return m_fileListener; }
    /// Tests lower the limit to show a refusal without hundreds of megabytes.
    void setMaximumIntakeSize(qint64 bytes) { m_maximumIntakeSize = bytes; }
    qint64 maximumIntakeSize() const { return m_maximumIntakeSize; }
    /// Tests shorten the wait for a locked store.
    void setBusyDeadline(std::chrono::milliseconds deadline) { m_busyDeadline = deadline; }
    std::chrono::milliseconds busyDeadline() const { return m_busyDeadline; }
    /// Default (also when given an empty function): HBMimePasteboard::pasteboardWithName,
    /// under which "itunes" names nothing.
    void setPasteboardLookup(PasteboardLookup lookup);

private:
    HBPasteboardHelper();

    /// The pasteboard that answers and the main type it offers; the pasteboard is null
    /// when neither the given one nor the fallback offers an accepted type.
    std::pair<const Pasteboard *, QString> chooseMainType(const Pasteboard *pasteboard) const;
    bool addSingleItem(const Pasteboard *pasteboard, const QString &mainType, const ItemCallback &preSave,
        const ItemCallback &postSave, const Outcome &outcome);
    /// The promise path; nullopt, with nothing created and `outcome` not run, when no
    /// promised file can be had.
    std::optional<bool> takePromisedFiles(const HBDraggingInfo *info, const ItemCallback &preSave,
        const ItemCallback &postSave, const Outcome &outcome);
    /// Fills a promise item with the files that arrived in `folder` (full paths), titles it
    /// by them and saves it (saveChanges()); a save that fails for good is told.
    void finishPromisedFiles(PasteboardItem *item, const QString &folder, const QStringList &arrived);
    /// A promise whose files never came: its empty item is removed, and the user told.
    void abandonPromise(PasteboardItem *item, const QString &folder, const QStringList &names);
    /// Saves the changes of items already saved, trying again while another program holds
    /// the store locked, until busyDeadline(); `done` gets the answer and SQLite's message.
    using SaveResult = std::function<void(bool saved, const QString &error)>;
    void saveChanges(HBObjectContext *context, SaveResult done);
    void trySaveChanges(
        const QPointer<HBObjectContext> &context, const QDeadlineTimer &deadline, SaveResult done);
    /// Tells the user that `size` bytes are more than the limit; always false.
    bool refuseTooLarge(qint64 size) const;
    /// Dates, places and saves a new item (saveNewItem()), then queues its files and runs
    /// postSave. When the save fails the item is taken out of the context again, nothing
    /// else runs, and the answer is false.
    bool finishItem(PasteboardItem *item, const Pasteboard *pasteboard, const ItemCallback &preSave,
        const ItemCallback &postSave, const Outcome &outcome);
    /// One try of the waiting saves: settles what committed, what expired and what failed.
    void retryPendingSaves();
    void scheduleRetry();

    struct PendingSave
    {
        QPointer<PasteboardItem> item;
        QDeadlineTimer deadline;
        SaveDone done;
    };

    FileMaker m_fileMaker;
    PromisedFilesHandler m_promisedFilesHandler;
    PasteboardLookup m_pasteboardLookup;
    RefusalHandler m_refusalHandler;
    qint64 m_maximumIntakeSize = DefaultMaximumIntakeSize;
    std::chrono::milliseconds m_busyDeadline = DefaultBusyDeadline;
    /// Items waiting for a locked store, oldest first.
    QList<PendingSave> m_pendingSaves;
    std::shared_ptr<HBFileListener> m_fileListener;
    bool m_retryScheduled = false;
};
