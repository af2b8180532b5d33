// SPDX-License-Identifier: GPL-3.0-or-later
#include "PasteboardItem.h"
#include "HBObjectContext.h"
#include "HBObjectStore.h"
#include "HBPaths.h"
#include "PasteboardFile.h"
#include "PasteboardType.h"
#include "PasteboardTypes.h"
#include "PropertyList.h"
#include "StoreTestSupport.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

namespace {

// Every test here works in the shared store's default context, so assertions compare objects'
// contexts against this one rather than a context of their own.
HBObjectContext *mainContext()
{
    return HBObjectStore::shared()->defaultContext();
}

// Attaches the new representation through addTypesObject, which puts it in the item's types list,
// and returns it so a test can compare against it later.
PasteboardType *addType(PasteboardItem *item, const QString &type, const QByteArray &data)
{
    PasteboardType *representation = PasteboardType::create();
    representation->setType(type);
    representation->setData(data);
    item->addTypesObject(representation);
    return representation;
}

} // namespace

using PasteboardItemTest = StoreTest;

// Each case turns paths into an item. One path gives its last component as the title, and the
// trailing slash in the Pictures case still gives the folder name. Several paths give "N files".
TEST_F(PasteboardItemTest, ItemFromFilePaths)
{
    struct Case
    {
        QStringList paths;
        QString title;
    };
    const Case cases[] = {
        {{QStringLiteral("/home/user/Documents/Report 2024.pdf")}, QStringLiteral("Report 2024.pdf")},
        {{QStringLiteral("/home/user/a.txt"), QStringLiteral("/home/user/b.txt")}, QStringLiteral("2 files")},
        {{QStringLiteral("/home/user/Pictures/")}, QStringLiteral("Pictures")},
    };
    for (const Case &c : cases) {
        // Labels any failure with the expected title, so the failing case can be told apart.
        SCOPED_TRACE(c.title.toStdString());
        PasteboardItem *item = PasteboardItem::pasteboardItemWithFilePaths(c.paths);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->managedObjectContext(), mainContext());
        EXPECT_TRUE(item->isInserted());
        EXPECT_EQ(item->title(), c.title);
        // A new item has no date and order 0; the factory leaves both to the caller.
        EXPECT_FALSE(item->date().isValid());
        EXPECT_EQ(item->order(), 0);
        // The paths are kept only in the representation's data, not as PasteboardFile objects, so
        // files stays empty.
        EXPECT_TRUE(item->files().isEmpty());
        ASSERT_NE(item->mainType(), nullptr);
        // The single representation is both the only entry in types and the mainType, and its item
        // points back at the item.
        EXPECT_EQ(item->types(), QList<PasteboardType *>{item->mainType()});
        EXPECT_EQ(item->mainType()->item(), item);
        EXPECT_EQ(item->mainType()->type(), PasteboardTypes::NSFilenamesPboardType);
        // The data is an XML property list whose string array reads back as exactly the given
        // paths, in order.
        EXPECT_EQ(PropertyList::stringArray(item->mainType()->data()), c.paths);
        EXPECT_TRUE(item->mainType()->data().startsWith("<?xml"));
    }
    // The items from all three loop passes are saved together, which is why the count is 3.
    ASSERT_TRUE(mainContext()->saveAndWait());
    EXPECT_EQ(mainContext()->countItems(), 3);
}

TEST_F(PasteboardItemTest, CloneCopiesTypeAndDataWithoutItem)
{
    PasteboardItem *item = PasteboardItem::create();
    PasteboardType *original = addType(item, QStringLiteral("NSStringPboardType"), QByteArray("hello"));
    ASSERT_TRUE(mainContext()->saveAndWait());

    // The clone is a separate, inserted object in the same context with equal type and data but no
    // owning item.
    PasteboardType *copy = original->clone();
    EXPECT_NE(copy, original);
    EXPECT_EQ(copy->type(), original->type());
    EXPECT_EQ(copy->data(), original->data());
    EXPECT_EQ(copy->item(), nullptr);
    EXPECT_TRUE(copy->isInserted());
    EXPECT_EQ(copy->managedObjectContext(), mainContext());
    // Changing the copy's data leaves the original untouched, and the copy never joins the
    // original item's types.
    copy->setData(QByteArray("changed"));
    EXPECT_EQ(original->data(), QByteArray("hello"));
    EXPECT_EQ(item->types(), QList<PasteboardType *>{original});
}

