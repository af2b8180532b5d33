// SPDX-License-Identifier: GPL-3.0-or-later
// Intake through the real adapter and the real store: MIME data as Linux programs offer
// it becomes items in the SQLite store, with the main type, representations, order and
// callbacks the shelf relies on.
#include "HBPasteboardHelper.h"
#include "ForeignMimeData.h"
#include "HBDraggingInfo.h"
#include "HBMimePasteboard.h"
#include "HBObjectContext.h"
#include "HBObjectStore.h"
#include "HBUserDefaults.h"
#include "MemoryPasteboard.h"
#include "PasteboardItem.h"
#include "PasteboardType.h"
#include "PasteboardTypes.h"
#include "PropertyList.h"
#include "TestSupport.h"

#include <QBuffer>
#include <QClipboard>
#include <QDateTime>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QLocale>
#include <QProcess>
#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <optional>

namespace T = PasteboardTypes;

namespace {

using Offer = QList<std::pair<QString, QByteArray>>;

// Encodes a solid 8×6 picture as PNG bytes, so that offers and pasteboards can carry real image
// data that decodes.
QByteArray png()
{
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

/// The number of items in a store file, read with SQLite as another program would.
int queryCount(const QString &path)
{
    // Gives -1 when the file cannot be opened, the table is missing or no row comes back. The
    // connection is read-only, so counting never changes the store.
    sqlite3 *db = nullptr;
    int count = -1;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt *statement = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT count(*) FROM PasteboardItem", -1, &statement, nullptr)
                == SQLITE_OK
            && sqlite3_step(statement) == SQLITE_ROW)
            count = sqlite3_column_int(statement, 0);
        // Finalizing a statement that was never prepared is a no-op in SQLite, so this line is
        // reached on every path.
        sqlite3_finalize(statement);
    }
    // Runs even after a failed open, because SQLite can hand back a handle when opening fails, and
    // that handle must still be closed.
    sqlite3_close(db);
    return count;
}

// Lists the item's stored representations in their stored order. The main representation appears
// only if it is also one of them, which the stack case uses to tell the two apart.
QStringList typeNames(const PasteboardItem *item)
{
    QStringList names;
    for (const PasteboardType *type : item->types())
        names.append(type->type());
    return names;
}

/// Records what the intake did: callbacks and queued file work, in order.
struct Journal
{
    // Each entry is "pre" or "post", with " unsaved" added when the item was still only inserted
    // at that moment. The file maker installed in SetUp appends its own entries here, so all of
    // them share one timeline.
    QStringList events;
    // Every item handed to a pre-save callback, in call order, so a test can compare them with
    // what the store later lists.
    QList<PasteboardItem *> items;
    HBPasteboardHelper::ItemCallback pre()
    {
        // The lambda captures the Journal by address. Tests therefore reset it by assigning to it
        // (journal = {}), never by replacing the object, so earlier callbacks still write into the
        // same place.
        return [this](PasteboardItem *item) {
            events << QStringLiteral("pre%1").arg(
                item->isInserted() ? QStringLiteral(" unsaved") : QString());
            items.append(item);
        };
    }
    HBPasteboardHelper::ItemCallback post()
    {
        return [this](PasteboardItem *item) {
            events << QStringLiteral("post%1").arg(
                item->isInserted() ? QStringLiteral(" unsaved") : QString());
        };
    }
};

// Fixture for intake tests. The helper is a process-wide singleton, so SetUp installs test hooks
// on it and TearDown puts every changed setting back; otherwise one test's file maker, limits or
// deadline would carry into the next.
class Intake : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(HBObjectStore::shared()->setup());
        HBPasteboardHelper &helper = HBPasteboardHelper::sharedHelper();
        // Stands in for file creation. It logs whether a pasteboard came along and answers success
        // at once, so each add completes in the same call unless the store delays it.
        helper.setFileMaker([this](PasteboardItem *, const Pasteboard *pasteboard,
                                const HBPasteboardHelper::Recorded &recorded) {
            journal.events << (pasteboard ? QStringLiteral("files with pasteboard")
                                          : QStringLiteral("files"));
            recorded(true);
        });
        // Records every name asked for. Only "itunes" resolves, and only to whatever the test
        // placed in fallback; any other name, or a null fallback, yields no pasteboard.
        helper.setPasteboardLookup([this](const QString &name) -> Pasteboard * {
            lookedUp.append(name);
            return name == u"itunes" ? fallback : nullptr;
        });
        // Clears any promise handler a test installed, so promise drops take the helper's default
        // path unless a test sets its own.
        helper.setPromisedFilesHandler({});
        // With stacks off, a drop of several files makes one item per file; tests that want one
        // stack turn this back on themselves.
        HBUserDefaults::standardUserDefaults().setCombineIntoStacks(false);
    }
    void TearDown() override
    {
        // A save still waiting for the store would answer into the next test.
        EXPECT_FALSE(HBPasteboardHelper::sharedHelper().hasPendingSaves());
        // Deadline, file maker, lookup, refusal handler and size limit are restored in this order
        // before the store closes.
        HBPasteboardHelper::sharedHelper().setBusyDeadline(HBPasteboardHelper::DefaultBusyDeadline);
        HBPasteboardHelper::sharedHelper().setFileMaker({});
        HBPasteboardHelper::sharedHelper().setPasteboardLookup({});
        HBPasteboardHelper::sharedHelper().setRefusalHandler({});
        HBPasteboardHelper::sharedHelper().setMaximumIntakeSize(HBPasteboardHelper::DefaultMaximumIntakeSize);
        HBObjectStore::shared()->close();
    }

    // Wraps an offer in the same chain a real drop goes through: foreign MIME data, a pasteboard
    // adapter over it and dragging info. All three live only for this call. The return value is
    // acceptDrop's own answer; the later outcome arrives through outcome.
    bool drop(const Offer &offer, std::optional<bool> *outcome = nullptr)
    {
        ForeignMimeData mime(offer);
        HBMimePasteboard pasteboard(&mime);
        HBDraggingInfo info(&pasteboard, nullptr);
        HBPasteboardHelper::Outcome record;
        if (outcome) {
            // Clears any answer left from an earlier drop, so a waiting test can tell "not
            // answered yet" from a stale value.
            outcome->reset();
            // The outcome callback is passed only when the caller asked for it; otherwise record
            // stays empty.
            record = [outcome](bool added) { *outcome = added; };
        }
        return HBPasteboardHelper::sharedHelper().acceptDrop(
            &pasteboard, &info, journal.pre(), journal.post(), record);
    }

    // Fetches from the default context, so items inserted but not yet saved are listed too; the
    // locked-store test relies on this.
    QList<PasteboardItem *> items() { return HBObjectStore::shared()->defaultContext()->fetchItems(); }

    // Writes n one-byte files named "file 1.txt" to "file n.txt" under the test home. Titles in
    // the assertions come from these names.
    QStringList files(int n)
    {
        QStringList paths;
        for (int i = 1; i <= n; ++i) {
            paths.append(TestSupport::home() + QStringLiteral("/in/file %1.txt").arg(i));
            TestSupport::writeFile(paths.back(), "x");
        }
        return paths;
    }

    static QByteArray uriList(const QStringList &paths)
    {
        QByteArray list;
        for (const QString &path : paths)
            list += QUrl::fromLocalFile(path).toEncoded() + "\r\n";
        return list;
    }

    Journal journal;
    Pasteboard *fallback = nullptr;
    QStringList lookedUp;
};

