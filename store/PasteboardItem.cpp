// SPDX-License-Identifier: GPL-3.0-or-later
#include "PasteboardItem.h"

#include "HBFileCoordinator.h"
#include "HBItemPictureRenderer.h"
#include "HBNotificationCenter.h"
#include "HBNotifications.h"
#include "HBObjectContext.h"
#include "HBObjectStore.h"
#include "HBPaths.h"
#include "HBStoredRow.h"
#include "HBWorkQueue.h"
#include "ItemTitles.h"
#include "LayeredDrawing.h"
#include "PasteboardFile.h"
#include "PasteboardType.h"
#include "PasteboardTypes.h"
#include "PropertyList.h"
#include "StoreLogging.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QStringDecoder>
#include <QThread>
#include <QUuid>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <atomic>
#include <limits>

namespace {

HBObjectContext *contextOrDefault(HBObjectContext *context)
{
    return context ? context : HBObjectStore::shared()->defaultContext();
}

// Appending the slash makes the test a true folder prefix. For example, with folder "/s/storage",
// the path "/s/storage/a" is inside it, while "/s/storage2/a" and "/s/storage" itself are not.
bool isInside(const QString &path, const QString &folder)
{
    const QString cleanFolder = QDir::cleanPath(folder) + u'/';
    return QDir::cleanPath(path).startsWith(cleanFolder);
}

// Removes the folders that `folder` and its parents leave empty, up to the storage folder
// itself, which stays. rmdir fails on a folder with entries (hidden ones count).
void removeEmptyFoldersUpTo(QString folder, const QString &storage)
{
    // The storage folder fails isInside(), so the walk stops there, as it does at the first folder
    // rmdir() refuses. For example, from "storage/U/sub" it removes "sub", then "U", then stops at
    // "storage".
    while (isInside(folder, storage) && QDir().rmdir(folder))
        folder = QFileInfo(folder).absolutePath();
}

// Folders the program wrote (a promise's files) go on a thread of their own: a large one
// would hold up the shelf for as long as its removal takes.
HBWorkQueue &folderRemovalQueue()
{
    // The queue is built on the first call. The post routine runs when the application object is
    // destroyed and waits for queued removals, so a renamed folder is not left half removed by a
    // normal exit.
    static HBWorkQueue queue(QStringLiteral("com.norvale.folderremoval"));
    static const bool registered = [] {
        qAddPostRoutine([] { folderRemovalQueue().waitForDone(); });
        return true;
    }();
    Q_UNUSED(registered);
    return queue;
}

// Removes one of the program's own files with its UUID folder (and any folder it leaves
// empty on the way), but only while it lies inside the storage folder: a file the user
// moved elsewhere is theirs, whatever its record says, and so is a folder a link leads to.
void removeOwnFile(const QString &path)
{
    const QString storage = QDir::cleanPath(HBPaths::storageDirectory());
    const QFileInfo info(QDir::cleanPath(path));
    // This first test is purely textual, on the cleaned path. The canonical test below also
    // catches a parent folder that is a link leading out of the storage folder.
    if (!isInside(info.absoluteFilePath(), storage))
        return;
    // canonicalFilePath() is empty when the parent does not exist. In that case nothing is
    // removed, not even empty folders, because the function returns before the clean-up at its
    // end.
    const QString canonicalParent = QFileInfo(info.absolutePath()).canonicalFilePath();
    if (canonicalParent.isEmpty()
        || (canonicalParent != QFileInfo(storage).canonicalFilePath()
            && !isInside(canonicalParent, QFileInfo(storage).canonicalFilePath())))
        return;
    // The rename is done first so the folder vanishes at once. When the rename fails the function
    // returns and the folder stays as it is; the slow recursive removal runs only on the queue's
    // thread.
    if (info.isDir() && !info.isSymLink()) {
        // Out of sight at once, under a hidden name the clean-up leaves alone (and removes
        // if the program ends first); removed behind the user's back.
        const QString removing = storage + u'/' + QLatin1StringView(PasteboardItem::RemovingPrefix)
            + QUuid::createUuid().toString(QUuid::WithoutBraces);
        if (!QDir().rename(info.absoluteFilePath(), removing))
            return;
        folderRemovalQueue().enqueue([removing] { QDir(removing).removeRecursively(); });
    } else if (info.isFile() || info.isSymLink()) {
        // A link is removed as a link. Its target, which may lie outside the storage folder, is
        // never touched.
        QFile::remove(info.absoluteFilePath());
    }
    // A missing file still leaves its folder to go when it is empty.
    removeEmptyFoldersUpTo(info.absolutePath(), storage);
}

// Every generated picture and swatch is drawn at this size, 256 by 256 pixels.
constexpr QSize pictureSize(256, 256);

// The counter is atomic because versions are taken on the generation threads as well as the main
// one. Each call returns a larger number, starting at 1, so a changed version marks a changed
// icon.
quint64 nextIconVersion()
{
    static std::atomic<quint64> last{0};
    return ++last;
}

// The generation requests' threads: different items generate in parallel, in the order
// asked for, and no request waits behind another item's longer than a thread is busy.
HBWorkQueue &iconGenerationQueue()
{
    // This is built once, like the folder removal queue. Its post routine waits for running
    // generations before the application object goes.
    static HBWorkQueue queue(QStringLiteral("com.norvale.icongen"));
    static const bool registered = [] {
        // Generations draw with Qt Gui: they must end before the application object goes.
        qAddPostRoutine([] { iconGenerationQueue().waitForDone(); });
        return true;
    }();
    Q_UNUSED(registered);
    return queue;
}

// When no application object exists, every thread counts as the main one.
bool onMainThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

// The step is always queued, even when the caller is already on the main thread, so it runs on a
// later pass of the event loop. With no application object the step is dropped and never run.
void runOnMainThread(std::function<void()> step)
{
    if (QCoreApplication *app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, std::move(step), Qt::QueuedConnection);
}

QImage typeIcon(const QString &extension)
{
    return HBItemPictureRenderer::shared()->iconForFileType(extension, pictureSize);
}

// The colour's data is four native-endian 16-bit components: red, green, blue, alpha.
QImage colorSwatch(const QByteArray &data)
{
    // Only exactly 8 bytes are accepted; any other size gives a null image. For example,
    // components 0xFFFF, 0, 0, 0xFFFF read in the machine's own byte order give opaque red.
    std::array<char, 8> raw{};
    if (data.size() != qsizetype(raw.size()))
        return {};
    // Copied through the range rather than read at fixed offsets of constData(): GCC can't
    // tell that an 8-byte array is not the shared empty one and rejects the offsets.
    std::copy(data.cbegin(), data.cend(), raw.begin());
    const auto component = [&raw](int i) { return qFromUnaligned<quint16>(raw.data() + 2 * i); };
    const QColor color = QColor::fromRgba64(component(0), component(1), component(2), component(3));
    QImage swatch(pictureSize, QImage::Format_ARGB32_Premultiplied);
    // The image starts transparent so that the corners outside the rounded rectangle (radius 5)
    // stay clear.
    swatch.fill(Qt::transparent);
    QPainter painter(&swatch);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawRoundedRect(QRectF(QPointF(0, 0), QSizeF(pictureSize)), 5, 5);
    return swatch;
}

} // namespace

