// SPDX-License-Identifier: GPL-3.0-or-later
#include "HBFileManager.h"

#include "FileBookmark.h"
#include "HBNotificationCenter.h"
#include "HBNotifications.h"
#include "HBObjectContext.h"
#include "HBObjectStore.h"
#include "HBPasteboardHelper.h"
#include "HBPaths.h"
#include "IntakeLogging.h"
#include "NVHTTPRequest.h"
#include "PasteboardFile.h"
#include "PasteboardItem.h"
#include "PasteboardType.h"
#include "PasteboardTypes.h"
#include "PropertyList.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSaveFile>
#include <QThread>
#include <QUuid>
#include <QVariantMap>

#include <cerrno>
#include <cstdio>

#include <fcntl.h>

namespace T = PasteboardTypes;

namespace {

/// A picture's type as a source may name it; what the promise-content type may also say.
constexpr QLatin1StringView PromisedFileContentType{"com.apple.pasteboard.promised-file-content-type"};

/// The picture types tried, in this order: a JPEG is kept as the photograph it is, lossless
/// formats before TIFF, and NSTIFFPboardType (a picture's encoded bytes in whatever format
/// the source sent) last, since a named format says more about the bytes.
const QStringList &pictureTypes()
{
    static const QStringList types = {
        QStringLiteral("image/jpeg"),
        T::PublicJPEG,
        QStringLiteral("image/png"),
        QStringLiteral("image/gif"),
        QStringLiteral("image/bmp"),
        QStringLiteral("image/x-pict"),
        QStringLiteral("image/x-icns"),
        QStringLiteral("image/x-quicktime"),
        QStringLiteral("image/vnd.microsoft.icon"),
        QStringLiteral("image/x-icon"),
        QStringLiteral("image/tiff"),
        T::PublicTIFF,
        T::NSTIFFPboardType,
    };
    return types;
}

/// Written representations, first one present wins: type, extension, named by the title.
struct WrittenRepresentation
{
    QLatin1StringView type;
    const char *extension;
    bool titleName;
};
constexpr WrittenRepresentation kWrittenRepresentations[] = {
    {T::NSStringPboardType, "txt", false},
    {T::NSHTMLPboardType, "html", true},
    {T::NSPDFPboardType, "pdf", true},
    {T::NSRTFPboardType, "rtf", false},
    {T::NSRTFDPboardType, "rtf", false},
    {T::NSColorPboardType, "txt", false},
};

/// The hidden folder of the storage folder where removed files wait before they go.
constexpr const char *kHoldingFolder = ".deleted";
/// How long a removed file is held: a week.
constexpr qint64 kHoldingSeconds = 7 * 24 * 3600;
/// A routine clean-up removes at most this many files, or a tenth of the folder's files
/// when that is more.
constexpr qsizetype kRoutineRemovalFloor = 3;
constexpr qsizetype kRoutineRemovalShare = 10;

/// Renames within one file system, never over an existing entry; a symbolic link moves
/// as the link.
bool moveWithoutReplacing(const QString &from, const QString &to)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return true;
    // File systems without the flag: look first, then rename.
    if (errno != EINVAL)
        return false;
    const QFileInfo existing(to);
    if (existing.exists() || existing.isSymLink())
        return false;
    return ::rename(source.constData(), target.constData()) == 0;
}

QString newUuid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

/// Removes a folder of the storage folder when nothing is left in it (rmdir fails on a
/// folder with entries, hidden ones included).
void removeFolderIfEmpty(const QString &folder)
{
    if (QDir::cleanPath(folder) != QDir::cleanPath(HBFileManager::basePath()))
        QDir().rmdir(folder);
}

void removeWrittenFile(const QString &path)
{
    QFile::remove(path);
    removeFolderIfEmpty(QFileInfo(path).absolutePath());
}

/// Whether a path below the storage folder, relative to it, passes through a hidden entry.
bool isHiddenRelativePath(const QString &relative)
{
    const QStringList parts = relative.split(u'/', Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        if (part.startsWith(u'.'))
            return true;
    }
    return false;
}

/// Whether a download may fetch `url`: the web only, never a local or other file.
bool isWebAddress(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return scheme == u"http" || scheme == u"https";
}

/// The file URL's absolute string, as the file-URL representation stores it.
QByteArray fileURLData(const QString &path)
{
    return QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded).toUtf8();
}

void postIconChanged(PasteboardItem *item)
{
    HBNotificationCenter::defaultCenter()->post(HBNotifications::IconChanged, item);
}

} // namespace

HBFileManager &HBFileManager::sharedManager()
{
    static HBFileManager manager;
    static const bool endsWithTheApplication = [] {
        // The worker ends with the application object rather than at static destruction:
        // the thread drops its last hold on Qt's per-thread data only after wait() returns,
        // and at the very end of the process that release can still be in flight.
        qAddPostRoutine([] { sharedManager().shutdown(); });
        return true;
    }();
    Q_UNUSED(endsWithTheApplication);
    return manager;
}

HBFileManager::HBFileManager()
    : m_downloadTimeout(NVHTTPRequest::DefaultTimeoutInterval)
{
    m_thread = new QThread(this);
    m_thread->setObjectName(QStringLiteral("com.norvale.filemaker"));
    m_worker = new QObject;
    m_worker->moveToThread(m_thread);
    m_thread->start();
}