TEST_F(PasteboardItemTest, ReadsRepresentationsBack)
{
    PasteboardItem *item = PasteboardItem::create();
    addType(item, QStringLiteral("NSStringPboardType"), QByteArray("first \xc3\xa9"));
    // Two representations share a type; the lookups below expect the first one added to win.
    addType(item, QStringLiteral("NSStringPboardType"), QByteArray("second"));
    // The test expects stringForType to reject these two bytes as text and return a null string.
    addType(item, QStringLiteral("broken"), QByteArray("\xff\xfe", 2));
    // An empty representation gives an empty but non-null string, so "present but empty" stays
    // distinct from "missing".
    addType(item, QStringLiteral("empty"), QByteArray(""));
    // A URL list whose second entry is empty; only the first entry is checked below.
    addType(item, PasteboardTypes::NSURLPboardType,
        PropertyList::xmlStringArray({QStringLiteral("https://example.org/a"), QString()}));
    // A main type of its own is not searched: lookups go through types only.
    PasteboardType *main = PasteboardType::create();
    main->setType(QStringLiteral("only-main"));
    main->setData(QByteArray("x"));
    // The main type is set without addTypesObject, so the dataForType lookup below expects to miss
    // it.
    item->setMainType(main);

    EXPECT_EQ(item->dataForType(QStringLiteral("NSStringPboardType")), QByteArray("first \xc3\xa9"));
    EXPECT_EQ(item->stringForType(QStringLiteral("NSStringPboardType")), QStringLiteral("first é"));
    EXPECT_TRUE(item->stringForType(QStringLiteral("broken")).isNull());
    EXPECT_FALSE(item->stringForType(QStringLiteral("empty")).isNull());
    EXPECT_TRUE(item->dataForType(QStringLiteral("only-main")).isNull());
    EXPECT_TRUE(item->stringForType(QStringLiteral("missing")).isNull());
    // An unknown type yields an invalid QVariant, not an empty list.
    EXPECT_FALSE(item->propertyListForType(QStringLiteral("missing")).isValid());
    EXPECT_EQ(item->propertyListForType(PasteboardTypes::NSURLPboardType).toList().value(0).toString(),
        QStringLiteral("https://example.org/a"));

    // The same answers after a restart, from the stored rows.
    ASSERT_TRUE(mainContext()->saveAndWait());
    // Running setup again rebuilds the store, so back is built from the saved rows and not from
    // the objects in memory.
    HBObjectStore::shared()->setup();
    PasteboardItem *back = mainContext()->fetchItems().value(0);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->stringForType(QStringLiteral("NSStringPboardType")), QStringLiteral("first é"));
    EXPECT_FALSE(back->stringForType(QStringLiteral("empty")).isNull());
}

TEST_F(PasteboardItemTest, FileListsAndTheirNames)
{
    const auto plist = [](const QStringList &entries) { return PropertyList::xmlStringArray(entries); };
    // Spaces and tabs around each entry are stripped and blank entries are dropped. A trailing
    // newline survives, as "/c\n" shows.
    EXPECT_EQ(PasteboardItem::filesFromData(
                  plist({QStringLiteral(" \t/a/b.txt\t "), QStringLiteral("  "), QStringLiteral("/c\n")})),
        (QStringList{QStringLiteral("/a/b.txt"), QStringLiteral("/c\n")}));
    // Data that is not a property list gives an empty list rather than a failure.
    EXPECT_TRUE(PasteboardItem::filesFromData(QByteArray("not a plist")).isEmpty());

    struct Case
    {
        QByteArray data;
        QString name;
    };
    // One file gives its file name; any other count gives "N files". Only non-blank entries are
    // counted, so a blank-only list and unreadable data both give "0 files".
    const Case cases[] = {
        {plist({QStringLiteral("/a/b.txt")}), QStringLiteral("b.txt")},
        {plist({QStringLiteral("/a"), QStringLiteral("/b"), QStringLiteral("/c")}),
            QStringLiteral("3 files")},
        {plist({QStringLiteral("   ")}), QStringLiteral("0 files")},
        {QByteArray("garbage"), QStringLiteral("0 files")},
    };
    // Puts the raw data into the failure message, since the cases have no names.
    for (const Case &c : cases)
        EXPECT_EQ(PasteboardItem::fileNamesFromData(c.data), c.name) << c.data.constData();
}

TEST_F(PasteboardItemTest, TitleFromARepresentation)
{
    PasteboardItem *item = PasteboardItem::create();
    // Filename data sets the title to the file name: "/x/y.png" gives "y.png".
    item->updateTitleWithType(
        PasteboardTypes::NSFilenamesPboardType, PropertyList::xmlStringArray({QStringLiteral("/x/y.png")}));
    EXPECT_EQ(item->title(), QStringLiteral("y.png"));
    // A TIFF representation replaces the earlier file-name title with "File".
    item->updateTitleWithType(PasteboardTypes::NSTIFFPboardType, QByteArray("II*"));
    EXPECT_EQ(item->title(), QStringLiteral("File"));
}

