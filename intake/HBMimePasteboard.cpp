// SPDX-License-Identifier: GPL-3.0-or-later
#include "HBMimePasteboard.h"

#include "PasteboardTypes.h"
#include "PropertyList.h"

#include <QGuiApplication>
#include <QMimeData>
#include <QObject>
#include <QPointer>

namespace {

/// The application-wide pasteboards go with the application object, so that they never
/// outlive the clipboard they watch.
class SharedPasteboards : public QObject
{
public:
    using QObject::QObject;
    // Made on the first generalPasteboard() call; it is deleted with its holder when the
    // application object deletes its children.
    std::unique_ptr<HBMimePasteboard> general;
    std::unique_ptr<HBMimePasteboard> selection;
};

// Returns nullptr while no QGuiApplication exists. The QPointer clears itself once the application
// deletes the holder, so a later call makes a new holder only if an application exists again.
SharedPasteboards *sharedPasteboards()
{
    static QPointer<SharedPasteboards> shared;
    if (!shared && qGuiApp)
        shared = new SharedPasteboards(qGuiApp);
    return shared;
}

// dataForType() returns a null QByteArray for a type that is not offered, and passes every offered
// type through here, so a caller can tell the two apart with isNull().
QByteArray nonNull(QByteArray bytes)
{
    // An offered type with no bytes reads as empty, never as "not offered".
    return bytes.isNull() ? QByteArray("", 0) : bytes;
}

} // namespace

HBMimePasteboard::HBMimePasteboard(const QMimeData *mime)
    : m_mime(mime)
{ }

// The lambda captures this, so it is tied to m_watcher: destroying the pasteboard destroys the
// receiver and ends the connection. Without a clipboard, no signal ever raises the change count.
HBMimePasteboard::HBMimePasteboard(QClipboard::Mode mode)
    : m_mode(mode)
    , m_watcher(std::make_unique<QObject>())
{
    if (QClipboard *clipboard = QGuiApplication::clipboard()) {
        QObject::connect(clipboard, &QClipboard::changed, m_watcher.get(),
            [this](QClipboard::Mode changed) { clipboardChanged(changed); });
    }
}

// An engaged but empty m_written makes types() and dataForType() serve written content from the
// start; with no mode and no m_mime, there is no source either.
HBMimePasteboard::HBMimePasteboard()
    : m_written(QList<HBMimeTypes::Entry>())
{ }

HBMimePasteboard::~HBMimePasteboard() = default;

HBMimePasteboard *HBMimePasteboard::generalPasteboard()
{
    SharedPasteboards *shared = sharedPasteboards();
    if (!shared)
        return nullptr;
    if (!shared->general)
        shared->general = std::make_unique<HBMimePasteboard>(QClipboard::Clipboard);
    return shared->general.get();
}

HBMimePasteboard *HBMimePasteboard::selectionPasteboard()
{
    SharedPasteboards *shared = sharedPasteboards();
    // Where the platform has no selection this returns nullptr on every call, and no selection
    // pasteboard is ever made.
    if (!shared || !QGuiApplication::clipboard()->supportsSelection())
        return nullptr;
    if (!shared->selection)
        shared->selection = std::make_unique<HBMimePasteboard>(QClipboard::Selection);
    return shared->selection.get();
}

Pasteboard *HBMimePasteboard::pasteboardWithName(const QString &name)
{
    // Example: "Apple CFPasteboard general" and "general" both give the same shared clipboard
    // pasteboard; "itunes" gives nullptr.
    if (name == u"general" || name == u"Apple CFPasteboard general")
        return generalPasteboard();
    if (name == u"selection")
        return selectionPasteboard();
    return nullptr;
}

const QMimeData *HBMimePasteboard::source() const
{
    // The clipboard is asked on each call rather than remembered, because it owns its data and may
    // replace it at any change.
    if (m_mode) {
        QClipboard *clipboard = QGuiApplication::clipboard();
        return clipboard ? clipboard->mimeData(*m_mode) : nullptr;
    }
    return m_mime;
}

void HBMimePasteboard::load() const
{
    // m_changeCount starts at 1 and m_loadedCount at 0, so the first call loads. Every clipboard
    // change or clearContents() raises the count, which forces the next call to load again.
    if (m_loadedCount == m_changeCount)
        return;
    m_loadedCount = m_changeCount;
    m_derived.clear();
    m_types.clear();
    m_cache.clear();
    const QMimeData *mime = source();
    if (!mime)
        return;
    // readTypes() fills m_cache with the formats it fetched. Derived types come first in m_types,
    // then each source format not already listed.
    m_derived = HBMimeTypes::readTypes(*mime, m_cache);
    for (const HBMimeTypes::Entry &entry : std::as_const(m_derived))
        m_types.append(entry.first);
    for (const QString &format : mime->formats()) {
        // Qt lists application/x-qt-image beside any picture type it can decode; no program
        // sends it, and its bytes would be a re-encoded copy of the picture already kept.
        if (format == HBMimeTypes::QtImage)
            continue;
        if (!m_types.contains(format))
            m_types.append(format);
    }
}

QStringList HBMimePasteboard::types() const
{
    // While content is written, reading never touches the source.
    if (m_written) {
        QStringList result;
        for (const HBMimeTypes::Entry &entry : *m_written)
            result.append(entry.first);
        return result;
    }
    load();
    return m_types;
}

