// SPDX-License-Identifier: GPL-3.0-or-later
// The shelf list as a drag source and a drop target, on the offscreen platform: what a drag
// out writes, reordering, removal at the end of a drag, and drops handed to the window.
#include "ShelfDragTestSupport.h"
#include "ShelfTestSupport.h"

#include "HBDraggingInfo.h"
#include "HBDraggingTableView.h"
#include "HBDropHideGate.h"
#include "HBFileManager.h"
#include "HBMimePasteboard.h"
#include "HBMimeTypes.h"
#include "HBObjectContext.h"
#include "HBObjectStore.h"
#include "HBPanel.h"
#include "HBShelfDropTarget.h"
#include "HBShelfItemModel.h"
#include "HBUserDefaults.h"
#include "HBWindowBackgroundView.h"
#include "MemoryPasteboard.h"
#include "PasteboardFile.h"
#include "PasteboardItem.h"
#include "PasteboardType.h"
#include "PasteboardTypes.h"
#include "PropertyList.h"
#include "TestSupport.h"

#include <QAbstractItemModelTester>
#include <QCursor>
#include <QDir>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QSignalSpy>
#include <QUrl>

#include <functional>

using namespace ShelfDragTestSupport;
namespace T = PasteboardTypes;

namespace {

// Shorthand for the standard user defaults, where the tests change shelf settings before they
// build or drive the shelf.
HBUserDefaults &defaults()
{
    return HBUserDefaults::standardUserDefaults();
}

// Writes a file under the test home's Documents folder, containing "user's own " followed by its
// name, and returns its path. A failed write is only a nonfatal expectation, so the path is
// returned either way. These files stand for the user's own files, which the tests expect to
// outlive any removal from the shelf.
QString userFile(const QString &name)
{
    const QString path = TestSupport::home() + QStringLiteral("/Documents/") + name;
    EXPECT_TRUE(TestSupport::writeFile(path, "user's own " + name.toUtf8()));
    return path;
}

// Turns each URL of the MIME data's URL list into a local path, keeping their order. Per
// QUrl::toLocalFile, a URL that is not a local file gives an empty string.
QStringList uriListPaths(const QMimeData &mime)
{
    QStringList paths;
    for (const QUrl &url : mime.urls())
        paths.append(url.toLocalFile());
    return paths;
}

// Fixture for the shelf's drag and drop tests, built on ShelfTest and its item, controller and
// store helpers.
class ShelfDragDrop : public ShelfTest
{
protected:
    void SetUp() override
    {
        ShelfTest::SetUp();
        // Set after the base setup, so that animations are already off for every shelf the test
        // builds.
        defaults().setDisableAnimations(true);
    }

    /// Five items A to E with orders 0 to 4, and the shelf showing them.
    void addLetters()
    {
        // Orders are assigned 0 to 4 in title order, so row i holds the i-th letter.
        int order = 0;
        for (const char *title : {"A", "B", "C", "D", "E"})
            addItem({QString::fromLatin1(title), QString(T::NSStringPboardType), title, {}, {}, {}}, order++);
        // Calling shelf() makes the controller exist with all five items before a test starts
        // dragging them.
        shelf();
    }

    /// A drag out of `rows` written into a pasteboard of the kind a real drag uses.
    std::unique_ptr<HBMimePasteboard> dragOut(const QList<int> &rows)
    {
        // Writing the rows is what the shelf does when a drag starts. Later tests read
        // draggingIndexes() and end the session with draggingSessionEnded(), so this call leaves a
        // drag in progress on the controller. The filled pasteboard is handed back so that its
        // types can be inspected or wrapped in an HBDraggingInfo.
        auto pasteboard = std::make_unique<HBMimePasteboard>();
        EXPECT_TRUE(shelf().writeRowsWithIndexes(rows, pasteboard.get()));
        return pasteboard;
    }

