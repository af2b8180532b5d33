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
#include "HBMimePasteboard.h"
#include "HBMimeTypes.h"
#include "HBObjectContext.h"
#include "HBObjectStore.h"
#include "HBPasteboardHelper.h"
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
#include <QUrl>

#include <gtest/gtest.h>

namespace T = PasteboardTypes;
namespace M = HBMimeTypes;

namespace {

// ---- the safe name of a suggested name

struct NameCase
{
    const char *name;
    QByteArray suggested;
    QString expected;
};

void PrintTo(const NameCase &c, std::ostream *os)
{
    *os << c.name;
}

class SafeName : public ::testing::TestWithParam<NameCase>
{
};

TEST_P(SafeName, StaysABareNameInsideTheFolder)
{
    const NameCase &c = GetParam();
    const QString name = HBPromisedFileName::safeFileName(c.suggested);
    EXPECT_EQ(name, c.expected);
    EXPECT_FALSE(name.contains(u'/'));
    EXPECT_FALSE(name.startsWith(u'.'));
    EXPECT_LE(name.toUtf8().size(), 255);
    const QString folder = QStringLiteral("/promise/folder");
    EXPECT_EQ(QFileInfo(folder + u'/' + name).absolutePath(), folder);
}

const QByteArray kLongStem(300, 'a');
const QByteArray kLongAccented = QStringLiteral("é").repeated(150).toUtf8(); // 300 bytes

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
    std::optional<QByteArray> suggested;
    /// The source's answer to the XdndDirectSave0 target; null: the drag offers no promise.
    QByteArray answer;
    /// application/octet-stream content the source offers; null: none.
    QByteArray content;
    /// Whether the source wrote the file (before answering).
    bool written;
    QStringList expected;
};

