// SPDX-License-Identifier: GPL-3.0-or-later
#include "HBPasteboardHelper.h"

#include "HBDraggingInfo.h"
#include "HBFileListener.h"
#include "HBFileManager.h"
#include "HBMimePasteboard.h"
#include "HBMimeTypes.h"
#include "HBNotificationCenter.h"
#include "HBNotifications.h"
#include "HBObjectContext.h"
#include "HBObjectStore.h"
#include "HBUserDefaults.h"
#include "IntakeLogging.h"
#include "Pasteboard.h"
#include "PasteboardFile.h"
#include "PasteboardItem.h"
#include "PasteboardType.h"
#include "PasteboardTypes.h"
#include "PropertyList.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QTimer>

#include <algorithm>
#include <limits>
#include <memory>

namespace {

namespace T = PasteboardTypes;

const QLatin1StringView kFallbackPasteboard{"itunes"};

/// Types that never become stored representations: the platform's dynamic and a
/// browser's private types (which still may be the main type), and X11 types that
/// describe the transfer rather than the content.
bool isSkippedType(const QString &type)
{
    return type.startsWith(QLatin1StringView("dyn")) || type.startsWith(QLatin1StringView("org.chromium"))
        || HBMimeTypes::isTransferType(type);
}

HBObjectContext *defaultContext()
{
    return HBObjectStore::shared()->defaultContext();
}

/// Runs an outcome once every part of an add has answered: true when all were saved.
class OutcomeTally
{
public:
    explicit OutcomeTally(HBPasteboardHelper::Outcome outcome)
        : m_outcome(std::move(outcome))
    { }
    /// One more part that will answer.
    void expect() { ++m_open; }
    void answer(bool added)
    {
        m_added = m_added && added;
        if (--m_open == 0 && m_outcome)
            std::exchange(m_outcome, {})(m_added);
    }

private:
    HBPasteboardHelper::Outcome m_outcome;
    int m_open = 1; // the call itself, answered when it returns
    bool m_added = true;
};

} // namespace

void HBPasteboardHelper::placeLast(PasteboardItem *item)
{
    // After the highest order there is, not at the count of items: removals leave gaps, and
    // a count would put a new item among the old ones. Items placed first keep 0, so the
    // first item placed last gets 1.
    HBObjectContext *context = item->managedObjectContext();
    const int last = std::max(0, context->lastItemOrder().value_or(0));
    item->setOrder(std::min(last + 1, int(std::numeric_limits<qint16>::max())));
}

void HBPasteboardHelper::placeFirst(PasteboardItem *item)
{
    // Among the items of order 0 the newest date comes first: a clock that went back, or two
    // items within one millisecond, still put the new item above the others.
    HBObjectContext *context = item->managedObjectContext();
    item->setOrder(0);
    QDateTime date = QDateTime::currentDateTimeUtc();
    const QDateTime newest = context->newestItemDate(0);
    if (newest.isValid() && newest >= date)
        date = newest.addMSecs(1);
    item->setDate(date);
}

HBPasteboardHelper::HBPasteboardHelper()
{
    setPasteboardLookup({});
}

void HBPasteboardHelper::setPasteboardLookup(PasteboardLookup lookup)
{
    if (!lookup)
        lookup = [](const QString &name) { return HBMimePasteboard::pasteboardWithName(name); };
    m_pasteboardLookup = std::move(lookup);
}

HBPasteboardHelper &HBPasteboardHelper::sharedHelper()
{
    static HBPasteboardHelper helper;
    return helper;
}

const QStringList &HBPasteboardHelper::acceptedTypes()
{
    static const QStringList types = {
        T::NSFilenamesPboardType,
        T::ChromiumImageHTML,
        T::WebURLsWithTitlesPboardType,
        T::NSTIFFPboardType,
        T::NSURLPboardType,
        T::NSFilesPromisePboardType,
        T::NSStringPboardType,
        T::NSRTFPboardType,
        T::NSTabularTextPboardType,
        T::NSColorPboardType,
        T::NSRTFDPboardType,
        T::NSPDFPboardType,
        T::NSHTMLPboardType,
    };
    return types;
}

