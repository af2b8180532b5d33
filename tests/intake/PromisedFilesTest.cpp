// SPDX-License-Identifier: GPL-3.0-or-later
// Files promised by a drag's source: the safe name a suggested name becomes, the Direct Save
// exchange with the source (its answers S, F and E), and the promise item from its pending
// state to its files, through the real store and the real folder watching.
#include "ForeignMimeData.h"
#include "HBDirectSave.h"
#include "HBDraggingInfo.h"
#include "HBFakeDirectSave.h"
#include "HBFileListener.h"
#include "HBFileManager.h"
#include "HBFolderWatcher.h"
#include "HBMimePasteboard.h"
#include "HBMimeTypes.h"
#include "HBObjectContext.h"
#include "HBObjectStore.h"
#include "HBPasteboardHelper.h"
#include "HBPromiseFolder.h"
#include "HBPromisedFileName.h"
#include "PasteboardFile.h"
#include "PasteboardItem.h"
#include "PasteboardType.h"
#include "PasteboardTypes.h"
#include "PropertyList.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>

namespace T = PasteboardTypes;
namespace M = HBMimeTypes;

namespace {

// ---- the safe name of a suggested name

struct NameCase
{
    // Becomes the test's name through PrintTo and the name generator below, so it must be unique
    // and hold only letters, digits and underscores, as GoogleTest requires of parameter names.
    const char *name;
    // Raw bytes as a drag's source would send them; a QByteArray built with an explicit length can
    // carry NUL and control bytes.
    QByteArray suggested;
    QString expected;
};

// GoogleTest prints a parameter with this in failure messages, so a failing row shows its name
// instead of a byte dump of the struct.
void PrintTo(const NameCase &c, std::ostream *os)
{
    *os << c.name;
}

class SafeName : public ::testing::TestWithParam<NameCase>
{
};

// Besides the exact expected name, each row must meet the rules every safe name keeps: no slash,
// no leading dot, at most 255 UTF-8 bytes, and no way out of the folder it is joined to.
TEST_P(SafeName, StaysABareNameInsideTheFolder)
{
    const NameCase &c = GetParam();
    const QString name = HBPromisedFileName::safeFileName(c.suggested);
    EXPECT_EQ(name, c.expected);
    EXPECT_FALSE(name.contains(u'/'));
    EXPECT_FALSE(name.startsWith(u'.'));
    // The limit is counted in UTF-8 bytes, not characters, because that is how the file system
    // measures a name.
    EXPECT_LE(name.toUtf8().size(), 255);
    const QString folder = QStringLiteral("/promise/folder");
    // If the name held a slash, the joined path's parent would be a subfolder of the folder rather
    // than the folder itself.
    EXPECT_EQ(QFileInfo(folder + u'/' + name).absolutePath(), folder);
}

// 300 bytes of 'a', longer than a 255-byte name allows.
const QByteArray kLongStem(300, 'a');
// Each é is two UTF-8 bytes, so the cut can fall inside a character.
const QByteArray kLongAccented = QStringLiteral("é").repeated(150).toUtf8(); // 300 bytes

// Long rows traced: "a"×300 plus ".jpg" is 304 bytes, so the stem is cut to 251 and 251+4 gives
// 255. With ".png", 251 bytes remain for the stem, but 125 é take 250 bytes and a 126th would need
// 252, so the name is 254 bytes. Without an extension, the first 255 bytes are kept. Empty, "..",
// and a name ending in a slash leave nothing, so they become "Untitled". Newline, tab and DEL
// become underscores. The length of 12 keeps the trailing NUL, which a C-string literal would
// drop.
INSTANTIATE_TEST_SUITE_P(Names, SafeName,
    ::testing::Values(NameCase{"Plain", "IMG_0001.jpg", QStringLiteral("IMG_0001.jpg")},
        NameCase{"Unicode", "Grüße – 2024.pdf", QStringLiteral("Grüße – 2024.pdf")},
        NameCase{"ParentFolders", "../../x", QStringLiteral("x")},
        NameCase{"AbsolutePath", "/etc/x", QStringLiteral("x")},
        NameCase{"WindowsPath", "..\\..\\win.txt", QStringLiteral("win.txt")},
        NameCase{"Hidden", ".hidden", QStringLiteral("hidden")},
        NameCase{"DotDot", "..", QStringLiteral("Untitled")},
        NameCase{"Empty", "", QStringLiteral("Untitled")},
        NameCase{"FolderOnly", "some/folder/", QStringLiteral("Untitled")},
        NameCase{"ControlCharacters", "a\nb\tc\x7f.txt", QStringLiteral("a_b_c_.txt")},
        NameCase{"SurroundingWhiteSpaceAndNul", QByteArray("  name.txt\n\0", 12), QStringLiteral("name.txt")},
        NameCase{"TooLongKeepsItsExtension", kLongStem + ".jpg", QString(QByteArray(251, 'a')) + u".jpg"},
        NameCase{"TooLongCutsWholeCharacters", kLongAccented + ".png",
            QStringLiteral("é").repeated(125) + u".png"},
        NameCase{"TooLongWithoutExtension", kLongStem, QString(QByteArray(255, 'a'))}),
    [](const ::testing::TestParamInfo<NameCase> &row) { return std::string(row.param.name); });

// The destination handed to the source is a file URI whose path is percent-encoded: spaces become
// %20 and slashes stay.
TEST(PromisedFileName, DestinationIsAnEncodedFileUri)
{
    const QByteArray uri
        = HBPromisedFileName::destinationUri(QStringLiteral("/home/u/Kelvora Files/A/IMG 1.jpg"));
    EXPECT_TRUE(uri.startsWith("file://")) << uri.constData();
    EXPECT_TRUE(uri.endsWith("/home/u/Kelvora%20Files/A/IMG%201.jpg")) << uri.constData();
}

// ---- the Direct Save exchange with the drag's source

struct ExchangeCase
{
    const char *name;
    // nullopt means the source gives no suggested name at all, which is a different case from an
    // empty name.
    std::optional<QByteArray> suggested;
    /// The source's answer to the XdndDirectSave0 target; null: the drag offers no promise.
    QByteArray answer;
    /// application/octet-stream content the source offers; null: none.
    QByteArray content;
    /// Whether the source wrote the file (before answering).
    bool written;
    // The names the dragging info must report. When `written` is set, the first of them is also
    // the name under which the test writes the file in the source's place.
    QStringList expected;
};

void PrintTo(const ExchangeCase &c, std::ostream *os)
{
    *os << c.name;
}

// Installs the fake source as the shared Direct Save for each test. TearDown clears it before
// m_source is destroyed, so no later code reaches a dead object.
class DirectSaveExchange : public ::testing::TestWithParam<ExchangeCase>
{
protected:
    void SetUp() override { HBDirectSave::setSharedDirectSave(&m_source); }
    void TearDown() override { HBDirectSave::setSharedDirectSave(nullptr); }
    HBFakeDirectSave m_source;
};

TEST_P(DirectSaveExchange, NamesTheFilesTheSourceWrote)
{
    const ExchangeCase &c = GetParam();
    // Each case gets its own folder named after it, so a file left by one case cannot satisfy
    // another.
    const QString folder = TestSupport::home() + u"/promise-" + QString::fromLatin1(c.name);
    ASSERT_TRUE(QDir().mkpath(folder));
    m_source.setSuggestedFileName(c.suggested);
    QList<std::pair<QString, QByteArray>> offered;
    // A null answer (QByteArray()) leaves the Direct Save target out entirely, while "" offers it
    // with an empty answer. This is what separates NoPromiseOffered from NoAnswer.
    if (!c.answer.isNull())
        offered.append({QString(M::DirectSave), c.answer});
    if (!c.content.isNull())
        offered.append({QString(M::OctetStream), c.content});
    // Only rows with at least one expected name set `written`, so value(0) always yields a real
    // name here.
    if (c.written) {
        ASSERT_TRUE(TestSupport::writeFile(folder + u'/' + c.expected.value(0), "by the source"));
    }
    ForeignMimeData mime(offered);
    HBMimePasteboard pasteboard(&mime);
    // The info wraps a pasteboard over the foreign MIME data, which is the path a real drop takes.
    const HBDraggingInfo info(&pasteboard, nullptr);

    EXPECT_EQ(info.namesOfPromisedFilesDroppedAtDestination(folder), c.expected);
    // The destination is checked only when the source had both a name and a promise target. The
    // expected tail is the folder, encoded with '/' kept, then the safe name, encoded whole.
    if (c.suggested && !c.answer.isNull()) {
        // The source is told where to write, always inside the folder.
        const QByteArray safe = QUrl::toPercentEncoding(HBPromisedFileName::safeFileName(*c.suggested));
        EXPECT_TRUE(
            m_source.destination().endsWith(QByteArray(QUrl::toPercentEncoding(folder, "/") + '/' + safe)))
            << m_source.destination().constData();
    }
    // For an F answer that produced a file, the bytes must be those offered as octet-stream. The
    // mask keeps the Owner, Group and Other permission flags and drops the User flags, which
    // mirror the owner's, so the file must be mode 0600.
    if (c.answer.startsWith('F') && !c.expected.isEmpty()) {
        const QString path = folder + u'/' + c.expected.first();
        EXPECT_EQ(TestSupport::readFile(path), c.content);
        EXPECT_EQ(QFile::permissions(path) & 0x7077, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    // Nothing ever lands outside the folder.
    EXPECT_FALSE(QFileInfo::exists(TestSupport::home() + u"/x"));
}

// S reports the name whether or not the file exists yet. F needs offered content to write. E still
// reports a file the source did write. An empty answer, a missing name or a missing target give
// nothing. Hostile names shrink to "x".
INSTANTIATE_TEST_SUITE_P(Answers, DirectSaveExchange,
    ::testing::Values(ExchangeCase{"Saved", "IMG_0001.jpg", "S", {}, true, {QStringLiteral("IMG_0001.jpg")}},
        // S promises the file; it may be written later.
        ExchangeCase{"SavedLater", "later.txt", "S", {}, false, {QStringLiteral("later.txt")}},
        ExchangeCase{
            "FetchedAndWrittenHere", "data.bin", "F", "the bytes", false, {QStringLiteral("data.bin")}},
        ExchangeCase{"FetchWithoutContent", "data.bin", "F", {}, false, {}},
        ExchangeCase{"ErrorAfterWriting", "report.pdf", "E", {}, true, {QStringLiteral("report.pdf")}},
        ExchangeCase{"Error", "report.pdf", "E", {}, false, {}},
        ExchangeCase{"NoAnswer", "report.pdf", "", {}, false, {}},
        ExchangeCase{"NoSuggestedName", std::nullopt, "S", {}, false, {}},
        ExchangeCase{"NoPromiseOffered", "x.txt", QByteArray(), "bytes", false, {}},
        ExchangeCase{"HostileNameFetched", "../../x", "F", "payload", false, {QStringLiteral("x")}},
        ExchangeCase{"HostileNameSaved", "/etc/x", "S", {}, false, {QStringLiteral("x")}}),
    [](const ::testing::TestParamInfo<ExchangeCase> &row) { return std::string(row.param.name); });

// ---- what Kelvora writes into a promise folder itself

// The source knows the folder and may change it under Kelvora's feet: a write lands in the
// folder that was opened, under the name given, or nowhere.
TEST(PromiseFolder, WritesOnlyInsideTheFolderItOpened)
{
    struct Row
    {
        const char *name;
        QString fileName;
        /// Done to the folder after it was opened, before the write.
        std::function<void(const QString &folder, const QString &outside)> meddle;
        bool written;
    };
    // A fatal assertion inside this lambda returns only from the lambda, but the failure is still
    // recorded for the test.
    const auto link = [](const QString &target, const QString &at) { ASSERT_TRUE(QFile::link(target, at)); };
    // The last row renames the opened folder and puts a link to Documents at its old path. The
    // write must still succeed into the renamed folder and leave Documents without data.bin.
    const Row rows[] = {
        {"a plain name", QStringLiteral("data.bin"), {}, true},
        {"a file of that name is replaced", QStringLiteral("data.bin"),
            [](const QString &folder, const QString &) {
                ASSERT_TRUE(TestSupport::writeFile(folder + u"/data.bin", "old"));
            },
            true},
        {"the name is a link out of the folder", QStringLiteral("evil.txt"),
            [&link](const QString &folder, const QString &outside) { link(outside, folder + u"/evil.txt"); },
            false},
        {"the name is a dangling link", QStringLiteral("evil.txt"),
            [&link](const QString &folder, const QString &outside) {
                // The link points at a file that does not exist yet; checked below that the write
                // did not create it.
                link(outside + u".new", folder + u"/evil.txt");
            },
            false},
        {"a path, not a name", QStringLiteral("../x"), {}, false},
        {"the folder swapped for a link", QStringLiteral("data.bin"),
            [&link](const QString &folder, const QString &outside) {
                ASSERT_TRUE(QFile::rename(folder, folder + u".moved"));
                link(QFileInfo(outside).absolutePath(), folder);
            },
            true},
    };
    // Numbering the folders gives every row a fresh one, so links and files from an earlier row
    // cannot affect a later one.
    int n = 0;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const QString folder = TestSupport::home() + QStringLiteral("/promise-%1").arg(++n);
        const QString outside = TestSupport::home() + QStringLiteral("/Documents/evil.txt");
        ASSERT_TRUE(QDir().mkpath(folder));
        // Rewritten for each row so every row starts from the same content outside the folder.
        ASSERT_TRUE(TestSupport::writeFile(outside, "the user's own file"));
        // Opened before the meddling, so each case tests changes that happen between opening the
        // folder and writing into it.
        const HBPromiseFolder opened(folder);
        ASSERT_TRUE(opened.isOpen());
        if (row.meddle)
            row.meddle(folder, outside);
        QString error;
        // writeFile reports success and fills `error` on failure; the error is printed to explain
        // an unexpected result.
        EXPECT_EQ(opened.writeFile(row.fileName, "sent by the source", &error), row.written)
            << qPrintable(error);
        EXPECT_EQ(TestSupport::readFile(outside), QByteArray("the user's own file"));
        EXPECT_FALSE(QFileInfo::exists(outside + u".new"));
        EXPECT_FALSE(QFileInfo::exists(TestSupport::home() + u"/x"));
        EXPECT_FALSE(QFileInfo::exists(QFileInfo(outside).absolutePath() + u"/data.bin"));
        // The opened folder holds the file, wherever it is now; nothing half-written is left.
        const QString real = QFileInfo(folder).isSymLink() ? folder + u".moved" : folder;
        // Hidden and System make dot-prefixed and broken-link entries visible, so a leftover
        // temporary ".part" file cannot escape the check.
        const QStringList left = QDir(real).entryList(QDir::Files | QDir::Hidden | QDir::System);
        EXPECT_FALSE(left.join(u' ').contains(QLatin1String(".part"))) << qPrintable(left.join(u' '));
        if (row.written) {
            EXPECT_EQ(TestSupport::readFile(real + u'/' + row.fileName), QByteArray("sent by the source"));
            // Same 0600 check as in the exchange, for files written through the opened folder.
            EXPECT_EQ(QFile::permissions(real + u'/' + row.fileName) & 0x7077,
                QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        }
    }
}

// ---- the promise item

/// A drag whose source promises `names` and writes those of `writtenAtOnce` during the
/// exchange; the test writes the others when it likes.
class PromisingDrag : public HBDraggingInfo
{
public:
    // No pasteboard is needed, because the only query the helper makes is overridden below.
    PromisingDrag(QStringList names, QStringList writtenAtOnce = {})
        : HBDraggingInfo(nullptr, nullptr)
        , m_names(std::move(names))
        , m_writtenAtOnce(std::move(writtenAtOnce))
    { }
    // The query is const, yet it records the folder it was given and writes the at-once files
    // before returning the promised names, whether or not they were written.
    QStringList namesOfPromisedFilesDroppedAtDestination(const QString &folder) const override
    {
        // folder() and path() are empty until the helper has made this call during a drop.
        m_folder = folder;
        for (const QString &name : m_writtenAtOnce)
            TestSupport::writeFile(folder + u'/' + name, name.toUtf8());
        return m_names;
    }
    /// The source writing one of its files, now.
    bool write(const QString &name) const { return TestSupport::writeFile(path(name), name.toUtf8()); }
    QString path(const QString &name) const { return m_folder + u'/' + name; }
    QString folder() const { return m_folder; }

private:
    QStringList m_names;
    QStringList m_writtenAtOnce;
    mutable QString m_folder;
};

class PromiseItem : public ::testing::Test
{
protected:
    // Each test opens the shared store and closes it in TearDown, so items never outlive the test
    // that made them.
    void SetUp() override
    {
        ASSERT_TRUE(HBObjectStore::shared()->setup());
        // An empty handler is installed before every test, so none set elsewhere stays in force.
        HBPasteboardHelper::sharedHelper().setPromisedFilesHandler({});
    }
    void TearDown() override { HBObjectStore::shared()->close(); }

    // Drops the drag through the helper, recording the item from the first callback and counting
    // the second. The post-save callback must have run exactly once by the time the call returns.
    // Returns null if no item was made.
    PasteboardItem *drop(const PromisingDrag &drag)
    {
        PasteboardItem *made = nullptr;
        int postSaves = 0;
        const bool added = HBPasteboardHelper::sharedHelper().handlePromisedFilesWithInfo(
            &drag, [&made](PasteboardItem *item) { made = item; },
            [&postSaves](PasteboardItem *) { ++postSaves; });
        EXPECT_TRUE(added);
        EXPECT_EQ(postSaves, 1);
        return made;
    }
    // A pending promise item has no main type; it gets one only when its files are complete.
    static bool filled(const PasteboardItem *item) { return item->mainType() != nullptr; }
    static QStringList listedPaths(const PasteboardItem *item)
    {
        // The main type's data is a property list holding an array of file paths.
        return PropertyList::stringArray(item->mainType()->data());
    }
};

TEST_F(PromiseItem, OneFileAlreadyWrittenCompletesAtOnce)
{
    const PromisingDrag drag({QStringLiteral("IMG_0001.jpg")}, {QStringLiteral("IMG_0001.jpg")});
    PasteboardItem *item = drop(drag);
    ASSERT_TRUE(item);
    // Pending at first: titled, saved, placed, no representation yet.
    EXPECT_EQ(item->title(), QStringLiteral("IMG_0001.jpg"));
    EXPECT_TRUE(item->iconIsPending());
    EXPECT_FALSE(item->isInserted());
    // The store is fresh for each test, so the first item placed has order 1.
    EXPECT_EQ(item->order(), 1);
    EXPECT_EQ(item->mainType(), nullptr);
    EXPECT_TRUE(item->types().isEmpty());
    // Promise folders are made directly inside the file manager's base path.
    EXPECT_TRUE(QFileInfo(drag.folder()).absolutePath() == QDir::cleanPath(HBFileManager::basePath()));

    // Completion happens later even when the file already exists at drop time.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return filled(item); }));
    EXPECT_EQ(item->mainType()->type(), QString(T::NSFilenamesPboardType));
    EXPECT_EQ(listedPaths(item), QStringList{drag.path(QStringLiteral("IMG_0001.jpg"))});
    EXPECT_EQ(item->types(), QList<PasteboardType *>{item->mainType()});
    ASSERT_EQ(item->files().size(), 1);
    EXPECT_EQ(item->files().first()->path(), drag.path(QStringLiteral("IMG_0001.jpg")));
    EXPECT_TRUE(item->files().first()->isRemovable());
    EXPECT_FALSE(item->hasChanges()) << "the files are saved";
    // Once its promise is complete, the helper no longer holds a listener.
    EXPECT_EQ(HBPasteboardHelper::sharedHelper().fileListener(), nullptr);
    EXPECT_TRUE(TestSupport::waitUntil([&] { return !item->iconIsPending(); }));
}

TEST_F(PromiseItem, ThreeFilesCompleteOnceTheLastArrives)
{
    const QStringList names = {QStringLiteral("c.txt"), QStringLiteral("a.txt"), QStringLiteral("b.txt")};
    const PromisingDrag drag(names, {QStringLiteral("c.txt")});
    PasteboardItem *item = drop(drag);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->title(), QStringLiteral("3 files"));
    // Holding the shared pointer keeps the listener alive after the helper lets it go, so its
    // state can still be checked once the promise completes.
    const std::shared_ptr<HBFileListener> listener = HBPasteboardHelper::sharedHelper().fileListener();
    ASSERT_TRUE(listener);
    // c.txt was written during the exchange, so it counts before any later write.
    EXPECT_EQ(listener->completedFileNames(), QSet<QString>{QStringLiteral("c.txt")});

    // One promised name written twice: counted once, and the promise stays open.
    ASSERT_TRUE(drag.write(QStringLiteral("a.txt")));
    ASSERT_TRUE(drag.write(QStringLiteral("a.txt")));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return listener->completedFileNames().size() == 2; }));
    // Waiting two settle intervals gives a wrong early completion time to happen before the item
    // is checked.
    QTest::qWait(int(HBFileListener::SettleInterval.count()) * 2);
    EXPECT_FALSE(filled(item));
    EXPECT_TRUE(listener->isListening());

    // The last name, written in a subfolder, counts too.
    ASSERT_TRUE(drag.write(QStringLiteral("sub/b.txt")));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return filled(item); }));
    EXPECT_FALSE(listener->isListening());
    // In the order the source named them.
    EXPECT_EQ(listedPaths(item),
        (QStringList{drag.path(QStringLiteral("c.txt")), drag.path(QStringLiteral("a.txt")),
            drag.path(QStringLiteral("sub/b.txt"))}));
    EXPECT_EQ(item->files().size(), 3);
    EXPECT_EQ(item->types().size(), 1);
}