// Each new item starts with an icon version of its own, so no two items share one.
PasteboardItem::PasteboardItem(HBObjectContext *context)
    : HBManagedObject(HBEntity::Item, context)
    , m_iconVersion(nextIconVersion())
{ }

PasteboardItem *PasteboardItem::create(HBObjectContext *context)
{
    return static_cast<PasteboardItem *>(contextOrDefault(context)->insertNewObject(HBEntity::Item));
}

HBFetchRequest PasteboardItem::fetchRequest()
{
    return HBFetchRequest::fetchRequestWithEntityName(QStringLiteral("PasteboardItem"));
}

// The item is always made in the default context. The file list becomes both its only type and its
// main type, and updateTitleWithType() also starts a thumbnail, because a new item has no image
// path yet.
PasteboardItem *PasteboardItem::pasteboardItemWithFilePaths(const QStringList &paths)
{
    // Serialise before creating anything, so that a failure leaves no record behind.
    const QByteArray data = PropertyList::xmlStringArray(paths);
    if (data.isEmpty())
        return nullptr;
    HBObjectContext *context = contextOrDefault(nullptr);
    PasteboardItem *item = create(context);
    PasteboardType *type = PasteboardType::create(context);
    type->setData(data);
    type->setType(PasteboardTypes::NSFilenamesPboardType);
    type->setItem(item);
    item->setMainType(type);
    item->updateTitleWithType(type->type(), data, nullptr);
    return item;
}