void PrintTo(const ExchangeCase &c, std::ostream *os)
{
    *os << c.name;
}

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
    const QString folder = TestSupport::home() + u"/promise-" + QString::fromLatin1(c.name);
    ASSERT_TRUE(QDir().mkpath(folder));
    m_source.setSuggestedFileName(c.suggested);
    QList<std::pair<QString, QByteArray>> offered;
    if (!c.answer.isNull())
        offered.append({QString(M::DirectSave), c.answer});
    if (!c.content.isNull())
        offered.append({QString(M::OctetStream), c.content});
    if (c.written) {
        ASSERT_TRUE(TestSupport::writeFile(folder + u'/' + c.expected.value(0), "by the source"));
    }
    ForeignMimeData mime(offered);
    HBMimePasteboard pasteboard(&mime);
    const HBDraggingInfo info(&pasteboard, nullptr);

    EXPECT_EQ(info.namesOfPromisedFilesDroppedAtDestination(folder), c.expected);
    if (c.suggested && !c.answer.isNull()) {
        // The source is told where to write, always inside the folder.
        const QByteArray safe = QUrl::toPercentEncoding(HBPromisedFileName::safeFileName(*c.suggested));
        EXPECT_TRUE(
            m_source.destination().endsWith(QByteArray(QUrl::toPercentEncoding(folder, "/") + '/' + safe)))
            << m_source.destination().constData();
    }
    if (c.answer.startsWith('F') && !c.expected.isEmpty()) {
        const QString path = folder + u'/' + c.expected.first();
        EXPECT_EQ(TestSupport::readFile(path), c.content);
        EXPECT_EQ(QFile::permissions(path) & 0x7077, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    // Nothing ever lands outside the folder.
    EXPECT_FALSE(QFileInfo::exists(TestSupport::home() + u"/x"));
}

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

// ---- the promise item

/// A drag whose source promises `names` and writes those of `writtenAtOnce` during the
/// exchange; the test writes the others when it likes.
class PromisingDrag : public HBDraggingInfo
{
public:
    PromisingDrag(QStringList names, QStringList writtenAtOnce = {})
        : HBDraggingInfo(nullptr, nullptr)
        , m_names(std::move(names))
        , m_writtenAtOnce(std::move(writtenAtOnce))
    { }
    QStringList namesOfPromisedFilesDroppedAtDestination(const QString &folder) const override
    {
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
    void SetUp() override
    {
        ASSERT_TRUE(HBObjectStore::shared()->setup());
        HBPasteboardHelper::sharedHelper().setPromisedFilesHandler({});
    }
    void TearDown() override { HBObjectStore::shared()->close(); }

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
    static bool filled(const PasteboardItem *item) { return item->mainType() != nullptr; }
    static QStringList listedPaths(const PasteboardItem *item)
    {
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
    EXPECT_EQ(item->order(), 1);
    EXPECT_EQ(item->mainType(), nullptr);
    EXPECT_TRUE(item->types().isEmpty());
    EXPECT_TRUE(QFileInfo(drag.folder()).absolutePath() == QDir::cleanPath(HBFileManager::basePath()));

    ASSERT_TRUE(TestSupport::waitUntil([&] { return filled(item); }));
    EXPECT_EQ(item->mainType()->type(), QString(T::NSFilenamesPboardType));
    EXPECT_EQ(listedPaths(item), QStringList{drag.path(QStringLiteral("IMG_0001.jpg"))});
    EXPECT_EQ(item->types(), QList<PasteboardType *>{item->mainType()});
    ASSERT_EQ(item->files().size(), 1);
    EXPECT_EQ(item->files().first()->path(), drag.path(QStringLiteral("IMG_0001.jpg")));
    EXPECT_TRUE(item->files().first()->isRemovable());
    EXPECT_FALSE(item->hasChanges()) << "the files are saved";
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
    const std::shared_ptr<HBFileListener> listener = HBPasteboardHelper::sharedHelper().fileListener();
    ASSERT_TRUE(listener);
    EXPECT_EQ(listener->completedFileNames(), QSet<QString>{QStringLiteral("c.txt")});

    // A file of a name nobody promised, one in a subfolder, and one promised name written
    // twice: the promise stays open.
    ASSERT_TRUE(drag.write(QStringLiteral("other.txt")));
    ASSERT_TRUE(drag.write(QStringLiteral("sub/b.txt")));
    ASSERT_TRUE(drag.write(QStringLiteral("a.txt")));
    ASSERT_TRUE(drag.write(QStringLiteral("a.txt")));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return listener->completedFileNames().size() == 2; }));
    EXPECT_FALSE(filled(item));
    EXPECT_TRUE(listener->isListening());

    ASSERT_TRUE(drag.write(QStringLiteral("b.txt")));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return filled(item); }));
    EXPECT_FALSE(listener->isListening());
    // In the order the source named them.
    QStringList expected;
    for (const QString &name : names)
        expected.append(drag.path(name));
    EXPECT_EQ(listedPaths(item), expected);
    EXPECT_EQ(item->files().size(), 3);
    EXPECT_EQ(item->types().size(), 1);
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
    EXPECT_EQ(HBFileListener::listeningCount(), 3);
    EXPECT_NE(first.folder(), second.folder());

    // The later promise's files come first.
    ASSERT_TRUE(second.write(QStringLiteral("two.pdf")));
    ASSERT_TRUE(first.write(QStringLiteral("one.pdf")));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return filled(one) && filled(two); }));
    EXPECT_EQ(listedPaths(one), QStringList{first.path(QStringLiteral("one.pdf"))});
    EXPECT_EQ(listedPaths(two), QStringList{second.path(QStringLiteral("two.pdf"))});
    EXPECT_EQ(one->title(), QStringLiteral("one.pdf"));
    EXPECT_EQ(two->order(), one->order() + 1);

    // A promise whose file never comes keeps its item pending, titled, without files.
    EXPECT_FALSE(filled(waiting));
    EXPECT_TRUE(waiting->iconIsPending());
    EXPECT_EQ(waiting->title(), QStringLiteral("never.txt"));
    EXPECT_TRUE(waiting->files().isEmpty());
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
    ASSERT_TRUE(QFile::link(outside, drag.path(QStringLiteral("archive"))));
    ASSERT_TRUE(QDir().mkpath(drag.path(QStringLiteral("inside.txt")))); // a promised folder
    ASSERT_TRUE(TestSupport::waitUntil([&] { return filled(item); }));
    ASSERT_EQ(item->files().size(), 2);
    EXPECT_EQ(item->files().at(0)->path(), outside);
    EXPECT_FALSE(item->files().at(0)->isRemovable());
    EXPECT_TRUE(item->files().at(1)->isRemovable());

    ASSERT_TRUE(TestSupport::waitUntil([&] { return !item->iconIsPending(); }));
    ASSERT_TRUE(item->deleteEntity());
    ASSERT_TRUE(HBObjectStore::shared()->defaultContext()->saveAndWait());
    EXPECT_EQ(TestSupport::readFile(outside), QByteArray("keep me"));
}

TEST_F(PromiseItem, NoPromisedFileMakesNoItem)
{
    HBPasteboardHelper &helper = HBPasteboardHelper::sharedHelper();
    const PromisingDrag failed({});
    std::optional<bool> outcome;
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
    HBDirectSave::setSharedDirectSave(&source);
    // The source writes nothing yet: its answer promises the file.
    ForeignMimeData mime({{QString(M::DirectSave), "S"}});
    HBMimePasteboard pasteboard(&mime);
    const HBDraggingInfo info(&pasteboard, nullptr);
    EXPECT_TRUE(M::formatsCanCarry(mime.formats(), HBPasteboardHelper::shelfDropTypes()));
    EXPECT_FALSE(M::formatsCanCarry(mime.formats(), HBPasteboardHelper::dropWindowDropTypes()));
    EXPECT_TRUE(HBPasteboardHelper::sharedHelper().acceptDrop(&pasteboard, &info));
    HBDirectSave::setSharedDirectSave(nullptr);

    const QList<PasteboardItem *> items = HBObjectStore::shared()->defaultContext()->fetchItems();
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items.first()->title(), QStringLiteral("notes.txt"));
    EXPECT_TRUE(items.first()->iconIsPending());
    const QString folder = HBPasteboardHelper::sharedHelper().fileListener()->directory();
    ASSERT_TRUE(TestSupport::writeFile(folder + u"/notes.txt", "written later"));
    EXPECT_TRUE(TestSupport::waitUntil([&] { return filled(items.first()); }));
}

} // namespace
