// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "HBFetchRequest.h"
#include "HBFileResolution.h"
#include "HBItemLink.h"
#include "HBManagedObject.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

class PasteboardItem;

/// One file that stands for an item: a file the user dropped (not removable, with a
/// bookmark) or one Kelvora wrote into its storage folder (removable with the item).
class PasteboardFile : public HBManagedObject
{
    Q_OBJECT

public:
    /// Stored fields, in column order.
    enum Field { BookmarkDataField, IsRemovableField, PathField, IsAliasField, ItemField };

    /// A new, unsaved record in `context` (nullptr: the default context); removable, no alias.
    static PasteboardFile *create(HBObjectContext *context = nullptr);
    /// A request for all file records.
    static HBFetchRequest fetchRequest();
    ~PasteboardFile() override;

    QByteArray bookmarkData() const { return m_bookmarkData; }
    void setBookmarkData(const QByteArray &bookmarkData);
    bool isRemovable() const { return m_isRemovable; }
    void setIsRemovable(bool isRemovable);
    QString path() const { return m_path; }
    /// Stores `path`, renews the watch on the file (records of the main thread's context
    /// are followed when their file moves, HBFileCoordinator), then, when `resolveAlias`, a
    /// symbolic link is replaced by the file it points to (isAlias set). Every path given
    /// to a record goes through here.
    void setPath(const QString &path, bool resolveAlias = true);
    bool isAlias() const { return m_isAlias; }
    void setIsAlias(bool isAlias);

    /// The owning item (inverse of PasteboardItem::files()).
    PasteboardItem *item() const;
    /// Moves the record to `item`'s files (nullptr: detaches it).
    void setItem(PasteboardItem *item);

    /// In memory: whether the record watches its file for moves.
    bool listenerAdded() const { return m_listenerAdded; }
    void setListenerAdded(bool listenerAdded) { m_listenerAdded = listenerAdded; }

    /// When the path names a symbolic link that leads to a file, the path becomes that file
    /// and isAlias is set; otherwise (no link, a dangling one) nothing changes.
    void resolveAliasURLIfNeeded();
    /// The file a symbolic link at `path` leads to (through any chain of links); empty when
    /// `path` is no link or the link leads nowhere.
    static QString resolveAliasURL(const QString &path);
    /// Registers the record with the coordinator under its current path (records of the
    /// main thread's context only; others are never followed).
    void addFileListenerIfNeeded();
    /// The file was renamed or moved to `url`: the path follows, the item's file
    /// representations are rewritten (updateItemData()) and saved. A record that is
    /// deleted only ends its registration.
    void presentedItemDidMoveToURL(const QUrl &url);
    /// Rewrites the owning item's representations that name the file (its types and its
    /// main type) to name the record's path: the file list (in a list of several files only
    /// the entry `oldPath`), a URL list's entries that name `oldPath` (web addresses stay),
    /// the file URL. The title stays. Saves the record's context.
    void updateItemData(const QString &oldPath = QString());

    /// In memory: the file was not found where the record says, nor by its bookmark.
    bool isMissing() const;

    using Resolution = HBFileResolution;
    /// The user's file, found now: for a record with a bookmark, the bookmarked file at its
    /// path, else by its identity in the folder it was bookmarked in or the one it was last
    /// seen in (a file moved while Kelvora was not running); a file found elsewhere becomes
    /// the record's path (representations rewritten, saved, bookmark renewed). A file that
    /// is replaced under its name (a new copy saved over it) counts as found. A record
    /// without a bookmark (Kelvora's own file) is found at its path. A file not found marks
    /// the record missing, and one found clears that. Call it whenever the user's file is
    /// needed: dragging it out, revealing, opening, previewing.
    /// A file that is not at its path is looked for in the folders: for a record the
    /// coordinator follows (the shelf's), on another thread, while this waits for the answer
    /// with the event loop running (user input held back), so that the shelf never stops
    /// for a folder of thousands of entries; a search already running for it is waited for.
    Resolution resolveFile();
    /// Takes what a bookmark's resolution found (FileBookmark::resolve) as resolveFile() does
    /// with it: a file found elsewhere becomes the record's path, a file under the record's
    /// name counts as found, nothing found marks the record missing.
    Resolution applyResolution(const QString &foundPath, bool stale, const QString &error);

protected:
    void awakeFromFetch() override;
    void awakeFromInsert() override;
    void prepareForDeletion() override;
    QVariant primitiveValue(int field) const override;
    void setPrimitiveValue(int field, const QVariant &value) override;
    HBManagedObject *relatedObjectForField(int field) const override;
    HBManagedObject *owner() const override;

private:
    /// Queues a checked save of the record's context, for changes learnt while reading.
    void saveLater(const char *what);
    friend class HBObjectContext;
    explicit PasteboardFile(HBObjectContext *context);
    /// Follows the file to `newPath`: path, bookmark, representations, save.
    void moveTo(const QString &newPath);
    /// Only records of the main thread's context are followed.
    bool isFollowed() const;
    /// The folder the stored path is relative to, for the written files (HBStoredPath).
    QString dataFolder() const;

    QByteArray m_bookmarkData;
    QString m_path;
    bool m_isRemovable = true;
    bool m_isAlias = false;
    bool m_listenerAdded = false;
    /// Set while resolveFile() runs: what it changes is saved after it (saveLater()).
    bool m_savesLater = false;
    mutable HBItemLink m_item;
};