QByteArray HBMimePasteboard::dataForType(const QString &type) const
{
    if (m_written) {
        for (const HBMimeTypes::Entry &entry : *m_written) {
            if (entry.first != type)
                continue;
            // Paths from setFilePaths() are turned into a property list on each read; the result
            // is not stored.
            if (m_writtenPaths && type == PasteboardTypes::NSFilenamesPboardType)
                return PropertyList::xmlStringArray(*m_writtenPaths);
            return nonNull(entry.second);
        }
        return {};
    }
    load();
    for (const HBMimeTypes::Entry &entry : std::as_const(m_derived)) {
        if (entry.first == type)
            return nonNull(entry.second);
    }
    // Only listed types are asked of the source.
    if (!m_types.contains(type))
        return {};
    auto cached = m_cache.constFind(type);
    if (cached != m_cache.constEnd())
        return nonNull(*cached);
    const QMimeData *mime = source();
    const QByteArray bytes = mime ? mime->data(type) : QByteArray();
    // Example: a format of exactly 1048576 bytes is kept, while one of 1048577 bytes is fetched
    // again on each read. An empty result is kept.
    if (bytes.size() <= UncachedFormatSize)
        m_cache.insert(type, bytes);
    return nonNull(bytes);
}

void HBMimePasteboard::forgetLargeContent()
{
    // Example: two kept formats of 600 KiB each hold 1.2 MiB, which is above the limit, so
    // everything read is dropped.
    qint64 held = 0;
    for (const HBMimeTypes::Entry &entry : std::as_const(m_derived))
        held += entry.second.size();
    for (const QByteArray &bytes : std::as_const(m_cache))
        held += bytes.size();
    if (held <= UncachedFormatSize)
        return;
    // Zero never equals m_changeCount, which starts at 1 and only grows, so the next read loads
    // again.
    m_loadedCount = 0;
    m_derived.clear();
    m_types.clear();
    m_cache.clear();
}

qint64 HBMimePasteboard::changeCount() const
{
    return m_changeCount;
}

void HBMimePasteboard::startWriting()
{
    // Keeps earlier writes; the first write switches reading away from the source.
    if (!m_written)
        m_written = QList<HBMimeTypes::Entry>();
}

void HBMimePasteboard::clearContents()
{
    m_written = QList<HBMimeTypes::Entry>();
    m_writtenPaths.reset();
    ++m_changeCount;
    publish();
}

void HBMimePasteboard::addTypes(const QStringList &types)
{
    startWriting();
    for (const QString &type : types) {
        // Types already present keep their bytes; new ones get empty bytes until setData() fills
        // them.
        const bool known = std::any_of(m_written->cbegin(), m_written->cend(),
            [&type](const HBMimeTypes::Entry &entry) { return entry.first == type; });
        if (!known)
            m_written->append({type, QByteArray()});
    }
    publish();
}

bool HBMimePasteboard::setData(const QByteArray &data, const QString &type)
{
    startWriting();
    // Bytes written directly for the file-list type replace a path list, so dataForType() returns
    // them instead of rebuilding.
    if (type == PasteboardTypes::NSFilenamesPboardType)
        m_writtenPaths.reset();
    auto it = std::find_if(m_written->begin(), m_written->end(),
        [&type](const HBMimeTypes::Entry &entry) { return entry.first == type; });
    if (it != m_written->end())
        it->second = data;
    else
        m_written->append({type, data});
    publish();
    return true;
}

void HBMimePasteboard::setFilePaths(const QStringList &paths)
{
    // The entry stays empty until the property list is read: dataForType() makes it.
    startWriting();
    const QString type = PasteboardTypes::NSFilenamesPboardType;
    auto it = std::find_if(m_written->begin(), m_written->end(),
        [&type](const HBMimeTypes::Entry &entry) { return entry.first == type; });
    if (it != m_written->end())
        it->second = QByteArray();
    else
        m_written->append({type, QByteArray()});
    m_writtenPaths = paths;
    publish();
}

std::unique_ptr<QMimeData> HBMimePasteboard::mimeData(bool forClipboard) const
{
    if (m_written)
        return HBMimeTypes::writeMimeData(
            *m_written, forClipboard, m_writtenPaths ? &*m_writtenPaths : nullptr);
    QList<HBMimeTypes::Entry> content;
    // With nothing written, the read content is copied type by type, which may fetch large formats
    // that are not kept.
    for (const QString &type : types())
        content.append({type, dataForType(type)});
    return HBMimeTypes::writeMimeData(content, forClipboard);
}

void HBMimePasteboard::publish()
{
    // Only clipboard pasteboards publish; a drop or drag pasteboard keeps its writes to itself.
    QClipboard *clipboard = m_mode ? QGuiApplication::clipboard() : nullptr;
    if (!clipboard)
        return;
    // Our own publication raises the clipboard's change signal; it must not undo the write.
    m_publishing = true;
    // The clipboard takes ownership of the released QMimeData. Only Clipboard mode adds
    // gnome-copied-files.
    clipboard->setMimeData(mimeData(*m_mode == QClipboard::Clipboard).release(), *m_mode);
    m_publishing = false;
}

void HBMimePasteboard::clipboardChanged(QClipboard::Mode mode)
{
    // The signal fires for every mode; only this pasteboard's mode counts.
    if (!m_mode || mode != *m_mode)
        return;
    ++m_changeCount;
    // Another owner replaced the clipboard, so written content is dropped and reads go to the new
    // source, which the raised count makes load() read afresh.
    if (!m_publishing)
        m_written.reset();
}