TEST_F(PasteboardItemTest, PreviewShowsTheItemsFile)
{
    PasteboardItem *item = PasteboardItem::create();
    item->setTitle(QStringLiteral("Shown"));
    // With no files there is nothing to preview, and the URL is empty.
    EXPECT_EQ(item->previewFile(), nullptr);
    EXPECT_TRUE(item->previewItemURL().isEmpty());
    PasteboardFile *file = PasteboardFile::create();
    file->setPath(QStringLiteral("/home/user/a b#.txt"));
    item->addFilesObject(file);
    EXPECT_EQ(item->previewFile(), file);
    // QUrl::fromLocalFile keeps the space and '#' as part of the path, so neither one starts a
    // fragment.
    EXPECT_EQ(item->previewItemURL(), QUrl::fromLocalFile(QStringLiteral("/home/user/a b#.txt")));
    EXPECT_EQ(item->previewItemTitle(), QStringLiteral("Shown"));
}

TEST_F(PasteboardItemTest, LoadsItsSavedThumbnailWhenFetched)
{
    const QString thumbnail = HBPaths::thumbnailsDirectory() + QStringLiteral("/t.png");
    // The odd 32x16 size makes the loaded image easy to tell apart after the reload.
    QImage image(32, 16, QImage::Format_ARGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(thumbnail));
    PasteboardItem::create()->setImagePath(thumbnail);
    // The second item points at a file that does not exist; its icon is expected to be a null
    // image, not an error.
    PasteboardItem::create()->setImagePath(QStringLiteral("/no/such/thumbnail.png"));
    ASSERT_TRUE(mainContext()->saveAndWait());

    // Reloading the store makes fetchItems build new objects, so the images must be loaded when
    // the items are fetched.
    HBObjectStore::shared()->setup();
    const QList<PasteboardItem *> items = mainContext()->fetchItems();
    ASSERT_EQ(items.size(), 2);
    // The test expects fetchItems to return the items in the order they were created.
    EXPECT_EQ(items.at(0)->iconImage().size(), QSize(32, 16));
    EXPECT_TRUE(items.at(1)->iconImage().isNull());
}

// Deleting an item removes the program's files and thumbnail from disk (unless told to
// leave them), a file's folder only when nothing else is left in it, and never the
// user's own files, nor a written file the user moved out of the storage folder.
struct DeletionCase
{
    // Becomes the test's name suffix through the lambda at the end of the instantiation.
    const char *name;
    // Passed to deleteEntityIgnoringFiles.
    bool ignoreFiles;
    // Passed to setIsRemovable on the item's one file.
    bool removable;
    bool outsideStorage; // the file lies in a folder of the user's
    const char *neighbour; // another entry in the file's folder, or nullptr
    // The expected state of the note file, its folder and the thumbnail after the delete is saved.
    bool fileRemains;
    bool folderRemains;
    bool thumbnailRemains;
};

class ItemDeletionTest : public StoreTest, public ::testing::WithParamInterface<DeletionCase>
{
};

TEST_P(ItemDeletionTest, RemovesFilesByTheRules)
{
    const DeletionCase &c = GetParam();
    const QString folder = c.outsideStorage ? TestSupport::home() + QStringLiteral("/keep")
                                            : HBPaths::storageDirectory() + QStringLiteral("/F1");
    const QString path = folder + QStringLiteral("/note.txt");
    const QString thumbnail = HBPaths::thumbnailsDirectory() + QStringLiteral("/thumb.png");
    ASSERT_TRUE(TestSupport::writeFile(path, "note"));
    ASSERT_TRUE(TestSupport::writeFile(thumbnail, "png"));
    // The neighbour is written into the note's own folder, so that folder is not empty once the
    // note goes.
    if (c.neighbour) {
        ASSERT_TRUE(TestSupport::writeFile(folder + u'/' + QString::fromLatin1(c.neighbour), "x"));
    }

    PasteboardItem *item = PasteboardItem::create();
    item->setImagePath(thumbnail);
    PasteboardFile *file = PasteboardFile::create();
    file->setPath(path);
    file->setIsRemovable(c.removable);
    item->addFilesObject(file);
    // Saved before deleting, so the deletion works on stored objects.
    ASSERT_TRUE(mainContext()->saveAndWait());

    EXPECT_TRUE(item->deleteEntityIgnoringFiles(c.ignoreFiles));
    ASSERT_TRUE(mainContext()->saveAndWait());
    EXPECT_EQ(mainContext()->countItems(), 0);
    // The item's files are deleted along with it, so no PasteboardFile rows remain.
    EXPECT_EQ(mainContext()->countForFetchRequest(PasteboardFile::fetchRequest()), 0);

    EXPECT_EQ(QFile::exists(path), c.fileRemains);
    EXPECT_EQ(QDir(folder).exists(), c.folderRemains);
    EXPECT_EQ(QFile::exists(thumbnail), c.thumbnailRemains);
    // Whatever folders are removed, this folder under the application support directory must
    // remain in every case.
    EXPECT_TRUE(QDir(HBPaths::applicationSupportDirectory() + QStringLiteral("/Kelvora Files")).exists());
}

