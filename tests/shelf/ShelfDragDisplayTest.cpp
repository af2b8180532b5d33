// SPDX-License-Identifier: GPL-3.0-or-later
// Drag and drop between the shelf and other programs on a real X server: drops from a Qt
// and a GTK 3 program become items, items dragged out arrive in a Qt program as files and
// text, rows dragged within the shelf are reordered. Gestures are played by xdotool.
// With KELVORA_SHOTS_DIR set, a screenshot of the shelf during a reorder drag is written.
#include "ShelfDragTestSupport.h"
#include "ShelfTestSupport.h"

#include "DragSourceProcess.h"
#include "FileBookmark.h"
#include "HBDirectSave.h"
#include "HBDraggingTableView.h"
#include "HBFileCoordinator.h"
#include "HBFileManager.h"
#include "HBObjectContext.h"
#include "HBObjectStore.h"
#include "HBPanel.h"
#include "HBShelfItemModel.h"
#include "HBUserDefaults.h"
#include "PasteboardFile.h"
#include "PasteboardItem.h"
#include "PasteboardType.h"
#include "PasteboardTypes.h"
#include "PropertyList.h"
#include "ShelfShot.h"
#include "TestSupport.h"
#include "x11/HBDirectSaveFactory.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <cmath>

using namespace ShelfDragTestSupport;
namespace T = PasteboardTypes;

namespace {

// Shorthand for the shared settings object.
HBUserDefaults &defaults()
{
    return HBUserDefaults::standardUserDefaults();
}

/// Press at `from`, move in relative steps of a few tens of points to `to`, pause,
/// optionally press Escape, release; the shelf and a drag it runs go on meanwhile.
bool dragWithPointer(const QPoint &from, const QPoint &to, bool escape = false)
{
    // Builds the xdotool command list for the gesture and plays it; the result is true only if
    // playXdotool reports success.
    return TestSupport::playXdotool(TestSupport::dragGesture(from, to, escape));
}

/// The receiving program (tests/support/QtDropTarget.cpp) as its own process.
class DropTargetProcess
{
public:
    ~DropTargetProcess()
    {
        // The receiving program is killed, with up to 3 s to exit, so it never outlives the test.
        m_process.kill();
        m_process.waitForFinished(3000);
    }

    bool start(const QStringList &options = {})
    {
        // Connected before start, so that no early output is lost; all standard output is
        // collected into m_output.
        QObject::connect(&m_process, &QProcess::readyReadStandardOutput, &m_process,
            [this] { m_output += QString::fromUtf8(m_process.readAllStandardOutput()); });
        // Standard error goes straight to the test's own, so m_output holds only the program's
        // standard output.
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral(KELVORA_QT_DROP_TARGET), options);
        if (!m_process.waitForStarted(10000))
            return false;
        // The first complete line carries the window id.
        if (!TestSupport::waitUntil([this] { return m_output.contains(u'\n'); }, std::chrono::seconds(15)))
            return false;
        // Everything after the first space of the first line is read as the X window id: "x
        // 4194305" gives 4194305, and a rest that is not a number gives 0.
        m_window = m_output.section(u'\n', 0, 0).section(u' ', 1).toULongLong();
        // Ready once X reports a width for that window.
        return TestSupport::waitUntil(
            [this] { return TestSupport::xGeometry(m_window).width() > 0; }, std::chrono::seconds(10));
    }
    // Taken from X, in screen coordinates, for use as the end of a drag.
    QPoint center() const { return TestSupport::xGeometry(m_window).center(); }
    /// The drops received, one JSON object each.
    QList<QJsonObject> drops() const
    {
        QList<QJsonObject> result;
        // Only lines that begin with '{' are parsed, so the first line with the window id is
        // skipped; a line that fails to parse gives an empty object.
        const QStringList lines = m_output.split(u'\n', Qt::SkipEmptyParts);
        for (const QString &line : lines) {
            if (line.startsWith(u'{'))
                result.append(QJsonDocument::fromJson(line.toUtf8()).object());
        }
        return result;
    }

private:
    QProcess m_process;
    QString m_output;
    qulonglong m_window = 0;
};

QByteArray dataOf(const QJsonObject &drop, const QString &format)
{
    // The object "data" maps each format to base64 text; a missing format decodes to an empty
    // array.
    return QByteArray::fromBase64(
        drop.value(QStringLiteral("data")).toObject().value(format).toString().toLatin1());
}