const QStringList &HBPasteboardHelper::shelfDropTypes()
{
    static const QStringList types = {
        T::DragIdentifier,
        T::NSStringPboardType,
        T::NSFilenamesPboardType,
        T::NSFilesPromisePboardType,
        T::NSTIFFPboardType,
        T::NSRTFPboardType,
        T::NSTabularTextPboardType,
        T::NSFontPboardType,
        T::NSRulerPboardType,
        T::NSColorPboardType,
        T::NSRTFDPboardType,
        T::NSHTMLPboardType,
        T::NSURLPboardType,
        T::NSPDFPboardType,
    };
    return types;
}

const QStringList &HBPasteboardHelper::dropWindowDropTypes()
{
    static const QStringList types = {
        T::NSStringPboardType,
        T::NSFilenamesPboardType,
        T::NSTIFFPboardType,
        T::NSRTFPboardType,
        T::NSTabularTextPboardType,
        T::NSFontPboardType,
        T::NSRulerPboardType,
        T::NSColorPboardType,
        T::NSRTFDPboardType,
        T::NSHTMLPboardType,
        T::NSURLPboardType,
        T::NSPDFPboardType,
    };
    return types;
}

std::pair<const Pasteboard *, QString> HBPasteboardHelper::chooseMainType(const Pasteboard *pasteboard) const
{
    if (pasteboard) {
        const QString type = pasteboard->availableTypeFromArray(acceptedTypes());
        if (!type.isEmpty())
            return {pasteboard, type};
    }
    const Pasteboard *fallback = m_pasteboardLookup(kFallbackPasteboard);
    if (fallback) {
        const QString type = fallback->availableTypeFromArray(acceptedTypes());
        if (!type.isEmpty())
            return {fallback, type};
    }
    return {nullptr, QString()};
}

bool HBPasteboardHelper::pasteboardHasDroppableItems(const Pasteboard *pasteboard) const
{
    return chooseMainType(pasteboard).first != nullptr;
}

std::optional<QStringList> HBPasteboardHelper::nv_fileStrings(const Pasteboard &pasteboard)
{
    const QVariant list = pasteboard.propertyListForType(T::NSURLPboardType);
    if (!list.isValid())
        return std::nullopt;
    QStringList strings;
    for (const QVariant &entry : list.toList()) {
        const QString string = entry.toString().trimmed();
        if (!string.isEmpty())
            strings.append(string);
    }
    return strings;
}

bool HBPasteboardHelper::acceptDrop(const Pasteboard *pasteboard, const HBDraggingInfo *info,
    const ItemCallback &preSave, const ItemCallback &postSave, const Outcome &outcome)
{
    auto [source, mainType] = chooseMainType(pasteboard);
    if (!source) {
        if (outcome)
            outcome(false);
        return false;
    }

    // A picture dragged from a web page comes with its address: keep the link, which
    // names the picture and can fetch it again, rather than the pixels alone.
    if (mainType == T::NSTIFFPboardType) {
        const QStringList urls = nv_fileStrings(*source).value_or(QStringList());
        const bool webAddress = std::any_of(urls.cbegin(), urls.cend(),
            [](const QString &url) { return url.startsWith(QLatin1StringView("http")); });
        if (webAddress)
            mainType = T::NSURLPboardType;
    }

    if (mainType == T::NSFilesPromisePboardType) {
        if (m_promisedFilesHandler)
            return handlePromisedFilesWithInfo(info, preSave, postSave, outcome);
        if (const std::optional<bool> taken = takePromisedFiles(info, preSave, postSave, outcome))
            return *taken;
        // No file came of the promise (its source failed, or there is no drag to ask): what
        // else the drop offers is taken instead, as if it had promised nothing.
        const QStringList &accepted = acceptedTypes();
        const QStringList lower = accepted.mid(accepted.indexOf(T::NSFilesPromisePboardType) + 1);
        mainType = source->availableTypeFromArray(lower);
        if (mainType.isEmpty()) {
            if (outcome)
                outcome(false);
            return false;
        }
    }

    if (mainType == T::NSFilenamesPboardType && !HBUserDefaults::standardUserDefaults().combineIntoStacks()) {
        QStringList paths;
        for (const QVariant &entry : source->propertyListForType(T::NSFilenamesPboardType).toList()) {
            if (entry.typeId() == QMetaType::QString)
                paths.append(entry.toString());
        }
        return addItemsWithFilePaths(paths, preSave, postSave, outcome);
    }

    return addSingleItem(source, mainType, preSave, postSave, outcome);
}

