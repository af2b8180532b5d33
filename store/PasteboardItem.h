// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "HBFetchRequest.h"
#include "HBFileResolution.h"
#include "HBManagedObject.h"

#include <QDateTime>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>

#include <functional>
#include <memory>

class Pasteboard;
class PasteboardFile;
class PasteboardType;

/// One shelf entry: its representations (types), its main representation, the files that
/// stand for it, and what the shelf shows (title, picture).
class PasteboardItem : public HBManagedObject
{
    Q_OBJECT

public:
    /// Stored fields, in column order.
    enum Field { DateField, ImagePathField, PathField, TitleField, OrderField, MainTypeField };

    /// A new, unsaved item in `context` (nullptr: the default context).
    static PasteboardItem *create(HBObjectContext *context = nullptr);
    /// A request for all items (the caller adds sort keys).
    static HBFetchRequest fetchRequest();
    /// A new unsaved item in the default context for files: one NSFilenamesPboardType
    /// representation (an XML property list of the paths) that is both its mainType and its
    /// only type, titled by the file name or "N files", no date, order 0. nullptr, with
    /// nothing left in the context, when the paths can't be serialised.
    static PasteboardItem *pasteboardItemWithFilePaths(const QStringList &paths);

    /// When the item was added; invalid for items made from file paths.
    QDateTime date() const;
    void setDate(const QDateTime &date);
    /// The saved thumbnail (a PNG in the thumbnails folder); empty when none.
    QString imagePath() const { return m_imagePath; }
    void setImagePath(const QString &imagePath);
    QString path() const { return m_path; }
    void setPath(const QString &path);
    QString title() const { return m_title; }
    void setTitle(const QString &title);
    /// Position in the shelf list (16 bits).
    qint16 order() const { return m_order; }
    /// Values beyond the 16-bit range saturate, so that items past the 32767th still sort
    /// after the others.
    void setOrder(int order);

    /// The principal representation; not necessarily one of types().
    PasteboardType *mainType() const;
    void setMainType(PasteboardType *mainType);
    /// Every representation kept for the item, in the order they were stored.
    QList<PasteboardType *> types() const;
    void addTypesObject(PasteboardType *type);
    void removeTypesObject(PasteboardType *type);
    /// The files that stand for the item.
    QList<PasteboardFile *> files() const;
    void addFilesObject(PasteboardFile *file);
    void removeFilesObject(PasteboardFile *file);

    /// The picture the shelf shows: the one kept in memory, else the saved thumbnail, read
    /// from its file on every call rather than kept (a long list would otherwise hold a
    /// full-size picture per item), else, once released, the picture made again on this
    /// thread and not kept.
    QImage iconImage() const;
    void setIconImage(const QImage &image);
    /// Lets go of the full-size picture kept in memory by an item without a saved thumbnail,
    /// for when whoever draws it keeps what it needs (the shelf's rows keep theirs at row
    /// size). iconImage() then makes it again, and loadIconIfNeeded() makes it again off the
    /// main thread (unsaved, the pending state left as it is) for a row that needs it anew.
    /// iconVersion() stays: what was drawn from the picture is still right. An item with a
    /// saved thumbnail keeps its picture: the thumbnail may hold another one.
    void releaseIconImage();
    /// The picture kept in memory, without reading a saved thumbnail; null when there is none.
    QImage iconImageInMemory() const { return m_iconImage ? *m_iconImage : QImage(); }
    /// The saved thumbnail that iconImage() reads while no picture is kept in memory; empty
    /// when it has none to read.
    QString iconImageFile() const;
    /// Changes (to a value no other item ever had) whenever what the shelf shows for the
    /// item may have changed: its picture, its saved thumbnail or its pending state. Lets a
    /// cache of drawn pictures tell a stale entry, even one left by a deleted item.
    quint64 iconVersion() const { return m_iconVersion; }
    /// In memory: a picture is being generated, so no second generation starts.
    bool isGeneratingIcon() const { return m_isGeneratingIcon; }
    void setIsGeneratingIcon(bool generating) { m_isGeneratingIcon = generating; }
    /// In memory: the real picture is still being produced; the shelf shows it as pending.
    bool iconIsPending() const { return m_iconIsPending; }
    void setIconIsPending(bool pending);