QStringList formatsOf(const QJsonObject &drop)
{
    QStringList formats;
    for (const QJsonValue &value : drop.value(QStringLiteral("formats")).toArray())
        formats.append(value.toString());
    return formats;
}

// Each line of a text/uri-list becomes a local path; trimmed() also removes the '\r' of CRLF line
// ends, blank lines are skipped, and a URI that is not a file gives an empty string.
QStringList filePaths(const QByteArray &uriList)
{
    QStringList paths;
    for (const QByteArray &line : uriList.split('\n')) {
        const QByteArray uri = line.trimmed();
        if (!uri.isEmpty())
            paths.append(QUrl::fromEncoded(uri).toLocalFile());
    }
    return paths;
}

// A 16×16 single-colour picture encoded as PNG in memory.
QByteArray pngBytes()
{
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

class ShelfDrag : public ShelfTest
{
protected:
    void SetUp() override
    {
        // The base class's set-up runs first; the settings below are changed afterwards.
        ShelfTest::SetUp();
        ASSERT_TRUE(TestSupport::onDisplay());
        defaults().setDisableAnimations(true);
        // With stacks off, each dropped file stays an item of its own; DropBecomesItems expects
        // one item per file.
        defaults().setCombineIntoStacks(false);
        // Right middle: clear of the test programs' windows at the left and in the middle.
        defaults().setWindowPosition(4);
    }

    /// The shelf, on screen where X has it.
    HBDockWindowController &shownShelf()
    {
        // X's frame must equal Qt's geometry, so that coordinates worked out in Qt hit the same
        // place on screen.
        HBDockWindowController &controller = shelf();
        EXPECT_TRUE(TestSupport::waitUntil([&] {
            return controller.isWindowVisible()
                && TestSupport::xGeometry(controller.panel()->winId()) == controller.panel()->geometry();
        }));
        return controller;
    }

    /// The centre of a row, in screen coordinates.
    QPoint rowCenter(int row)
    {
        // visualRect is in viewport coordinates, so the viewport maps it to the screen.
        HBDraggingTableView *table = shelf().tableView();
        return table->viewport()->mapToGlobal(table->visualRect(shelf().itemsModel()->index(row)).center());
    }

    QString storageFile(const QString &name, const QByteArray &bytes)
    {
        // Under the home's "Kelvora Files" folder; a name such as "1/note.txt" puts the file in a
        // subfolder. A failed write is recorded and the path is still returned.
        const QString path = TestSupport::home() + QStringLiteral("/Kelvora Files/") + name;
        EXPECT_TRUE(TestSupport::writeFile(path, bytes));
        return path;
    }
};

// ---- Drops from other programs ----

using Toolkit = DragSourceProcess::Toolkit;

struct DropCase
{
    const char *name;
    Toolkit toolkit;
    // The source's first option: "--files", "--text" or, for anything else, "--link".
    QString kind;
    /// Where on the shelf: 0 the row, 1 the options bar below the rows.
    int place;
};

// Used by googletest to print a parameter: only its name.
void PrintTo(const DropCase &c, std::ostream *os)
{
    *os << c.name;
}

class ShelfDropFromProgram : public ShelfDrag, public ::testing::WithParamInterface<DropCase>
{
};

TEST_P(ShelfDropFromProgram, DropBecomesItems)
{
    const DropCase &c = GetParam();
    // One item is already there at order 0, so the dropped items must land after it.
    addItem({QStringLiteral("first"), QString(T::NSStringPboardType), "first", {}, {}, {}}, 0);
    HBDockWindowController &controller = shownShelf();

    QStringList options = {c.kind};
    QStringList files;
    if (c.kind == u"--files") {
        // A name with a space checks that paths survive the URI encoding.
        for (const char *name : {"one.txt", "two words.txt"}) {
            files.append(TestSupport::home() + u"/Documents/" + QString::fromLatin1(name));
            ASSERT_TRUE(TestSupport::writeFile(files.back(), "x"));
        }
        options += files;
    } else if (c.kind == u"--text") {
        options << QStringLiteral("Grüße vom Rand");
    } else {
        // For a link, the address is followed by its title.
        options << QStringLiteral("https://example.org/docs/page.html") << QStringLiteral("The page");
    }
    DragSourceProcess source;
    ASSERT_TRUE(source.start(c.toolkit, options)) << qPrintable(source.error());
    const QRect frame = controller.panel()->geometry();
    // Place 1 is 6 px above the panel's bottom, on the options bar below the rows.
    const QPoint target = c.place == 0 ? rowCenter(0) : QPoint(frame.center().x(), frame.bottom() - 6);
    ASSERT_TRUE(source.dragTo(target));
    // Each file becomes its own item: 1 + 2 = 3 for two files, 1 + 1 = 2 for text or a link.
    const int expected = c.kind == u"--files" ? 3 : 2;
    ASSERT_TRUE(TestSupport::waitUntil([&] { return controller.itemsArray().size() == expected; }))
        << "source said: " << qPrintable(source.output());

    const QList<PasteboardItem *> items = controller.itemsArray();
    // The stored items must match the shown ones, in the same order.
    EXPECT_EQ(HBObjectStore::shared()->defaultContext()->fetchItems(), items);
    if (c.kind == u"--files") {
        EXPECT_EQ(titles(items), (QStringList{"first", "one.txt", "two words.txt"}));
        // A file item's main data is a property list of paths; the first new item holds only the
        // first file.
        EXPECT_EQ(PropertyList::stringArray(items[1]->mainType()->data()), QStringList{files[0]});
    } else if (c.kind == u"--text") {
        EXPECT_EQ(items[1]->mainType()->type(), QString(T::NSStringPboardType));
        EXPECT_EQ(items[1]->mainType()->data(), QStringLiteral("Grüße vom Rand").toUtf8());
    } else {
        // Depending on the source, a link may arrive as either URL type.
        EXPECT_TRUE(items[1]->mainType()->type() == T::WebURLsWithTitlesPboardType
            || items[1]->mainType()->type() == T::NSURLPboardType)
            << qPrintable(items[1]->mainType()->type());
    }
    if (c.toolkit == Toolkit::Qt) {
        // The Qt source reports the operation: the shelf copies.
        EXPECT_TRUE(TestSupport::waitUntil([&] {
            // The Qt source prints "finished" with the action number; 1 is Qt::CopyAction.
            return source.output().contains(QLatin1String("finished 1"));
        })) << qPrintable(source.output());
    }
}

// Each kind is tried once from each toolkit, alternating between a row and the options bar; the
// case name becomes the test's name.
INSTANTIATE_TEST_SUITE_P(Programs, ShelfDropFromProgram,
    ::testing::Values(DropCase{"QtFilesOnTheOptionsBar", Toolkit::Qt, QStringLiteral("--files"), 1},
        DropCase{"GtkFilesOnARow", Toolkit::Gtk, QStringLiteral("--files"), 0},
        DropCase{"QtTextOnARow", Toolkit::Qt, QStringLiteral("--text"), 0},
        DropCase{"GtkTextOnTheOptionsBar", Toolkit::Gtk, QStringLiteral("--text"), 1},
        DropCase{"QtLink", Toolkit::Qt, QStringLiteral("--link"), 0},
        DropCase{"GtkLink", Toolkit::Gtk, QStringLiteral("--link"), 1}),
    [](const ::testing::TestParamInfo<DropCase> &row) { return std::string(row.param.name); });

TEST_F(ShelfDrag, PromisedFileIsPendingUntilTheSourceWritesIt)
{
    // The X Direct Save handler is shared for this test only and cleared at its end.
    const std::unique_ptr<HBDirectSave> directSave = HBDirectSaveFactory::create();
    HBDirectSave::setSharedDirectSave(directSave.get());
    addItem({QStringLiteral("first"), QString(T::NSStringPboardType), "first", {}, {}, {}}, 0);
    HBDockWindowController &controller = shownShelf();
    // An archive manager's promise: the source answers at once and writes a moment later.
    DragSourceProcess source;
    ASSERT_TRUE(source.start(
        Toolkit::Gtk, {QStringLiteral("--xds"), QStringLiteral("IMG_0001.jpg"), QStringLiteral("L3000")}))
        << qPrintable(source.error());
    ASSERT_TRUE(source.dragTo(rowCenter(0)));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return controller.itemsArray().size() == 2; }))
        << "source said: " << qPrintable(source.output());
    // Index 1: the promised item comes after "first".
    PasteboardItem *promised = controller.itemsArray().at(1);
    EXPECT_EQ(promised->title(), QStringLiteral("IMG_0001.jpg"));
    // Before the source has written anything, the item already has its title and shows a pending
    // icon.
    EXPECT_TRUE(promised->iconIsPending());
    EXPECT_EQ(
        controller.itemsModel()->index(1).data(Qt::DisplayRole).toString(), QStringLiteral("IMG_0001.jpg"));
    saveShelfShot(controller.panel(), QStringLiteral("promise-pending.png"));

    // Up to 15 s for the source to write the file and for the item to take it up.
    ASSERT_TRUE(TestSupport::waitUntil(
        [&] { return promised->mainType() && !promised->iconIsPending(); }, std::chrono::seconds(15)))
        << "source said: " << qPrintable(source.output());
    EXPECT_EQ(promised->mainType()->type(), QString(T::NSFilenamesPboardType));
    EXPECT_EQ(promised->files().size(), 1);
    saveShelfShot(controller.panel(), QStringLiteral("promise-filled.png"));
    HBDirectSave::setSharedDirectSave(nullptr);
}