    // A point 300 pixels to the right of the panel's top-right corner and 40 below it. That is
    // horizontally clear of the panel, so the cursor can be placed off the shelf when a drag ends.
    QPoint outsideShelf() { return shelf().panel()->frameGeometry().topRight() + QPoint(300, 40); }
};

// ---- What a drag out writes ----

struct WriteCase
{
    // Shown by SCOPED_TRACE, so a failure names the case it happened in.
    const char *name;
    QList<ItemRecipe> items;
    /// The file list, in order (empty: none written).
    QStringList paths;
    /// Types written, and types (stored or MIME) never written.
    QStringList written;
    // Checked against the pasteboard's types list only. The MIME side is checked by the general
    // rules in the loop.
    QStringList absent;
};

TEST_F(ShelfDragDrop, DragOutWritesFilesAndStoredTypesButNeverPicturesOrPromises)
{
    // The note and picture files sit in numbered folders under the program's files folder, while
    // shared and other sit in the user's Documents.
    const QString note = TestSupport::home() + QStringLiteral("/Kelvora Files/1/note.txt");
    const QString picture = TestSupport::home() + QStringLiteral("/Kelvora Files/2/photo.png");
    const QString shared = TestSupport::home() + QStringLiteral("/Documents/shared.txt");
    const QString other = TestSupport::home() + QStringLiteral("/Documents/other.txt");
    // Picture bytes stored under the image types. The test checks only which types are written,
    // never this content.
    const QByteArray png = QByteArray::fromBase64(
        "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==");
    // A file item whose stored types include plain text, RTF and UTF-8 text. All three must go out
    // along with its file.
    ItemRecipe text{QStringLiteral("note.txt"), QString(T::NSFilenamesPboardType), {}, {note},
        {{T::NSStringPboardType, "hello there"}, {T::NSRTFPboardType, "{\\rtf1 hello there}"},
            {QStringLiteral("text/plain;charset=utf-8"), "hello there"}},
        {{note, true}}};
    // A picture file with every picture and raw-bytes type stored. Only its file may go out, and
    // none of these types.
    ItemRecipe photo{QStringLiteral("photo.png"), QString(T::NSFilenamesPboardType), {}, {picture},
        {{T::NSTIFFPboardType, png}, {T::PublicJPEG, "jpeg"}, {T::PublicTIFF, "tiff"},
            {QStringLiteral("image/png"), png}, {QStringLiteral("application/octet-stream"), png},
            {T::PublicURLName, "photo"}},
        {{picture, true}}};
    // A picture item with no path yet. With no file there is nothing for the file list, and its
    // picture types stay back too.
    ItemRecipe pictureBeforeItsFile{QStringLiteral("photo"), QString(T::NSTIFFPboardType), png, {},
        {{T::NSTIFFPboardType, png}, {QStringLiteral("image/png"), png}}, {}};
    // Plain text stored beside four promise-like types, named in different letter cases. Only the
    // text may leave.
    ItemRecipe promises{QStringLiteral("download"), QString(T::NSStringPboardType), "a text", {},
        {{T::NSStringPboardType, "a text"}, {QStringLiteral("com.apple.pasteboard.promised-file-url"), "x"},
            {T::NSFilesPromisePboardType, "x"}, {QStringLiteral("org.example.PROMISED-thing"), "x"},
            {QStringLiteral("NSPromiseContentsPboardType"), "x"}},
        {}};
    // The second item names shared again plus other, and its stored file list has the two in the
    // opposite order.
    ItemRecipe sharedTwice = fileItem(shared);
    sharedTwice.paths = {shared, other};
    sharedTwice.types = {{T::NSFilenamesPboardType, PropertyList::xmlStringArray({other, shared})}};

    // In the last case both items name shared, yet it must appear only once. The expected list is
    // {shared, other}: shared is first seen in the first item, and other is first seen in the
    // second.
    const WriteCase cases[] = {
        {"text item written to a file", {text}, {note},
            {T::NSStringPboardType, T::NSRTFPboardType, QStringLiteral("text/plain;charset=utf-8")}, {}},
        {"picture item", {photo}, {picture}, {},
            {T::NSTIFFPboardType, T::PublicJPEG, T::PublicTIFF, QStringLiteral("image/png"),
                QStringLiteral("application/octet-stream"), T::PublicURLName}},
        {"picture whose file is not written yet", {pictureBeforeItsFile}, {}, {},
            {T::NSTIFFPboardType, QStringLiteral("image/png")}},
        {"promise types", {promises}, {}, {T::NSStringPboardType},
            {QStringLiteral("com.apple.pasteboard.promised-file-url"), T::NSFilesPromisePboardType,
                QStringLiteral("org.example.PROMISED-thing"), QStringLiteral("NSPromiseContentsPboardType")}},
        {"two items naming one path", {fileItem(shared), sharedTwice}, {shared, other}, {}, {}},
    };
    for (const WriteCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh controller and an empty, saved store, so earlier cases
        // leave neither rows nor a drag behind.
        m_controller.reset();
        for (PasteboardItem *item : HBObjectStore::shared()->defaultContext()->fetchItems())
            item->deleteEntityIgnoringFiles(true);
        HBObjectStore::shared()->defaultContext()->saveAndWait();
        QList<int> rows;
        for (const ItemRecipe &recipe : c.items) {
            // Item order and row match, so rows 0 to n - 1 drag every item in the order they were
            // added.
            addItem(recipe, int(rows.size()));
            rows.append(int(rows.size()));
        }
        const auto pasteboard = dragOut(rows);

        const QStringList types = pasteboard->types();
        // The shelf's own drag type must lead the list. Local drops read their row numbers from
        // it, as the refusal test below shows.
        EXPECT_EQ(types.first(), QString(T::DragIdentifier));
        // An absent file list reads as an empty string list, which matches the cases with no
        // paths.
        EXPECT_EQ(PropertyList::stringArray(pasteboard->dataForType(T::NSFilenamesPboardType)), c.paths);
        for (const QString &type : c.written) {
            EXPECT_TRUE(types.contains(type)) << qPrintable(type);
            EXPECT_FALSE(pasteboard->dataForType(type).isEmpty()) << qPrintable(type);
        }
        for (const QString &type : c.absent)
            EXPECT_FALSE(types.contains(type)) << qPrintable(type);

        // What the receiving program gets.
        const std::unique_ptr<QMimeData> mime = pasteboard->mimeData(false);
        EXPECT_EQ(uriListPaths(*mime), c.paths);
        // Whatever is stored, the MIME data offered to other programs must carry no image format,
        // nothing whose name contains "promise" in any case, and no raw octet stream.
        for (const QString &format : mime->formats()) {
            EXPECT_FALSE(format.startsWith(QLatin1String("image/"))) << qPrintable(format);
            EXPECT_FALSE(format.contains(QLatin1String("promise"), Qt::CaseInsensitive))
                << qPrintable(format);
            EXPECT_NE(format, QString(HBMimeTypes::OctetStream));
        }
        // Text written under the string type must also surface as the MIME data's plain text.
        if (c.written.contains(QString(T::NSStringPboardType))) {
            EXPECT_FALSE(mime->text().isEmpty());
        }
    }
}

// Files renamed and deleted behind the store's back. A drag must resolve each file afresh when it
// starts, and must not fail because one file is gone.
TEST_F(ShelfDragDrop, UserFilesGoOutWhereTheirBookmarkFindsThem)
{
    // Renamed and deleted while nothing watched them (as while Kelvora was not running).
    const QString renamed = userFile(QStringLiteral("draft.txt"));
    const QString gone = userFile(QStringLiteral("gone.txt"));
    PasteboardItem *renamedItem = addItem(fileItem(renamed), 0);
    addItem(fileItem(gone), 1);
    const QString now = TestSupport::home() + QStringLiteral("/Documents/final.txt");
    // The rename and removal happen after the items are stored, so both recorded paths are now
    // stale.
    ASSERT_TRUE(QFile::rename(renamed, now));
    ASSERT_TRUE(QFile::remove(gone));
    HBShelfItemModel *model = shelf().itemsModel();
    // Before the drag, the model still reports the deleted file as present, because no lookup has
    // happened yet.
    EXPECT_FALSE(model->index(1).data(HBShelfItemModel::FileMissingRole).toBool()) << "nobody looked yet";

    // Writing the drag resolves each file. The renamed one goes out under its new path, and the
    // lost one keeps its recorded path in the list. Rows 0 and 1 are both still recorded as
    // dragging.
    const auto pasteboard = dragOut({0, 1});
    // The renamed file under its new name; the one that can't be found keeps its recorded
    // path, and the drag still starts.
    EXPECT_EQ(PropertyList::stringArray(pasteboard->dataForType(T::NSFilenamesPboardType)),
        (QStringList{now, gone}));
    EXPECT_EQ(shelf().draggingIndexes(), (QList<int>{0, 1}));
    // The found file is recorded where it is now, and the gone one's row shows it.
    EXPECT_EQ(renamedItem->files().first()->path(), now);
    EXPECT_EQ(PropertyList::stringArray(renamedItem->mainType()->data()), QStringList{now});
    EXPECT_EQ(renamedItem->title(), QStringLiteral("draft.txt"));
    EXPECT_FALSE(model->index(0).data(HBShelfItemModel::FileMissingRole).toBool());
    // The missing file's row is marked missing and drawn with its picture at less than half
    // opacity.
    EXPECT_TRUE(model->index(1).data(HBShelfItemModel::FileMissingRole).toBool());
    EXPECT_LT(model->index(1).data(HBShelfItemModel::PictureAlphaRole).toDouble(), 0.5);
}

// ---- Web links ----

/// The first URL of an "URL\ntitle" list (_NETSCAPE_URL in UTF-8, text/x-moz-url in UTF-16).
QString firstLink(const QMimeData &mime, const QString &format)
{
    // A moz-url byte array holds UTF-16 code units in memory order, so half its byte count is the
    // unit count, and a trailing odd byte is dropped. Cutting the text at the first newline leaves
    // the URL without its title. Without a newline, the whole text is returned.
    const QByteArray bytes = mime.data(format);
    const QString text = format == u"text/x-moz-url"
        ? QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData()), bytes.size() / 2)
        : QString::fromUtf8(bytes);
    return text.section(u'\n', 0, 0);
}