HBFileManager::~HBFileManager()
{
    {
        QMutexLocker lock(&m_mutex);
        m_downloadRequest.reset();
    }
    m_thread->quit();
    m_thread->wait();
    delete m_worker;
}

void HBFileManager::enqueue(std::function<void()> job)
{
    // Events posted to one receiver are delivered in the order they were posted: this is
    // what makes the worker a serial queue.
    QMetaObject::invokeMethod(m_worker, std::move(job), Qt::QueuedConnection);
}

void HBFileManager::onMainThread(std::function<void()> step)
{
    QMetaObject::invokeMethod(this, std::move(step), Qt::QueuedConnection);
}

void HBFileManager::makeFileForItemIfNeeded(
    PasteboardItem *item, const Pasteboard *pasteboard, Completion completion)
{
    Recorded recorded;
    if (completion)
        recorded = [completion = std::move(completion)](bool) { completion(); };
    makeFileForItemIfNeeded(item, pasteboard, std::move(recorded));
}

void HBFileManager::makeFileForItemIfNeeded(
    PasteboardItem *item, const Pasteboard *pasteboard, Recorded recorded)
{
    Q_UNUSED(pasteboard);
    if (!item) {
        if (recorded)
            onMainThread([recorded = std::move(recorded)] { recorded(false); });
        return;
    }
    if (item->objectID().isTemporary()) {
        if (HBObjectContext *context = item->managedObjectContext())
            context->saveAndWait();
    }
    const HBObjectID id = item->objectID();
    const QPointer<PasteboardItem> original(item);
    enqueue([this, id, original, recorded = std::move(recorded)]() mutable {
        materialiseNow(id, original, std::move(recorded));
    });
}

void HBFileManager::materialiseNow(const HBObjectID &id, QPointer<PasteboardItem> original, Recorded recorded)
{
    m_jobWritten.clear();
    m_jobIconFile.clear();
    HBObjectStore *store = HBObjectStore::shared();
    // A store running in memory is never kept: nothing is written for its items beside a
    // store file they will never be in.
    bool saved = false;
    if (!id.isTemporary() && !id.isNull() && !store->openError()) {
        std::unique_ptr<HBObjectContext> context = store->newContext();
        if (auto *copy = context->objectWithID<PasteboardItem>(id); copy && !copy->isDeleted()) {
            actuallyMakeFileForItemIfNeeded(copy);
            QString error;
            saved = context->saveAndWait(&error);
            if (!saved) {
                qCWarning(lcIntake, "[DEBUG] Could not record the files of an item: %s", qPrintable(error));
                for (const QString &path : std::as_const(m_jobWritten))
                    removeWrittenFile(path);
                m_jobIconFile.clear();
            }
        } else {
            // Removed before its files came, nothing of it is left to record; or not read,
            // from a store that turned out damaged.
            saved = store->keepsItems();
        }
    }
    const QString iconFile = std::exchange(m_jobIconFile, QString());
    m_jobWritten.clear();
    // The context's save is merged into the default context before this step runs.
    onMainThread([id, original, iconFile, saved, recorded = std::move(recorded)] {
        PasteboardItem *passed = original.data();
        if (!passed && !id.isTemporary() && !id.isNull())
            passed = HBObjectStore::shared()->defaultContext()->objectWithID<PasteboardItem>(id);
        const QPointer<PasteboardItem> guard(passed);
        if (passed) {
            passed->setIconIsPending(false);
            if (!iconFile.isEmpty())
                passed->updateIconWithURL(QUrl::fromLocalFile(iconFile));
        }
        if (recorded)
            recorded(saved);
        if (PasteboardItem *still = guard.data())
            postIconChanged(still);
    });
}

void HBFileManager::recoverUnwrittenItems(Completion completion)
{
    enqueue([this, completion = std::move(completion)]() mutable {
        const QList<HBObjectID> ids = prepareUnwrittenItems();
        for (const HBObjectID &id : ids)
            materialiseNow(id, {}, {});
        if (completion)
            onMainThread(std::move(completion));
    });
}

void HBFileManager::recoverFileReferences(Completion completion)
{
    enqueue([this, completion = std::move(completion)]() mutable {
        recordUnrecordedFiles();
        if (completion)
            onMainThread(std::move(completion));
    });
}

void HBFileManager::recordUnrecordedFiles()
{
    HBObjectStore *store = HBObjectStore::shared();
    if (!store->isOpen() || store->openError())
        return;
    std::unique_ptr<HBObjectContext> context = store->newContext();
    QString error;
    const QList<qint64> candidates
        = context->fetchItemIDsWithUnrecordedFileList(T::NSFilenamesPboardType, &error);
    if (!error.isEmpty()) {
        qCWarning(
            lcIntake, "[DEBUG] Could not look for items without their file records: %s", qPrintable(error));
        return;
    }
    if (candidates.isEmpty())
        return;
    const QList<PasteboardItem *> items = context->itemsWithIDs(candidates);
    context->prefetchChildren(items, T::NSFilenamesPboardType);
    int recorded = 0;
    for (PasteboardItem *item : items) {
        // As its drop would have: a list of files as the main representation stands for
        // those files (actuallyMakeFileForItemIfNeeded()).
        if (!item || !item->files().isEmpty())
            continue;
        const QByteArray fileList = item->dataForType(T::NSFilenamesPboardType);
        if (fileList.isEmpty())
            continue;
        recordUsersFiles(item, fileList);
        ++recorded;
    }
    if (!recorded)
        return;
    if (!context->saveAndWait(&error)) {
        qCWarning(
            lcIntake, "[DEBUG] Could not record the files of %d items: %s", recorded, qPrintable(error));
        return;
    }
    qCInfo(lcIntake, "Recorded the files of %d items whose files the last run had not recorded", recorded);
}