// The archive manager Debian ships: it suggests a placeholder name by X Direct Save and
// writes the member under its own name. The item is the member, and it survives a restart
// (whose clean-up removes files that no item names).
TEST_F(ShelfDrag, AMemberDraggedOutOfXarchiverIsKeptUnderItsOwnName)
{
    const QString xarchiver = QStandardPaths::findExecutable(QStringLiteral("xarchiver"));
    if (xarchiver.isEmpty())
        GTEST_SKIP() << "xarchiver is not installed (scripts/install-deps.sh installs it)";
    // zip builds the archive, and the loose file is then removed, so the only copy of the content
    // is inside the archive.
    const QString zip = QStandardPaths::findExecutable(QStringLiteral("zip"));
    ASSERT_FALSE(zip.isEmpty());
    const QString folder = TestSupport::home() + QStringLiteral("/archive");
    const QByteArray content = "hello from inside the zip\n";
    ASSERT_TRUE(TestSupport::writeFile(folder + QStringLiteral("/readme-in-zip.txt"), content));
    QProcess zipping;
    zipping.setWorkingDirectory(folder);
    zipping.start(
        zip, {QStringLiteral("-q"), QStringLiteral("test.zip"), QStringLiteral("readme-in-zip.txt")});
    ASSERT_TRUE(zipping.waitForFinished(10000) && zipping.exitCode() == 0);
    ASSERT_TRUE(QFile::remove(folder + QStringLiteral("/readme-in-zip.txt")));

    const std::unique_ptr<HBDirectSave> directSave = HBDirectSaveFactory::create();
    HBDirectSave::setSharedDirectSave(directSave.get());
    addItem({QStringLiteral("first"), QString(T::NSStringPboardType), "first", {}, {}, {}}, 0);
    HBDockWindowController &controller = shownShelf();

    QProcess archiveManager;
    archiveManager.setProcessChannelMode(QProcess::ForwardedChannels);
    archiveManager.start(xarchiver, {folder + QStringLiteral("/test.zip")});
    ASSERT_TRUE(archiveManager.waitForStarted(10000));
    // Its window, once mapped: the title names the archive.
    QString window;
    // The window is looked for again and again until a visible one whose name starts with
    // "test.zip" turns up; the first id that xdotool prints is taken.
    ASSERT_TRUE(TestSupport::waitUntil(
        [&] {
            QProcess search;
            search.start(QStringLiteral("xdotool"),
                {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                    QStringLiteral("^test\\.zip")});
            search.waitForFinished(5000);
            window = QString::fromLocal8Bit(search.readAllStandardOutput()).section(u'\n', 0, 0).trimmed();
            return !window.isEmpty();
        },
        std::chrono::seconds(15)));
    // Placed where the drag has room, at its own default size: the member is the first row
    // of the file list, right of the archive tree, below the menus, tool bar, location
    // bar and column headings.
    ASSERT_TRUE(TestSupport::playXdotool({QStringLiteral("windowmove"), window, QStringLiteral("40"),
        QStringLiteral("40"), QStringLiteral("sleep"), QStringLiteral("0.5")}));
    QRect frame;
    // Waits until X reports the window near the top-left corner it was moved to.
    ASSERT_TRUE(TestSupport::waitUntil([&] {
        frame = TestSupport::xGeometry(window.toULongLong());
        return frame.isValid() && frame.left() < 120 && frame.top() < 120;
    }));
    // A fixed offset from the window's corner to the first member row, valid only for the default
    // layout described above.
    const QPoint member = frame.topLeft() + QPoint(284, 152);
    ASSERT_TRUE(TestSupport::playXdotool(TestSupport::dragGesture(member, rowCenter(0))));

    ASSERT_TRUE(
        TestSupport::waitUntil([&] { return controller.itemsArray().size() == 2; }, std::chrono::seconds(15)))
        << "no drop from xarchiver";
    PasteboardItem *promised = controller.itemsArray().at(1);
    // Up to 20 s for xarchiver to extract the member and for the item to pick up the file.
    ASSERT_TRUE(TestSupport::waitUntil(
        [&] { return promised->mainType() && !promised->iconIsPending(); }, std::chrono::seconds(20)));
    EXPECT_EQ(promised->title(), QStringLiteral("readme-in-zip.txt"));
    ASSERT_EQ(promised->files().size(), 1);
    const QString kept = promised->files().first()->path();
    // The file is kept under the member's name, not under the suggested placeholder.
    EXPECT_EQ(QFileInfo(kept).fileName(), QStringLiteral("readme-in-zip.txt"));
    EXPECT_EQ(TestSupport::readFile(kept), content);
    HBDirectSave::setSharedDirectSave(nullptr);
    archiveManager.terminate();
    archiveManager.waitForFinished(5000);

    // A restart, with its clean-up of the storage folder.
    m_controller.reset();
    HBObjectStore::shared()->close();
    ASSERT_TRUE(HBObjectStore::shared()->setup());
    bool cleanedUp = false;
    HBFileManager::sharedManager().cleanup([&cleanedUp] { cleanedUp = true; });
    ASSERT_TRUE(TestSupport::waitUntil([&cleanedUp] { return cleanedUp; }));
    const QList<PasteboardItem *> items = HBObjectStore::shared()->defaultContext()->fetchItems();
    // Both items survive, and the member still points at the same path with the same content.
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items.at(1)->title(), QStringLiteral("readme-in-zip.txt"));
    ASSERT_EQ(items.at(1)->files().size(), 1);
    EXPECT_EQ(items.at(1)->files().first()->path(), kept);
    EXPECT_EQ(TestSupport::readFile(kept), content) << "the member is still there after the restart";
}