TEST_F(ShelfDragDrop, WebLinkWithItsFileGoesOutAsItsAddressWithTheFileInTheUriList)
{
    const QString address = QStringLiteral("https://example.org/page?q=1");
    // A property list of two arrays, one of addresses and one of titles, as a web link list with
    // titles.
    const QByteArray withTitles = PropertyList::toXml(
        QVariantList{QVariantList{address}, QVariantList{QStringLiteral("Example page")}});
    const QString moz = address + QStringLiteral("\nExample page");
    // The same "URL\ntitle" text, copied raw as UTF-16 in memory byte order, which is what
    // firstLink decodes.
    const QByteArray mozBytes(reinterpret_cast<const char *>(moz.utf16()), moz.size() * 2);

    // A link dropped now, as a browser offers it: its text is written as its file.
    defaults().setCombineIntoStacks(false);
    PasteboardItem *fresh
        = addItem({QStringLiteral("Example page"), QString(T::WebURLsWithTitlesPboardType), withTitles, {},
                      {{T::WebURLsWithTitlesPboardType, withTitles},
                          {T::NSURLPboardType, PropertyList::xmlStringArray({address})},
                          {T::NSStringPboardType, address.toUtf8()}},
                      {}},
            0);
    bool written = false;
    // Writing the item's file completes through the callback, so the test waits until it has run.
    // Exactly one file must then be attached.
    HBFileManager::sharedManager().makeFileForItemIfNeeded(fresh, nullptr, [&written] { written = true; });
    ASSERT_TRUE(TestSupport::waitUntil([&] { return written; }));
    ASSERT_EQ(fresh->files().size(), 1);
    const QString freshFile = fresh->files().first()->path();
    // Making the file must not overwrite the stored link list with the file's path, so the address
    // stays reachable.
    EXPECT_EQ(PropertyList::stringArray(fresh->dataForType(T::NSURLPboardType)), QStringList{address})
        << "the stored link list keeps the address";

    // Links stored with their link list already turned into the file's path.
    const QString webloc = TestSupport::home() + QStringLiteral("/Kelvora Files/9/Example page.webloc");
    ASSERT_TRUE(TestSupport::writeFile(webloc, "<plist/>"));
    // For the stored items, the link list already holds the file's path instead of the address.
    // The address can then come only from the titled link list or from the moz-url row.
    const QByteArray pathAsLink = PropertyList::xmlStringArray({webloc});
    addItem({QStringLiteral("stored with titles"), QString(T::NSFilenamesPboardType), {}, {webloc},
                {{T::WebURLsWithTitlesPboardType, withTitles}, {T::NSURLPboardType, pathAsLink},
                    {T::NSFilenamesPboardType, pathAsLink}},
                {{webloc, true}}},
        1);
    addItem({QStringLiteral("stored with a moz-url"), QString(T::NSFilenamesPboardType), {}, {webloc},
                {{QStringLiteral("text/x-moz-url"), mozBytes}, {T::NSURLPboardType, pathAsLink},
                    {T::NSFilenamesPboardType, pathAsLink}},
                {{webloc, true}}},
        2);
    // A file whose link list names the file itself: no web address to keep.
    const QString own = userFile(QStringLiteral("notes.txt"));
    // Here the link list names the file itself. The expected link is that file's file URL, and the
    // text is its plain path.
    ItemRecipe file = fileItem(own);
    file.types.append({T::NSURLPboardType, PropertyList::xmlStringArray({own})});
    addItem(file, 3);

    const struct
    {
        const char *name;
        int row;
        QString file;
        QString link;
        QString text;
    } cases[] = {
        {"file written now", 0, freshFile, address, address},
        {"stored, address in the link titles", 1, webloc, address, address},
        {"stored, address in a moz-url row", 2, webloc, address, address},
        {"a file named by its link list", 3, own, QUrl::fromLocalFile(own).toString(), own},
    };
    // In each case the URL list holds only the item's file. Both link formats lead with the web
    // address (or the file URL), and the plain text matches.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<QMimeData> mime = dragOut({c.row})->mimeData(false);
        EXPECT_EQ(uriListPaths(*mime), QStringList{c.file});
        EXPECT_EQ(firstLink(*mime, QStringLiteral("_NETSCAPE_URL")), c.link);
        EXPECT_EQ(firstLink(*mime, QStringLiteral("text/x-moz-url")), c.link);
        EXPECT_EQ(mime->text(), c.text);
        // Ending each drag as cancelled clears the drag state before the next case. A cancelled
        // drag removes nothing, as the end-of-drag cases below show.
        shelf().draggingSessionEnded(Qt::IgnoreAction);
    }
}