TEST_F(Intake, ThreeFilesMakeThreeItemsOrOneStack)
{
    const QStringList paths = files(3);

    ASSERT_TRUE(drop({{QStringLiteral("text/uri-list"), uriList(paths)}}));
    QList<PasteboardItem *> made = items();
    ASSERT_EQ(made.size(), 3);
    for (int i = 0; i < 3; ++i) {
        PasteboardItem *item = made[i];
        // Orders count from 1 in drop order; here the three files become orders 1, 2 and 3.
        EXPECT_EQ(item->order(), i + 1);
        EXPECT_EQ(item->title(), QStringLiteral("file %1.txt").arg(i + 1));
        EXPECT_TRUE(item->date().isValid());
        ASSERT_NE(item->mainType(), nullptr);
        EXPECT_EQ(item->mainType()->type(), QString(T::NSFilenamesPboardType));
        // Each item holds a property-list array with just its own path.
        EXPECT_EQ(PropertyList::stringArray(item->mainType()->data()), QStringList{paths[i]});
        // Without a stack, the main representation is the only one stored.
        EXPECT_EQ(item->types(), QList<PasteboardType *>{item->mainType()});
    }
    EXPECT_EQ(journal.items, made);
    // One save for the drop: each item is announced unsaved, then each gets its files and
    // its post-save, in the drop's order.
    const QStringList pre = {QStringLiteral("pre unsaved")};
    const QStringList after = {QStringLiteral("files"), QStringLiteral("post")};
    EXPECT_EQ(journal.events, pre + pre + pre + after + after + after);

    HBUserDefaults::standardUserDefaults().setCombineIntoStacks(true);
    // Clears events and items before the second drop without breaking the callbacks, which point
    // at this same member.
    journal = {};
    ASSERT_TRUE(drop({{QStringLiteral("text/uri-list"), uriList(paths)}}));
    made = items();
    // The three single-file items stay; the stack is added after them, at order 4.
    ASSERT_EQ(made.size(), 4);
    PasteboardItem *stack = made.last();
    EXPECT_EQ(stack->order(), 4);
    EXPECT_EQ(stack->title(), QStringLiteral("3 files"));
    EXPECT_EQ(stack->mainType()->type(), QString(T::NSFilenamesPboardType));
    EXPECT_EQ(PropertyList::stringArray(stack->mainType()->data()), paths);
    // The main representation stands apart; types hold what the pasteboard offered.
    EXPECT_FALSE(stack->types().contains(stack->mainType()));
    EXPECT_EQ(typeNames(stack), (QStringList{T::NSFilenamesPboardType, QStringLiteral("text/uri-list")}));
    EXPECT_EQ(journal.events,
        (QStringList{
            QStringLiteral("pre unsaved"), QStringLiteral("files with pasteboard"), QStringLiteral("post")}));
}

// One parameter row: the offer to drop, the type expected as main, type names that must be among
// the stored representations and type names that must not be.
struct SingleCase
{
    const char *name;
    Offer offer;
    QLatin1StringView mainType;
    QStringList stored;
    QStringList notStored;
};

// Lets gtest print a row by its name instead of dumping its bytes.
void PrintTo(const SingleCase &c, std::ostream *os)
{
    *os << c.name;
}

class SingleItem : public Intake, public ::testing::WithParamInterface<SingleCase>
{
};

// A web address. Because it is not a file URL, a picture offered with it is expected to become a
// link item.
const QString kPicture = QStringLiteral("https://cdn.example.org/p/cat.png");

TEST_P(SingleItem, MainTypeAndStoredRepresentations)
{
    const SingleCase &c = GetParam();
    ASSERT_TRUE(drop(c.offer));
    const QList<PasteboardItem *> made = items();
    ASSERT_EQ(made.size(), 1);
    PasteboardItem *item = made.first();
    ASSERT_NE(item->mainType(), nullptr);
    EXPECT_EQ(item->mainType()->type(), QString(c.mainType));
    // Every main representation must carry data, whichever type won.
    EXPECT_FALSE(item->mainType()->data().isEmpty());
    const QStringList stored = typeNames(item);
    for (const QString &type : c.stored)
        EXPECT_TRUE(stored.contains(type)) << qPrintable(type) << " in " << qPrintable(stored.join(u", "));
    for (const QString &type : c.notStored)
        EXPECT_FALSE(stored.contains(type)) << qPrintable(type);
    // No stored representation may be empty; the empty-type case checks the same rule from the
    // other side.
    for (const PasteboardType *type : item->types())
        EXPECT_FALSE(type->data().isEmpty()) << qPrintable(type->type());
    EXPECT_EQ(item->order(), 1);
}