QList<HBObjectID> HBFileManager::prepareUnwrittenItems()
{
    HBObjectStore *store = HBObjectStore::shared();
    if (!store->isOpen() || store->openError())
        return {};
    std::unique_ptr<HBObjectContext> context = store->newContext();
    QString error;
    const QString base = basePath() + u'/';
    // Most items are skipped on what the store says of them (a file of the user's, or a file
    // list to hand out as it is) or on a look at their written files: only the others are
    // read, so that a long list costs a query and no object per item.
    const QList<HBObjectContext::ItemFilePaths> candidates
        = context->fetchItemsWithFilesOnlyIn(base, T::NSFilenamesPboardType, &error);
    if (!error.isEmpty()) {
        qCWarning(lcIntake, "[DEBUG] Could not look for items without their files: %s", qPrintable(error));
        return {};
    }
    QList<qint64> unwritten;
    for (const HBObjectContext::ItemFilePaths &candidate : candidates) {
        const bool hasFile
            = std::any_of(candidate.paths.cbegin(), candidate.paths.cend(), [](const QString &path) {
                  const QFileInfo info(path);
                  return info.exists() || info.isSymLink();
              });
        if (!hasFile)
            unwritten.append(candidate.item);
    }
    const QList<PasteboardItem *> items = context->itemsWithIDs(unwritten);
    context->prefetchChildren(items, T::NSFilenamesPboardType);
    QList<HBObjectID> ids;
    for (PasteboardItem *item : items) {
        if (!item)
            continue;
        // Written files live in the storage folder; records elsewhere are the user's own
        // files, which the user may move or delete: those are never written again.
        QList<PasteboardFile *> missing;
        bool hasFile = false;
        for (PasteboardFile *file : item->files()) {
            const QFileInfo info(file->path());
            if (file->path().startsWith(base) && !info.exists() && !info.isSymLink())
                missing.append(file);
            else
                hasFile = true;
        }
        if (hasFile)
            continue;
        if (!missing.isEmpty()) {
            // The written file is gone: forget its record and the file list that named it,
            // so that the item is again the content it was made from.
            for (PasteboardFile *file : std::as_const(missing))
                context->deleteObject(file);
            const QList<PasteboardType *> rows = item->types();
            for (PasteboardType *row : rows) {
                if (row->type() != T::NSFilenamesPboardType)
                    continue;
                const QStringList paths = filesFromData(row->data());
                if (!paths.isEmpty()
                    && std::all_of(paths.cbegin(), paths.cend(),
                        [&base](const QString &path) { return path.startsWith(base); }))
                    context->deleteObject(row);
            }
            if (!item->mainType() || item->mainType()->isDeleted()) {
                const QList<PasteboardType *> left = item->types();
                for (const QString &accepted : HBPasteboardHelper::acceptedTypes()) {
                    const auto found = std::find_if(left.cbegin(), left.cend(),
                        [&accepted](const PasteboardType *row) { return row->type() == accepted; });
                    if (found != left.cend()) {
                        item->setMainType(*found);
                        break;
                    }
                }
            }
        }
        if (writesContentFromRepresentations(item))
            ids.append(item->objectID());
    }
    if (!context->saveAndWait(&error)) {
        qCWarning(lcIntake, "[DEBUG] Could not forget the missing files of items: %s", qPrintable(error));
        return {};
    }
    return ids;
}

bool HBFileManager::writesContentFromRepresentations(const PasteboardItem *item)
{
    const PasteboardType *main = item->mainType();
    if (main && main->type() == T::NSFilenamesPboardType
        && !item->dataForType(T::NSFilenamesPboardType).isEmpty())
        return false;
    bool promise = false;
    for (const PasteboardType *type : item->types())
        promise = promise || type->type() == T::NSFilesPromisePboardType;
    // A promised link is fetched from the network, not from what is stored.
    if (promise)
        return false;
    for (const QString &type : pictureTypes()) {
        if (!item->dataForType(type).isEmpty())
            return true;
    }
    for (const WrittenRepresentation &written : kWrittenRepresentations) {
        for (const PasteboardType *candidate : item->types()) {
            if (candidate->type() == written.type)
                return true;
        }
    }
    return false;
}