    /// Marks the item deleted in its context (with its representations and file records).
    /// Unless `ignoreFiles`, first removes its thumbnail and each removable file that still
    /// lies in the storage folder, with its folder when nothing else is left in it (a folder
    /// on a thread of its own); the user's own files, and written files the user moved
    /// elsewhere, are never touched, and removal errors are ignored. The caller saves.
    bool deleteEntityIgnoringFiles(bool ignoreFiles);
    /// deleteEntityIgnoringFiles(false).
    bool deleteEntity();
    /// What deleteEntityIgnoringFiles(false) removes from disk: the thumbnail and each
    /// removable file.
    struct OwnFiles
    {
        QString image;
        QStringList files;
    };
    /// The item's own files, for a caller that removes them only once its deletion is saved.
    OwnFiles ownFiles() const;
    /// Removes `files` as deleteEntityIgnoringFiles(false) does.
    static void removeOwnFiles(const OwnFiles &files);
    /// The start of the hidden name a removed folder of the storage folder takes while it
    /// is being removed.
    static constexpr QLatin1StringView RemovingPrefix{".removing-"};

    /// The data of the first representation in types() with this type name; null if none.
    QByteArray dataForType(const QString &type) const;
    /// That data as a property list (any format); invalid when absent or unreadable.
    QVariant propertyListForType(const QString &type) const;
    /// That data as UTF-8 text; a null string when absent or not valid UTF-8.
    QString stringForType(const QString &type) const;
    /// The strings of a property-list array, trimmed of spaces and tabs, empty ones dropped.
    static QStringList filesFromData(const QByteArray &data);
    /// One entry: its file name; otherwise "N files".
    static QString fileNamesFromData(const QByteArray &data);

    /// The file record a preview shows: any one of files(); nullptr when there is none.
    PasteboardFile *previewFile() const;
    /// The file URL of previewFile()'s path; empty when there is no file.
    QUrl previewItemURL() const;
    QString previewItemTitle() const { return m_title; }

    /// The user's file a command acts on (previewFile()), found where it is now
    /// (PasteboardFile::resolveFile(): a file moved while Kelvora was not running is found by
    /// its bookmark, and recorded there); an error when the item has no file or the file is
    /// gone. For reveal, open with and preview.
    HBFileResolution resolveUserFile();
    /// Each of the item's files found where it is now, in files() order.
    QList<HBFileResolution> resolveFiles();
    /// Whether a file of the item is known to be gone (the shelf shows it dimmed).
    bool hasMissingFile() const;
    /// Whether a file of the item is being looked for in its folders (the shelf shows it
    /// pending; HBFileCoordinator::searchForFile()).
    bool isSearchingForFile() const;

    /// Sets the title derived from a representation (ItemTitles::titleForType); `pasteboard`
    /// is the one the item comes from, when there is one.
    void updateTitleWithType(
        const QString &type, const QByteArray &data, const Pasteboard *pasteboard = nullptr);

    /// generateIconShouldSave(true).
    void generateIcon();
    /// Makes the item's picture from its main representation (its type and data), off the
    /// main thread; when one results it becomes iconImage() and, when `shouldSave`, the
    /// saved thumbnail.
    void generateIconShouldSave(bool shouldSave);
    /// An item read from the store gets its picture when it is first shown rather than at
    /// load: this reads nothing when it has a saved thumbnail (iconImageFile() is there to
    /// be read) and otherwise starts generating one, unsaved. Does nothing after the first
    /// call, or for an item that was not read from the store, unless its picture was
    /// released (releaseIconImage()): then it is made again.
    void loadIconIfNeeded();