QDateTime PasteboardItem::date() const
{
    // The date is kept as milliseconds since the epoch in UTC. m_hasDate tells "no date" apart
    // from the epoch itself, which would also be 0 ms.
    return m_hasDate ? QDateTime::fromMSecsSinceEpoch(m_dateMs, Qt::UTC) : QDateTime();
}

void PasteboardItem::setDate(const QDateTime &date)
{
    // An invalid date is stored as no date with 0 ms. Setting an invalid date a second time
    // changes nothing and reports no field change.
    const bool hasDate = date.isValid();
    const qint64 ms = hasDate ? date.toMSecsSinceEpoch() : 0;
    if (hasDate == m_hasDate && ms == m_dateMs)
        return;
    willChangeField(DateField);
    m_hasDate = hasDate;
    m_dateMs = ms;
}

void PasteboardItem::setImagePath(const QString &imagePath)
{
    // A null string and an empty string compare equal, so the isNull() test is needed for a change
    // between them to count. Each real change also gives the icon a new version.
    if (imagePath == m_imagePath && imagePath.isNull() == m_imagePath.isNull())
        return;
    willChangeField(ImagePathField);
    m_imagePath = imagePath;
    m_iconVersion = nextIconVersion();
}

void PasteboardItem::setPath(const QString &path)
{
    if (path == m_path && path.isNull() == m_path.isNull())
        return;
    willChangeField(PathField);
    m_path = path;
}

void PasteboardItem::setTitle(const QString &title)
{
    if (title == m_title && title.isNull() == m_title.isNull())
        return;
    willChangeField(TitleField);
    m_title = title;
}

void PasteboardItem::setOrder(int order)
{
    // The order is clamped to the 16-bit range before it is compared. For example, 40000 is stored
    // as 32767 and -40000 as -32768.
    const auto clamped = qint16(
        qBound(int(std::numeric_limits<qint16>::min()), order, int(std::numeric_limits<qint16>::max())));
    if (clamped == m_order)
        return;
    willChangeField(OrderField);
    m_order = clamped;
}

PasteboardType *PasteboardItem::mainType() const
{
    // Until it is first asked for, only the stored row id is known. The object is looked up once;
    // after that the id is cleared and the pointer (possibly null) is the answer.
    if (!m_mainTypeResolved) {
        m_mainType = qobject_cast<PasteboardType *>(relatedObject(HBEntity::Type, m_mainTypeId));
        m_mainTypeResolved = true;
        m_mainTypeId = 0;
    }
    return m_mainType;
}

void PasteboardItem::setMainType(PasteboardType *mainType)
{
    // Calling mainType() resolves any stored id first, so the comparison is made against the real
    // object. A type from another context is refused with a warning and nothing changes.
    if (mainType == this->mainType())
        return;
    if (mainType && mainType->managedObjectContext() != managedObjectContext()) {
        qCWarning(lcStore, "[DEBUG] A main representation must be in its item's context");
        return;
    }
    willChangeField(MainTypeField);
    m_mainType = mainType;
}

QList<PasteboardType *> PasteboardItem::types() const
{
    // The children are fetched on the first call only. childAdded() and childrenPrefetched() keep
    // the list current after that, and the contains() test keeps each type listed once.
    if (!m_typesLoaded) {
        m_typesLoaded = true;
        for (HBManagedObject *child : fetchChildren(HBEntity::Type)) {
            auto *type = static_cast<PasteboardType *>(child);
            if (!m_types.contains(type))
                m_types.append(type);
        }
    }
    return m_types;
}

// Both directions go through the child's setItem(), which keeps the item's link and this list in
// step.
void PasteboardItem::addTypesObject(PasteboardType *type)
{
    if (type)
        type->setItem(this);
}

void PasteboardItem::removeTypesObject(PasteboardType *type)
{
    // A type is detached only when it belongs to this item. Passing another item's type, or null,
    // does nothing.
    if (type && type->item() == this)
        type->setItem(nullptr);
}