void HBFileManager::actuallyMakeFileForItemIfNeeded(PasteboardItem *item)
{
    if (!item)
        return;
    const QByteArray fileList = item->dataForType(T::NSFilenamesPboardType);
    const PasteboardType *main = item->mainType();
    // A drop of files stays a reference to those files even when the source also offered
    // text (file managers put the paths there) or a picture of them.
    const bool droppedFiles = main && main->type() == T::NSFilenamesPboardType && !fileList.isEmpty();

    if (!droppedFiles) {
        // 1. Pictures.
        for (const QString &type : pictureTypes()) {
            if (!item->dataForType(type).isEmpty()) {
                makeImageDataWithItem(item, type);
                return;
            }
        }
        // 2. Links that came with a file promise.
        bool offeredPromise = false;
        for (const PasteboardType *type : item->types())
            offeredPromise = offeredPromise || type->type() == T::NSFilesPromisePboardType;
        if (offeredPromise && makeFileWithItem(item))
            return;
        // 3. Written representations.
        for (const WrittenRepresentation &written : kWrittenRepresentations) {
            const QString type = written.type;
            bool present = false;
            for (const PasteboardType *candidate : item->types())
                present = present || candidate->type() == type;
            if (!present)
                continue;
            const QString path
                = uniqueFileNameWithExtension(QLatin1StringView(written.extension), item, written.titleName);
            if (!path.isEmpty())
                writeAndRecord(item, path, item->dataForType(type));
            return;
        }
    }
    // 4. The user's own files, referenced where they are.
    recordUsersFiles(item, fileList);
}

void HBFileManager::recordUsersFiles(PasteboardItem *item, const QByteArray &fileList)
{
    if (fileList.isEmpty())
        return;
    for (const QString &path : filesFromData(fileList)) {
        PasteboardFile *file = pasteboardFileWithPath(path, item);
        file->setIsRemovable(false);
        const QByteArray bookmark = FileBookmark::create(file->path());
        if (!bookmark.isEmpty())
            file->setBookmarkData(bookmark);
        item->addFilesObject(file);
    }
}

bool HBFileManager::makeFileWithItem(PasteboardItem *item)
{
    const PasteboardType *main = item ? item->mainType() : nullptr;
    if (!main)
        return false;
    if (main->type() == T::WebURLsWithTitlesPboardType) {
        makeWebLocFileWithItem(item);
        return true;
    }
    if (main->type() != T::NSURLPboardType)
        return false;
    const QStringList strings = filesFromData(main->data());
    if (strings.isEmpty())
        return true;
    const QString &first = strings.first();
    // Only a web address is fetched. A local file named by a link was not dropped: copying
    // it would put a private file, under our own mode, where the user never put it. Such
    // a link is kept as what was dropped, its representations.
    const QUrl url(first);
    if (!isWebAddress(url))
        return false;
    generateThumbnailWithURL(url, item);
    return true;
}

void HBFileManager::makeWebLocFileWithItem(PasteboardItem *item)
{
    const PasteboardType *main = item ? item->mainType() : nullptr;
    if (!main)
        return;
    const QVariantList lists = PropertyList::fromData(main->data()).toList();
    if (lists.size() < 2)
        return;
    const QVariantList links = lists.at(0).toList();
    const QVariantList titles = lists.at(1).toList();
    if (links.isEmpty() || titles.isEmpty())
        return;
    const QString link = links.first().toString();
    const QString title = titles.first().toString();
    if (link.isEmpty())
        return;
    const QByteArray xml = PropertyList::toXml(QVariantMap{
        {QStringLiteral("URL"), link},
        {QStringLiteral("urlName"), title},
    });
    if (xml.isEmpty())
        return;
    const QString path = uniqueFileNameWithExtension(QStringLiteral("webloc"), item);
    if (!path.isEmpty())
        writeAndRecord(item, path, xml);
}

void HBFileManager::makeImageDataWithItem(PasteboardItem *item, const QString &type)
{
    const QByteArray data = item ? item->dataForType(type) : QByteArray();
    if (data.isEmpty())
        return;
    QString extension = extensionFromType(type);
    if (type == T::NSTIFFPboardType) {
        // These bytes are whatever format the source sent: name the file after what it is.
        if (const QString detected = extensionFromImageData(data); !detected.isEmpty())
            extension = detected;
    }
    const QString promised = item->stringForType(PromisedFileContentType).trimmed();
    if (!promised.isEmpty()) {
        if (const QString fromPromise = extensionFromType(promised); !fromPromise.isEmpty())
            extension = fromPromise;
    }
    const QString path = uniqueFileNameWithExtension(extension, item);
    if (!path.isEmpty() && writeAndRecord(item, path, data))
        m_jobIconFile = path;
}

void HBFileManager::generateThumbnailWithURL(const QUrl &url, PasteboardItem *item)
{
    if (!item || !url.isValid() || !isWebAddress(url))
        return;
    const HBObjectID id = item->objectID();
    const QString title = item->title();
    if (QThread::currentThread() == m_thread)
        startDownload(url, id, title);
    else
        enqueue([this, url, id, title] { startDownload(url, id, title); });
}