bool HBPasteboardHelper::refuseTooLarge(qint64 size) const
{
    const QLocale locale;
    const QString message = QStringLiteral(
        "This is too large to keep (more than %1). Kelvora takes at most %2 from one drop or "
        "clipboard.")
                                .arg(locale.formattedDataSize(std::min(size, m_maximumIntakeSize + 1)),
                                    locale.formattedDataSize(m_maximumIntakeSize));
    qCWarning(lcIntake).noquote() << "DEBUG: refused content of" << size << "bytes";
    if (m_refusalHandler)
        m_refusalHandler(message);
    return false;
}

bool HBPasteboardHelper::addSingleItem(const Pasteboard *pasteboard, const QString &mainType,
    const ItemCallback &preSave, const ItemCallback &postSave, const Outcome &outcome)
{
    const auto refuse = [&outcome](bool answer) {
        if (outcome)
            outcome(answer);
        return answer;
    };
    const QByteArray mainData = pasteboard->dataForType(mainType);
    if (mainData.isEmpty())
        return refuse(false);
    if (mainData.size() > m_maximumIntakeSize)
        return refuse(refuseTooLarge(mainData.size()));

    // Everything is read and counted before anything is created, so that a refusal leaves
    // nothing behind. Each format is read once and, when it duplicates a large one already
    // kept, let go at once.
    QList<std::pair<QString, QByteArray>> kept;
    qsizetype mainIndex = -1;
    qint64 total = mainData.size();
    for (const QString &type : pasteboard->types()) {
        if (isSkippedType(type))
            continue;
        QByteArray data = pasteboard->dataForType(type);
        if (data.isEmpty())
            continue;
        if (data.size() >= LargeRepresentationSize) {
            if (mainIndex < 0 && type == mainType && data == mainData) {
                // Counted already: this row serves as the main representation too.
                mainIndex = kept.size();
                kept.append({type, mainData});
                continue;
            }
            const bool duplicate = data == mainData
                || std::any_of(
                    kept.cbegin(), kept.cend(), [&data](const auto &entry) { return entry.second == data; });
            if (duplicate)
                continue;
        }
        total += data.size();
        if (total > m_maximumIntakeSize)
            return refuse(refuseTooLarge(total));
        kept.append({type, std::move(data)});
    }

    HBObjectContext *context = defaultContext();
    PasteboardItem *item = PasteboardItem::create(context);
    if (mainIndex < 0) {
        // The main representation belongs to the item only as its main type, not to types().
        PasteboardType *main = PasteboardType::create(context);
        main->setType(mainType);
        main->setData(mainData);
        item->setMainType(main);
    }
    for (qsizetype i = 0; i < kept.size(); ++i) {
        PasteboardType *representation = PasteboardType::create(context);
        representation->setType(kept[i].first);
        representation->setData(kept[i].second);
        representation->setItem(item);
        if (i == mainIndex)
            item->setMainType(representation);
    }
    kept.clear();

    item->updateTitleWithType(mainType, mainData, pasteboard);
    return finishItem(item, pasteboard, preSave, postSave, outcome);
}

bool HBPasteboardHelper::addItemsWithFilePaths(const QStringList &paths, const ItemCallback &preSave,
    const ItemCallback &postSave, const Outcome &outcome)
{
    if (paths.isEmpty()) {
        if (outcome)
            outcome(false);
        return false;
    }
    // A drop of many files is one save: every item is made, placed and announced (pre-save)
    // first, then all commit in one transaction, and each item's files and post-save follow
    // in order. A commit per item would cost more than everything else the drop does.
    QList<PasteboardItem *> items;
    for (const QString &path : paths) {
        PasteboardItem *item = PasteboardItem::pasteboardItemWithFilePaths({path});
        if (!item)
            continue;
        item->setDate(QDateTime::currentDateTimeUtc());
        // The drop's later items take the places after its first.
        if (items.isEmpty())
            placeLast(item);
        else
            item->setOrder(std::min(items.last()->order() + 1, int(std::numeric_limits<qint16>::max())));
        if (preSave)
            preSave(item);
        items.append(item);
    }
    auto tally = std::make_shared<OutcomeTally>(outcome);
    for (qsizetype i = 0; i < items.size(); ++i)
        tally->expect();
    const bool added = saveNewItems(items, [this, postSave, tally](PasteboardItem *saved, bool ok) {
        if (ok && m_fileMaker) {
            // The item answers once its file records are saved as well.
            tally->expect();
            m_fileMaker(saved, nullptr, [tally](bool recorded) { tally->answer(recorded); });
        }
        if (ok && postSave)
            postSave(saved);
        tally->answer(ok);
    });
    tally->answer(added);
    return added;
}