// ---- Reordering ----

struct ReorderCase
{
    const char *name;
    // Rows picked up, in any order. dropRow is an insertion index from 0 to the row count, so with
    // five rows, 5 means after the last.
    QList<int> moved;
    int dropRow;
    const char *result;
};

TEST_F(ShelfDragDrop, LocalDropReordersAndNumbersEveryItem)
{
    // The first case, traced: take B (row 1) and D (row 3) out of ABCDE. The rows above insertion
    // row 4 that stay are A and C, so the moved pair goes in after them, giving A C B D E.
    // Dropping C at row 2 or row 3 leaves it where it was.
    const ReorderCase cases[] = {
        {"B and D between D and E", {1, 3}, 4, "ACBDE"},
        {"B to the top", {1}, 0, "BACDE"},
        {"A to the end", {0}, 5, "BCDEA"},
        {"C onto its own place", {2}, 2, "ABCDE"},
        {"C just below itself", {2}, 3, "ABCDE"},
        {"A and E into the middle", {0, 4}, 2, "BAECD"},
        {"all rows to the end", {0, 1, 2, 3, 4}, 5, "ABCDE"},
    };
    for (const ReorderCase &c : cases) {
        SCOPED_TRACE(c.name);
        m_controller.reset();
        for (PasteboardItem *item : HBObjectStore::shared()->defaultContext()->fetchItems())
            item->deleteEntityIgnoringFiles(true);
        HBObjectStore::shared()->defaultContext()->saveAndWait();
        // Orders with gaps and a tie: a reorder leaves them exactly 0 to n - 1.
        int order = 0;
        for (const char *title : {"A", "B", "C", "D", "E"})
            addItem(
                {QString::fromLatin1(title), QString(T::NSStringPboardType), title, {}, {}, {}}, 3 * order++);
        HBDockWindowController &controller = shelf();
        // Fatal mode stops the test the moment the model emits an inconsistent signal while rows
        // move or reset.
        QAbstractItemModelTester tester(
            controller.itemsModel(), QAbstractItemModelTester::FailureReportingMode::Fatal);
        QSignalSpy moves(controller.itemsModel(), &QAbstractItemModel::rowsMoved);
        QSignalSpy resets(controller.itemsModel(), &QAbstractItemModel::modelReset);

        const auto pasteboard = dragOut(c.moved);
        QObject source;
        const HBDraggingInfo info(pasteboard.get(), &source);
        // Validation with the shelf's own pasteboard offers a move and draws the insertion line at
        // the drop row. Accepting the drop takes the line away again.
        EXPECT_EQ(controller.validateDrop(&info, c.dropRow), Qt::MoveAction);
        EXPECT_EQ(controller.tableView()->dropIndicatorRow(), c.dropRow) << "the insertion line";
        ASSERT_TRUE(controller.acceptDrop(&info, c.dropRow));
        EXPECT_EQ(controller.tableView()->dropIndicatorRow(), -1);
        // The session ends as a move that the shelf itself took, so it must remove nothing.
        controller.draggingSessionEnded(Qt::MoveAction);

        const QList<PasteboardItem *> items = controller.itemsArray();
        EXPECT_EQ(titles(items).join(QString()), QString::fromLatin1(c.result));
        for (int i = 0; i < items.size(); ++i)
            EXPECT_EQ(items[i]->order(), i);
        // A single moved row must not reset the model. Several rows must arrive as exactly one
        // reset, with no rowsMoved signals.
        if (c.moved.size() == 1) {
            EXPECT_EQ(resets.count(), 0);
        } else {
            EXPECT_EQ(resets.count(), 1);
            EXPECT_EQ(moves.count(), 0);
        }
        // The store's fetch order must match the shelf's list, so the new order is stored as well
        // as shown.
        EXPECT_EQ(HBObjectStore::shared()->defaultContext()->fetchItems(), items);
    }
}

TEST_F(ShelfDragDrop, ReorderedListSurvivesARestart)
{
    addLetters();
    const auto pasteboard = dragOut({1, 3});
    QObject source;
    const HBDraggingInfo info(pasteboard.get(), &source);
    // Same drop as the first reorder case above, expected to give A C B D E, through
    // acceptLocalDrop directly.
    ASSERT_TRUE(shelf().acceptLocalDrop(&info, 4));
    shelf().draggingSessionEnded(Qt::MoveAction);

    // The controller is destroyed and the store closed and reopened, so the list below is read
    // back from storage.
    m_controller.reset();
    HBObjectStore::shared()->close();
    ASSERT_TRUE(HBObjectStore::shared()->setup());
    EXPECT_EQ(titles(shelf().itemsArray()), (QStringList{"A", "C", "B", "D", "E"}));
}