void HBFileManager::startDownload(const QUrl &url, const HBObjectID &itemId, const QString &title)
{
    std::shared_ptr<NVHTTPRequest> request = NVHTTPRequest::request();
    request->setDispatchQueue(m_worker);
    {
        QMutexLocker lock(&m_mutex);
        request->setTimeoutInterval(m_downloadTimeout);
        m_downloadRequest = request;
    }
    // Large bodies are streamed next to the storage folder, on its file system, so that
    // keeping one is a rename; outside it, so that a clean-up never sees a partial file.
    request->setTemporaryDirectory(HBPaths::applicationSupportDirectory());

    const auto clearRequest = [this](NVHTTPRequest *finished) {
        QMutexLocker lock(&m_mutex);
        if (m_downloadRequest.get() == finished)
            m_downloadRequest.reset();
    };
    const auto announceWithoutFile = [this, itemId] {
        onMainThread([itemId] {
            auto *item = HBObjectStore::shared()->defaultContext()->objectWithID<PasteboardItem>(itemId);
            if (!item)
                return;
            item->setIconIsPending(false);
            postIconChanged(item);
        });
    };

    request->GET(
        url,
        [this, url, itemId, title, clearRequest, announceWithoutFile](NVHTTPRequest *finished) {
            const QString extension = QFileInfo(url.path()).suffix();
            const QString path = pathForNewFile(extension, title, true);
            if (path.isEmpty() || !finished->moveResponseToFile(path)) {
                if (!path.isEmpty())
                    removeFolderIfEmpty(QFileInfo(path).absolutePath());
                announceWithoutFile();
                clearRequest(finished);
                return;
            }
            bool recorded = false;
            if (!itemId.isTemporary() && !itemId.isNull()) {
                std::unique_ptr<HBObjectContext> context = HBObjectStore::shared()->newContext();
                auto *item = context->objectWithID<PasteboardItem>(itemId);
                if (item && !item->isDeleted()) {
                    item->addFilesObject(pasteboardFileWithPath(path, item));
                    recorded = context->saveAndWait();
                }
            }
            if (!recorded) {
                // The item went away meanwhile, or its store can't be written: keep nothing.
                removeWrittenFile(path);
                announceWithoutFile();
            } else {
                onMainThread([itemId, path] {
                    auto *item
                        = HBObjectStore::shared()->defaultContext()->objectWithID<PasteboardItem>(itemId);
                    if (item)
                        item->updateIconWithURL(QUrl::fromLocalFile(path));
                });
            }
            clearRequest(finished);
        },
        [clearRequest, announceWithoutFile](
            NVHTTPRequest *finished, const std::optional<NVHTTPRequest::Error> &) {
            announceWithoutFile();
            clearRequest(finished);
        });
}

PasteboardFile *HBFileManager::pasteboardFileWithPath(const QString &path, PasteboardItem *item)
{
    HBObjectContext *context = item->managedObjectContext();
    PasteboardFile *file = PasteboardFile::create(context);
    // A symbolic link stands for the file it points to (through any chain of links); a
    // dangling one stays as it is.
    file->setPath(path);
    const QString recordPath = file->path();
    const bool hasFileList = itemHasFileURL(item);
    if (hasFileList && recordPath == path)
        return file;

    if (!hasFileList) {
        PasteboardType *list = PasteboardType::create(context);
        list->setType(T::NSFilenamesPboardType);
        list->setData(PropertyList::xmlStringArray({recordPath}));
        PasteboardType *previousMain = item->mainType();
        item->addTypesObject(list);
        item->setMainType(list);
        // A main representation kept apart from the item's types belongs to nothing once it
        // is replaced: delete it rather than leave an orphan row in the store.
        if (previousMain && previousMain->item() != item)
            context->deleteObject(previousMain);
    }

    QList<PasteboardType *> rows = item->types();
    if (PasteboardType *main = item->mainType(); main && !rows.contains(main))
        rows.append(main);
    for (PasteboardType *row : rows) {
        if (row->type() == T::NSFilenamesPboardType) {
            // In a list of several files only the entry for this file changes; the others
            // stay, or they would drop out of the item.
            QStringList paths = PropertyList::stringArray(row->data());
            if (paths.size() > 1 && paths.contains(path)) {
                for (QString &entry : paths) {
                    if (entry == path)
                        entry = recordPath;
                }
            } else {
                paths = {recordPath};
            }
            row->setData(PropertyList::xmlStringArray(paths));
        } else if (row->type() == T::NSURLPboardType) {
            // A link list keeps its web addresses: only an entry that names this file (as
            // a path or a file URL) becomes the recorded path.
            QStringList urls = PropertyList::stringArray(row->data());
            bool named = false;
            for (QString &entry : urls) {
                const QUrl url(entry);
                if (entry == path || (url.isLocalFile() && url.toLocalFile() == path)) {
                    entry = recordPath;
                    named = true;
                }
            }
            if (named)
                row->setData(PropertyList::xmlStringArray(urls));
        } else if (row->type() == T::PublicFileURL) {
            row->setData(fileURLData(recordPath));
        }
    }
    return file;
}

bool HBFileManager::itemHasFileURL(const PasteboardItem *item)
{
    if (!item)
        return false;
    for (const PasteboardType *type : item->types()) {
        if (type->type() == T::NSFilenamesPboardType)
            return true;
    }
    return false;
}

QStringList HBFileManager::filesFromData(const QByteArray &data)
{
    return PasteboardItem::filesFromData(data);
}