// A source need not write the name it suggested: an archive manager suggests a placeholder
// and writes the member under its own name, in a subfolder when the archive has one. Every
// complete file that arrives counts, and the item is titled by what arrived.
TEST_F(PromiseItem, WhatArrivesIsWhatTheItemHolds)
{
    struct Row
    {
        const char *name;
        QStringList writtenAtOnce; // during the exchange, before the listener starts
        QStringList writtenLater;
        QString renamedFrom; // the last later file is renamed to its name from this one
        QString title;
        QStringList files;
    };
    const Row rows[] = {
        {"another name, written at once", {"readme-in-zip.txt"}, {}, {}, "readme-in-zip.txt",
            {"readme-in-zip.txt"}},
        {"another name, written later", {}, {"readme-in-zip.txt"}, {}, "readme-in-zip.txt",
            {"readme-in-zip.txt"}},
        {"a subfolder of the archive", {}, {"docs/guide/readme.txt"}, {}, "readme.txt",
            {"docs/guide/readme.txt"}},
        {"a temporary name renamed into place", {}, {"xds.txt"}, "xds.txt.tmp", "xds.txt", {"xds.txt"}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Every row promises only "xds.txt"; what actually arrives differs per row.
        const PromisingDrag drag({QStringLiteral("xds.txt")}, row.writtenAtOnce);
        PasteboardItem *item = drop(drag);
        ASSERT_TRUE(item);
        for (const QString &name : row.writtenLater) {
            // The rename row writes a temporary name first and then renames it; only the final
            // name may appear in the item.
            if (row.renamedFrom.isEmpty()) {
                ASSERT_TRUE(drag.write(name));
            } else {
                ASSERT_TRUE(drag.write(row.renamedFrom));
                ASSERT_TRUE(QFile::rename(drag.path(row.renamedFrom), drag.path(name)));
            }
        }
        ASSERT_TRUE(TestSupport::waitUntil([&] { return filled(item) && !item->iconIsPending(); }));
        // A file in a subfolder gives the title its last path part, "readme.txt".
        EXPECT_EQ(item->title(), row.title);
        QStringList expected;
        for (const QString &file : row.files)
            expected.append(drag.path(file));
        EXPECT_EQ(listedPaths(item), expected);
        QStringList recorded;
        for (const PasteboardFile *file : item->files())
            recorded.append(file->path());
        EXPECT_EQ(recorded, expected);
        EXPECT_FALSE(item->hasChanges()) << "the files are saved";
    }
}

TEST_F(PromiseItem, APromiseOfWhichNothingArrivesEndsAndTakesItsItem)
{
    // The timeout is shortened before the drop so the listener that the drop creates uses it. It
    // is restored right afterwards so later listeners use the default.
    HBFileListener::setDefaultTimeout(std::chrono::milliseconds(300));
    QStringList messages;
    HBPasteboardHelper::sharedHelper().setRefusalHandler(
        [&messages](const QString &m) { messages.append(m); });
    const PromisingDrag drag({QStringLiteral("never.txt")});
    PasteboardItem *item = drop(drag);
    HBFileListener::setDefaultTimeout({});
    ASSERT_TRUE(item);
    // The promise has ended once no listener is left.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return HBFileListener::listeningCount() == 0; }));
    HBPasteboardHelper::sharedHelper().setRefusalHandler({});
    // The expired item is removed and saved away, its empty folder is deleted, and the user gets
    // exactly one message naming the missing file.
    EXPECT_TRUE(HBObjectStore::shared()->defaultContext()->fetchItems().isEmpty());
    EXPECT_FALSE(HBObjectStore::shared()->defaultContext()->hasChanges());
    EXPECT_FALSE(QFileInfo::exists(drag.folder()));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.first().contains(QLatin1String("never.txt"))) << qPrintable(messages.first());
}