// ---- Drags out to other programs ----

TEST_F(ShelfDrag, ItemsDraggedOutArriveAsFilesAndTextButNeverPictures)
{
    const QString note = storageFile(QStringLiteral("1/note.txt"), "hello from the shelf");
    const QString photo = storageFile(QStringLiteral("2/photo.png"), pngBytes());
    // Besides its file, the text item carries a plain-text type; the picture item carries TIFF and
    // PNG types, which must not go out.
    ItemRecipe text{QStringLiteral("note.txt"), QString(T::NSFilenamesPboardType), {}, {note},
        {{T::NSStringPboardType, "hello from the shelf"}}, {{note, true}}};
    ItemRecipe picture{QStringLiteral("photo.png"), QString(T::NSFilenamesPboardType), {}, {photo},
        {{T::NSTIFFPboardType, pngBytes()}, {QStringLiteral("image/png"), pngBytes()}}, {{photo, true}}};
    addItem(text, 0);
    addItem(picture, 1);
    // A third item names the same file again; the uri-list below must still list it only once.
    addItem(fileItem(note), 2); // names the same file again
    // Kept off, so that all three items are still there after the drop.
    defaults().setRemoveAfterDrag(false);
    HBDockWindowController &controller = shownShelf();
    DropTargetProcess target;
    ASSERT_TRUE(target.start());

    for (int row = 0; row < 3; ++row)
        controller.tableView()->selectionModel()->select(
            controller.itemsModel()->index(row), QItemSelectionModel::Select);
    // All three rows are selected, so a drag started on row 1 carries all of them.
    ASSERT_TRUE(dragWithPointer(rowCenter(1), target.center()));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !target.drops().isEmpty(); }));

    const QJsonObject drop = target.drops().first();
    const QStringList formats = formatsOf(drop);
    // Two paths in row order, with the note's duplicate left out.
    EXPECT_EQ(filePaths(dataOf(drop, QStringLiteral("text/uri-list"))), (QStringList{note, photo}));
    EXPECT_EQ(dataOf(drop, QStringLiteral("text/plain")), "hello from the shelf");
    // No image format and no promise format may be offered.
    for (const QString &format : formats) {
        EXPECT_FALSE(format.startsWith(QLatin1String("image/"))) << qPrintable(format);
        EXPECT_FALSE(format.contains(QLatin1String("promise"), Qt::CaseInsensitive)) << qPrintable(format);
    }
    EXPECT_EQ(drop.value(QStringLiteral("action")).toInt(), int(Qt::CopyAction));
    EXPECT_EQ(controller.itemsArray().size(), 3) << "removeAfterDrag is off";
}