QString HBFileManager::extensionFromType(const QString &type)
{
    static const QHash<QString, QString> extensions = {
        {QStringLiteral("image/jpeg"), QStringLiteral("jpg")},
        {QStringLiteral("public.jpeg"), QStringLiteral("jpg")},
        {QStringLiteral("image/jp2"), QStringLiteral("jpg")},
        {QStringLiteral("public.jpeg-2000"), QStringLiteral("jpg")},
        {QStringLiteral("image/png"), QStringLiteral("png")},
        {QStringLiteral("public.png"), QStringLiteral("png")},
        {QStringLiteral("image/gif"), QStringLiteral("gif")},
        {QStringLiteral("com.compuserve.gif"), QStringLiteral("gif")},
        {QStringLiteral("image/bmp"), QStringLiteral("bmp")},
        {QStringLiteral("com.microsoft.bmp"), QStringLiteral("bmp")},
        {QStringLiteral("image/x-pict"), QStringLiteral("pict")},
        {QStringLiteral("com.apple.pict"), QStringLiteral("pict")},
        {QStringLiteral("image/x-icns"), QStringLiteral("icns")},
        {QStringLiteral("com.apple.icns"), QStringLiteral("icns")},
        {QStringLiteral("image/x-quicktime"), QStringLiteral("qtif")},
        {QStringLiteral("com.apple.quicktime-image"), QStringLiteral("qtif")},
        {QStringLiteral("image/vnd.microsoft.icon"), QStringLiteral("ico")},
        {QStringLiteral("image/x-icon"), QStringLiteral("ico")},
        {QStringLiteral("com.microsoft.ico"), QStringLiteral("ico")},
        {QStringLiteral("image/tiff"), QStringLiteral("tiff")},
        {QStringLiteral("public.tiff"), QStringLiteral("tiff")},
        {QString(T::NSTIFFPboardType), QStringLiteral("tiff")},
    };
    return extensions.value(type);
}

QString HBFileManager::extensionFromImageData(const QByteArray &data)
{
    const auto startsWith = [&data](const char *magic, qsizetype size, qsizetype offset = 0) {
        return data.size() >= offset + size && data.mid(offset, size) == QByteArray(magic, size);
    };
    if (startsWith("\x89PNG\r\n\x1a\n", 8))
        return QStringLiteral("png");
    if (startsWith("\xff\xd8\xff", 3))
        return QStringLiteral("jpg");
    if (startsWith("GIF87a", 6) || startsWith("GIF89a", 6))
        return QStringLiteral("gif");
    if (startsWith("II*\0", 4) || startsWith("MM\0*", 4))
        return QStringLiteral("tiff");
    if (startsWith("BM", 2))
        return QStringLiteral("bmp");
    if (startsWith("RIFF", 4) && startsWith("WEBP", 4, 8))
        return QStringLiteral("webp");
    if (startsWith("\0\0\1\0", 4))
        return QStringLiteral("ico");
    if (startsWith("icns", 4))
        return QStringLiteral("icns");
    return {};
}

QString HBFileManager::fileNameForTitle(const QString &title, const QString &extension)
{
    QString name = title;
    static const QString removed = QStringLiteral("\n\r/\\?%*|\"<>") + QChar(0);
    name.removeIf([](QChar c) { return removed.contains(c); });
    if (name.isEmpty())
        return {};
    const bool hasExtension = extension.isEmpty() || QFileInfo(name).suffix() == extension;
    const QString suffix = hasExtension ? QString() : u'.' + extension;
    // Linux file names are at most 255 bytes: cut the title, never the extension, at a
    // character boundary.
    constexpr qsizetype maxBytes = 255;
    const qsizetype budget = maxBytes - suffix.toUtf8().size();
    if (name.toUtf8().size() > budget) {
        if (budget <= 0)
            return {};
        QString cut;
        qsizetype bytes = 0;
        for (qsizetype i = 0; i < name.size();) {
            const qsizetype length = name.at(i).isHighSurrogate() && i + 1 < name.size() ? 2 : 1;
            const qsizetype size = name.mid(i, length).toUtf8().size();
            if (bytes + size > budget)
                break;
            cut += name.mid(i, length);
            bytes += size;
            i += length;
        }
        name = cut;
        if (name.isEmpty())
            return {};
    }
    return name + suffix;
}

QString HBFileManager::uniqueFileNameWithExtension(
    const QString &extension, PasteboardItem *item, bool useTitleName)
{
    return pathForNewFile(extension, item ? item->title() : QString(), useTitleName);
}

QString HBFileManager::pathForNewFile(const QString &extension, const QString &title, bool useTitleName)
{
    const QString folder = uniqueFolderName();
    if (folder.isEmpty())
        return {};
    QString name = useTitleName ? fileNameForTitle(title, extension) : QString();
    if (name.isEmpty())
        name = extension.isEmpty() ? newUuid() : newUuid() + u'.' + extension;
    return folder + u'/' + name;
}

QString HBFileManager::uniqueFolderName()
{
    const QString base = basePath();
    const QString folder = base + u'/' + newUuid();
    if (!HBPaths::makePrivateDirectory(folder))
        return {};
    return folder;
}