TEST_F(ShelfDragDrop, LocalDropWithoutUsableRowDataIsRefused)
{
    addLetters();
    // The row data on the shelf's drag type is a comma-separated list of row numbers. Missing,
    // empty or non-numeric data is refused, and so is a negative row. With five rows, "2,5" is
    // refused as a whole even though row 2 exists.
    const struct
    {
        const char *name;
        QList<std::pair<QString, QByteArray>> content;
    } cases[] = {
        {"no row data", {{T::NSStringPboardType, "text"}}},
        {"empty row data", {{T::DragIdentifier, ""}}},
        {"not numbers", {{T::DragIdentifier, "1,x"}}},
        {"row past the end", {{T::DragIdentifier, "2,5"}}},
        {"negative row", {{T::DragIdentifier, "-1"}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        MemoryPasteboard pasteboard(c.content);
        QObject source;
        const HBDraggingInfo info(&pasteboard, &source);
        // Each refusal leaves the list untouched.
        EXPECT_FALSE(shelf().acceptDrop(&info, 1));
        EXPECT_EQ(titles(shelf().itemsArray()), (QStringList{"A", "B", "C", "D", "E"}));
    }
    // Without row data a drag from inside the program gets no operation and no line.
    MemoryPasteboard text({{T::NSStringPboardType, "text"}});
    QObject source;
    const HBDraggingInfo info(&text, &source);
    EXPECT_EQ(shelf().validateDrop(&info, 2), Qt::IgnoreAction);
    EXPECT_EQ(shelf().tableView()->dropIndicatorRow(), -1);
}

// ---- The end of a drag out ----

struct EndCase
{
    const char *name;
    // The remove-after-drag setting in force when the drag ends.
    bool removeAfterDrag;
    Qt::DropAction operation;
    /// The shelf's own drop target took the drop (a reorder).
    bool takenByShelf;
    // Whether both dragged items must be gone afterwards.
    bool removed;
};

TEST_F(ShelfDragDrop, DragTakenElsewhereRemovesTheItemsOnlyWhenAskedAndKeepsTheirFiles)
{
    // Where the pointer is when the drag ends says nothing: it is over the shelf when
    // another program took the drop and already outside after a reorder.
    const EndCase cases[] = {
        {"copied to another program", true, Qt::CopyAction, false, true},
        {"moved to another program", true, Qt::MoveAction, false, true},
        {"cancelled", true, Qt::IgnoreAction, false, false},
        {"reordered, pointer moved on", true, Qt::MoveAction, true, false},
        {"setting off", false, Qt::CopyAction, false, false},
    };
    for (const EndCase &c : cases) {
        SCOPED_TRACE(c.name);
        m_controller.reset();
        for (PasteboardItem *item : HBObjectStore::shared()->defaultContext()->fetchItems())
            item->deleteEntityIgnoringFiles(true);
        HBObjectStore::shared()->defaultContext()->saveAndWait();
        defaults().setRemoveAfterDrag(c.removeAfterDrag);
        // One file under the program's own files folder, flagged as written by it, and one user
        // file. Both must survive, because removal after a drag never deletes files.
        const QString written = TestSupport::home() + QStringLiteral("/Kelvora Files/7/clip.txt");
        ASSERT_TRUE(TestSupport::writeFile(written, "clip"));
        const QString own = userFile(QStringLiteral("own.txt"));
        addItem(fileItem(written, true), 0);
        addItem(fileItem(own), 1);
        addItem({QStringLiteral("keep"), QString(T::NSStringPboardType), "keep", {}, {}, {}}, 2);
        HBDockWindowController &controller = shelf();
        ASSERT_TRUE(controller.isWindowVisible());

        const auto pasteboard = dragOut({0, 1});
        // A reorder is played through the shelf's own drop target, so the controller knows the
        // drop stayed on the shelf.
        if (c.takenByShelf) {
            QObject source;
            const HBDraggingInfo info(pasteboard.get(), &source);
            ASSERT_TRUE(controller.acceptDrop(&info, 0));
        }
        // The cursor is put where it would mislead a pointer-based decision: on the shelf when
        // another program took the drop, and off it after a reorder.
        QCursor::setPos(c.takenByShelf ? outsideShelf() : controller.panel()->frameGeometry().center());
        controller.draggingSessionEnded(c.operation);

        const QStringList expected
            = c.removed ? QStringList{"keep"} : QStringList{"clip.txt", "own.txt", "keep"};
        // The kept order and the stored items must agree in every case.
        EXPECT_EQ(titles(controller.itemsArray()), expected);
        EXPECT_EQ(titles(HBObjectStore::shared()->defaultContext()->fetchItems()), expected);
        EXPECT_TRUE(QFile::exists(written));
        EXPECT_TRUE(QFile::exists(own));
        // However the drag ends, its recorded rows are cleared.
        EXPECT_TRUE(controller.draggingIndexes().isEmpty());
    }
}

TEST_F(ShelfDragDrop, ListChangedDuringTheDragRemovesTheDraggedItem)
{
    defaults().setRemoveAfterDrag(true);
    addLetters();
    // Only the controller's drag state is kept. The pasteboard itself is not needed.
    dragOut({1}); // B
    // Meanwhile A goes (a delete from the menu, a reload): B is now row 0.
    shelf().removeItemsAtIndexes({0}, true);
    shelf().draggingSessionEnded(Qt::CopyAction);
    EXPECT_EQ(titles(shelf().itemsArray()), (QStringList{"C", "D", "E"}));
}

TEST_F(ShelfDragDrop, DeleteRemovesWrittenFilesButNeverTheUsersOwn)
{
    // Deleting removes the items whatever this setting says. The setting is turned on only to show
    // that it plays no part.
    defaults().setRemoveAfterDrag(true); // Delete ignores it
    const QString written = HBFileManager::basePath() + QStringLiteral("/8/clip.txt");
    ASSERT_TRUE(TestSupport::writeFile(written, "clip"));
    const QString own = userFile(QStringLiteral("own.txt"));
    addItem(fileItem(written, true), 0);
    addItem(fileItem(own), 1);
    HBDockWindowController &controller = shelf();
    ASSERT_TRUE(controller.isWindowVisible());

    // Rows are given out of order, and row 7 lies past the end of a two-row list. The rows that
    // exist are still removed without failure.
    controller.removeItemsAtIndexes({1, 0, 7}, true);
    EXPECT_TRUE(controller.itemsArray().isEmpty());
    EXPECT_TRUE(HBObjectStore::shared()->defaultContext()->fetchItems().isEmpty());
    // A removal by deleting removes the file the program wrote, while the user's own file stays.
    EXPECT_FALSE(QFile::exists(written));
    EXPECT_TRUE(QFile::exists(own));
    EXPECT_FALSE(controller.isWindowVisible()) << "removing the last item hides the shelf";
}

// A removal or a reorder the store refuses (another program holds it locked) is said, not
// passed over as saved; nothing is lost, the list shows what the store holds, and no later
// save commits the refused change.
QStringList g_shelfWarnings;
// Collects warnings from the shelf's logging category into g_shelfWarnings. All other messages are
// dropped while it is installed.
void captureShelfWarning(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg && context.category && QByteArray(context.category) == "kelvora.shelf")
        g_shelfWarnings.append(message);
}

/// Runs `change` while another process holds the store locked; the shelf's warnings.
QStringList underStoreLock(const std::function<void()> &change)
{
    TestSupport::ExclusiveStoreLock lock;
    EXPECT_TRUE(lock.hold(HBObjectStore::shared()->path()));
    g_shelfWarnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(captureShelfWarning);
    change();
    qInstallMessageHandler(previous);
    return g_shelfWarnings;
}

TEST_F(ShelfDragDrop, RemovalTheStoreRefusesKeepsTheItemsAndTheirFiles)
{
    const QString written = HBFileManager::basePath() + QStringLiteral("/8/clip.txt");
    const QString thumbnail = HBFileManager::basePath() + QStringLiteral("/8/clip.png");
    ASSERT_TRUE(TestSupport::writeFile(written, "clip"));
    ASSERT_TRUE(TestSupport::writeFile(thumbnail, "png"));
    addItem({QStringLiteral("A"), QString(T::NSStringPboardType), "A", {}, {}, {}}, 0);
    // The written item also gets a thumbnail file, so both of its files can be checked.
    addItem(fileItem(written, true), 1)->setImagePath(thumbnail);
    addItem({QStringLiteral("C"), QString(T::NSStringPboardType), "C", {}, {}, {}}, 2);
    HBObjectContext *context = HBObjectStore::shared()->defaultContext();
    // Saving first leaves the context without pending changes, so a later hasChanges() reflects
    // only the refused removal.
    ASSERT_TRUE(context->saveAndWait());
    HBDockWindowController &controller = shelf();
    const QStringList all{"A", "clip.txt", "C"};

    const QStringList warnings = underStoreLock([&] { controller.removeItemsAtIndexes({1}, true); });
    // The refusal must be reported exactly once, as a warning naming the removal.
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings.first().contains(QLatin1String("could not save the removal")))
        << qPrintable(warnings.first());
    EXPECT_EQ(titles(controller.itemsArray()), all);
    EXPECT_EQ(titles(context->fetchItems()), all);
    EXPECT_TRUE(QFile::exists(written)) << "files go only with a saved removal";
    EXPECT_TRUE(QFile::exists(thumbnail));
    // The refused deletion must be rolled back, not left pending, or the unrelated save below
    // would commit it.
    EXPECT_FALSE(context->hasChanges()) << "the refused removal is not left for the next save";

    // A later save of something else leaves the item in the store, with its files.
    controller.itemsArray().first()->setTitle(QStringLiteral("A2"));
    ASSERT_TRUE(context->saveAndWait());
    m_controller.reset();
    HBObjectStore::shared()->close();
    ASSERT_TRUE(HBObjectStore::shared()->setup());
    // After a restart the item and its file record are still there, and only the title change was
    // stored.
    EXPECT_EQ(titles(shelf().itemsArray()), (QStringList{"A2", "clip.txt", "C"}));
    ASSERT_EQ(shelf().itemsArray().at(1)->files().size(), 1);

    // Once the store takes it, the same removal goes through, files and all.
    shelf().removeItemsAtIndexes({1}, true);
    EXPECT_EQ(titles(shelf().itemsArray()), (QStringList{"A2", "C"}));
    EXPECT_EQ(titles(HBObjectStore::shared()->defaultContext()->fetchItems()), (QStringList{"A2", "C"}));
    EXPECT_FALSE(QFile::exists(written));
    EXPECT_FALSE(QFile::exists(thumbnail));
}