// The save that records a promise's files waits for a store another program holds locked,
// as an add's does; one that can't be made is told, never only logged.
TEST_F(PromiseItem, TheFilesSaveWaitsForALockedStoreAndItsFailureIsTold)
{
    struct Row
    {
        const char *name;
        std::chrono::milliseconds lockedFor;
        bool saved;
    };
    const Row rows[] = {
        {"the lock ends in time", std::chrono::milliseconds(400), true},
        {"the lock outlasts the wait", std::chrono::milliseconds(1500), false},
    };
    HBPasteboardHelper &helper = HBPasteboardHelper::sharedHelper();
    // One second falls between the two lock times, so the first row's lock ends in time and the
    // second's outlasts the wait.
    helper.setBusyDeadline(std::chrono::milliseconds(1000));
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        QStringList messages;
        helper.setRefusalHandler([&messages](const QString &m) { messages.append(m); });
        const PromisingDrag drag({QStringLiteral("photo.jpg")});
        PasteboardItem *item = drop(drag);
        ASSERT_TRUE(item);
        {
            // The lock is held while the file arrives and the item fills, then for lockedFor, and
            // released at the end of the block.
            TestSupport::ExclusiveStoreLock lock;
            ASSERT_TRUE(lock.hold(HBObjectStore::shared()->path()));
            ASSERT_TRUE(drag.write(QStringLiteral("photo.jpg")));
            ASSERT_TRUE(TestSupport::waitUntil([&] { return filled(item); }));
            QTest::qWait(int(row.lockedFor.count()));
        }
        // Either outcome ends the wait: a saved item, or a message about the failed save.
        ASSERT_TRUE(TestSupport::waitUntil([&] { return !messages.isEmpty() || !item->hasChanges(); }));
        EXPECT_EQ(!item->hasChanges(), row.saved);
        EXPECT_EQ(messages.isEmpty(), row.saved) << qPrintable(messages.join(u'\n'));
        if (!row.saved) {
            EXPECT_TRUE(messages.first().contains(QLatin1String("photo.jpg")));
            // After a failure the item is saved once the lock is gone, so the reopening check
            // below holds for both rows.
            ASSERT_TRUE(HBObjectStore::shared()->defaultContext()->saveAndWait());
        }
        // A fresh start finds the file recorded.
        HBObjectStore::shared()->close();
        // Closing and reopening the store reads the items back from disk rather than from memory.
        ASSERT_TRUE(HBObjectStore::shared()->setup());
        const QList<PasteboardItem *> reread = HBObjectStore::shared()->defaultContext()->fetchItems();
        ASSERT_FALSE(reread.isEmpty());
        // Items from earlier rows stay in the store, so this row's item is the last one fetched.
        ASSERT_EQ(reread.last()->files().size(), 1);
        EXPECT_EQ(reread.last()->files().first()->path(), drag.path(QStringLiteral("photo.jpg")));
    }
    helper.setRefusalHandler({});
    // The shared helper outlives the test, so its deadline and handler are put back.
    helper.setBusyDeadline(HBPasteboardHelper::DefaultBusyDeadline);
}