QList<PasteboardFile *> PasteboardItem::files() const
{
    if (!m_filesLoaded) {
        m_filesLoaded = true;
        for (HBManagedObject *child : fetchChildren(HBEntity::File)) {
            auto *file = static_cast<PasteboardFile *>(child);
            if (!m_files.contains(file))
                m_files.append(file);
        }
    }
    return m_files;
}

void PasteboardItem::addFilesObject(PasteboardFile *file)
{
    if (file)
        file->setItem(this);
}

void PasteboardItem::removeFilesObject(PasteboardFile *file)
{
    if (file && file->item() == this)
        file->setItem(nullptr);
}

// A child is added only to a list that is already loaded. An unloaded list gets the child from the
// store when it is first read, which is why PasteboardFile::setItem() reads files() before
// linking.
void PasteboardItem::childAdded(HBManagedObject *child)
{
    if (auto *type = qobject_cast<PasteboardType *>(child)) {
        if (m_typesLoaded && !m_types.contains(type))
            m_types.append(type);
    } else if (auto *file = qobject_cast<PasteboardFile *>(child)) {
        if (m_filesLoaded && !m_files.contains(file))
            m_files.append(file);
    }
}

// A bulk prefetch fills a list that was never loaded. It is ignored when the list was already
// loaded, so entries added since are not duplicated.
void PasteboardItem::childrenPrefetched(HBEntity entity, const QList<HBManagedObject *> &children)
{
    if (entity == HBEntity::File) {
        if (m_filesLoaded)
            return;
        m_filesLoaded = true;
        for (HBManagedObject *child : children) {
            auto *file = static_cast<PasteboardFile *>(child);
            if (!m_files.contains(file))
                m_files.append(file);
        }
        return;
    }
    if (entity != HBEntity::Type || m_typesLoaded)
        return;
    m_typesLoaded = true;
    for (HBManagedObject *child : children) {
        auto *type = static_cast<PasteboardType *>(child);
        if (!m_types.contains(type))
            m_types.append(type);
    }
}

void PasteboardItem::childRemoved(HBManagedObject *child)
{
    if (auto *type = qobject_cast<PasteboardType *>(child))
        m_types.removeOne(type);
    else if (auto *file = qobject_cast<PasteboardFile *>(child))
        m_files.removeOne(file);
}

// The result is a mask of the fields that changed. While the main type is unresolved it is matched
// by object ID, so the object is not loaded just to be compared.
quint32 PasteboardItem::relatedObjectWillVanish(HBManagedObject *object)
{
    childRemoved(object);
    const bool isMain = m_mainTypeResolved ? m_mainType == object
                                           : object->objectID() == HBObjectID{HBEntity::Type, m_mainTypeId};
    if (!isMain)
        return 0;
    m_mainType = nullptr;
    m_mainTypeResolved = true;
    m_mainTypeId = 0;
    return 1u << MainTypeField;
}

// Types, files and the main type are each listed once. The main type is added only when it is not
// already one of the types.
QList<HBManagedObject *> PasteboardItem::cascadeTargets()
{
    QList<HBManagedObject *> targets;
    for (PasteboardType *type : types())
        targets.append(type);
    for (PasteboardFile *file : files())
        targets.append(file);
    if (PasteboardType *main = mainType(); main && !targets.contains(main))
        targets.append(main);
    return targets;
}

bool PasteboardItem::deleteEntityIgnoringFiles(bool ignoreFiles)
{
    // The item's own files are removed before the record is deleted, whether or not the deletion
    // succeeds. With no context the result is false.
    if (!ignoreFiles)
        removeOwnFiles(ownFiles());
    HBObjectContext *context = managedObjectContext();
    return context && context->deleteObject(this);
}

// Only the thumbnail and the files of removable records are collected. Files the user dropped are
// never listed, and the paths are plain values, so they stay usable after the records are gone.
PasteboardItem::OwnFiles PasteboardItem::ownFiles() const
{
    OwnFiles own{m_imagePath, {}};
    for (PasteboardFile *file : files()) {
        if (file->isRemovable() && !file->path().isEmpty())
            own.files.append(file->path());
    }
    return own;
}

void PasteboardItem::removeOwnFiles(const OwnFiles &own)
{
    // The thumbnail is removed only when it is a regular file.
    if (!own.image.isEmpty() && QFileInfo(own.image).isFile())
        QFile::remove(own.image);
    for (const QString &path : own.files)
        removeOwnFile(path);
}

