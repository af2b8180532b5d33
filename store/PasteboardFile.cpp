// SPDX-License-Identifier: GPL-3.0-or-later
#include "PasteboardFile.h"

#include "FileBookmark.h"
#include "HBFileCoordinator.h"
#include "HBObjectContext.h"
#include "HBObjectStore.h"
#include "HBPaths.h"
#include "HBStoredPath.h"
#include "PasteboardItem.h"
#include "PasteboardType.h"
#include "PasteboardTypes.h"
#include "PropertyList.h"
#include "StoreLogging.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QScopedValueRollback>
#include <QThread>

namespace T = PasteboardTypes;

PasteboardFile::PasteboardFile(HBObjectContext *context)
    : HBManagedObject(HBEntity::File, context)
{ }

PasteboardFile *PasteboardFile::create(HBObjectContext *context)
{
    HBObjectContext *target = context ? context : HBObjectStore::shared()->defaultContext();
    return static_cast<PasteboardFile *>(target->insertNewObject(HBEntity::File));
}

PasteboardFile::~PasteboardFile()
{
    if (m_listenerAdded)
        HBFileCoordinator::shared().removeFilePresenter(this);
}

HBFetchRequest PasteboardFile::fetchRequest()
{
    return HBFetchRequest::fetchRequestWithEntityName(QStringLiteral("PasteboardFile"));
}

void PasteboardFile::setBookmarkData(const QByteArray &bookmarkData)
{
    if (bookmarkData == m_bookmarkData && bookmarkData.isNull() == m_bookmarkData.isNull())
        return;
    willChangeField(BookmarkDataField);
    m_bookmarkData = bookmarkData;
}

void PasteboardFile::setIsRemovable(bool isRemovable)
{
    if (isRemovable == m_isRemovable)
        return;
    willChangeField(IsRemovableField);
    m_isRemovable = isRemovable;
}

void PasteboardFile::setPath(const QString &path, bool resolveAlias)
{
    if (path != m_path || path.isNull() != m_path.isNull()) {
        willChangeField(PathField);
        m_path = path;
    }
    addFileListenerIfNeeded();
    if (resolveAlias)
        resolveAliasURLIfNeeded();
}

QString PasteboardFile::resolveAliasURL(const QString &path)
{
    QString standard = path;
    if (standard == u"~" || standard.startsWith(QLatin1StringView("~/")))
        standard.replace(0, 1, QDir::homePath());
    standard = QDir::cleanPath(standard);
    const QFileInfo info(standard);
    if (!info.isSymLink())
        return {};
    // Through any chain of links; empty for one that leads nowhere.
    return info.canonicalFilePath();
}

void PasteboardFile::resolveAliasURLIfNeeded()
{
    if (m_path.isEmpty())
        return;
    const QString target = resolveAliasURL(m_path);
    if (target.isEmpty())
        return;
    setIsAlias(true);
    // The target is a file, not a link: it is not looked at again.
    setPath(target, false);
}

bool PasteboardFile::isFollowed() const
{
    const HBObjectContext *context = managedObjectContext();
    return context && context->isDefaultContext() && !isDeleted() && QThread::currentThread() == thread();
}

void PasteboardFile::addFileListenerIfNeeded()
{
    if (isFollowed())
        HBFileCoordinator::shared().addFilePresenter(this);
    else if (m_listenerAdded)
        HBFileCoordinator::shared().removeFilePresenter(this);
}

void PasteboardFile::awakeFromFetch()
{
    addFileListenerIfNeeded();
}

void PasteboardFile::awakeFromInsert()
{
    addFileListenerIfNeeded();
}

void PasteboardFile::prepareForDeletion()
{
    if (m_listenerAdded)
        HBFileCoordinator::shared().removeFilePresenter(this);
}

void PasteboardFile::presentedItemDidMoveToURL(const QUrl &url)
{
    if (!managedObjectContext() || isDeleted()) {
        if (m_listenerAdded)
            HBFileCoordinator::shared().removeFilePresenter(this);
        return;
    }
    const QString newPath = url.toLocalFile();
    if (newPath.isEmpty() || newPath == m_path)
        return;
    moveTo(newPath);
}

