// SPDX-License-Identifier: GPL-3.0-or-later
#include "HBShelfDragSource.h"

#include "HBMimePasteboard.h"
#include "HBMimeTypes.h"
#include "HBObjectContext.h"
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
    if (path.isEmpty())
        return;
    const qsizetype before = seen.size();
    seen.insert(path);
    if (seen.size() != before)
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
    const QList<PasteboardItem *> items = m_model->itemsAt(valid);
    for (PasteboardItem *item : items)
        m_draggingItems.append(item);
    if (!pasteboard)
        return true;
    // The first drag after the list was loaded would otherwise read each item's
    // representations and file records, and its file list's bytes, with a query of its own.
    if (!items.isEmpty()) {
        if (HBObjectContext *context = items.first()->managedObjectContext())
            context->prefetchChildren(items, T::NSFilenamesPboardType);
    }

    // What the items write, item after item, comes down to: every type they declare, in
    // the order first declared, each with the bytes of the last item that writes it. That is
    // written once, rather than item by item; the bytes are only read for the last writers,
    // which on a first drag spares reading every item's representations from the store.
    m_typeSlots.clear();
    QList<int> declared;
    QStringList paths;
    QSet<QString> seenPaths;
    seenPaths.reserve(items.size());
    for (PasteboardItem *item : std::as_const(items)) {
        // The user's own files go out where they are now: a bookmark follows a rename or a
        // move, even one made while Kelvora was not running, and the record (with the
        // item's file list) follows it there. One that can't be found leaves the recorded
        // path as it is, and its row shows it gone.
        QHash<QString, QString> currentPaths;
        for (PasteboardFile *file : item->files()) {
            if (file->isRemovable() || file->bookmarkData().isEmpty())
                continue;
            const QString recorded = file->path();
            const PasteboardFile::Resolution resolved = file->resolveFile();
            if (resolved.found() && resolved.path != recorded)
                currentPaths.insert(recorded, resolved.path);
        }
        const auto addPaths = [&](const QByteArray &data) {
            for (const QString &path : pathsOf(data))
                addPath(paths, seenPaths, currentPaths.value(path, path));
        };
        const auto declare = [&](int slot) {
            if (!m_typeSlots[slot].declared) {
                m_typeSlots[slot].declared = true;
                declared.append(slot);
            }
        };

        // The representations are read before the main one, which is among them, and found
        // in memory then rather than read from the store on its own.
        const QList<PasteboardType *> representations = item->types();
        const PasteboardType *main = item->mainType();
        if (main) {
            const int slot = slotOf(main->type());
            if (m_typeSlots[slot].isFileList)
                addPaths(main->data());
            else if (m_typeSlots[slot].written)
                declare(slot);
        }
        for (const PasteboardType *representation : representations) {
            const int slot = slotOf(representation->type());
            if (m_typeSlots[slot].isFileList) {
                if (representation != main)
                    addPaths(representation->data());
            } else if (m_typeSlots[slot].written) {
                declare(slot);
            }
        }
    }

    // The bytes: from the last item back, the first one found for each type. Within an
    // item its last representation of a type with bytes wins, and a main representation
    // stands in when none of its type has bytes.
    QList<QByteArray> bytes(m_typeSlots.size());
    qsizetype missing = declared.size();
    for (qsizetype i = items.size() - 1; i >= 0 && missing > 0; --i) {
        const QList<PasteboardType *> representations = items.at(i)->types();
        for (qsizetype r = representations.size() - 1; r >= 0; --r) {
            const int slot = slotOf(representations.at(r)->type());
            if (!m_typeSlots[slot].written || !bytes[slot].isNull())
                continue;
            const QByteArray data = representations.at(r)->data();
            if (!data.isNull()) {
                bytes[slot] = data;
                --missing;
            }
        }
        const PasteboardType *main = items.at(i)->mainType();
        if (!main)
            continue;
        const int slot = slotOf(main->type());
        if (m_typeSlots[slot].written && bytes[slot].isNull()) {
            const QByteArray data = main->data();
            if (!data.isNull()) {
                bytes[slot] = data;
                --missing;
            }
        }
    }

    pasteboard->clearContents();
    pasteboard->setData(HBShelfRows::encodeRows(valid), T::DragIdentifier);
    QStringList names;
    names.reserve(declared.size());
    for (int slot : std::as_const(declared))
        names.append(m_typeSlots[slot].name);
    if (!names.isEmpty())
        pasteboard->addTypes(names);
    for (int slot : std::as_const(declared)) {
        if (!bytes[slot].isNull())
            pasteboard->setData(bytes[slot], m_typeSlots[slot].name);
    }
    if (!paths.isEmpty()) {
        if (auto *mime = dynamic_cast<HBMimePasteboard *>(pasteboard))
            mime->setFilePaths(paths);
        else
            pasteboard->setPropertyList(QVariant(paths), T::NSFilenamesPboardType);
    }
    // Parsed lists no drag used lately go, once they outnumber those of this drag.
    if (m_fileLists.size() > 2 * items.size() + 16) {
        m_fileLists.removeIf([this](QHash<const char *, ParsedFileList>::iterator entry) {
            return entry->lastUsed != m_dragSerial;
        });
    }
    ++m_dragSerial;
    return true;
}

int HBShelfDragSource::slotOf(const QString &type)
{
    // A drag meets a handful of type names, most of them one shared string each (the store
    // shares the names it reads), so the string's address finds them before its text does.
    for (qsizetype i = 0; i < m_typeSlots.size(); ++i) {
        if (m_typeSlots[i].name.constData() == type.constData())
            return int(i);
    }
    for (qsizetype i = 0; i < m_typeSlots.size(); ++i) {
        if (m_typeSlots[i].name == type)
            return int(i);
    }
    TypeSlot slot;
    slot.name = type;
    slot.isFileList = type == T::NSFilenamesPboardType;
    slot.written = !slot.isFileList && !isExcludedFromDrag(type);
    m_typeSlots.append(slot);
    return int(m_typeSlots.size() - 1);
}

QStringList HBShelfDragSource::pathsOf(const QByteArray &fileList)
{
    const char *key = fileList.constData();
    auto known = m_fileLists.find(key);
    // Found by the address of the bytes, and compared with a copy of them, which is far
    // cheaper than parsing.
    if (known == m_fileLists.end() || known->bytes != fileList)
        known = m_fileLists.insert(key, {fileList, PropertyList::stringArray(fileList), m_dragSerial});
    known->lastUsed = m_dragSerial;
    return known->paths;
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