bool HBPasteboardHelper::finishItem(PasteboardItem *item, const Pasteboard *pasteboard,
    const ItemCallback &preSave, const ItemCallback &postSave, const Outcome &outcome)
{
    item->setDate(QDateTime::currentDateTimeUtc());
    placeLast(item);
    if (preSave)
        preSave(item);
    // The pasteboard is valid during this call only: a save that commits later queues the
    // files without it.
    auto source = std::make_shared<const Pasteboard *>(pasteboard);
    const bool kept = saveNewItem(item, [this, source, postSave, outcome](PasteboardItem *saved, bool ok) {
        if (!ok || !m_fileMaker) {
            if (ok && postSave)
                postSave(saved);
            if (outcome)
                outcome(ok);
            return;
        }
        // The add answers once the item's file records are saved too, and never before
        // postSave has run.
        auto tally = std::make_shared<OutcomeTally>(outcome);
        tally->expect();
        m_fileMaker(saved, *source, [tally](bool recorded) { tally->answer(recorded); });
        if (postSave)
            postSave(saved);
        tally->answer(true);
    });
    *source = nullptr;
    return kept;
}

bool HBPasteboardHelper::saveNewItem(PasteboardItem *item, SaveDone done)
{
    return saveNewItems({item}, done);
}

bool HBPasteboardHelper::saveNewItems(const QList<PasteboardItem *> &items, const SaveDone &done)
{
    if (items.isEmpty())
        return true;
    const auto wait = [&] {
        for (PasteboardItem *item : items)
            m_pendingSaves.append({item, QDeadlineTimer(m_busyDeadline), done});
    };
    if (!m_pendingSaves.isEmpty()) {
        // Saved with the ones that wait, after them: ids and order stay as the items came.
        wait();
        return true;
    }
    HBObjectContext *context = items.first()->managedObjectContext();
    QString error;
    int code = 0;
    if (context->saveAndWait(&error, &code)) {
        for (PasteboardItem *item : items)
            done(item, true);
        return true;
    }
    if (HBObjectContext::isBusy(code)) {
        qCWarning(lcIntake).noquote() << "DEBUG: the item store is locked; the new items wait:" << error;
        wait();
        scheduleRetry();
        return true;
    }
    // Nothing half-done stays behind: the unsaved items (with their representations) leave
    // the context, so that the next save does not carry them and fail again. Who showed
    // them in preSave holds them weakly and sees them go.
    qCWarning(lcIntake).noquote() << "DEBUG: could not save the new items:" << error;
    for (PasteboardItem *item : items)
        context->deleteObject(item);
    for (PasteboardItem *item : items)
        done(item, false);
    return false;
}

void HBPasteboardHelper::scheduleRetry()
{
    if (m_retryScheduled)
        return;
    m_retryScheduled = true;
    // The helper lives as long as the program.
    QTimer::singleShot(BusyRetryInterval, [this] { retryPendingSaves(); });
}

void HBPasteboardHelper::retryPendingSaves()
{
    m_retryScheduled = false;
    if (m_pendingSaves.isEmpty())
        return;
    HBObjectStore *store = HBObjectStore::shared();
    HBObjectContext *context = store->isOpen() ? store->defaultContext() : nullptr;
    QString error = QStringLiteral("the store was closed");
    int code = 0;
    const bool saved = context && context->saveAndWait(&error, &code);
    const bool busy = !saved && context && HBObjectContext::isBusy(code);

    bool gaveUp = false;
    bool removed = false;
    while (!m_pendingSaves.isEmpty()) {
        PendingSave &first = m_pendingSaves.first();
        PasteboardItem *item = first.item.data();
        // Another save on this context may have committed it; the user may have removed it.
        const bool gone = !item || item->isDeleted() || item->managedObjectContext() != context;
        const bool committed = !gone && !item->isInserted();
        if (busy && !gone && !committed && !first.deadline.hasExpired())
            break;
        PendingSave entry = m_pendingSaves.takeFirst();
        if (committed) {
            entry.done(item, true);
            continue;
        }
        if (!gone) {
            context->deleteObject(item);
            removed = true;
            gaveUp = gaveUp || busy;
        }
        entry.done(item, false);
    }
    if (removed) {
        if (!busy)
            qCWarning(lcIntake).noquote() << "DEBUG: could not save the new item:" << error;
        // Lists that showed the waiting items reload without them.
        HBNotificationCenter::defaultCenter()->post(HBNotifications::DidAddItem);
    }
    if (gaveUp) {
        qCWarning(lcIntake).noquote()
            << "DEBUG: the item store stayed locked; the new item was not kept:" << error;
        if (m_refusalHandler) {
            const double seconds = double(m_busyDeadline.count()) / 1000.0;
            m_refusalHandler(QStringLiteral("This could not be added: another program kept the item store "
                                            "“%1” locked for more than %2 seconds. Try again once it has "
                                            "finished with the store.")
                                 .arg(QDir::toNativeSeparators(store->path()), QLocale().toString(seconds)));
        }
    }
    if (!m_pendingSaves.isEmpty())
        scheduleRetry();
}