QString HBFileManager::basePath()
{
    const QString path = QDir::cleanPath(HBPaths::storageDirectory());
    if (!QFileInfo::exists(path))
        HBPaths::makePrivateDirectory(path);
    return path;
}

bool HBFileManager::writeFile(const QString &path, const QByteArray &bytes)
{
    // Written beside its final name and renamed into place, so that a file under that name
    // is always complete.
    // Owner-only, as the content is the user's and the umask may let anybody read it.
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly)
        && file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        && file.write(bytes) == bytes.size() && file.commit()) {
        m_jobWritten.append(path);
        return true;
    }
    file.cancelWriting();
    removeFolderIfEmpty(QFileInfo(path).absolutePath());
    return false;
}

bool HBFileManager::writeAndRecord(PasteboardItem *item, const QString &path, const QByteArray &bytes)
{
    if (!writeFile(path, bytes))
        return false;
    item->addFilesObject(pasteboardFileWithPath(path, item));
    return true;
}

std::shared_ptr<NVHTTPRequest> HBFileManager::downloadRequest() const
{
    QMutexLocker lock(&m_mutex);
    return m_downloadRequest;
}

void HBFileManager::setDownloadTimeoutInterval(double seconds)
{
    QMutexLocker lock(&m_mutex);
    m_downloadTimeout = seconds;
}

void HBFileManager::cleanup(Completion completion, CleanupOrigin origin)
{
    enqueue([this, origin, completion = std::move(completion)]() mutable {
        cleanupNow(origin);
        if (completion)
            onMainThread(std::move(completion));
    });
}

QString HBFileManager::holdingPath()
{
    return basePath() + u'/' + QLatin1StringView(kHoldingFolder);
}

void HBFileManager::shutdown()
{
    // The running job ends first (QThread::quit takes effect between events); jobs still
    // queued are dropped, and the next launch writes what they would have.
    m_thread->quit();
    m_thread->wait();
}

void HBFileManager::cleanupNow(CleanupOrigin origin)
{
    HBObjectStore *store = HBObjectStore::shared();
    // Without a readable store every file would look unreferenced: remove nothing then. The
    // records are read whole, by a scan of their table: an index is never trusted to say
    // that nobody names a file, and a read that fails anywhere is never "nobody".
    if (!store->isOpen() || store->openError())
        return;
    const std::optional<QSet<QString>> read = store->referencedFilePaths();
    if (!read) {
        qCWarning(lcIntake, "[DEBUG] Clean-up skipped: the file records could not be read");
        return;
    }
    const QSet<QString> &referenced = *read;
    restoreHeldFiles(referenced);

    const QString base = basePath();
    // The folder of the storage folder a path lies in (its UUID folder); empty for the
    // storage folder itself and paths outside it.
    const auto topFolderOf = [&base](const QString &path) {
        if (!path.startsWith(base + u'/'))
            return QString();
        const qsizetype end = path.indexOf(u'/', base.size() + 1);
        return end < 0 ? QString() : path.left(end);
    };
    // A folder that a record names something in is the item's as a whole: a promise's
    // source may write under a name other than the one it suggested, beside the one named.
    QSet<QString> itemFolders;
    for (const QString &path : referenced) {
        if (const QString folder = topFolderOf(path); !folder.isEmpty())
            itemFolders.insert(folder);
    }
    const auto isReferenced = [&](const QString &path) {
        if (itemFolders.contains(topFolderOf(path)))
            return true;
        // A file inside a recorded folder (a bundle or a promised folder) belongs to that
        // record just as much as the folder does.
        for (QString current = path; current.size() > base.size();
             current = QFileInfo(current).absolutePath()) {
            if (referenced.contains(current))
                return true;
        }
        return false;
    };

    // A promise's files arriving now are neither removed nor counted against the share.
    QSet<QString> reserved;
    {
        QMutexLocker lock(&m_mutex);
        reserved = m_reservedFolders;
    }
    QStringList unreferenced;
    QStringList topFolders;
    QStringList leftovers;
    qsizetype files = 0;
    QDirIterator it(base, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
        QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = path.mid(base.size() + 1);
        // What a removal of the user's left behind when the program ended before it did.
        if (relative.startsWith(PasteboardItem::RemovingPrefix) && !relative.contains(u'/')) {
            leftovers.append(path);
            continue;
        }
        // Hidden entries are nobody's to remove, the holding folder among them.
        if (isHiddenRelativePath(relative))
            continue;
        const QFileInfo info = it.fileInfo();
        // Folders are never removed for themselves, only when nothing is left in them; a
        // symbolic link is a file here (removing it never touches what it points to).
        if (info.isDir() && !info.isSymLink()) {
            if (!relative.contains(u'/'))
                topFolders.append(path);
            continue;
        }
        if (!info.exists() && !info.isSymLink())
            continue;
        ++files;
        if (!isReferenced(path) && !reserved.contains(topFolderOf(path)))
            unreferenced.append(path);
    }

    for (const QString &leftover : std::as_const(leftovers))
        QDir(leftover).removeRecursively();

    // A crash between a write and its record leaves a file or two behind; many at once, with
    // nobody having removed items, say that the store no longer describes the folder (a
    // store from elsewhere, a damaged one that still reads). Nothing is removed then.
    const qsizetype allowed = std::max<qsizetype>(kRoutineRemovalFloor, files / kRoutineRemovalShare);
    if (origin == CleanupOrigin::Routine && unreferenced.size() > allowed) {
        qCWarning(lcIntake,
            "Clean-up stopped: %lld of the %lld files in the storage folder are named by no item; none "
            "was removed",
            qlonglong(unreferenced.size()), qlonglong(files));
        if (!std::exchange(m_toldCleanupStopped, true)) {
            // Always several files: a few go without a word.
            const QString message
                = tr("%1 files in “%2” belong to no item on the shelf. That is more than Kelvora "
                     "expects, so it has left every file in place. If items are missing from the "
                     "shelf, their files are still there.")
                      .arg(unreferenced.size())
                      .arg(QDir::toNativeSeparators(base));
            onMainThread([this, message] { Q_EMIT cleanupStopped(message); });
        }
        return;
    }

    // Held, not deleted: a file removed by mistake can come back for a while.
    const QString batch = holdingPath() + u'/' + QString::number(QDateTime::currentSecsSinceEpoch());
    for (const QString &path : std::as_const(unreferenced)) {
        const QString held = batch + path.mid(base.size());
        // A folder reserved since the walk (a promise just dropped) is looked at under the
        // lock that reserving takes, so that nothing moves out of it once it is.
        QMutexLocker lock(&m_mutex);
        if (m_reservedFolders.contains(topFolderOf(path)))
            continue;
        if (!HBPaths::makePrivateDirectory(QFileInfo(held).absolutePath()))
            continue;
        if (moveWithoutReplacing(path, held)) {
            qCInfo(lcIntake, "Clean-up: %s is named by no item; held in %s", qUtf8Printable(path),
                qUtf8Printable(batch));
            removeFolderIfEmpty(QFileInfo(path).absolutePath());
        }
    }

    // Folders left with nothing in them but empty folders: written files whose folder
    // stayed behind, promises that never came. Not while a promise waits for its files.
    for (const QString &folder : std::as_const(topFolders)) {
        if (itemFolders.contains(folder) || !QFileInfo(folder).isDir())
            continue;
        QDirIterator inside(folder, QDir::Files | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
            QDirIterator::Subdirectories);
        if (inside.hasNext())
            continue;
        QMutexLocker lock(&m_mutex);
        if (m_reservedFolders.contains(folder))
            continue;
        QDir(folder).removeRecursively();
    }
}