// Test names come from each row's name field. A browser picture fragment gets ChromiumImageHTML as
// its main type even though that type is never stored. Selection-protocol targets and
// browser-internal formats are dropped and only the text survives. An offered format with no bytes
// is left out.
INSTANTIATE_TEST_SUITE_P(Drops, SingleItem,
    ::testing::Values(SingleCase{"TextAndHtml",
                          {{QStringLiteral("text/plain;charset=utf-8"), "Hello"},
                              {QStringLiteral("text/html"), "<b>Hello</b>"}},
                          T::NSStringPboardType,
                          {T::NSStringPboardType, T::NSHTMLPboardType,
                              QStringLiteral("text/plain;charset=utf-8"), QStringLiteral("text/html")},
                          {}},
        SingleCase{"WebPictureWithItsAddress",
            {{QStringLiteral("image/png"), png()},
                {QStringLiteral("text/uri-list"), kPicture.toUtf8() + "\r\n"}},
            T::NSURLPboardType, {T::NSTIFFPboardType, T::NSURLPboardType, QStringLiteral("image/png")}, {}},
        SingleCase{"BrowserPictureFragmentIsMainButNeverStored",
            {{QStringLiteral("text/html"), "<img src=\"" + kPicture.toUtf8() + "\">"},
                {QStringLiteral("application/octet-stream"), png()}},
            T::ChromiumImageHTML,
            {T::NSHTMLPboardType, T::NSTIFFPboardType, QStringLiteral("application/octet-stream")},
            {T::ChromiumImageHTML}},
        SingleCase{"TransferTypesAreSkipped",
            {{QStringLiteral("TARGETS"), "atoms"}, {QStringLiteral("TIMESTAMP"), "1234"},
                {QStringLiteral("SAVE_TARGETS"), "x"}, {QStringLiteral("chromium/x-renderer-taint"), "x"},
                {QStringLiteral("dyn.ah62d4rv4gu8y"), "x"}, {QStringLiteral("org.chromium.source-url"), "x"},
                {QStringLiteral("XdndDirectSave0"), "name.txt"}, {QStringLiteral("text/plain"), "kept"}},
            T::NSStringPboardType, {T::NSStringPboardType, QStringLiteral("text/plain")},
            {QStringLiteral("TARGETS"), QStringLiteral("TIMESTAMP"), QStringLiteral("SAVE_TARGETS"),
                QStringLiteral("chromium/x-renderer-taint"), QStringLiteral("dyn.ah62d4rv4gu8y"),
                QStringLiteral("org.chromium.source-url"), QStringLiteral("XdndDirectSave0")}},
        SingleCase{"EmptyOfferedTypeIsNotStored",
            {{QStringLiteral("text/plain"), "text"}, {QStringLiteral("application/x-empty"), ""}},
            T::NSStringPboardType, {T::NSStringPboardType}, {QStringLiteral("application/x-empty")}}),
    [](const ::testing::TestParamInfo<SingleCase> &row) { return std::string(row.param.name); });

TEST_F(Intake, PictureStaysAPictureWhenItsAddressesAreFiles)
{
    // Linux sources name a picture's file in text/uri-list, which makes a file item.
    const QStringList paths = files(1);
    // A PNG together with a file URL list makes a file item, not a picture item.
    ASSERT_TRUE(
        drop({{QStringLiteral("image/png"), png()}, {QStringLiteral("text/uri-list"), uriList(paths)}}));
    ASSERT_EQ(items().size(), 1);
    EXPECT_EQ(items().last()->mainType()->type(), QString(T::NSFilenamesPboardType));

    // The rule itself: only a web address turns the picture into a link.
    struct Row
    {
        const char *name;
        QStringList urls;
        QLatin1StringView mainType;
    };
    // A leading space before "http" still counts as a web address. So does a web address that
    // follows a file URL: any web entry in the list is enough.
    const Row rows[] = {
        {"FileUrls", {QStringLiteral("file:///home/u/cat.png")}, T::NSTIFFPboardType},
        {"PlainHttp", {QStringLiteral(" http://example.org/cat.png")}, T::NSURLPboardType},
        {"WebAddressAfterAFile", {QStringLiteral("file:///x"), QStringLiteral("https://e.org/c.png")},
            T::NSURLPboardType},
    };
    for (const Row &row : rows) {
        // Fed straight through a MemoryPasteboard with TIFF and URL types, bypassing the MIME
        // adapter, so only the choice of main type is tested.
        MemoryPasteboard pasteboard(
            {{T::NSTIFFPboardType, png()}, {T::NSURLPboardType, PropertyList::xmlStringArray(row.urls)}});
        ASSERT_TRUE(HBPasteboardHelper::sharedHelper().acceptDrop(&pasteboard)) << row.name;
        EXPECT_EQ(items().last()->mainType()->type(), QString(row.mainType)) << row.name;
    }
}

TEST_F(Intake, FilesBesideTextMakeFileItems)
{
    const QStringList paths = files(2);
    // The same paths are also offered as plain text. The file list decides, so two file items
    // appear rather than a text item.
    ASSERT_TRUE(drop({{QStringLiteral("text/uri-list"), uriList(paths)},
        {QStringLiteral("text/plain"), paths.join(u'\n').toUtf8()}}));
    const QList<PasteboardItem *> made = items();
    ASSERT_EQ(made.size(), 2);
    EXPECT_EQ(made[0]->mainType()->type(), QString(T::NSFilenamesPboardType));
    EXPECT_EQ(made[1]->title(), QStringLiteral("file 2.txt"));
}

TEST_F(Intake, RefusedDropsCreateNothingAndCallNobody)
{
    struct Row
    {
        const char *name;
        QList<std::pair<QString, QByteArray>> content;
    };
    // A mix of cases: no accepted type, nothing at all, empty text, an empty or unparsable file
    // list, and a promise with no dragging info to resolve it.
    const Row rows[] = {
        {"NothingAcceptable", {{QStringLiteral("application/x-foo"), "x"}, {QStringLiteral("TARGETS"), "y"}}},
        {"NothingAtAll", {}},
        {"EmptyText", {{T::NSStringPboardType, ""}}},
        {"EmptyFileList", {{T::NSFilenamesPboardType, PropertyList::xmlStringArray({})}}},
        {"UnreadableFileList", {{T::NSFilenamesPboardType, "not a property list"}}},
        {"PromiseWithoutDrag", {{T::NSFilesPromisePboardType, "x"}}},
    };
    for (const Row &row : rows) {
        MemoryPasteboard pasteboard(row.content);
        EXPECT_FALSE(HBPasteboardHelper::sharedHelper().acceptDrop(
            &pasteboard, nullptr, journal.pre(), journal.post()))
            << row.name;
        EXPECT_TRUE(items().isEmpty()) << row.name;
        // The refusal happens before any item exists, so neither callback ever runs. Because the
        // journal is never cleared, every row has to stay silent.
        EXPECT_TRUE(journal.events.isEmpty()) << row.name;
    }
    // A null pasteboard is refused as well.
    EXPECT_FALSE(HBPasteboardHelper::sharedHelper().acceptDrop(nullptr));
    // Refusals over real MIME data: an offered but empty text.
    EXPECT_FALSE(drop({{QStringLiteral("text/plain"), ""}}));
    EXPECT_TRUE(items().isEmpty());
}