bool HBPasteboardHelper::handlePromisedFilesWithInfo(const HBDraggingInfo *info, const ItemCallback &preSave,
    const ItemCallback &postSave, const Outcome &outcome)
{
    if (!m_promisedFilesHandler) {
        if (const std::optional<bool> taken = takePromisedFiles(info, preSave, postSave, outcome))
            return *taken;
        if (outcome)
            outcome(false);
        return false;
    }
    const bool added = m_promisedFilesHandler(info, preSave, postSave);
    if (outcome)
        outcome(added);
    return added;
}

std::optional<bool> HBPasteboardHelper::takePromisedFiles(const HBDraggingInfo *info,
    const ItemCallback &preSave, const ItemCallback &postSave, const Outcome &outcome)
{
    // The clipboard and the Services pasteboard carry no drag, so nobody can be asked to
    // write the promised files.
    if (!info)
        return std::nullopt;
    // Reserved: the files arrive with no record, and the clean-up must leave them be.
    const QString folder = HBFileManager::sharedManager().reserveFolder();
    if (folder.isEmpty()) {
        qCWarning(lcIntake).noquote() << "DEBUG: no folder for promised files";
        return std::nullopt;
    }
    const QStringList names = info->namesOfPromisedFilesDroppedAtDestination(folder);
    if (names.isEmpty()) {
        QDir().rmdir(folder); // only when the source left nothing in it
        HBFileManager::sharedManager().releaseFolder(folder);
        return std::nullopt;
    }

    HBObjectContext *context = defaultContext();
    PasteboardItem *item = PasteboardItem::create(context);
    item->setTitle(names.size() == 1 ? names.first() : QStringLiteral("%1 files").arg(names.size()));
    item->setIconIsPending(true);
    item->setDate(QDateTime::currentDateTimeUtc());
    placeLast(item);
    if (preSave)
        preSave(item);
    return saveNewItem(item, [this, folder, names, postSave, outcome](PasteboardItem *saved, bool ok) {
        if (ok) {
            const QPointer<PasteboardItem> target(saved);
            auto listener = HBFileListener::create();
            m_fileListener = listener;
            const std::weak_ptr<HBFileListener> weak = listener;
            listener->setCompletionBlock([this, target, folder, names, weak](bool filesArrived) {
                const std::shared_ptr<HBFileListener> done = weak.lock();
                m_fileListener.reset();
                // The user may have removed the item meanwhile.
                PasteboardItem *promised = target.data();
                if (!promised || promised->isDeleted()) {
                    HBFileManager::sharedManager().releaseFolder(folder);
                    return;
                }
                if (filesArrived && done)
                    finishPromisedFiles(promised, folder, done->arrivedFiles());
                else
                    abandonPromise(promised, folder, names);
            });
            listener->listenForFileCreationInFolder(folder, names);
            if (postSave)
                postSave(saved);
        } else {
            HBFileManager::sharedManager().releaseFolder(folder);
        }
        if (outcome)
            outcome(ok);
    });
}

