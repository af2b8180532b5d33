// SPDX-License-Identifier: GPL-3.0-or-later
#include "HBShelfDragSource.h"

#include "FileBookmark.h"
#include "HBMimeTypes.h"
#include "HBShelfItemModel.h"
#include "HBShelfRows.h"
#include "HBUserDefaults.h"
#include "Pasteboard.h"
#include "PasteboardFile.h"
#include "PasteboardItem.h"
#include "PasteboardType.h"
#include "PasteboardTypes.h"
#include "PropertyList.h"

#include <QHash>
#include <QSet>

#include <utility>

namespace {

namespace T = PasteboardTypes;

/// Whether a stored representation must stay out of a drag: an excluded type, any promise
/// type, and any MIME type that carries a picture (the stored copies of the picture types
/// excluded by name).
bool isExcludedFromDrag(const QString &type)
{
    // Asked for every representation of every dragged item, of a handful of types: the
    // answer is kept per type (main thread only).
    static QHash<QString, bool> answers;
    const auto known = answers.constFind(type);
    if (known != answers.constEnd())
        return *known;
    const auto decide = [&type] {
        if (type.contains(QLatin1StringView("promise"), Qt::CaseInsensitive))
            return true;
        const QStringList &excluded = HBShelfDragSource::excludedDragTypes();
        if (excluded.contains(type))
            return true;
        static const QStringList pictureTypes
            = {QString(T::NSTIFFPboardType), QString(T::PublicTIFF), QString(T::PublicJPEG)};
        return type.contains(u'/') && HBMimeTypes::formatsCanCarry({type}, pictureTypes);
    };
    const bool excluded = decide();
    answers.insert(type, excluded);
    return excluded;
}

/// Adds `path` to an ordered set of paths.
void addPath(QStringList &paths, QSet<QString> &seen, const QString &path)
{
    if (path.isEmpty() || seen.contains(path))
        return;
    seen.insert(path);
    paths.append(path);
}

} // namespace

HBShelfDragSource::HBShelfDragSource(
    HBShelfItemModel *model, std::function<void(const QList<int> &)> removeRows, QObject *parent)
    : QObject(parent)
    , m_model(model)
    , m_removeRows(std::move(removeRows))
{ }

const QStringList &HBShelfDragSource::excludedDragTypes()
{
    static const QStringList types = {
        QString(T::NSTIFFPboardType),
        QString(T::PublicTIFF),
        QString(T::PublicJPEG),
        QString(T::PublicURLName),
        QStringLiteral("Apple files promise pasteboard type"),
        QString(T::NSPromiseContentsPboardType),
        QStringLiteral("com.apple.pasteboard.promised-file-url"),
        QStringLiteral("com.apple.pasteboard.promised-file-content-type"),
        QStringLiteral("com.apple.NSFilePromiseItemMetaData"),
        QStringLiteral("com.apple.pasteboard.NSFilePromiseID"),
    };
    return types;
}

bool HBShelfDragSource::writeRows(const QList<int> &rows, Pasteboard *pasteboard)
{
    const QList<int> valid = HBShelfRows::validRows(rows, m_model->count());
    m_draggingIndexes = valid;
    m_draggingItems.clear();
    m_takenByShelf = false;
    QList<PasteboardItem *> items;
    for (int row : valid) {
        if (PasteboardItem *item = m_model->itemAt(row)) {
            items.append(item);
            m_draggingItems.append(item);
        }
    }
    if (!pasteboard)
        return true;

    pasteboard->clearContents();
    pasteboard->setData(HBShelfRows::encodeRows(valid), T::DragIdentifier);

    QStringList paths;
    QSet<QString> seenPaths;
    for (PasteboardItem *item : std::as_const(items)) {
        // The user's own files go out where they are now: a bookmark follows a rename. One
        // that can't be resolved leaves the recorded path as it is.
        QHash<QString, QString> currentPaths;
        for (const PasteboardFile *file : item->files()) {
            if (file->isRemovable() || file->bookmarkData().isEmpty())
                continue;
            const FileBookmark::Resolution resolved = FileBookmark::resolve(file->bookmarkData());
            if (!resolved.path.isEmpty() && resolved.path != file->path())
                currentPaths.insert(file->path(), resolved.path);
        }
        const auto addPaths = [&](const QByteArray &data) {
            for (const QString &path : pathsOf(data))
                addPath(paths, seenPaths, currentPaths.value(path, path));
        };

        // The representations first: the main one is among them, and found in memory then
        // rather than read from the store on its own.
        const QList<PasteboardType *> representations = item->types();
        QStringList types;
        const PasteboardType *main = item->mainType();
        if (main && main->type() == T::NSFilenamesPboardType)
            addPaths(main->data());
        else if (main && !isExcludedFromDrag(main->type()))
            types.append(main->type());
        for (const PasteboardType *representation : representations) {
            const QString type = representation->type();
            if (isExcludedFromDrag(type))
                continue;
            if (type == T::NSFilenamesPboardType)
                addPaths(representation->data());
            else if (!types.contains(type))
                types.append(type);
        }
        pasteboard->addTypes(types);
        bool mainWritten = false;
        for (const PasteboardType *representation : representations) {
            if (!types.contains(representation->type()) || representation->data().isNull())
                continue;
            pasteboard->setData(representation->data(), representation->type());
            mainWritten = mainWritten || (main && representation->type() == main->type());
        }
        // A main representation kept only as the main one still goes out with its data,
        // rather than as a declared type without bytes.
        if (main && !mainWritten && types.contains(main->type()) && !main->data().isNull())
            pasteboard->setData(main->data(), main->type());
    }
    if (!paths.isEmpty())
        pasteboard->setPropertyList(QVariant(paths), T::NSFilenamesPboardType);
    m_fileLists = std::exchange(m_usedFileLists, {});
    return true;
}

QStringList HBShelfDragSource::pathsOf(const QByteArray &fileList)
{
    const char *key = fileList.constData();
    auto used = m_usedFileLists.constFind(key);
    if (used == m_usedFileLists.constEnd()) {
        const auto earlier = m_fileLists.constFind(key);
        used = earlier != m_fileLists.constEnd() && earlier->bytes == fileList
            ? m_usedFileLists.insert(key, *earlier)
            : m_usedFileLists.insert(key, {fileList, PropertyList::stringArray(fileList)});
    }
    return used->paths;
}

void HBShelfDragSource::sessionEnded(Qt::DropAction operation)
{
    if (operation != Qt::IgnoreAction && !m_takenByShelf
        && HBUserDefaults::standardUserDefaults().removeAfterDrag()) {
        // The items, not the row numbers: the list may have changed while the drag lasted.
        const QList<int> rows = currentRows();
        if (!rows.isEmpty())
            m_removeRows(rows);
    }
    m_draggingIndexes.clear();
    m_draggingItems.clear();
    m_takenByShelf = false;
}

QList<int> HBShelfDragSource::currentRows() const
{
    QList<int> rows;
    for (const QPointer<PasteboardItem> &item : std::as_const(m_draggingItems)) {
        const int row = m_model->rowOf(item.data());
        if (row >= 0)
            rows.append(row);
    }
    return rows;
}