bool PasteboardItem::deleteEntity()
{
    return deleteEntityIgnoringFiles(false);
}

PasteboardType *PasteboardItem::typeNamed(const QString &type) const
{
    // The types are searched in list order and the first with the name wins.
    for (PasteboardType *candidate : types()) {
        if (candidate->type() == type)
            return candidate;
    }
    return nullptr;
}

QByteArray PasteboardItem::dataForType(const QString &type) const
{
    const PasteboardType *match = typeNamed(type);
    return match ? match->data() : QByteArray();
}

QVariant PasteboardItem::propertyListForType(const QString &type) const
{
    const PasteboardType *match = typeNamed(type);
    return match ? PropertyList::fromData(match->data()) : QVariant();
}

QString PasteboardItem::stringForType(const QString &type) const
{
    const PasteboardType *match = typeNamed(type);
    if (!match)
        return {};
    // A stateless decoder treats the whole data as one piece of text. Invalid UTF-8 gives a null
    // string, the same as a missing type, while valid empty data gives an empty, non-null one.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(match->data());
    if (decoder.hasError())
        return {};
    return text.isNull() ? QStringLiteral("") : text;
}

QStringList PasteboardItem::filesFromData(const QByteArray &data)
{
    return ItemTitles::filesFromData(data);
}

QString PasteboardItem::fileNamesFromData(const QByteArray &data)
{
    return ItemTitles::fileNamesFromData(data);
}

HBFileResolution PasteboardItem::resolveUserFile()
{
    // The item's first file stands for it. With no file records, the error is returned without any
    // search.
    PasteboardFile *file = previewFile();
    if (!file)
        return {{}, QStringLiteral("The item has no file.")};
    return file->resolveFile();
}

QList<HBFileResolution> PasteboardItem::resolveFiles()
{
    QList<HBFileResolution> found;
    // A copy: resolving saves, which may change the list in memory.
    const QList<PasteboardFile *> all = files();
    found.reserve(all.size());
    for (PasteboardFile *file : all)
        found.append(file->resolveFile());
    return found;
}

bool PasteboardItem::hasMissingFile() const
{
    return HBFileCoordinator::shared().itemHasMissingFile(this);
}

bool PasteboardItem::isSearchingForFile() const
{
    return HBFileCoordinator::shared().itemIsBeingSearched(this);
}

// This is the first entry of files(), in list order, or null when the item has none.
PasteboardFile *PasteboardItem::previewFile() const
{
    const QList<PasteboardFile *> all = files();
    return all.isEmpty() ? nullptr : all.first();
}

QUrl PasteboardItem::previewItemURL() const
{
    const PasteboardFile *file = previewFile();
    return file && !file->path().isEmpty() ? QUrl::fromLocalFile(file->path()) : QUrl();
}

QImage PasteboardItem::iconImage() const
{
    // Lookup order: the picture in memory, then the saved thumbnail (read from disk on every
    // call), then a released picture. A released picture is drawn again on the caller's thread and
    // not kept.
    if (m_iconImage)
        return *m_iconImage;
    const QString file = iconImageFile();
    if (!file.isEmpty())
        return QImage(file);
    if (!m_iconReleased)
        return {};
    // Made again for a caller that needs it at full size, and not kept.
    const PasteboardType *main = mainType();
    return main ? actuallyGenerateImagePreviewForType(main->type(), main->data()).image : QImage();
}

void PasteboardItem::releaseIconImage()
{
    // Only a picture without a saved thumbnail is released, and the flag records that it must be
    // made again. A picture with a thumbnail file is kept, since iconImageFile() ignores that file
    // while it is in memory.
    if (!m_iconImage || !m_imagePath.isEmpty())
        return;
    m_iconImage.reset();
    m_iconReleased = true;
}

QString PasteboardItem::iconImageFile() const
{
    // A thumbnail saved for a new item (from the representation its title comes from)
    // stands in too, so that a dropped picture shows itself before the next launch.
    return m_iconImage ? QString() : m_imagePath;
}