TEST_F(ShelfDrag, LinkDraggedOutAfterItsFileWasWrittenGoesOutAsItsAddress)
{
    // A link as a browser offers it; the file manager writes its file first.
    const QString address = QStringLiteral("https://example.org/docs/page.html?q=1");
    // The browser's form: a property list of [[address], [title]].
    const QByteArray withTitles
        = PropertyList::toXml(QVariantList{QVariantList{address}, QVariantList{QStringLiteral("The page")}});
    PasteboardItem *link
        = addItem({QStringLiteral("The page"), QString(T::WebURLsWithTitlesPboardType), withTitles, {},
                      {{T::WebURLsWithTitlesPboardType, withTitles},
                          {T::NSURLPboardType, PropertyList::xmlStringArray({address})},
                          {T::NSStringPboardType, address.toUtf8()}},
                      {}},
            0);
    bool written = false;
    // A file is written for the link before the drag; the callback signals that it is done.
    HBFileManager::sharedManager().makeFileForItemIfNeeded(link, nullptr, [&written] { written = true; });
    ASSERT_TRUE(TestSupport::waitUntil([&] { return written; }));
    ASSERT_EQ(link->files().size(), 1);
    const QString file = link->files().first()->path();
    ASSERT_TRUE(QFile::exists(file));

    defaults().setRemoveAfterDrag(false);
    HBDockWindowController &controller = shownShelf();
    DropTargetProcess target;
    ASSERT_TRUE(target.start());
    ASSERT_TRUE(dragWithPointer(rowCenter(0), target.center()));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !target.drops().isEmpty(); }));

    const QJsonObject drop = target.drops().first();
    const QStringList formats = formatsOf(drop);
    // Although a file exists, the drop must offer the address: as the first line of _NETSCAPE_URL
    // and as plain text, while the uri-list names the file.
    EXPECT_TRUE(formats.contains(QStringLiteral("_NETSCAPE_URL"))) << qPrintable(formats.join(u' '));
    EXPECT_EQ(QString::fromUtf8(dataOf(drop, QStringLiteral("_NETSCAPE_URL"))).section(u'\n', 0, 0), address);
    EXPECT_EQ(QString::fromUtf8(dataOf(drop, QStringLiteral("text/plain"))), address);
    EXPECT_EQ(filePaths(dataOf(drop, QStringLiteral("text/uri-list"))), QStringList{file});
    EXPECT_EQ(controller.itemsArray().size(), 1);
}