void HBPasteboardHelper::finishPromisedFiles(
    PasteboardItem *item, const QString &folder, const QStringList &arrived)
{
    QStringList paths;
    for (const QString &path : arrived) {
        if (QFileInfo(path).isReadable())
            paths.append(path);
    }
    HBObjectContext *context = item->managedObjectContext();
    PasteboardType *list = PasteboardType::create(context);
    list->setType(T::NSFilenamesPboardType);
    list->setData(PropertyList::xmlStringArray(paths));
    item->addTypesObject(list);
    item->setMainType(list);
    // Titled by what arrived: a source may write another name than the one it suggested.
    if (paths.size() == 1)
        item->setTitle(QFileInfo(paths.first()).fileName());
    else if (paths.size() > 1)
        item->setTitle(QStringLiteral("%1 files").arg(paths.size()));
    HBFileManager &files = HBFileManager::sharedManager();
    for (const QString &path : std::as_const(paths)) {
        PasteboardFile *file = files.pasteboardFileWithPath(path, item);
        // A promised name may be a symbolic link (an archive's entry, or a hostile source),
        // recorded as the file it points to: removing the item must never remove a file
        // outside the promise folder.
        if (!file->path().startsWith(folder + u'/'))
            file->setIsRemovable(false);
        item->addFilesObject(file);
    }
    // Until this save commits, nothing names the files: the next start's clean-up would
    // take them. A store another program holds locked is waited for, as an add waits.
    const QString title = item->title();
    saveChanges(context, [this, title, folder](bool saved, const QString &error) {
        if (saved)
            HBFileManager::sharedManager().releaseFolder(folder); // the records keep it now
        if (saved || !m_refusalHandler)
            return;
        m_refusalHandler(
            QStringLiteral("“%1” arrived, but could not be kept on the shelf: %2. The file is in "
                           "“%3”.")
                .arg(title, error, QDir::toNativeSeparators(folder)));
    });
    // The first file gives the icon, and ends the pending state.
    item->updateIconWithURL(QUrl::fromLocalFile(paths.isEmpty() ? folder : paths.first()));
}

void HBPasteboardHelper::abandonPromise(PasteboardItem *item, const QString &folder, const QStringList &names)
{
    // Nothing arrived in time: an item that would never get a file helps nobody.
    const QString title = item->title();
    HBObjectContext *context = item->managedObjectContext();
    item->deleteEntityIgnoringFiles(true);
    QString error;
    if (!context->saveAndWait(&error)) {
        qCWarning(lcIntake).noquote() << "DEBUG: could not remove the item of an abandoned promise:" << error;
        context->discardDeletion(item);
    } else {
        QDir().rmdir(folder); // only when nothing arrived in it
    }
    HBFileManager::sharedManager().releaseFolder(folder);
    HBNotificationCenter::defaultCenter()->post(HBNotifications::DidAddItem);
    if (m_refusalHandler)
        m_refusalHandler(
            QStringLiteral("“%1” never arrived: the program it was dragged from did not write it.")
                .arg(names.size() == 1 ? names.first() : title));
}

void HBPasteboardHelper::saveChanges(HBObjectContext *context, SaveResult done)
{
    trySaveChanges(context, QDeadlineTimer(m_busyDeadline), std::move(done));
}

void HBPasteboardHelper::trySaveChanges(
    const QPointer<HBObjectContext> &context, const QDeadlineTimer &deadline, SaveResult done)
{
    QString error = QStringLiteral("the store was closed");
    int code = 0;
    if (context && context->saveAndWait(&error, &code)) {
        done(true, QString());
        return;
    }
    if (context && HBObjectContext::isBusy(code) && !deadline.hasExpired()) {
        // The helper lives as long as the program.
        QTimer::singleShot(BusyRetryInterval, [this, context, deadline, done = std::move(done)]() mutable {
            trySaveChanges(context, deadline, std::move(done));
        });
        return;
    }
    // The changes stay pending: any later save of the context records them.
    qCWarning(lcIntake).noquote() << "DEBUG: could not save the promised files of an item:" << error;
    done(false, error);
}

bool HBPasteboardHelper::addFromClipboard(
    QClipboard::Mode mode, const ItemCallback &preSave, const ItemCallback &postSave, const Outcome &outcome)
{
    HBMimePasteboard *pasteboard = mode == QClipboard::Selection ? HBMimePasteboard::selectionPasteboard()
                                                                 : HBMimePasteboard::generalPasteboard();
    if (!pasteboard) {
        if (outcome)
            outcome(false);
        return false;
    }
    const bool added = acceptDrop(pasteboard, nullptr, preSave, postSave, outcome);
    pasteboard->forgetLargeContent();
    return added;
}