TEST_F(PromiseItem, TwoPromisesInQuickSuccessionEachFillTheirOwnItem)
{
    const PromisingDrag first({QStringLiteral("one.pdf")});
    const PromisingDrag second({QStringLiteral("two.pdf")});
    const PromisingDrag never({QStringLiteral("never.txt")});
    PasteboardItem *waiting = drop(never);
    PasteboardItem *one = drop(first);
    PasteboardItem *two = drop(second);
    ASSERT_TRUE(waiting && one && two);
    // Each pending promise has its own listener.
    EXPECT_EQ(HBFileListener::listeningCount(), 3);
    // All of them are served by a single folder watcher.
    EXPECT_EQ(HBFolderWatcher::instanceCount(), 1) << "the waiting promises share one inotify instance";
    // Each drop gets its own promise folder, so the files of two promises never mix.
    EXPECT_NE(first.folder(), second.folder());

    // The later promise's files come first.
    ASSERT_TRUE(second.write(QStringLiteral("two.pdf")));
    ASSERT_TRUE(first.write(QStringLiteral("one.pdf")));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return filled(one) && filled(two); }));
    EXPECT_EQ(listedPaths(one), QStringList{first.path(QStringLiteral("one.pdf"))});
    EXPECT_EQ(listedPaths(two), QStringList{second.path(QStringLiteral("two.pdf"))});
    EXPECT_EQ(one->title(), QStringLiteral("one.pdf"));
    // Items are placed in the order they were dropped, whatever order their files arrive in.
    EXPECT_EQ(two->order(), one->order() + 1);

    // A promise whose file never comes keeps its item pending, titled, without files.
    EXPECT_FALSE(filled(waiting));
    EXPECT_TRUE(waiting->iconIsPending());
    EXPECT_EQ(waiting->title(), QStringLiteral("never.txt"));
    EXPECT_TRUE(waiting->files().isEmpty());
    // Only the listener of the promise that never arrives is still running.
    EXPECT_EQ(HBFileListener::listeningCount(), 1);
}