// A large text offered as several formats, as X11 programs offer it: each format arrives as
// a copy of its own, and the item keeps the text once, as its main representation, where
// the written file and a drag out find it.
TEST_F(Intake, LargeTextIsKeptOnce)
{
    // Just over the large-size threshold, so each copy of the text counts as large.
    const QByteArray text(int(HBPasteboardHelper::LargeRepresentationSize) + 1000, 'a');
    // Each call builds a separate buffer from the raw bytes. The three formats therefore arrive as
    // distinct copies, as they would from separate X11 transfers, not as one implicitly shared
    // array.
    const auto copy = [&text] { return QByteArray(text.constData(), text.size()); };
    ASSERT_TRUE(
        drop({{QStringLiteral("text/plain;charset=utf-8"), copy()}, {QStringLiteral("UTF8_STRING"), copy()},
            {QStringLiteral("text/plain"), copy()}, {QStringLiteral("text/html"), "<p>short</p>"}}));
    ASSERT_EQ(items().size(), 1);
    PasteboardItem *item = items().first();
    ASSERT_NE(item->mainType(), nullptr);
    EXPECT_EQ(item->mainType()->type(), T::NSStringPboardType);
    EXPECT_EQ(item->mainType()->data(), text);
    EXPECT_EQ(item->dataForType(T::NSStringPboardType), text);
    EXPECT_TRUE(typeNames(item).contains(T::NSHTMLPboardType));

    // The main representation is counted even when it is not among the stored types. Exactly one
    // row may hold the large text.
    QList<PasteboardType *> rows = item->types();
    if (!rows.contains(item->mainType()))
        rows.append(item->mainType());
    const auto large = std::count_if(rows.cbegin(), rows.cend(), [](const PasteboardType *row) {
        return row->data().size() >= HBPasteboardHelper::LargeRepresentationSize;
    });
    EXPECT_EQ(large, 1) << qPrintable(typeNames(item).join(u' '));
}

