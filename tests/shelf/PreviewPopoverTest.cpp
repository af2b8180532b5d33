// SPDX-License-Identifier: GPL-3.0-or-later
// The preview popover: where it opens, which view each kind of file gets, what closes it;
// and the list's row animations. On the offscreen platform.
#include "ShelfTestSupport.h"

#include "FileBookmark.h"
#include "HBDraggingTableView.h"
#include "HBFakeInputMonitor.h"
#include "HBMimePasteboard.h"
#include "HBObjectContext.h"
#include "HBObjectStore.h"
#include "HBPanel.h"
#include "HBPreviewContent.h"
#include "HBPreviewPopover.h"
#include "HBRowAnimator.h"
#include "HBShelfItemModel.h"
#include "HBUserDefaults.h"
#include "PasteboardFile.h"
#include "PasteboardItem.h"

#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QPainter>
#include <QPdfWriter>
#include <QPlainTextEdit>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>

namespace {

using Kind = HBPreviewContent::Kind;

HBUserDefaults &defaults()
{
    return HBUserDefaults::standardUserDefaults();
}

// The ASSERT returns only from this helper, so a failed open skips the write and the calling test
// goes on to fail on the file's content.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

/// A PDF of `pages` pages, each with its number written large.
void writePdf(const QString &path, int pages)
{
    QPdfWriter writer(path);
    // At 72 dpi one device unit is one point, so the 400×400 text box is a fixed part of the page.
    writer.setResolution(72);
    QPainter painter(&writer);
    QFont font = painter.font();
    font.setPointSize(48);
    painter.setFont(font);
    for (int page = 1; page <= pages; ++page) {
        if (page > 1)
            writer.newPage();
        painter.drawText(QRect(0, 0, 400, 400), Qt::AlignCenter, QStringLiteral("Page %1").arg(page));
    }
}

} // namespace

// ---- Where the popover opens ----