void PasteboardFile::moveTo(const QString &newPath)
{
    const QString oldPath = m_path;
    setPath(newPath);
    // A file Kelvora wrote that the user moved out of the storage folder is the user's
    // from now on: removing the item leaves it, and it is followed by its identity like the
    // user's other files. The folder it leaves behind, empty, goes.
    const QString storage = QDir::cleanPath(HBPaths::storageDirectory()) + u'/';
    if (m_isRemovable && QDir::cleanPath(oldPath).startsWith(storage)
        && !QDir::cleanPath(m_path).startsWith(storage)) {
        setIsRemovable(false);
        for (QString folder = QFileInfo(oldPath).absolutePath();
             folder.startsWith(storage) && QDir().rmdir(folder);)
            folder = QFileInfo(folder).absolutePath();
    }
    // The identity stays; the bookmark names the new place, which is where the file is
    // looked for first next time. A file that just became the user's gets its first one.
    if (!m_bookmarkData.isEmpty() || !m_isRemovable) {
        const QByteArray renewed = FileBookmark::create(m_path);
        if (!renewed.isEmpty())
            setBookmarkData(renewed);
    }
    updateItemData(oldPath);
    if (m_listenerAdded) {
        HBFileCoordinator::shared().setFileMissing(this, false);
        HBFileCoordinator::shared().announceMove(this);
    }
}

void PasteboardFile::updateItemData(const QString &oldPath)
{
    PasteboardItem *owner = item();
    HBObjectContext *context = managedObjectContext();
    if (!owner || !context)
        return;
    QList<PasteboardType *> rows = owner->types();
    if (PasteboardType *main = owner->mainType(); main && !rows.contains(main))
        rows.append(main);
    const QString newUrl = QUrl::fromLocalFile(m_path).toString(QUrl::FullyEncoded);
    const auto namesOldFile = [&oldPath](const QString &entry) {
        if (oldPath.isEmpty())
            return false;
        if (entry == oldPath)
            return true;
        const QUrl url(entry);
        return url.isLocalFile() && url.toLocalFile() == oldPath;
    };
    for (PasteboardType *row : std::as_const(rows)) {
        const QString type = row->type();
        if (type == T::NSFilenamesPboardType) {
            // A stack's list keeps its other files; only this one's entry changes.
            QStringList paths = PropertyList::stringArray(row->data());
            if (paths.size() > 1 && paths.contains(oldPath)) {
                for (QString &entry : paths) {
                    if (entry == oldPath)
                        entry = m_path;
                }
            } else
                paths = {m_path};
            row->setData(PropertyList::xmlStringArray(paths));
        } else if (type == T::NSURLPboardType) {
            // A link list keeps its web addresses: a link item goes out as its address
            // whatever became of the file written for it. Only entries that name this file
            // follow it, each in its own form (a path or a file URL).
            QStringList urls = PropertyList::stringArray(row->data());
            bool named = false;
            for (QString &entry : urls) {
                if (!namesOldFile(entry))
                    continue;
                entry = entry.startsWith(u'/') ? m_path : newUrl;
                named = true;
            }
            if (named)
                row->setData(PropertyList::xmlStringArray(urls));
        } else if (type == T::PublicFileURL) {
            const QString current = QString::fromUtf8(row->data());
            if (oldPath.isEmpty() || current.isEmpty() || namesOldFile(current))
                row->setData(newUrl.toUtf8());
        }
    }
    if (m_savesLater) {
        saveLater("new place");
        return;
    }
    QString error;
    if (!context->saveAndWait(&error))
        qCWarning(lcStore, "[DEBUG] The new place of %s is not saved: %s", qUtf8Printable(m_path),
            qUtf8Printable(error));
}

void PasteboardFile::saveLater(const char *what)
{
    HBObjectContext *context = managedObjectContext();
    if (!context)
        return;
    // Saved once the caller's read is done, and checked: a change the store refuses stays
    // pending in the context and goes with its next save.
    QMetaObject::invokeMethod(
        context,
        [context = QPointer<HBObjectContext>(context), path = m_path, what] {
            QString error;
            if (context && !context->saveAndWait(&error))
                qCWarning(lcStore, "[DEBUG] The %s of %s is not saved: %s", what, qUtf8Printable(path),
                    qUtf8Printable(error));
        },
        Qt::QueuedConnection);
}

bool PasteboardFile::isMissing() const
{
    return m_listenerAdded && HBFileCoordinator::shared().isFileMissing(this);
}