// Beyond the limit nothing is made and the user is told why; what fits still goes in.
TEST_F(Intake, ContentBeyondTheLimitIsRefusedWithAMessage)
{
    HBPasteboardHelper &helper = HBPasteboardHelper::sharedHelper();
    // The limit is 64 KiB, 65536 bytes. The first row offers 65537 bytes. The second offers two
    // formats of 32768 bytes each, and that combination is also expected to be refused.
    const qint64 limit = 64 * 1024;
    helper.setMaximumIntakeSize(limit);
    QStringList messages;
    // Records each message sent to the user; each refused drop must produce exactly one.
    helper.setRefusalHandler([&messages](const QString &message) { messages.append(message); });

    struct Row
    {
        const char *name;
        Offer offer;
    };
    const Row rows[] = {
        {"one text beyond the limit",
            {{QStringLiteral("text/plain;charset=utf-8"), QByteArray(limit + 1, 'a')}}},
        {"formats that add up beyond it",
            {{QStringLiteral("text/plain;charset=utf-8"), QByteArray(limit / 2, 'a')},
                {QStringLiteral("text/html"), QByteArray(limit / 2, 'b')}}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        messages.clear();
        EXPECT_FALSE(drop(row.offer));
        EXPECT_TRUE(items().isEmpty());
        EXPECT_TRUE(journal.events.isEmpty());
        ASSERT_EQ(messages.size(), 1);
        // The message must show the limit in the locale's own size format.
        EXPECT_TRUE(messages.first().contains(QLocale().formattedDataSize(limit)))
            << qPrintable(messages.first());
    }
    // Checks that no representation rows were left behind either, not only no items.
    EXPECT_EQ(
        HBObjectStore::shared()->defaultContext()->countForFetchRequest(PasteboardType::fetchRequest()), 0);

    messages.clear();
    // An eighth of the limit, 8192 bytes, goes through with no message.
    EXPECT_TRUE(drop({{QStringLiteral("text/plain;charset=utf-8"), QByteArray(limit / 8, 'a')}}));
    EXPECT_EQ(items().size(), 1);
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(Intake, ItemsOfOneDropFollowEachOther)
{
    MemoryPasteboard text({{T::NSStringPboardType, "one"}});
    HBPasteboardHelper &helper = HBPasteboardHelper::sharedHelper();
    ASSERT_TRUE(helper.acceptDrop(&text));
    ASSERT_TRUE(helper.acceptDrop(&text));
    ASSERT_TRUE(helper.addItemsWithFilePaths(files(1)));
    QList<int> orders;
    for (PasteboardItem *item : items())
        orders.append(item->order());
    // Two drops and a file add, each separate, still number 1, 2 and 3: each new item follows the
    // last one.
    EXPECT_EQ(orders, (QList<int>{1, 2, 3}));

    // Saved for real: a fresh store connection reads the same items back.
    HBObjectStore::shared()->close();
    ASSERT_TRUE(HBObjectStore::shared()->setup());
    const QList<PasteboardItem *> reread = items();
    ASSERT_EQ(reread.size(), 3);
    EXPECT_EQ(reread[0]->mainType()->type(), QString(T::NSStringPboardType));
    EXPECT_EQ(reread[0]->dataForType(T::NSStringPboardType), QByteArray("one"));
    EXPECT_EQ(reread[2]->title(), QStringLiteral("file 1.txt"));
}

// Where a new item lands: what the shelf listed before stays as it was, a drop goes after
// the last item whatever was removed, and an item handed over from outside goes to the top,
// above every older one.
TEST_F(Intake, NewItemsTakeTheirPlace)
{
    struct Stored
    {
        const char *title;
        int order;
        // An empty value leaves the item without any date.
        std::optional<int> secondsFromNow; // none: stored without a date, as older versions did
    };
    // The ways a new item arrives: a text drop, a two-file add, one item placed first, or two
    // placed first one after the other.
    enum class Add { Drop, TwoFiles, Top, TopTwice };
    struct Case
    {
        const char *name;
        QList<Stored> stored;
        QStringList removed;
        bool restart;
        Add add;
        QStringList listed;
    };
    const QList<Case> cases = {
        {"a drop after a removal and a restart goes last",
            {{"two", 1, -40}, {"three", 2, -30}, {"four", 3, -20}, {"five", 4, -10}}, {"two"}, true,
            Add::Drop, {"three", "four", "five", "new"}},
        {"a drop after removals not yet saved goes last",
            {{"a", 0, -40}, {"b", 1, -30}, {"c", 2, -20}, {"d", 3, -10}}, {"a", "b"}, false, Add::Drop,
            {"c", "d", "new"}},
        {"the files of a drop follow the last item in their order", {{"a", 0, -20}, {"b", 7, -10}}, {"b"},
            false, Add::TwoFiles, {"a", "file 1.txt", "file 2.txt"}},
        {"an item from outside goes above dated and undated ones",
            {{"older", 0, -60}, {"undated", 0, std::nullopt}, {"dropped", 1, -30}}, {}, true, Add::Top,
            {"new", "older", "undated", "dropped"}},
        {"an item from outside goes above one dated ahead of the clock", {{"ahead", 0, 3600}}, {}, false,
            Add::Top, {"new", "ahead"}},
        {"two items from outside within a moment, the newer first", {{"dropped", 1, -10}}, {}, false,
            Add::TopTwice, {"newer", "new", "dropped"}},
    };
    const QStringList paths = files(2);
    for (const Case &row : cases) {
        SCOPED_TRACE(row.name);
        // Each case starts on a fresh connection and deletes whatever earlier cases left; the save
        // at the next step commits those deletions together with the new rows.
        HBObjectStore::shared()->close();
        ASSERT_TRUE(HBObjectStore::shared()->setup());
        HBObjectContext *context = HBObjectStore::shared()->defaultContext();
        for (PasteboardItem *item : items())
            item->deleteEntityIgnoringFiles(true);
        const QDateTime now = QDateTime::currentDateTimeUtc();
        QHash<QString, int> storedOrders;
        for (const Stored &stored : row.stored) {
            PasteboardItem *item = PasteboardItem::create(context);
            item->setTitle(QString::fromUtf8(stored.title));
            item->setOrder(stored.order);
            if (stored.secondsFromNow)
                item->setDate(now.addSecs(*stored.secondsFromNow));
            // Remembers each stored item's order, to check after reopening that adding never
            // renumbers older items.
            storedOrders.insert(item->title(), stored.order);
        }
        ASSERT_TRUE(context->saveAndWait());
        // Removals happen after the save, so they stay unsaved unless the case restarts. This
        // covers both a saved removal and a pending one.
        for (PasteboardItem *item : items()) {
            if (row.removed.contains(item->title()))
                item->deleteEntityIgnoringFiles(true);
        }
        if (row.restart) {
            ASSERT_TRUE(context->saveAndWait());
            HBObjectStore::shared()->close();
            ASSERT_TRUE(HBObjectStore::shared()->setup());
            context = HBObjectStore::shared()->defaultContext();
        }

        // An item from outside is built from the first file, retitled, handed to placeFirst and
        // saved at once, so TopTwice makes two separate saves.
        const auto addFromOutside = [&](const QString &title) {
            PasteboardItem *item = PasteboardItem::pasteboardItemWithFilePaths({paths.first()});
            ASSERT_NE(item, nullptr);
            item->setTitle(title);
            HBPasteboardHelper::placeFirst(item);
            ASSERT_TRUE(context->saveAndWait());
        };
        MemoryPasteboard text({{T::NSStringPboardType, "new"}});
        switch (row.add) {
        case Add::Drop:
            ASSERT_TRUE(HBPasteboardHelper::sharedHelper().acceptDrop(&text));
            break;
        case Add::TwoFiles:
            ASSERT_TRUE(HBPasteboardHelper::sharedHelper().addItemsWithFilePaths(paths));
            break;
        case Add::Top:
            addFromOutside(QStringLiteral("new"));
            break;
        case Add::TopTwice:
            addFromOutside(QStringLiteral("new"));
            addFromOutside(QStringLiteral("newer"));
            break;
        }

        // As the next start lists them.
        HBObjectStore::shared()->close();
        ASSERT_TRUE(HBObjectStore::shared()->setup());
        QStringList listed;
        // Older items must keep their orders; new items are checked for a date instead, since the
        // place they get comes out in the listing.
        for (PasteboardItem *item : items()) {
            listed.append(item->title());
            if (storedOrders.contains(item->title()))
                EXPECT_EQ(item->order(), storedOrders.value(item->title())) << qPrintable(item->title());
            else
                EXPECT_TRUE(item->date().isValid()) << qPrintable(item->title());
        }
        // For example, in the first case "two" is gone after the restart and the drop is listed
        // after "five", the last remaining item.
        EXPECT_EQ(listed, row.listed);
    }
}

TEST_F(Intake, FallbackPasteboardAnswersWhenTheGivenOneCannot)
{
    // This pasteboard is reached only through the lookup installed in SetUp, under the name
    // "itunes".
    MemoryPasteboard itunes({{T::NSStringPboardType, "from the fallback"}});
    fallback = &itunes;
    MemoryPasteboard useless({{QStringLiteral("application/x-foo"), "x"}});
    HBPasteboardHelper &helper = HBPasteboardHelper::sharedHelper();
    EXPECT_TRUE(helper.pasteboardHasDroppableItems(&useless));
    ASSERT_TRUE(helper.acceptDrop(&useless));
    // The name is looked up twice: once while checking for droppable items and once while
    // accepting the drop.
    EXPECT_EQ(lookedUp, (QStringList{QStringLiteral("itunes"), QStringLiteral("itunes")}));
    ASSERT_EQ(items().size(), 1);
    EXPECT_EQ(items().first()->dataForType(T::NSStringPboardType), QByteArray("from the fallback"));

    fallback = nullptr;
    // With fallback cleared, the lookup returns no pasteboard, so an unknown type alone is no
    // longer droppable.
    EXPECT_FALSE(helper.pasteboardHasDroppableItems(&useless));
    EXPECT_FALSE(helper.pasteboardHasDroppableItems(nullptr));
    // RTF alone is enough to be droppable.
    MemoryPasteboard good({{T::NSRTFPboardType, "{\\rtf1 x}"}});
    EXPECT_TRUE(helper.pasteboardHasDroppableItems(&good));
}

TEST_F(Intake, PromiseDropsGoToThePromiseHandler)
{
    // The text beside the promise is not used for an item; the promise takes priority.
    MemoryPasteboard promise({{T::NSFilesPromisePboardType, "x"}, {T::NSStringPboardType, "ignored"}});
    HBDraggingInfo info(&promise, nullptr);
    const HBDraggingInfo *seen = nullptr;
    HBPasteboardHelper &helper = HBPasteboardHelper::sharedHelper();
    helper.setPromisedFilesHandler(
        [&seen](const HBDraggingInfo *given, const HBPasteboardHelper::ItemCallback &,
            const HBPasteboardHelper::ItemCallback &) {
            seen = given;
            return true;
        });
    EXPECT_TRUE(helper.acceptDrop(&promise, &info));
    // The handler receives the same dragging info that was given to acceptDrop, and the intake
    // makes no items of its own.
    EXPECT_EQ(seen, &info);
    EXPECT_TRUE(items().isEmpty());
}

TEST_F(Intake, ClipboardAndSelection)
{
    // Goes through the application's real clipboard, so the platform's copy is read.
    QGuiApplication::clipboard()->setText(QStringLiteral("copied words"));
    HBPasteboardHelper &helper = HBPasteboardHelper::sharedHelper();
    ASSERT_TRUE(helper.addFromClipboard(QClipboard::Clipboard, journal.pre(), journal.post()));
    ASSERT_EQ(items().size(), 1);
    EXPECT_EQ(items().first()->mainType()->data(), QByteArray("copied words"));
    // The offscreen platform has no primary selection; on X11 the display tests cover it.
    if (!QGuiApplication::clipboard()->supportsSelection()) {
        // Without a selection, the add is refused.
        EXPECT_FALSE(helper.addFromClipboard(QClipboard::Selection));
    }
}

// A save the store refuses: the intake answers false, runs no post-save callback, queues
// no file, and takes the item out again, so that the next save starts clean instead of
// carrying the refused item (and failing with it, or saving it after all).
namespace {

// Extra pages allowed beyond a database's current size. limitPages reads it when a connection
// opens.
int g_pageHeadroom = 0;

// Runs on every connection SQLite opens while registered: the database may grow by a few
// pages only, so that a large save fails with SQLITE_FULL as on a full disk.
int limitPages(sqlite3 *db, const char **, const void *)
{
    // The signature is that of an SQLite auto-extension entry point. It must return SQLITE_OK, or
    // the opening connection would fail instead of being capped.
    sqlite3_stmt *statement = nullptr;
    int pages = 0;
    if (sqlite3_prepare_v2(db, "PRAGMA page_count", -1, &statement, nullptr) == SQLITE_OK
        && sqlite3_step(statement) == SQLITE_ROW)
        pages = sqlite3_column_int(statement, 0);
    sqlite3_finalize(statement);
    // For example, a 10-page database with a headroom of 16 may grow to 26 pages; a write past
    // that fails.
    const QByteArray sql = "PRAGMA max_page_count = " + QByteArray::number(pages + g_pageHeadroom);
    sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr);
    return SQLITE_OK;
}

// One way to make the store refuse a save, together with the payload whose save is refused.
struct RefusingStore
{
    // Also names the test instance, through the name generator in the instantiation.
    const char *name;
    /// Makes the store refuse the next save of `refused` (a process that holds the store,
    /// if any, is `holder`); answers what ends the refusal, empty when it failed.
    std::function<std::function<void()>(const QString &storePath, TestSupport::ExclusiveStoreLock &holder)>
        refuse;
    QByteArray refused;
    /// Whether the store's refusal comes only after the busy deadline, with a message.
    bool waits;
};

// Parameterized over the ways a store can refuse. It holds the lock object so a lock taken by a
// row is dropped even if the test stops early.
class RefusedSave : public Intake, public ::testing::WithParamInterface<RefusingStore>
{
protected:
    void TearDown() override
    {
        // Auto-extensions apply to every later connection in the process, so the page cap is
        // removed before the next test. The lock goes next, then the base TearDown, whose
        // pending-save check and close need the store free.
        sqlite3_reset_auto_extension();
        m_holder.release();
        Intake::TearDown();
    }

    TestSupport::ExclusiveStoreLock m_holder;
};

} // namespace

TEST_P(RefusedSave, AnswersNoAndLeavesNothingPending)
{
    HBPasteboardHelper &helper = HBPasteboardHelper::sharedHelper();
    // A short deadline lets the locked case give up within the test's wait.
    helper.setBusyDeadline(std::chrono::milliseconds(300));
    QStringList messages;
    helper.setRefusalHandler([&messages](const QString &message) { messages.append(message); });
    const QString path = HBObjectStore::shared()->path();
    // The returned function ends the refusal; an empty one means the refusal could not be set up.
    const std::function<void()> release = GetParam().refuse(path, m_holder);
    ASSERT_TRUE(release);

    // A locked store keeps the item waiting; any other refusal answers at once.
    std::optional<bool> outcome;
    // A locked store first answers true, because the item is waiting; a full store answers false
    // at once.
    EXPECT_EQ(drop({{QStringLiteral("text/plain"), GetParam().refused}}, &outcome), GetParam().waits);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return outcome.has_value(); }, std::chrono::seconds(10)));
    EXPECT_FALSE(*outcome);
    EXPECT_EQ(journal.events, QStringList{QStringLiteral("pre unsaved")}) << "no post-save, no file job";
    EXPECT_TRUE(items().isEmpty());
    // Checks the refused item was taken back out of the context, so the next save does not carry
    // it.
    EXPECT_FALSE(HBObjectStore::shared()->defaultContext()->hasChanges());
    EXPECT_FALSE(helper.hasPendingSaves());
    if (GetParam().waits) {
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages.first().contains(QLatin1String("locked"))) << qPrintable(messages.first());
    }

    release();
    journal.events.clear();
    // After the release, a small item saves normally and reaches its file job and its post-save.
    ASSERT_TRUE(drop({{QStringLiteral("text/plain"), "after"}}));
    EXPECT_EQ(journal.events,
        (QStringList{
            QStringLiteral("pre unsaved"), QStringLiteral("files with pasteboard"), QStringLiteral("post")}));
    ASSERT_EQ(items().size(), 1);
    EXPECT_EQ(items().first()->title(), QStringLiteral("after"));
    HBObjectStore::shared()->close();
    // Read from the file with the store closed, the count shows the refused item never reached
    // disk.
    EXPECT_EQ(queryCount(path), 1) << "only the item added after the refusal is stored";
}