void PasteboardItem::setIconImage(const QImage &image)
{
    // Any new picture, even a null one, clears the released state and gives a new icon version.
    m_iconReleased = false;
    if (image.isNull())
        m_iconImage.reset();
    else if (m_iconImage)
        *m_iconImage = image;
    else
        m_iconImage = std::make_unique<QImage>(image);
    m_iconVersion = nextIconVersion();
}

void PasteboardItem::setIconIsPending(bool pending)
{
    // The pending state shows in the icon, so each change gives a new version.
    if (pending == m_iconIsPending)
        return;
    m_iconIsPending = pending;
    m_iconVersion = nextIconVersion();
}

void PasteboardItem::iconChanged()
{
    HBNotificationCenter::defaultCenter()->post(HBNotifications::IconChanged, this);
}

void PasteboardItem::updateTitleWithType(
    const QString &type, const QByteArray &data, const Pasteboard *pasteboard)
{
    // Only an item without a thumbnail gets one. The completion writes the file and saves the
    // context, but does not set the picture in memory.
    if (m_imagePath.isEmpty()) {
        // Kept as the thumbnail without becoming the picture now: the shelf shows the type
        // icon of the title until the item's file gives it a better one.
        generateImagePreviewForType(type, data, [item = QPointer<PasteboardItem>(this)](const QImage &image) {
            if (item && !image.isNull())
                item->saveIcon(image);
        });
    }
    setTitle(ItemTitles::titleForType(type, data, pasteboard));
}

void PasteboardItem::generateIcon()
{
    generateIconShouldSave(true);
}

// With shouldSave, the picture is also written as a thumbnail and the context saved, which is what
// saveIcon() announces. Without it, the picture lives only in memory and the change is posted
// directly.
void PasteboardItem::generateIconShouldSave(bool shouldSave)
{
    const PasteboardType *main = mainType();
    const QString type = main ? main->type() : QString();
    const QByteArray data = main ? main->data() : QByteArray();
    generateImagePreviewForType(
        type, data, [item = QPointer<PasteboardItem>(this), shouldSave](const QImage &image) {
            if (!item || image.isNull())
                return;
            item->setIconImage(image);
            if (shouldSave)
                item->saveIcon(image);
            else
                item->iconChanged();
        });
}

void PasteboardItem::loadIconIfNeeded()
{
    // A released picture is made again first. Otherwise a picture deferred at fetch is generated,
    // without saving, only when the thumbnail file is gone. While the file is still there the
    // deferred flag stays set, so later calls check again.
    if (m_iconReleased && !m_iconImage) {
        remakeReleasedIcon();
        return;
    }
    if (!m_iconDeferred || m_iconImage)
        return;
    if (!m_imagePath.isEmpty() && QFileInfo(m_imagePath).isFile())
        return;
    m_iconDeferred = false;
    generateIconShouldSave(false);
}

void PasteboardItem::remakeReleasedIcon()
{
    // A generation under way brings a picture of its own, or the next call asks again.
    if (m_isGeneratingIcon)
        return;
    const PasteboardType *main = mainType();
    const QString type = main ? main->type() : QString();
    const QByteArray data = main ? main->data() : QByteArray();
    // The picture as it was: a stand-by made again must not bring back a pending state that
    // was cleared since.
    startPreviewForType(type, data, false, [item = QPointer<PasteboardItem>(this)](const QImage &image) {
        PasteboardItem *target = item.data();
        if (!target)
            return;
        if (image.isNull()) {
            // It can't be made any more (its file is gone): the rows show the type icon
            // rather than ask again on every redraw.
            target->m_iconReleased = false;
            return;
        }
        target->setIconImage(image);
        target->iconChanged();
    });
}

void PasteboardItem::generateImagePreviewForType(
    const QString &type, const QByteArray &data, PreviewCompletion completion)
{
    startPreviewForType(type, data, true, std::move(completion));
}