TEST(HBPreviewPopoverGeometry, OpensBesideTheRowOnTheScreensSideAndStaysOnTheScreen)
{
    // Traced for the first case: the row's centre is y = 400 + 30 = 430, so a 300-high popover
    // centred on it starts at 430 − 150 = 280. Its x is the row's x + width (120) plus rowGap. At
    // the right edge the popover ends rowGap before the row's x, so it starts at 1800 − rowGap −
    // 400.
    const QRect screen(0, 0, 1920, 1080);
    const QSize size(400, 300);
    struct Case
    {
        const char *name;
        QRect row;
        bool leftEdge;
        QRect expected;
    };
    const Case cases[] = {
        {"left edge: right of the row, centred on it", {0, 400, 120, 60}, true,
            {120 + HBPreviewPopover::rowGap, 280, 400, 300}},
        {"right edge: left of the row", {1800, 400, 120, 60}, false,
            {1800 - HBPreviewPopover::rowGap - 400, 280, 400, 300}},
        {"a row at the top keeps the popover on the screen", {0, 0, 120, 60}, true,
            {120 + HBPreviewPopover::rowGap, 0, 400, 300}},
        {"a row at the bottom too", {1800, 1040, 120, 40}, false,
            {1800 - HBPreviewPopover::rowGap - 400, 780, 400, 300}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(HBPreviewPopover::frameBesideRow(c.row, size, c.leftEdge, screen), c.expected) << c.name;
    }
}

// ---- Which view a file gets ----

class PreviewContentTest : public ::testing::Test
{
protected:
    // Every case writes into this temporary folder, which is removed along with the fixture.
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    QString path(const QString &name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
};

TEST_F(PreviewContentTest, EachKindOfFileGetsItsView)
{
    QImage picture(640, 480, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    ASSERT_TRUE(picture.save(path(QStringLiteral("photo.jpg"))));
    writeFile(path(QStringLiteral("notes.txt")), "Some notes\n");
    writeFile(path(QStringLiteral("main.cpp")), "int main() { return 0; }\n");
    writeFile(path(QStringLiteral("data.json")), "{\"a\": 1}\n");
    writePdf(path(QStringLiteral("paper.pdf")), 1);
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("folder")));
    // Named like an archive but holding only a short header and zeros; the test expects it to get
    // the generic file view, like the unknown bytes below.
    writeFile(path(QStringLiteral("archive.zip")), QByteArray("PK\x03\x04", 4) + QByteArray(200, '\0'));
    // Bytes of no kind the preview knows.
    writeFile(path(QStringLiteral("blob.bin")), QByteArray(64, '\x01'));

    struct Case
    {
        const char *file;
        Kind kind;
        const char *view;
    };
    const Case cases[] = {
        {"photo.jpg", Kind::Picture, "picturePreview"},
        {"notes.txt", Kind::Text, "textPreview"},
        {"main.cpp", Kind::Text, "textPreview"},
        {"data.json", Kind::Text, "textPreview"},
        {"paper.pdf", Kind::Pdf, "pdfPreview"},
        {"folder", Kind::Folder, "folderPreview"},
        {"archive.zip", Kind::Other, "filePreview"},
        {"blob.bin", Kind::Other, "filePreview"},
        {"gone.txt", Kind::Missing, "missingPreview"},
    };
    for (const Case &c : cases) {
        const QString file = path(QString::fromLatin1(c.file));
        EXPECT_EQ(HBPreviewContent::kindOf(file), c.kind) << c.file;
        // The view is made from the expected kind, not the detected one, so a wrong kind fails
        // only the check above. Each view is told apart by its objectName.
        std::unique_ptr<QWidget> view(HBPreviewContent::makeView(file, c.kind, QSize(300, 200)));
        EXPECT_EQ(view->objectName(), QString::fromLatin1(c.view)) << c.file;
    }
    // An empty path counts as missing rather than as some file.
    EXPECT_EQ(HBPreviewContent::kindOf(QString()), Kind::Missing);
}

TEST_F(PreviewContentTest, LargePicturesAreDecodedAtTheShownSize)
{
    QImage picture(3000, 2000, QImage::Format_RGB32);
    picture.fill(Qt::darkRed);
    ASSERT_TRUE(picture.save(path(QStringLiteral("large.jpg"))));
    ASSERT_TRUE(picture.copy(0, 0, 200, 100).save(path(QStringLiteral("small.png"))));

    // The picture is 3000×2000 fitted into 300×300 with its aspect ratio kept: scale 0.1 gives
    // 300×200.
    EXPECT_EQ(HBPreviewPictureView::decode(path(QStringLiteral("large.jpg")), QSize(300, 300)).size(),
        QSize(300, 200));
    // Never enlarged.
    EXPECT_EQ(HBPreviewPictureView::decode(path(QStringLiteral("small.png")), QSize(300, 300)).size(),
        QSize(200, 100));
    // A damaged picture decodes to nothing, and its view says so instead of staying blank.
    writeFile(path(QStringLiteral("broken.png")), QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(40, 'x'));
    // The view decodes in the background, so isLoaded is waited on before the result is read. A
    // null image is the decode failure the view then reports.
    HBPreviewPictureView broken(path(QStringLiteral("broken.png")), QSize(300, 200));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return broken.isLoaded(); }));
    EXPECT_TRUE(broken.image().isNull());

    HBPreviewPictureView view(path(QStringLiteral("large.jpg")), QSize(300, 200));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return view.isLoaded(); }));
    // 3000×2000 fitted into the view's 300×200 is exactly 300×200.
    EXPECT_EQ(view.image().size(), QSize(300, 200));
}