TEST_F(ShelfDrag, ARowWhoseFileIsGoneIsDimmed)
{
    const QString kept = TestSupport::home() + QStringLiteral("/Documents/kept.txt");
    const QString gone = TestSupport::home() + QStringLiteral("/Documents/gone.txt");
    ASSERT_TRUE(TestSupport::writeFile(kept, "kept"));
    ASSERT_TRUE(TestSupport::writeFile(gone, "gone"));
    addItem(fileItem(kept), 0);
    PasteboardItem *goneItem = addItem(fileItem(gone), 1);
    HBDockWindowController &controller = shownShelf();
    // Watches the items' files, so that a deletion is noticed without anyone asking for the file.
    HBFileCoordinator::shared().start();
    ASSERT_FALSE(goneItem->hasMissingFile());

    // Deleted while the shelf shows it: its row dims without anyone asking for the file.
    ASSERT_TRUE(QFile::remove(gone));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return goneItem->hasMissingFile(); }));
    QCoreApplication::processEvents();
    // Painted at once, so the screenshot already shows the dimmed row.
    controller.panel()->repaint();
    saveShelfShot(controller.panel(), QStringLiteral("shelf-gone-file.png"));

    // The dimmed row is drawn paler than the other one.
    const QImage rows = controller.tableView()->viewport()->grab().toImage();
    // Sums each pixel's grey distance from the row's top-left pixel, which is taken as the
    // background; a paler row contrasts less and so sums lower.
    const auto ink = [&rows](const QRect &area) {
        qint64 sum = 0;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x)
                sum += qAbs(qGray(rows.pixel(x, y)) - qGray(rows.pixel(area.left(), area.top())));
        }
        return sum;
    };
    const QRect keptRow = controller.tableView()->visualRect(controller.itemsModel()->index(0));
    const QRect goneRow = controller.tableView()->visualRect(controller.itemsModel()->index(1));
    EXPECT_LT(ink(goneRow), ink(keptRow));
}