void PasteboardItem::startPreviewForType(
    const QString &type, const QByteArray &data, bool appliesPending, PreviewCompletion completion)
{
    // Only one generation per item runs at a time. A request made meanwhile gets a null image at
    // once through its completion.
    if (m_isGeneratingIcon) {
        if (completion)
            completion({});
        return;
    }
    m_isGeneratingIcon = true;
    const QPointer<PasteboardItem> item(this);
    // The picture is drawn on the queue's thread, and the result goes back to the main thread.
    // There the item is guarded by QPointer and its generating flag is cleared last.
    iconGenerationQueue().enqueue(
        [item, type, data, appliesPending, completion = std::move(completion)]() mutable {
            Preview preview = actuallyGenerateImagePreviewForType(type, data);
            runOnMainThread(
                [item, appliesPending, preview = std::move(preview), completion = std::move(completion)] {
                    if (PasteboardItem *target = item.data(); target && appliesPending && preview.pending)
                        target->setIconIsPending(true);
                    if (completion)
                        completion(preview.image);
                    // The completion may have deleted the item.
                    if (PasteboardItem *still = item.data())
                        still->setIsGeneratingIcon(false);
                });
        });
}

PasteboardItem::Preview PasteboardItem::actuallyGenerateImagePreviewForType(
    const QString &type, const QByteArray &data)
{
    namespace T = PasteboardTypes;
    // Empty type or empty data gives a null image that is not pending.
    if (type.isEmpty() || data.isEmpty())
        return {};
    if (type == T::NSFilenamesPboardType || type == T::NSURLPboardType) {
        const QStringList entries = filesFromData(data);
        if (entries.isEmpty())
            return {};
        // A web address: the real picture comes with the download.
        if (entries.first().startsWith(QLatin1StringView("http")))
            return {typeIcon(QStringLiteral("jpg")), true};
        return {LayeredDrawing::nv_imageWithFilePaths(entries, pictureSize), false};
    }
    if (type == T::WebURLsWithTitlesPboardType)
        return {typeIcon(QStringLiteral("webloc")), false};
    if (type == T::NSStringPboardType)
        return {typeIcon(QStringLiteral("txt")), false};
    if (type == T::NSRTFPboardType || type == T::NSRTFDPboardType)
        return {typeIcon(QStringLiteral("rtf")), false};
    if (type == T::NSVCardPboardType)
        return {typeIcon(QStringLiteral("vcard")), false};
    if (type == T::NSColorPboardType)
        return {colorSwatch(data), false};
    if (type == T::NSFontPboardType)
        return {typeIcon(QStringLiteral("ttf")), false};
    // Image data also shows a placeholder that is marked pending, to be replaced later by
    // updateIconWithURL().
    if (type == T::NSTIFFPboardType || type == T::ChromiumImageHTML)
        return {typeIcon(QStringLiteral("jpg")), true};
    if (type == T::NSHTMLPboardType)
        return {typeIcon(QStringLiteral("html")), false};
    // An unknown type is logged and gives a null image.
    qCInfo(lcStore, "Missing: %s", qUtf8Printable(type));
    return {};
}