TEST_F(PromiseItem, ALinkOutOfTheFolderIsNeverRemovedWithTheItem)
{
    // The source leaves a symbolic link to one of the user's files under the promised name.
    const QString outside = TestSupport::home() + u"/Documents/precious.txt";
    ASSERT_TRUE(TestSupport::writeFile(outside, "keep me"));
    const PromisingDrag drag({QStringLiteral("archive"), QStringLiteral("inside.txt")});
    PasteboardItem *item = drop(drag);
    ASSERT_TRUE(item);
    // The link can only be made after the drop, because the folder is not known until then.
    ASSERT_TRUE(QFile::link(outside, drag.path(QStringLiteral("archive"))));
    // A directory under a promised name counts as an arrived file.
    ASSERT_TRUE(QDir().mkpath(drag.path(QStringLiteral("inside.txt")))); // a promised folder
    ASSERT_TRUE(TestSupport::waitUntil([&] { return filled(item); }));
    ASSERT_EQ(item->files().size(), 2);
    // The link is recorded by the path it points to, and that file is not removable.
    EXPECT_EQ(item->files().at(0)->path(), outside);
    EXPECT_FALSE(item->files().at(0)->isRemovable());
    EXPECT_TRUE(item->files().at(1)->isRemovable());

    ASSERT_TRUE(TestSupport::waitUntil([&] { return !item->iconIsPending(); }));
    // Deleting and saving the item must leave the linked file outside the folder untouched.
    ASSERT_TRUE(item->deleteEntity());
    ASSERT_TRUE(HBObjectStore::shared()->defaultContext()->saveAndWait());
    EXPECT_EQ(TestSupport::readFile(outside), QByteArray("keep me"));
}