// Even a hidden dot-file keeps the folder, as in RemovableWithHiddenNeighbour. A non-removable
// file stays, but the thumbnail still goes. IgnoringFiles keeps everything on disk.
INSTANTIATE_TEST_SUITE_P(Store, ItemDeletionTest,
    ::testing::Values(DeletionCase{"RemovableAlone", false, true, false, nullptr, false, false, false},
        DeletionCase{"RemovableWithNeighbour", false, true, false, "other.txt", false, true, false},
        DeletionCase{"RemovableWithHiddenNeighbour", false, true, false, ".hidden", false, true, false},
        DeletionCase{"UsersOwnFile", false, false, false, nullptr, true, true, false},
        DeletionCase{"RemovableMovedOutByTheUser", false, true, true, nullptr, true, true, false},
        DeletionCase{"IgnoringFiles", true, true, false, nullptr, true, true, true}),
    [](const ::testing::TestParamInfo<DeletionCase> &row) { return std::string(row.param.name); });

// A folder the program wrote (a promise's files) goes as a whole, with the UUID folder that
// held it, without the caller waiting for its removal; one reached through a link out of
// the storage folder is left alone.
TEST_F(PasteboardItemTest, DeletionRemovesWrittenFoldersInTheBackground)
{
    const QString storage = HBPaths::storageDirectory();
    const QString uuidFolder = storage + QStringLiteral("/D0000000-0000-0000-0000-000000000000");
    const QString promised = uuidFolder + QStringLiteral("/Photos");
    // Fifty files in a nested folder give the background removal real work, so the test can see
    // that the delete does not wait for it.
    for (int i = 0; i < 50; ++i)
        ASSERT_TRUE(TestSupport::writeFile(promised + QStringLiteral("/sub/%1.jpg").arg(i), "jpg"));
    const QString users = TestSupport::home() + QStringLiteral("/Pictures/album");
    ASSERT_TRUE(TestSupport::writeFile(users + QStringLiteral("/one.jpg"), "jpg"));
    const QString linkFolder = storage + QStringLiteral("/E0000000-0000-0000-0000-000000000000");
    ASSERT_TRUE(QDir().mkpath(linkFolder));
    // The link makes linkFolder/link/album lead to the user's album through the storage folder.
    ASSERT_TRUE(
        QFile::link(TestSupport::home() + QStringLiteral("/Pictures"), linkFolder + QStringLiteral("/link")));

    PasteboardItem *item = PasteboardItem::create();
    for (const QString &path : QStringList{promised, linkFolder + QStringLiteral("/link/album")}) {
        PasteboardFile *file = PasteboardFile::create();
        file->setPath(path, false);
        item->addFilesObject(file);
    }
    ASSERT_TRUE(mainContext()->saveAndWait());
    EXPECT_TRUE(item->deleteEntity());
    ASSERT_TRUE(mainContext()->saveAndWait());

    // This is checked right after the save with no waiting, so the written folder is already gone
    // from its path while its removal goes on.
    EXPECT_FALSE(QFileInfo::exists(promised)) << "out of the way at once";
    // Polls until the storage folder holds only the E folder. The D folder must go with its
    // contents, while the folder holding the link stays.
    EXPECT_TRUE(TestSupport::waitUntil([&] {
        return QDir(storage).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
            == QStringList{QStringLiteral("E0000000-0000-0000-0000-000000000000")};
    }))
        << qPrintable(
               QDir(storage).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).join(u' '));
    // The user's file reached through the link is left in place.
    EXPECT_TRUE(QFileInfo::exists(users + QStringLiteral("/one.jpg")));
}

TEST_F(PasteboardItemTest, DeletionSurvivesMissingFiles)
{
    PasteboardItem *item = PasteboardItem::create();
    item->setImagePath(QStringLiteral("/no/such/thumb.png"));
    PasteboardFile *file = PasteboardFile::create();
    file->setPath(QStringLiteral("/no/such/folder/file.txt"));
    item->addFilesObject(file);
    item->addFilesObject(PasteboardFile::create()); // no path at all
    EXPECT_TRUE(item->deleteEntity());
    // A second delete of the same item returns false.
    EXPECT_FALSE(item->deleteEntity()) << "already deleted";
    // The save still succeeds with a missing thumbnail, a missing folder and a file with no path.
    EXPECT_TRUE(mainContext()->saveAndWait());
    EXPECT_EQ(mainContext()->countItems(), 0);
}