TEST_F(PreviewContentTest, TextFoldersAndPdfsShowTheirContent)
{
    // Text beyond the limit is cut, and the view says so.
    QByteArray longText(HBPreviewContent::textLimit + 100, 'a');
    writeFile(path(QStringLiteral("long.txt")), longText);
    std::unique_ptr<QWidget> text(
        HBPreviewContent::makeView(path(QStringLiteral("long.txt")), Kind::Text, {300, 200}));
    const QString shown = qobject_cast<QPlainTextEdit *>(text.get())->toPlainText();
    // The start of the file is kept, and fewer 'a's appear than were written, which shows the cut.
    // The word "first" is expected in the note telling the user about it.
    EXPECT_TRUE(shown.startsWith(QString(100, u'a')));
    EXPECT_LT(shown.count(u'a'), longText.size());
    EXPECT_TRUE(shown.contains(QStringLiteral("first"))) << "the cut is not told";

    // Folders list their entries, folders first, letter case ignored.
    const QString folder = path(QStringLiteral("folder"));
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/zeta")));
    writeFile(folder + QStringLiteral("/b.txt"), "b");
    writeFile(folder + QStringLiteral("/A.txt"), "a");
    std::unique_ptr<QWidget> listing(HBPreviewContent::makeView(folder, Kind::Folder, {300, 200}));
    const auto *entries = listing->findChild<QListWidget *>(QStringLiteral("folderEntries"));
    ASSERT_TRUE(entries);
    ASSERT_EQ(entries->count(), 3);
    // "zeta" sorts after both file names by letter, so seeing it first shows that folders are
    // listed before files.
    EXPECT_EQ(entries->item(0)->text(), QStringLiteral("zeta"));
    EXPECT_EQ(entries->item(1)->text(), QStringLiteral("A.txt"));
    EXPECT_EQ(entries->item(2)->text(), QStringLiteral("b.txt"));
    // The popover's title names the folder; the listing says what it holds, not the name again.
    QStringList texts;
    for (const QLabel *label : listing->findChildren<QLabel *>())
        texts << label->text();
    // Exactly one label, so the listing does not also show the folder's name.
    EXPECT_EQ(texts, QStringList{QStringLiteral("3 items")});

    // Every page of a PDF, one below the other.
    writePdf(path(QStringLiteral("three.pdf")), 3);
    HBPreviewPdfView pdf(path(QStringLiteral("three.pdf")), QSize(300, 400));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return pdf.isFinished(); }));
    // pageCount is what the document holds and renderedPages is what was drawn, so both being 3
    // means no page was skipped.
    EXPECT_EQ(pdf.pageCount(), 3);
    EXPECT_EQ(pdf.renderedPages(), 3);

    // A file that is not a PDF after all tells the user.
    writeFile(path(QStringLiteral("fake.pdf")), "not a pdf");
    HBPreviewPdfView fake(path(QStringLiteral("fake.pdf")), QSize(300, 400));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return fake.isFinished(); }));
    EXPECT_EQ(fake.renderedPages(), 0);
    // The error label sits inside the view's inner widget, so it is searched for there and
    // compared with the shared unreadableText string.
    const QList<QLabel *> labels = fake.widget()->findChildren<QLabel *>();
    EXPECT_TRUE(std::any_of(labels.cbegin(), labels.cend(),
        [](const QLabel *label) { return label->text() == HBPreviewContent::unreadableText(); }));
}

// ---- The popover on the shelf ----

class PreviewPopoverTest : public ShelfTest
{
protected:
    // The fake monitor is installed as the shared one so that tests can post input "from other
    // applications". Every test starts with animations off and the shelf at position 0, the left
    // edge.
    void SetUp() override
    {
        ShelfTest::SetUp();
        ASSERT_TRUE(m_dir.isValid());
        HBInputMonitor::setSharedMonitor(&m_monitor);
        defaults().setDisableAnimations(true);
        defaults().setWindowPosition(0);
    }
    void TearDown() override
    {
        // The shared monitor is cleared only after the base teardown, so the shelf still sees it
        // while it is torn down; the member itself is destroyed after this.
        ShelfTest::TearDown();
        HBInputMonitor::setSharedMonitor(nullptr);
    }

    /// A saved item holding the files `names` (made in the test's folder), the user's own
    /// (found by bookmark) unless `removable`.
    PasteboardItem *addFileItem(const QStringList &names, bool removable = true)
    {
        HBObjectContext *context = HBObjectStore::shared()->defaultContext();
        PasteboardItem *item = PasteboardItem::create(context);
        item->setTitle(names.value(0));
        item->setOrder(m_nextOrder++);
        for (const QString &name : names) {
            const QString file = m_dir.filePath(name);
            writeFile(file, "text of " + name.toUtf8());
            PasteboardFile *record = PasteboardFile::create(context);
            record->setPath(file);
            record->setIsRemovable(removable);
            if (!removable)
                record->setBookmarkData(FileBookmark::create(file));
            item->addFilesObject(record);
        }
        context->saveAndWait();
        return item;
    }
    /// The shelf, shown with its list, and the popover for `row`.
    HBPreviewPopover *preview(int row)
    {
        HBDockWindowController &controller = shelf();
        controller.fullReload();
        controller.quickLookRow(row);
        return controller.previewPopover();
    }

    QTemporaryDir m_dir;
    HBFakeInputMonitor m_monitor;
};