// The Full case re-runs setup so a new connection picks up the cap. With 16 extra pages, at most 1
// MiB even at SQLite's largest 64 KiB page size, a 2 MiB text cannot fit while the small follow-up
// item can. Its release does nothing, so the cap stays on.
INSTANTIATE_TEST_SUITE_P(Store, RefusedSave,
    ::testing::Values(RefusingStore{"Full",
                          [](const QString &, TestSupport::ExclusiveStoreLock &) -> std::function<void()> {
                              // Room for a small item, not for a large one; the limit stays on.
                              g_pageHeadroom = 16;
                              sqlite3_auto_extension(reinterpret_cast<void (*)()>(&limitPages));
                              if (!HBObjectStore::shared()->setup())
                                  return {};
                              return [] {};
                          },
                          QByteArray(2 * 1024 * 1024, 'x'), false},
        RefusingStore{"LockedPastTheDeadline",
            [](const QString &path, TestSupport::ExclusiveStoreLock &holder) -> std::function<void()> {
                if (!holder.hold(path))
                    return {};
                // Captures the fixture's lock by reference; it lives until TearDown.
                return [&holder] { holder.release(); };
            },
            QByteArray("refused"), true}),
    [](const ::testing::TestParamInfo<RefusingStore> &row) { return std::string(row.param.name); });