enum class Ending { InAnotherProgram, OverTheShelf, Escape, Refused };

struct EndingCase
{
    const char *name;
    Ending ending;
    /// The rows afterwards.
    QStringList titles;
};

void PrintTo(const EndingCase &c, std::ostream *os)
{
    *os << c.name;
}

class ShelfDragEnding : public ShelfDrag, public ::testing::WithParamInterface<EndingCase>
{
};

TEST_P(ShelfDragEnding, RemoveAfterDragRemovesOnlyItemsTakenElsewhere)
{
    const EndingCase &c = GetParam();
    defaults().setRemoveAfterDrag(true);
    const QString clip = storageFile(QStringLiteral("3/clip.txt"), "clip");
    // The item taken elsewhere is a file in the storage folder, so the test can check below that
    // removing the item leaves the file on disk.
    addItem(fileItem(clip, true), 0);
    addItem({QStringLiteral("stays"), QString(T::NSStringPboardType), "stays", {}, {}, {}}, 1);
    HBDockWindowController &controller = shownShelf();
    DropTargetProcess target;
    // In the Refused case the receiving program refuses the drop.
    ASSERT_TRUE(
        target.start(c.ending == Ending::Refused ? QStringList{QStringLiteral("--refuse")} : QStringList{}));

    const QRect frame = controller.panel()->geometry();
    // Over the shelf means 6 px above its bottom, below the rows; every other ending goes to the
    // target, and Escape cancels there.
    const QPoint end
        = c.ending == Ending::OverTheShelf ? QPoint(frame.center().x(), frame.bottom() - 6) : target.center();
    ASSERT_TRUE(dragWithPointer(rowCenter(0), end, c.ending == Ending::Escape));
    // Only a drop that was taken produces output from the target.
    if (c.ending == Ending::InAnotherProgram) {
        ASSERT_TRUE(TestSupport::waitUntil([&] { return !target.drops().isEmpty(); }));
    }
    // The drag's end is handled when exec() returns, in this process; the pointer's last
    // events may still be queued when xdotool is done.
    QCoreApplication::processEvents();
    // The result is not checked: if the wait runs out, the assertions below report what is wrong.
    TestSupport::waitUntil([&] {
        return controller.draggingIndexes().isEmpty() && titles(controller.itemsArray()) == c.titles;
    });
    ASSERT_TRUE(controller.draggingIndexes().isEmpty()) << "the drag has ended";

    EXPECT_EQ(titles(controller.itemsArray()), c.titles);
    EXPECT_EQ(titles(HBObjectStore::shared()->defaultContext()->fetchItems()), c.titles);
    EXPECT_TRUE(QFile::exists(clip)) << "files stay on disk";
    // When the drag was cancelled, refused or ended on the shelf, the target must have received
    // nothing.
    if (c.ending != Ending::InAnotherProgram) {
        EXPECT_TRUE(target.drops().isEmpty());
    }
}

// Only a drop in another program removes the item; dropped below its own shelf's rows, it moves to
// the end instead.
INSTANTIATE_TEST_SUITE_P(Endings, ShelfDragEnding,
    ::testing::Values(EndingCase{"InAnotherProgram", Ending::InAnotherProgram, {"stays"}},
        // Dropped below the rows of its own shelf: moved to the end, not removed.
        EndingCase{"OverTheShelf", Ending::OverTheShelf, {"stays", "clip.txt"}},
        EndingCase{"Escape", Ending::Escape, {"clip.txt", "stays"}},
        EndingCase{"Refused", Ending::Refused, {"clip.txt", "stays"}}),
    [](const ::testing::TestParamInfo<EndingCase> &row) { return std::string(row.param.name); });

// ---- Reordering ----