TEST_F(ShelfDragDrop, ReorderTheStoreRefusesKeepsTheStoredOrder)
{
    defaults().setRemoveAfterDrag(true);
    addLetters();
    HBDockWindowController &controller = shelf();
    HBObjectContext *context = HBObjectStore::shared()->defaultContext();
    const QStringList letters{"A", "B", "C", "D", "E"};
    const auto pasteboard = dragOut({1, 3});
    QObject source;
    const HBDraggingInfo info(pasteboard.get(), &source);

    // Under the lock, the local drop reports failure. Both the list and the store keep A to E.
    const QStringList warnings = underStoreLock([&] { EXPECT_FALSE(controller.acceptLocalDrop(&info, 4)); });
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings.first().contains(QLatin1String("could not save the new order")))
        << qPrintable(warnings.first());
    EXPECT_EQ(titles(controller.itemsArray()), letters);
    EXPECT_EQ(titles(context->fetchItems()), letters);
    // The drag ended on the shelf: its end takes no rows away.
    controller.draggingSessionEnded(Qt::MoveAction);
    EXPECT_EQ(titles(controller.itemsArray()), letters);

    // A later save of something else does not write the refused order.
    controller.itemsArray().first()->setTitle(QStringLiteral("A2"));
    ASSERT_TRUE(context->saveAndWait());
    m_controller.reset();
    HBObjectStore::shared()->close();
    ASSERT_TRUE(HBObjectStore::shared()->setup());
    // After a restart the stored order is unchanged, and only the title edit was saved.
    EXPECT_EQ(titles(shelf().itemsArray()), (QStringList{"A2", "B", "C", "D", "E"}));
}