TEST_F(PreviewPopoverTest, OpensRightOfTheRowAtTheLeftEdgeAndLeftOfItAtTheRightEdge)
{
    addFileItem({QStringLiteral("a.txt")});
    addFileItem({QStringLiteral("b.txt")});
    // Every position 0–5; the same split at 3 decides which side of the shelf the popover must be
    // on.
    for (const qint64 position : {0, 1, 2, 3, 4, 5}) {
        defaults().setWindowPosition(position);
        HBPreviewPopover *popover = preview(1);
        ASSERT_TRUE(popover && popover->isShown()) << position;
        const QRect shelfFrame = shelf().panel()->frameGeometry();
        if (position < 3)
            EXPECT_GT(popover->geometry().left(), shelfFrame.right()) << position;
        else
            EXPECT_LT(popover->geometry().right(), shelfFrame.left()) << position;
        // Beside the row it shows, as far as the screen allows.
        const QRect row = shelf().tableView()->visualRect(shelf().itemsModel()->index(1));
        // The row's centre is mapped from viewport to screen coordinates, so it can be compared
        // with the popover's global geometry.
        const int rowCentre = shelf().tableView()->viewport()->mapToGlobal(row.center()).y();
        EXPECT_TRUE(popover->geometry().top() <= rowCentre && rowCentre <= popover->geometry().bottom())
            << position;
        // Row 1 is b.txt because items are ordered by m_nextOrder as they are added.
        EXPECT_EQ(popover->path(), m_dir.filePath(QStringLiteral("b.txt")));
        EXPECT_EQ(popover->contentKind(), Kind::Text);
        shelf().closePreviewPopover();
    }
}

TEST_F(PreviewPopoverTest, ShowsOnlyItemsWithOneFileAndFindsTheUsersFileByItsBookmark)
{
    addFileItem({QStringLiteral("one.txt"), QStringLiteral("two.txt")});
    addItems(1); // no file
    addFileItem({QStringLiteral("mine.txt")}, false);
    HBDockWindowController &controller = shelf();
    controller.fullReload();

    // Row 0 holds two files and row 1 none; 7 is past the end and −1 before the start, so none of
    // them may open the popover.
    for (const int row : {0, 1, 7, -1}) {
        controller.quickLookRow(row);
        EXPECT_FALSE(controller.isPreviewPopoverShown()) << row;
    }
    // Nothing selected: nothing to show.
    controller.quickLook();
    EXPECT_FALSE(controller.isPreviewPopoverShown());

    // The user renamed the file since it was added.
    const QString renamed = m_dir.filePath(QStringLiteral("renamed.txt"));
    // Renamed on disk while the stored path still names mine.txt, so only the bookmark can lead to
    // the new name.
    ASSERT_TRUE(QFile::rename(m_dir.filePath(QStringLiteral("mine.txt")), renamed));
    controller.tableView()->selectionModel()->select(
        controller.itemsModel()->index(2), QItemSelectionModel::ClearAndSelect);
    controller.quickLook();
    ASSERT_TRUE(controller.isPreviewPopoverShown());
    // previewURL is the path that was resolved, not the stored one.
    EXPECT_EQ(controller.previewURL(), renamed);
    EXPECT_EQ(controller.previewPopover()->contentKind(), Kind::Text);

    // Gone altogether: the popover says the file can't be found.
    ASSERT_TRUE(QFile::remove(renamed));
    // With the file deleted, the popover still opens for the row and shows the missing view
    // instead of refusing.
    controller.quickLookRow(2);
    ASSERT_TRUE(controller.isPreviewPopoverShown());
    EXPECT_EQ(controller.previewPopover()->contentKind(), Kind::Missing);
    EXPECT_EQ(controller.previewPopover()->contentView()->objectName(), QStringLiteral("missingPreview"));
}