QString HBFileManager::reserveFolder()
{
    QMutexLocker lock(&m_mutex);
    const QString folder = uniqueFolderName();
    if (!folder.isEmpty())
        m_reservedFolders.insert(folder);
    return folder;
}

void HBFileManager::releaseFolder(const QString &folder)
{
    QMutexLocker lock(&m_mutex);
    m_reservedFolders.remove(QDir::cleanPath(folder));
}

QStringList HBFileManager::reservedFolders() const
{
    QMutexLocker lock(&m_mutex);
    return QStringList(m_reservedFolders.cbegin(), m_reservedFolders.cend());
}

void HBFileManager::restoreHeldFiles(const QSet<QString> &referenced)
{
    const QString holding = basePath() + u'/' + QLatin1StringView(kHoldingFolder);
    if (!QFileInfo(holding).isDir())
        return;
    // The batches, newest first: a file held twice comes back as it was last.
    QList<std::pair<qint64, QString>> batches;
    const QFileInfoList entries
        = QDir(holding).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QFileInfo &entry : entries) {
        bool number = false;
        const qint64 heldAt = entry.fileName().toLongLong(&number);
        if (number && !entry.isSymLink())
            batches.append({heldAt, entry.absoluteFilePath()});
    }
    std::sort(batches.begin(), batches.end(), [](const auto &a, const auto &b) { return a.first > b.first; });

    const QString base = basePath();
    for (const QString &path : referenced) {
        if (!path.startsWith(base + u'/') || isHiddenRelativePath(path.mid(base.size() + 1)))
            continue;
        const QFileInfo info(path);
        if (info.exists() || info.isSymLink())
            continue;
        for (const auto &[heldAt, folder] : std::as_const(batches)) {
            const QString held = folder + path.mid(base.size());
            const QFileInfo heldInfo(held);
            if (!heldInfo.exists() && !heldInfo.isSymLink())
                continue;
            if (HBPaths::makePrivateDirectory(info.absolutePath()) && moveWithoutReplacing(held, path)) {
                qCInfo(lcIntake, "Clean-up: %s is named by an item again; put back", qUtf8Printable(path));
                // Emptied folders of the batch go; the batch folder itself goes when purged.
                for (QString parent = heldInfo.absolutePath(); parent.size() > folder.size();
                     parent = QFileInfo(parent).absolutePath()) {
                    if (!QDir().rmdir(parent))
                        break;
                }
            }
            break;
        }
    }

    const qint64 now = QDateTime::currentSecsSinceEpoch();
    for (const auto &[heldAt, folder] : std::as_const(batches)) {
        if (now - heldAt > kHoldingSeconds)
            QDir(folder).removeRecursively();
    }
    QDir().rmdir(holding);
}