TEST_F(ShelfDragDrop, DragOperationFollowsTheSetting)
{
    HBDockWindowController &controller = shelf();
    // Setting 1 allows copy and move, while 0 and 2 allow only copy. Ending on 1 again shows that
    // the mask follows each change rather than keeping an earlier one.
    for (const auto &[setting, actions] :
        {std::pair<qint64, Qt::DropActions>{1, Qt::CopyAction | Qt::MoveAction}, {0, Qt::CopyAction},
            {2, Qt::CopyAction}, {1, Qt::CopyAction | Qt::MoveAction}}) {
        defaults().setDragOperation(setting);
        EXPECT_EQ(controller.tableView()->draggingSourceOperationMask(), actions) << setting;
    }
}

// ---- Drops handed to the shelf window ----

/// Plays a drop from another program on the shelf's content view at `at` (content view
/// coordinates): enter, move, drop. The drop's action, or IgnoreAction when refused.
Qt::DropAction dropOnShelf(HBDockWindowController &controller, const QMimeData &mime, const QPoint &at)
{
    // The events are sent directly and handled before sendEvent returns. If the enter is refused,
    // the move and drop are never sent.
    QWidget *target = controller.contentView();
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    if (!enter.isAccepted())
        return Qt::IgnoreAction;
    QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &move);
    EXPECT_TRUE(move.isAccepted());
    // A drop from outside is taken as a copy even though a move is offered, and no insertion line
    // appears.
    EXPECT_EQ(move.dropAction(), Qt::CopyAction);
    EXPECT_EQ(controller.tableView()->dropIndicatorRow(), -1) << "no insertion line for outside drops";
    QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
    return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
}

TEST_F(ShelfDragDrop, DropAnywhereOnTheShelfBecomesItems)
{
    defaults().setCombineIntoStacks(false);
    addItem({QStringLiteral("first"), QString(T::NSStringPboardType), "first", {}, {}, {}}, 0);
    HBDockWindowController &controller = shelf();
    QWidget *content = controller.contentView();
    // One point near the top, over the list rows, and one 5 pixels above the bottom of the content
    // view, over the options bar. Both must take the drop.
    const QPoint onRow(content->width() / 2, 10);
    const QPoint onOptionsBar(content->width() / 2, content->height() - 5);

    QMimeData text;
    text.setText(QStringLiteral("dropped text"));
    EXPECT_EQ(dropOnShelf(controller, text, onRow), Qt::CopyAction);

    QMimeData files;
    const QList<QString> paths = {userFile(QStringLiteral("one.txt")), userFile(QStringLiteral("two.txt")),
        userFile(QStringLiteral("three.txt"))};
    QList<QUrl> urls;
    for (const QString &path : paths)
        urls.append(QUrl::fromLocalFile(path));
    files.setUrls(urls);
    EXPECT_EQ(dropOnShelf(controller, files, onOptionsBar), Qt::CopyAction);

    // The text and the three files are appended after the existing item, the files in URL order,
    // and the store holds the same list.
    EXPECT_EQ(titles(controller.itemsArray()),
        (QStringList{"first", "dropped text", "one.txt", "two.txt", "three.txt"}));
    EXPECT_EQ(HBObjectStore::shared()->defaultContext()->fetchItems(), controller.itemsArray());
    EXPECT_TRUE(controller.isWindowVisible());

    // While the overlay covers the list, a drop lands as well and takes the overlay away.
    controller.setDragging(true);
    controller.showOverlayAnimated(false);
    ASSERT_TRUE(controller.isOverlayShown());
    QMimeData more;
    more.setText(QStringLiteral("over the overlay"));
    EXPECT_EQ(dropOnShelf(controller, more, onRow), Qt::CopyAction);
    EXPECT_FALSE(controller.isOverlayShown());
    EXPECT_EQ(controller.itemsArray().size(), 6);

    // Content the shelf cannot take is turned away at the door.
    QMimeData unknown;
    unknown.setData(QStringLiteral("application/x-unknown-thing"), "bytes");
    EXPECT_EQ(dropOnShelf(controller, unknown, onRow), Qt::IgnoreAction);
    EXPECT_EQ(controller.itemsArray().size(), 6);
}