PasteboardFile::Resolution PasteboardFile::resolveFile()
{
    // A read (a drag out, a reveal) does not save: what it learns is saved right after it.
    const QScopedValueRollback savesLater(m_savesLater, true);
    const auto markMissing = [this](bool missing) {
        if (m_listenerAdded)
            HBFileCoordinator::shared().setFileMissing(this, missing);
    };
    if (m_bookmarkData.isEmpty()) {
        if (m_path.isEmpty())
            return {{}, QStringLiteral("The item names no file.")};
        const bool there = QFileInfo::exists(m_path);
        markMissing(!there);
        if (!there)
            return {{}, QStringLiteral("The file \"%1\" no longer exists.").arg(m_path)};
        return {m_path, {}};
    }
    if (m_listenerAdded) {
        // The paths cost a stat() each; the folders' listings are left to another thread.
        const FileBookmark::Resolution quick
            = FileBookmark::resolve(m_bookmarkData, m_path, FileBookmark::Search::PathsOnly);
        if (!quick.path.isEmpty())
            return applyResolution(quick.path, quick.stale, quick.error);
        return HBFileCoordinator::shared().waitForSearch(this);
    }
    const FileBookmark::Resolution found = FileBookmark::resolve(m_bookmarkData, m_path);
    return applyResolution(found.path, found.stale, found.error);
}

PasteboardFile::Resolution PasteboardFile::applyResolution(
    const QString &foundPath, bool stale, const QString &notFound)
{
    const auto markMissing = [this](bool missing) {
        if (m_listenerAdded)
            HBFileCoordinator::shared().setFileMissing(this, missing);
    };
    if (!foundPath.isEmpty()) {
        if (foundPath != m_path && managedObjectContext() && !isDeleted()) {
            moveTo(foundPath);
        } else if (stale && managedObjectContext() && !isDeleted()) {
            const QByteArray renewed = FileBookmark::create(foundPath);
            if (!renewed.isEmpty()) {
                setBookmarkData(renewed);
                saveLater("renewed bookmark");
            }
        }
        markMissing(false);
        return {foundPath, {}};
    }
    // Another file under the same name (an editor saved a new copy over it) is the user's
    // file as they see it: it is taken, and its identity becomes the bookmark's.
    if (!m_path.isEmpty() && QFileInfo::exists(m_path)) {
        const QByteArray renewed = FileBookmark::create(m_path);
        if (!renewed.isEmpty() && managedObjectContext() && !isDeleted()) {
            setBookmarkData(renewed);
            saveLater("renewed bookmark");
        }
        markMissing(false);
        return {m_path, {}};
    }
    markMissing(true);
    return {{}, notFound};
}

void PasteboardFile::setIsAlias(bool isAlias)
{
    if (isAlias == m_isAlias)
        return;
    willChangeField(IsAliasField);
    m_isAlias = isAlias;
}

PasteboardItem *PasteboardFile::item() const
{
    return m_item.get([this](qint64 rowId) {
        return qobject_cast<PasteboardItem *>(relatedObject(HBEntity::Item, rowId));
    });
}

void PasteboardFile::setItem(PasteboardItem *item)
{
    PasteboardItem *old = this->item();
    if (old == item)
        return;
    if (item && item->managedObjectContext() != managedObjectContext()) {
        qCWarning(lcStore, "[DEBUG] A file record must be in its item's context");
        return;
    }
    willChangeField(ItemField);
    m_item.set(item);
    if (old)
        old->childRemoved(this);
    if (item) {
        // The list is read before the link is added, so that it holds the stored ones too.
        item->files();
        item->childAdded(this);
    }
}

HBManagedObject *PasteboardFile::owner() const
{
    return item();
}

QVariant PasteboardFile::primitiveValue(int field) const
{
    switch (field) {
    case BookmarkDataField:
        return m_bookmarkData.isNull() ? QVariant() : QVariant(m_bookmarkData);
    case IsRemovableField:
        return QVariant::fromValue<qint64>(m_isRemovable ? 1 : 0);
    case PathField:
        return m_path.isNull() ? QVariant() : QVariant(HBStoredPath::toStored(m_path, dataFolder()));
    case IsAliasField:
        return QVariant::fromValue<qint64>(m_isAlias ? 1 : 0);
    case ItemField:
        return m_item.storedValue();
    }
    return {};
}

void PasteboardFile::setPrimitiveValue(int field, const QVariant &value)
{
    switch (field) {
    case BookmarkDataField:
        m_bookmarkData = value.toByteArray();
        break;
    case IsRemovableField:
        m_isRemovable = value.isNull() || value.toLongLong() != 0;
        break;
    case PathField:
        m_path = value.isNull() ? QString() : HBStoredPath::toAbsolute(value.toString(), dataFolder());
        break;
    case IsAliasField:
        m_isAlias = !value.isNull() && value.toLongLong() != 0;
        break;
    case ItemField:
        m_item.setStoredValue(value);
        break;
    }
}

QString PasteboardFile::dataFolder() const
{
    const HBObjectContext *context = managedObjectContext();
    return context && context->store() ? context->store()->dataFolder() : QString();
}

HBManagedObject *PasteboardFile::relatedObjectForField(int field) const
{
    return field == ItemField ? m_item.inMemory() : nullptr;
}