TEST_F(PromiseItem, NoPromisedFileMakesNoItem)
{
    HBPasteboardHelper &helper = HBPasteboardHelper::sharedHelper();
    // A drag that promises no names at all.
    const PromisingDrag failed({});
    std::optional<bool> outcome;
    // The fourth argument receives the outcome; it must report false, and the call itself returns
    // false.
    EXPECT_FALSE(
        helper.handlePromisedFilesWithInfo(&failed, {}, {}, [&outcome](bool added) { outcome = added; }));
    EXPECT_EQ(outcome, std::optional<bool>(false));
    EXPECT_FALSE(QFileInfo::exists(failed.folder())) << "the empty promise folder is removed";
    // No drag at all (the clipboard): nobody could write the files.
    EXPECT_FALSE(helper.handlePromisedFilesWithInfo(nullptr));
    EXPECT_TRUE(HBObjectStore::shared()->defaultContext()->fetchItems().isEmpty());
}

TEST_F(PromiseItem, ADropOfferingOnlyAPromiseTakesThePromisePath)
{
    HBFakeDirectSave source;
    source.setSuggestedFileName(QByteArray("notes.txt"));
    // Installed by hand because this fixture does not set a shared Direct Save; it is cleared
    // before `source` goes out of scope.
    HBDirectSave::setSharedDirectSave(&source);
    // The source writes nothing yet: its answer promises the file.
    ForeignMimeData mime({{QString(M::DirectSave), "S"}});
    HBMimePasteboard pasteboard(&mime);
    const HBDraggingInfo info(&pasteboard, nullptr);
    // A promise alone is enough for the shelf's drop types, but not for the drop window's.
    EXPECT_TRUE(M::formatsCanCarry(mime.formats(), HBPasteboardHelper::shelfDropTypes()));
    EXPECT_FALSE(M::formatsCanCarry(mime.formats(), HBPasteboardHelper::dropWindowDropTypes()));
    EXPECT_TRUE(HBPasteboardHelper::sharedHelper().acceptDrop(&pasteboard, &info));
    HBDirectSave::setSharedDirectSave(nullptr);

    const QList<PasteboardItem *> items = HBObjectStore::shared()->defaultContext()->fetchItems();
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items.first()->title(), QStringLiteral("notes.txt"));
    EXPECT_TRUE(items.first()->iconIsPending());
    // The promise folder is taken from the listener, since this drop goes through acceptDrop
    // rather than a PromisingDrag.
    const QString folder = HBPasteboardHelper::sharedHelper().fileListener()->directory();
    ASSERT_TRUE(TestSupport::writeFile(folder + u"/notes.txt", "written later"));
    EXPECT_TRUE(TestSupport::waitUntil([&] { return filled(items.first()); }));
}

} // namespace