void PasteboardItem::saveIcon(const QImage &image)
{
    if (image.isNull())
        return;
    // Calls from other threads are posted back to the main thread and repeated there. A null image
    // is ignored before that.
    if (!onMainThread()) {
        // The item belongs to the main thread's context.
        runOnMainThread([item = QPointer<PasteboardItem>(this), image] {
            if (item)
                item->saveIcon(image);
        });
        return;
    }
    const QString folder = HBPaths::thumbnailsDirectory();
    // Each thumbnail gets a new uppercase UUID name. NewOnly means an existing file is never
    // overwritten, and the file is readable and writable by its owner only.
    const QString path = folder + u'/' + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()
        + QStringLiteral(".png");
    QFile file(path);
    if (file.open(
            QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        QImageWriter writer(&file, "png");
        if (!writer.write(image))
            qCWarning(lcStore, "[DEBUG] Could not write a thumbnail: %s", qPrintable(writer.errorString()));
    }
    setImagePath(path);
    // The context is saved only for an item already in the store and not deleted. A new item's
    // thumbnail path goes with its first save.
    if (HBObjectContext *context = managedObjectContext();
        context && !objectID().isTemporary() && !isDeleted())
        context->saveAndWait();
    iconChanged();
}

QImage PasteboardItem::generateQuicklookIconWithURL(const QUrl &url)
{
    return LayeredDrawing::nv_generateQuicklookIconWithURL(url);
}

// On the main thread the drawing is moved to the generation queue. From another thread it is drawn
// right there. Either way the result is applied on the main thread.
void PasteboardItem::updateIconWithURL(const QUrl &url)
{
    const QPointer<PasteboardItem> item(this);
    const auto apply = [item](const QImage &image) {
        if (item)
            item->applyUpdatedIcon(image);
    };
    if (onMainThread()) {
        iconGenerationQueue().enqueue([url, apply] {
            runOnMainThread([apply, image = generateQuicklookIconWithURL(url)] { apply(image); });
        });
    } else {
        runOnMainThread([apply, image = generateQuicklookIconWithURL(url)] { apply(image); });
    }
}

void PasteboardItem::applyUpdatedIcon(const QImage &image)
{
    // The old thumbnail file is removed before saveIcon() writes a new one under a new name.
    // Pending is cleared and the change posted even when the image is null.
    if (!image.isNull()) {
        if (!m_imagePath.isEmpty())
            QFile::remove(m_imagePath);
        setIconImage(image);
        saveIcon(image);
    }
    setIconIsPending(false);
    iconChanged();
}

void PasteboardItem::awakeFromFetch()
{
    HBManagedObject::awakeFromFetch();
    // The saved thumbnail is read, or the picture generated, when the item is first shown
    // (loadIconIfNeeded()): reading or making thousands of pictures here would hold up the
    // first frame and fill memory with pictures nobody scrolls to.
    m_iconDeferred = true;
}

QVariant PasteboardItem::primitiveValue(int field) const
{
    switch (field) {
    case DateField:
        // The date is stored as 64-bit milliseconds, or null when there is none.
        return m_hasDate ? QVariant::fromValue<qint64>(m_dateMs) : QVariant();
    case ImagePathField:
        return m_imagePath.isNull() ? QVariant() : QVariant(m_imagePath);
    case PathField:
        return m_path.isNull() ? QVariant() : QVariant(m_path);
    case TitleField:
        return m_title.isNull() ? QVariant() : QVariant(m_title);
    case OrderField:
        return QVariant::fromValue<qint64>(m_order);
    case MainTypeField:
        // An unresolved main type is written back as its stored row id, without loading the
        // object.
        if (!m_mainTypeResolved)
            return QVariant::fromValue<qint64>(m_mainTypeId);
        return m_mainType ? QVariant::fromValue<qint64>(m_mainType->objectID().rowId) : QVariant();
    }
    return {};
}

void PasteboardItem::setPrimitiveValue(int field, const QVariant &value)
{
    switch (field) {
    case DateField:
        m_hasDate = !value.isNull();
        m_dateMs = m_hasDate ? value.toLongLong() : 0;
        break;
    case ImagePathField:
        m_imagePath = value.toString();
        break;
    case PathField:
        m_path = value.toString();
        break;
    case TitleField:
        m_title = value.toString();
        break;
    case OrderField:
        // Stored values outside the 16-bit range are clamped the same way setOrder() clamps.
        m_order = qint16(qBound(qint64(std::numeric_limits<qint16>::min()), value.toLongLong(),
            qint64(std::numeric_limits<qint16>::max())));
        break;
    case MainTypeField:
        // A null or 0 id means "no main type" and counts as resolved. Any other id is looked up
        // when mainType() is first called.
        m_mainType = nullptr;
        m_mainTypeId = value.isNull() ? 0 : value.toLongLong();
        m_mainTypeResolved = m_mainTypeId == 0;
        break;
    }
}

// This fills the fields straight from a stored row, with the same rules as setPrimitiveValue(). It
// reports no field changes.
void PasteboardItem::readStoredRow(const HBStoredRow &row)
{
    m_hasDate = !row.isNull(DateField);
    m_dateMs = m_hasDate ? row.integer(DateField) : 0;
    m_imagePath = row.text(ImagePathField);
    m_path = row.text(PathField);
    m_title = row.text(TitleField);
    m_order = qint16(qBound(qint64(std::numeric_limits<qint16>::min()), row.integer(OrderField),
        qint64(std::numeric_limits<qint16>::max())));
    m_mainType = nullptr;
    m_mainTypeId = row.integer(MainTypeField);
    m_mainTypeResolved = m_mainTypeId == 0;
}

HBManagedObject *PasteboardItem::relatedObjectForField(int field) const
{
    // Only a resolved main type is reported. An unresolved one gives nullptr, so it is not loaded
    // just to be reported.
    return field == MainTypeField && m_mainTypeResolved ? m_mainType : nullptr;
}