    using PreviewCompletion = std::function<void(const QImage &image)>;
    /// Generates the picture for a representation on a thread of its own and calls
    /// `completion` on the main thread with it (null when there is none). While a
    /// generation for the item runs, a further request is answered at once with no picture.
    void generateImagePreviewForType(
        const QString &type, const QByteArray &data, PreviewCompletion completion);
    /// What a generation makes of a representation.
    struct Preview
    {
        QImage image;
        /// Only a stand-by could be made; the real picture is expected later.
        bool pending = false;
    };
    /// The picture rules; any thread. Changes no item (the caller applies `pending`).
    static Preview actuallyGenerateImagePreviewForType(const QString &type, const QByteArray &data);
    /// Writes `image` as a new PNG in the thumbnails folder, makes it the item's saved
    /// thumbnail, saves the item's context and posts "HB.icon.changed" on the main thread.
    /// The previous thumbnail file stays. An unsaved item's context is not saved here: the
    /// thumbnail is recorded with the item when its maker saves it.
    void saveIcon(const QImage &image);
    /// The item's real content has arrived as the file at `url`: its thumbnail, when one can
    /// be made, replaces the picture and the saved thumbnail (whose old file is removed);
    /// either way iconIsPending is cleared and "HB.icon.changed" posted on the main thread.
    /// Callable from any thread: the thumbnail is made off the main thread, the item changed
    /// on it.
    void updateIconWithURL(const QUrl &url);
    /// The thumbnail of a local file, at most 256 × 256; null when none can be made. Any
    /// thread.
    static QImage generateQuicklookIconWithURL(const QUrl &url);

protected:
    void awakeFromFetch() override;
    QVariant primitiveValue(int field) const override;
    void setPrimitiveValue(int field, const QVariant &value) override;
    void readStoredRow(const HBStoredRow &row) override;
    HBManagedObject *relatedObjectForField(int field) const override;
    void childAdded(HBManagedObject *child) override;
    void childRemoved(HBManagedObject *child) override;
    void childrenPrefetched(HBEntity entity, const QList<HBManagedObject *> &children) override;
    quint32 relatedObjectWillVanish(HBManagedObject *object) override;
    QList<HBManagedObject *> cascadeTargets() override;

private:
    friend class HBObjectContext;
    friend class PasteboardFile;
    friend class PasteboardType;
    explicit PasteboardItem(HBObjectContext *context);

    void applyUpdatedIcon(const QImage &image);
    /// generateImagePreviewForType(), applying a stand-by's pending state only when
    /// `appliesPending`.
    void startPreviewForType(
        const QString &type, const QByteArray &data, bool appliesPending, PreviewCompletion completion);
    /// loadIconIfNeeded() for a released picture.
    void remakeReleasedIcon();
    void iconChanged();
    PasteboardType *typeNamed(const QString &type) const;

    qint64 m_dateMs = 0;
    bool m_hasDate = false;
    qint16 m_order = 0;
    QString m_imagePath;
    QString m_path;
    QString m_title;
    // Relationships are read from the store on first use.
    mutable PasteboardType *m_mainType = nullptr;
    mutable qint64 m_mainTypeId = 0;
    mutable bool m_mainTypeResolved = true;
    mutable QList<PasteboardType *> m_types;
    mutable bool m_typesLoaded = false;
    mutable QList<PasteboardFile *> m_files;
    mutable bool m_filesLoaded = false;

    /// Made when there is a picture: most rows of a long list never get one in memory.
    std::unique_ptr<QImage> m_iconImage;
    quint64 m_iconVersion;
    bool m_isGeneratingIcon = false;
    bool m_iconIsPending = false;
    /// Read from the store and not shown yet: loadIconIfNeeded() has its first call to come.
    bool m_iconDeferred = false;
    /// The picture in memory was let go of (releaseIconImage()) and none has been set since.
    bool m_iconReleased = false;
};