TEST_F(ShelfDrag, RowsDraggedWithinTheShelfAreReorderedWithAnInsertionLine)
{
    int order = 0;
    // A to E get orders 0 to 4.
    for (const char *title : {"A", "B", "C", "D", "E"})
        addItem({QString::fromLatin1(title) + QStringLiteral(".txt"), QString(T::NSStringPboardType), title,
                    {}, {}, {}},
            order++);
    HBDockWindowController &controller = shownShelf();
    QItemSelectionModel *selection = controller.tableView()->selectionModel();
    // B and D are selected, so a drag started on D carries both.
    selection->select(controller.itemsModel()->index(1), QItemSelectionModel::ClearAndSelect);
    selection->select(controller.itemsModel()->index(3), QItemSelectionModel::Select);

    // While the pointer rests over the shelf, the line shows where the rows will go.
    int lineSeen = -1;
    QTimer watch;
    watch.setInterval(50);
    // Every 50 ms: the first row the line shows is recorded and photographed once; later ticks do
    // nothing.
    QObject::connect(&watch, &QTimer::timeout, &watch, [&] {
        const int row = controller.tableView()->dropIndicatorRow();
        if (row < 0 || lineSeen >= 0)
            return;
        lineSeen = row;
        saveShelfShot(controller.panel(), QStringLiteral("shelf-reorder-drag.png"));
    });
    watch.start();

    // Between D and E: the upper part of E's row.
    const QRect rowE = controller.tableView()->visualRect(controller.itemsModel()->index(4));
    // 6 px below the top of E's row, in its upper part, which means before E.
    const QPoint target
        = controller.tableView()->viewport()->mapToGlobal(rowE.topLeft() + QPoint(rowE.width() / 2, 6));
    ASSERT_TRUE(dragWithPointer(rowCenter(3), target));
    // The move is done once A is followed by C.
    ASSERT_TRUE(TestSupport::waitUntil([&] {
        return titles(controller.itemsArray()).first() == u"A.txt"
            && titles(controller.itemsArray()).at(1) == u"C.txt";
    }));
    watch.stop();

    EXPECT_EQ(lineSeen, 4);
    // The line is gone after the drop.
    EXPECT_EQ(controller.tableView()->dropIndicatorRow(), -1);
    // B and D keep their order and go together before E.
    EXPECT_EQ(titles(controller.itemsArray()), (QStringList{"A.txt", "C.txt", "B.txt", "D.txt", "E.txt"}));
    const QList<PasteboardItem *> stored = HBObjectStore::shared()->defaultContext()->fetchItems();
    EXPECT_EQ(stored, controller.itemsArray());
    // The stored order field is renumbered 0 to 4 to match the rows.
    for (int i = 0; i < stored.size(); ++i)
        EXPECT_EQ(stored[i]->order(), i);
}

TEST_F(ShelfDrag, ReorderEndingAsThePointerMovesOnRemovesNothing)
{
    // Removal after a drag is on; a reorder within the shelf must still remove nothing.
    defaults().setRemoveAfterDrag(true);
    int order = 0;
    for (const char *title : {"A", "B", "C", "D", "E"})
        addItem({QString::fromLatin1(title) + QStringLiteral(".txt"), QString(T::NSStringPboardType), title,
                    {}, {}, {}},
            order++);
    HBDockWindowController &controller = shownShelf();
    const QRect rowE = controller.tableView()->visualRect(controller.itemsModel()->index(4));
    const QPoint target
        = controller.tableView()->viewport()->mapToGlobal(rowE.topLeft() + QPoint(rowE.width() / 2, 6));

    // B goes before E, and while the drop is taken the pointer already moves on past the
    // shelf's inner edge (warped there from inside the drop, so that it is outside whenever
    // the drag's end looks).
    const QRect frame = controller.panel()->frameGeometry();
    // The inner edge faces the screen's middle: a shelf on the right is passed 200 px to its left,
    // one on the left 200 px to its right.
    const bool onRight = frame.center().x() > screenArea().center().x();
    const QPoint beyond(onRight ? frame.left() - 200 : frame.right() + 200, target.y());
    // Runs when the model applies the move, which happens inside the drop, so the pointer is
    // already outside the shelf when the drag's end is handled.
    QObject::connect(controller.itemsModel(), &QAbstractItemModel::rowsMoved, controller.itemsModel(),
        [beyond] { QCursor::setPos(beyond); });
    // Only B is dragged, with nothing selected before, so B alone goes before E.
    const QStringList gesture = TestSupport::dragGesture(rowCenter(1), target);
    ASSERT_TRUE(TestSupport::playXdotool(gesture));
    EXPECT_TRUE(TestSupport::waitUntil([&] {
        return titles(controller.itemsArray()) == QStringList{"A.txt", "C.txt", "D.txt", "B.txt", "E.txt"};
    })) << qPrintable(titles(controller.itemsArray()).join(u','));
    EXPECT_EQ(HBObjectStore::shared()->defaultContext()->fetchItems(), controller.itemsArray());
    EXPECT_TRUE(controller.draggingIndexes().isEmpty()) << "the drag is over";
}

} // namespace