// The items of a drop of many files are saved before the drop returns; the shelf is laid
// out (frame, list, corner mask) once for all of them rather than once per item.
TEST_F(ShelfDragDrop, DropOfManyFilesLaysTheShelfOutOnce)
{
    defaults().setCombineIntoStacks(false);
    addItem({QStringLiteral("first"), QString(T::NSStringPboardType), "first", {}, {}, {}}, 0);
    HBDockWindowController &controller = shelf();
    auto *target = controller.findChild<HBShelfDropTarget *>();
    ASSERT_NE(target, nullptr);
    // itemAdded is counted to show that the whole drop is announced once, not once for each file.
    QSignalSpy announced(target, &HBShelfDropTarget::itemAdded);

    QMimeData files;
    QList<QUrl> urls;
    for (int i = 0; i < 8; ++i)
        urls.append(QUrl::fromLocalFile(userFile(QStringLiteral("file %1.txt").arg(i))));
    files.setUrls(urls);
    const QWidget *content = controller.contentView();
    EXPECT_EQ(dropOnShelf(controller, files, {content->width() / 2, 10}), Qt::CopyAction);

    // Eight dropped files plus the existing item make nine. The item count is already right when
    // the drop event returns.
    EXPECT_EQ(controller.itemsArray().size(), 9);
    EXPECT_EQ(announced.count(), 1);
    // The panel's height can settle after the drop returns, so the test waits for the height that
    // fits nine rows.
    EXPECT_TRUE(TestSupport::waitUntil([&] { return controller.panel()->height() == expectedHeight(9); }))
        << controller.panel()->height();
}

TEST_F(ShelfDragDrop, HideWaitsWhileADragIsOverTheShelf)
{
    HBDockWindowController &controller = shelf();
    // The empty shelf is shown as drag detection would show it, so a hide would otherwise apply.
    controller.actuallyShowWindow(); // as drag detection shows an empty shelf
    ASSERT_TRUE(controller.isWindowVisible());
    QWidget *content = controller.contentView();
    const QPoint at(content->width() / 2, 10);
    QMimeData text;
    text.setText(QStringLiteral("late drop"));

    // The drag's button release comes first, the drop later.
    QDragEnterEvent enter(at, Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(content, &enter);
    ASSERT_TRUE(enter.isAccepted());
    // The forced re-evaluation comes while a drag is over the shelf, so it must hold the hide
    // until the drop.
    controller.hideWindowForActiveAppIfNeeded(true);
    EXPECT_TRUE(controller.isWindowVisible());
    QDropEvent drop(at, Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(content, &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_EQ(controller.itemsArray().size(), 1);
    // After the drop the shelf holds an item and stays visible.
    EXPECT_TRUE(controller.isWindowVisible());

    // A drag that leaves without a drop lets the put-off hide happen.
    controller.removeItemsAtIndexes({0}, true);
    controller.actuallyShowWindow();
    QDragEnterEvent again(at, Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(content, &again);
    controller.hideWindowForActiveAppIfNeeded(false);
    EXPECT_TRUE(controller.isWindowVisible());
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(content, &leave);
    // The held-back hide runs after the leave, though not necessarily before sendEvent returns.
    EXPECT_TRUE(TestSupport::waitUntil([&] { return !controller.isWindowVisible(); }));
}

TEST_F(ShelfDragDrop, ForcedHidesWaitForADropInFlight)
{
    defaults().setHotKeyEnabled(true);
    addItem({QStringLiteral("first"), QString(T::NSStringPboardType), "first", {}, {}, {}}, 0);
    HBDockWindowController &controller = shelf();
    ASSERT_TRUE(controller.isWindowVisible());
    // A hot key press hides the shelf as asked by the user, which the later forced hides must
    // respect.
    controller.handleHotKeyEvent();
    ASSERT_EQ(controller.windowState(), HBDockWindowController::HiddenByUser);
    ASSERT_FALSE(controller.isWindowVisible());

    // A detected drag shows the shelf all the same; the drag comes over it.
    controller.actuallyShowWindow();
    controller.showOverlayAnimated(false);
    QWidget *content = controller.contentView();
    const QPoint at(content->width() / 2, 10);
    QMimeData text;
    text.setText(QStringLiteral("late drop"));
    QDragEnterEvent enter(at, Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(content, &enter);
    ASSERT_TRUE(enter.isAccepted());

    // The re-evaluation after the button release, and a hot key press, hide by force: both
    // wait for the drop the source sends later.
    controller.hideWindowForActiveAppIfNeeded(true);
    EXPECT_TRUE(controller.isWindowVisible());
    controller.actuallyHideWindow(true, false);
    EXPECT_TRUE(controller.isWindowVisible());
    QDropEvent drop(at, Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(content, &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_EQ(titles(controller.itemsArray()), (QStringList{"first", "late drop"}));
    // Then the hide the user asked for happens.
    EXPECT_TRUE(TestSupport::waitUntil([&] { return !controller.isWindowVisible(); }));
    EXPECT_EQ(controller.windowState(), HBDockWindowController::HiddenByUser);
}

TEST_F(ShelfDragDrop, HideWaitsNoLongerThanTheGracePeriodForASourceThatVanished)
{
    HBDockWindowController &controller = shelf();
    controller.actuallyShowWindow(); // as drag detection shows an empty shelf
    QWidget *content = controller.contentView();
    QMimeData text;
    text.setText(QStringLiteral("never dropped"));
    QDragEnterEvent enter(
        QPoint(content->width() / 2, 10), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(content, &enter);
    ASSERT_TRUE(enter.isAccepted());

    // The source dies: neither drop nor leave comes.
    controller.hideWindowForActiveAppIfNeeded(true);
    EXPECT_TRUE(controller.isWindowVisible());
    // The source sends neither a drop nor a leave, so only the grace period, in milliseconds, ends
    // the wait. The two extra seconds give the timer room.
    EXPECT_TRUE(TestSupport::waitUntil([&] { return !controller.isWindowVisible(); },
        std::chrono::milliseconds(HBDropHideGate::gracePeriod + 2000)));

    // The lost drag holds up no later hide.
    controller.actuallyShowWindow();
    controller.hideWindowForActiveAppIfNeeded(false);
    EXPECT_FALSE(controller.isWindowVisible());
}

} // namespace