// Another program holding the store makes the adds wait, not the main thread: they answer
// when the lock goes, in the order they came, with their files queued then.
TEST_F(Intake, AddsWaitForALockedStoreWhileTheMainThreadGoesOn)
{
    HBPasteboardHelper &helper = HBPasteboardHelper::sharedHelper();
    // Far beyond the test's life: the lock's release, not the deadline, ends the wait.
    helper.setBusyDeadline(std::chrono::minutes(5));
    const QString path = HBObjectStore::shared()->path();
    TestSupport::ExclusiveStoreLock lock;
    ASSERT_TRUE(lock.hold(path));

    std::optional<bool> first;
    std::optional<bool> second;
    // Each drop answers true at once because its save is queued, not finished.
    ASSERT_TRUE(drop({{QStringLiteral("text/plain"), "first"}}, &first));
    ASSERT_TRUE(drop({{QStringLiteral("text/plain"), "second"}}, &second));
    EXPECT_FALSE(first.has_value());
    EXPECT_FALSE(second.has_value());
    // Shows saves are still queued while the lock is held.
    EXPECT_TRUE(helper.hasPendingSaves());
    // Both are listed meanwhile, unsaved, in the order they came.
    ASSERT_EQ(items().size(), 2);
    EXPECT_EQ(items().at(0)->title(), QStringLiteral("first"));
    EXPECT_EQ(items().at(1)->title(), QStringLiteral("second"));

    // Other work on the main thread goes on while the store stays locked (several retries).
    int served = 0;
    for (int i = 0; i < 5; ++i) {
        // Each timer fires only if the event loop keeps running between store retries. Five rounds
        // at the retry interval span several retries.
        QTimer::singleShot(HBPasteboardHelper::BusyRetryInterval, [&served] { ++served; });
        ASSERT_TRUE(TestSupport::waitUntil([&] { return served == i + 1; }));
    }
    EXPECT_FALSE(first.has_value()) << "no answer while the store is locked";
    // Only the pre-save callbacks have run; file jobs and post-saves wait for the save.
    EXPECT_EQ(journal.events, (QStringList{QStringLiteral("pre unsaved"), QStringLiteral("pre unsaved")}));
    EXPECT_EQ(queryCount(path), 0);

    lock.release();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return first.has_value() && second.has_value(); }));
    EXPECT_TRUE(*first);
    EXPECT_TRUE(*second);
    EXPECT_FALSE(helper.hasPendingSaves());
    // After the lock goes, each item gets its file job and then its post-save, the first drop's
    // pair before the second's.
    EXPECT_EQ(journal.events,
        (QStringList{QStringLiteral("pre unsaved"), QStringLiteral("pre unsaved"), QStringLiteral("files"),
            QStringLiteral("post"), QStringLiteral("files"), QStringLiteral("post")}));
    const QList<PasteboardItem *> saved = items();
    ASSERT_EQ(saved.size(), 2);
    // The lower row id for the first item shows the rows were inserted in arrival order.
    EXPECT_LT(saved.at(0)->objectID().rowId, saved.at(1)->objectID().rowId);
    EXPECT_EQ(saved.at(0)->title(), QStringLiteral("first"));
    HBObjectStore::shared()->close();
    EXPECT_EQ(queryCount(path), 2);
}