TEST_F(PreviewPopoverTest, ClosesOnOutsideClicksEscapeAnotherFrontApplicationAndTheShelfHiding)
{
    addFileItem({QStringLiteral("a.txt")});
    addItems(2);
    // A point 300 px below and to the right of the shelf's frame, so it is outside both the shelf
    // and a popover beside it.
    const auto outsideShelf
        = [this] { return shelf().panel()->frameGeometry().bottomRight() + QPoint(300, 300); };
    const auto overShelf = [this] { return shelf().panel()->frameGeometry().center(); };

    struct Case
    {
        const char *name;
        // Run once on an open popover; closes says whether the popover and the resolved path must
        // both be gone afterwards.
        std::function<void()> act;
        bool closes;
    };
    const Case cases[] = {
        {"a click in another application", [&] { m_monitor.post(HBInputEvent::LeftMouseUp, outsideShelf()); },
            true},
        {"a release over the shelf from another application",
            [&] { m_monitor.post(HBInputEvent::LeftMouseUp, overShelf()); }, false},
        {"Escape in another application",
            [&] { m_monitor.post(HBInputEvent::KeyUp, outsideShelf(), HBInputEvent::escapeKeyCode); }, true},
        {"another key", [&] { m_monitor.post(HBInputEvent::KeyUp, outsideShelf(), 1); }, false},
        {"a click on the shelf itself", [&] { shelf().handleLocalEvent(overShelf()); }, true},
        {"a click in the popover",
            [&] { shelf().handleLocalEvent(shelf().previewPopover()->geometry().center()); }, false},
        {"another application in front",
            [&] {
                // m_workspace is the fixture's fake workspace; making another application
                // frontmost must close the popover.
                m_workspace.setFrontmostApplication(
                    HBFakeWorkspace::application(QStringLiteral("org.example.Other")));
            },
            true},
        {"the shelf moving", [&] { defaults().setWindowPosition(3); }, true},
        {"a row removed", [&] { shelf().removeItemsAtIndexes({1}, true); }, true},
        {"the shelf hiding", [&] { shelf().actuallyHideWindow(true); }, true},
    };
    for (const Case &c : cases) {
        // Every case opens a fresh popover on row 0, because preview() reloads the shelf. The
        // shelf therefore stays usable after cases that move it, remove a row or hide it.
        HBPreviewPopover *popover = preview(0);
        ASSERT_TRUE(popover && popover->isShown()) << c.name;
        ASSERT_FALSE(shelf().previewURL().isEmpty());
        c.act();
        // One event pass lets the shelf react to the posted input or the changed setting before
        // the state is read.
        QCoreApplication::processEvents();
        EXPECT_EQ(!popover->isShown(), c.closes) << c.name;
        // What was found for the preview is let go with it.
        EXPECT_EQ(shelf().previewURL().isEmpty(), c.closes) << c.name;
        // Closed again even when the case already closed it, so the next case starts with none.
        shelf().closePreviewPopover();
    }
}

TEST_F(PreviewPopoverTest, EscapeInThePopoverClosesIt)
{
    addFileItem({QStringLiteral("a.txt")});
    HBPreviewPopover *popover = preview(0);
    ASSERT_TRUE(popover->isShown());
    // Sent straight to the popover as a key press, not through the input monitor, so this is the
    // popover's own key handling.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(popover, &escape);
    EXPECT_FALSE(popover->isShown());
    EXPECT_TRUE(shelf().previewURL().isEmpty());
}

// ---- Row animations ----

TEST_F(PreviewPopoverTest, NewRowsFadeInAndRemovedRowsSlideAwayUnlessAnimationsAreOff)
{
    // Three rows, so removing row 0 later still leaves rows to slide up.
    addItems(3);
    // Run once with animations off and once with them on. The same steps must reach the same end
    // state either way; only whether the animator runs differs.
    for (const bool disabled : {true, false}) {
        defaults().setDisableAnimations(disabled);
        HBDockWindowController &controller = shelf();
        controller.fullReload();
        HBRowAnimator *animator = controller.rowAnimator();
        ASSERT_FALSE(animator->isAnimating());

        QMimeData mime;
        mime.setText(QStringLiteral("a new row"));
        HBMimePasteboard pasteboard(&mime);
        const int before = controller.itemsModel()->count();
        ASSERT_TRUE(controller.addFromPasteboard(&pasteboard));
        ASSERT_EQ(controller.itemsModel()->count(), before + 1);
        // Checked right after the add: when animations are enabled the fade is already running,
        // and when they are disabled there is none.
        EXPECT_EQ(animator->isAnimating(), !disabled) << "fade, disabled " << disabled;
        ASSERT_TRUE(TestSupport::waitUntil([&] { return !animator->isAnimating(); }));
        // The new row is at index before, the old count. Once the animation settles it is fully
        // opaque.
        EXPECT_EQ(animator->rowEffect(controller.itemsModel()->index(before)).opacity, 1);

        // The rows are there at once: the list takes clicks while it animates.
        controller.removeItemsAtIndexes({0}, true);
        // The model shrinks at once, before any slide finishes, so clicks reach the real rows.
        EXPECT_EQ(controller.itemsModel()->count(), before);
        EXPECT_EQ(animator->isAnimating(), !disabled) << "slide, disabled " << disabled;
        ASSERT_TRUE(TestSupport::waitUntil([&] { return !animator->isAnimating(); }));
        // The row now at index 0 has slid fully into place, so it has no offset left.
        EXPECT_EQ(animator->rowEffect(controller.itemsModel()->index(0)).offset, 0);
    }
}