// The items of a file drop commit together or not at all: one transaction when the store
// takes them, none of them kept (and no post-save, no file job) when it stays locked.
TEST_F(Intake, AFileDropIsSavedWholeOrNotAtAll)
{
    HBPasteboardHelper &helper = HBPasteboardHelper::sharedHelper();
    helper.setBusyDeadline(std::chrono::milliseconds(300));
    QStringList messages;
    helper.setRefusalHandler([&messages](const QString &message) { messages.append(message); });
    const QString path = HBObjectStore::shared()->path();
    const QStringList paths = files(3);
    TestSupport::ExclusiveStoreLock lock;
    ASSERT_TRUE(lock.hold(path));

    std::optional<bool> outcome;
    // The drop answers true because its save is waiting; the outcome arrives as false once the 300
    // ms deadline passes.
    ASSERT_TRUE(drop({{QStringLiteral("text/uri-list"), uriList(paths)}}, &outcome));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return outcome.has_value(); }, std::chrono::seconds(10)));
    EXPECT_FALSE(*outcome);
    // All three items were announced before the save was tried, and none went further.
    EXPECT_EQ(journal.events, QStringList(3, QStringLiteral("pre unsaved")));
    EXPECT_TRUE(items().isEmpty());
    EXPECT_FALSE(HBObjectStore::shared()->defaultContext()->hasChanges());
    EXPECT_EQ(messages.size(), 1);

    lock.release();
    journal = {};
    // Counts saves from here on, to show the three items commit in one save.
    QSignalSpy commits(HBObjectStore::shared(), &HBObjectStore::contextDidSave);
    ASSERT_TRUE(drop({{QStringLiteral("text/uri-list"), uriList(paths)}}, &outcome));
    // With the store free and the file maker answering at once, the outcome is already known when
    // the drop returns.
    ASSERT_TRUE(outcome.has_value());
    EXPECT_TRUE(*outcome);
    EXPECT_EQ(commits.size(), 1) << "one transaction for the whole drop";
    const QList<PasteboardItem *> saved = items();
    ASSERT_EQ(saved.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(saved[i]->order(), i + 1);
        // Every item has left the inserted state, so all three were saved.
        EXPECT_FALSE(saved[i]->isInserted());
    }
    EXPECT_LT(saved[0]->objectID().rowId, saved[2]->objectID().rowId);
    HBObjectStore::shared()->close();
    EXPECT_EQ(queryCount(path), 3);
}

TEST(IntakeTypes, ListsInPriorityAndRegistrationOrder)
{
    // The accepted list is expected to hold 13 types, from the file list first to HTML last.
    EXPECT_EQ(HBPasteboardHelper::acceptedTypes().size(), 13);
    EXPECT_EQ(HBPasteboardHelper::acceptedTypes().first(), QString(T::NSFilenamesPboardType));
    EXPECT_EQ(HBPasteboardHelper::acceptedTypes().last(), QString(T::NSHTMLPboardType));
    // The shelf list is expected to hold 14 types, with the drag identifier first.
    EXPECT_EQ(HBPasteboardHelper::shelfDropTypes().size(), 14);
    EXPECT_EQ(HBPasteboardHelper::shelfDropTypes().first(), QString(T::DragIdentifier));
    // The drop window list is expected to hold 12 types and excludes both the drag identifier and
    // file promises.
    EXPECT_EQ(HBPasteboardHelper::dropWindowDropTypes().size(), 12);
    EXPECT_FALSE(HBPasteboardHelper::dropWindowDropTypes().contains(T::DragIdentifier));
    EXPECT_FALSE(HBPasteboardHelper::dropWindowDropTypes().contains(T::NSFilesPromisePboardType));
}

TEST(IntakeTypes, FileStrings)
{
    MemoryPasteboard none({{T::NSStringPboardType, "x"}});
    // A pasteboard without a URL list gives no value at all, not an empty list.
    EXPECT_EQ(HBPasteboardHelper::nv_fileStrings(none), std::nullopt);
    MemoryPasteboard urls({{T::NSURLPboardType,
        PropertyList::xmlStringArray({QStringLiteral("  https://a.example/x \n"), QStringLiteral("   "),
            QStringLiteral("file:///b")})}});
    // Entries are trimmed, and blank ones are dropped; the order of the rest is kept.
    EXPECT_EQ(HBPasteboardHelper::nv_fileStrings(urls),
        (QStringList{QStringLiteral("https://a.example/x"), QStringLiteral("file:///b")}));
}

} // namespace

// An add answers that it was added only once its item and its file records are saved: the
// file maker's answer is the add's, and it is waited for when it comes later. A text and a
// drop of two files (one save for both, each answering for its records) alike.
TEST_F(Intake, AnAddIsAddedOnlyOnceItsFileRecordsAreSaved)
{
    const QString one = TestSupport::home() + QStringLiteral("/one.txt");
    const QString two = TestSupport::home() + QStringLiteral("/two.txt");
    ASSERT_TRUE(TestSupport::writeFile(one, "1"));
    ASSERT_TRUE(TestSupport::writeFile(two, "2"));
    // The file maker's answers are held back here, so the test decides when each add's file
    // records count as saved.
    std::vector<HBPasteboardHelper::Recorded> waiting;
    HBPasteboardHelper::sharedHelper().setFileMaker(
        [&waiting](PasteboardItem *, const Pasteboard *, const HBPasteboardHelper::Recorded &recorded) {
            waiting.push_back(recorded);
        });
    // Runs once with the file records saved and once with them refused; the add's answer must
    // follow either way.
    for (const bool recorded : {true, false}) {
        SCOPED_TRACE(recorded ? "records saved" : "records refused");
        std::optional<bool> textAdded;
        waiting.clear();
        ASSERT_TRUE(drop({{QStringLiteral("text/plain"), "kept"}}, &textAdded));
        // A text makes one item, so there is one file job.
        ASSERT_EQ(waiting.size(), 1u);
        EXPECT_FALSE(textAdded.has_value()) << "no answer before the records are saved";
        // Calling the held callback gives the answer, and the add's outcome arrives in the same
        // call.
        waiting.front()(recorded);
        ASSERT_TRUE(textAdded.has_value());
        EXPECT_EQ(*textAdded, recorded);

        std::optional<bool> filesAdded;
        waiting.clear();
        ASSERT_TRUE(HBPasteboardHelper::sharedHelper().addItemsWithFilePaths(
            {one, two}, {}, {}, [&filesAdded](bool added) { filesAdded = added; }));
        // Two files make two items and two file jobs under one save.
        ASSERT_EQ(waiting.size(), 2u);
        // One job succeeding is not enough; the add waits for every job.
        waiting[0](true);
        EXPECT_FALSE(filesAdded.has_value());
        // The last job's answer decides the outcome: true only if both were recorded, false once
        // either is refused.
        waiting[1](recorded);
        ASSERT_TRUE(filesAdded.has_value());
        EXPECT_EQ(*filesAdded, recorded);
    }
}
