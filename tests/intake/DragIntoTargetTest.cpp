// SPDX-License-Identifier: GPL-3.0-or-later
// Real drags under X: a Qt and a GTK 3 program, each its own process, drag into a drop
// target of this process through the Xdnd protocol, and the target hands each drop to
// the intake, as the shelf does. The items are checked in the store.
#include "DragSourceProcess.h"
#include "HBDraggingInfo.h"
#include "HBMimeTypes.h"
#include "HBObjectContext.h"
#include "HBObjectStore.h"
#include "HBPasteboardHelper.h"
#include "HBUserDefaults.h"
#include "IntakeDropTarget.h"
#include "PasteboardItem.h"
#include "PasteboardType.h"
#include "PasteboardTypes.h"
#include "PropertyList.h"
#include "TestSupport.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QImage>
#include <QMimeData>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace T = PasteboardTypes;

namespace {

/// A window that takes drags from other programs, as the shelf list does: only drags
using Toolkit = DragSourceProcess::Toolkit;

// One parameter row: the toolkit of the source program and the options it is started with. The
// first option names the payload kind, and that kind decides which checks DropBecomesItems runs.
struct DragCase
{
    const char *name;
    Toolkit toolkit;
    QStringList options;
};

// Lets googletest print a row by its name when a check fails, instead of dumping the struct's raw
// bytes.
void PrintTo(const DragCase &c, std::ostream *os)
{
    *os << c.name;
}

// Collects the type name of each representation held by the stored item, in the order types()
// gives them. The checks below search this list, and it is printed on failure.
QStringList typeNames(const PasteboardItem *item)
{
    QStringList names;
    for (const PasteboardType *type : item->types())
        names.append(type->type());
    return names;
}

// Each row gets its own shown and exposed target window and an opened store. TearDown closes the
// store, so the next row starts from its own setup.
class RealDrag : public ::testing::TestWithParam<DragCase>
{
protected:
    void SetUp() override
    {
        // The drag goes through a real X display, and without one every later step could only hang
        // or fail, so the test stops here.
        ASSERT_TRUE(TestSupport::onDisplay());
        ASSERT_TRUE(HBObjectStore::shared()->setup());
        // The item counts checked below assume that dropped items are not combined into stacks.
        HBUserDefaults::standardUserDefaults().setCombineIntoStacks(false);
        m_target.setWindowTitle(QStringLiteral("Kelvora drop target"));
        m_target.setAcceptDrops(true);
        m_target.resize(300, 300);
        // A fixed size and place give the source program a known point to aim at. dragInto aims at
        // the centre of this 300×300 rect.
        m_target.move(900, 400);
        m_target.show();
        // The drop needs the window on screen before the source starts dragging, so SetUp waits
        // until the window is exposed.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_target));
    }
    void TearDown() override { HBObjectStore::shared()->close(); }

    /// Drags from a new source process into the target; the items in the store after it.
    QList<PasteboardItem *> dragInto(Toolkit toolkit, const QStringList &options)
    {
        // The source is its own process, so the drag crosses X between two clients, as a drag from
        // another program does.
        DragSourceProcess source;
        EXPECT_TRUE(source.start(toolkit, options)) << qPrintable(source.error());
        // Taking a snapshot of the drop counter lets the wait below tell this drop apart from any
        // earlier one.
        const int before = m_target.drops;
        // The local centre (150, 150) maps to screen coordinates near (1050, 550), give or take
        // the window frame, because the window was moved to (900, 400).
        EXPECT_TRUE(source.dragTo(m_target.mapToGlobal(m_target.rect().center())));
        // The wait polls for up to ten seconds. On timeout, the message carries what the source
        // process printed, which is usually the only clue to why the drag failed.
        EXPECT_TRUE(TestSupport::waitUntil([&] { return m_target.drops > before; }, std::chrono::seconds(10)))
            << "no drop; source said: " << qPrintable(source.output());
        EXPECT_TRUE(m_target.accepted);
        // This returns every item in the default context, not only the ones from this drop, so the
        // counts below rely on the store holding nothing else.
        return HBObjectStore::shared()->defaultContext()->fetchItems();
    }

    IntakeDropTarget m_target;
};

// These values are shared by the parameter rows and the checks. kText has non-ASCII letters, so
// the UTF-8 path is tested end to end.
const QString kUrl = QStringLiteral("https://example.org/docs/page.html");
const QString kPictureUrl = QStringLiteral("https://cdn.example.org/p/cat.png");
const QString kText = QStringLiteral("Grüße aus dem Test");

TEST_P(RealDrag, DropBecomesItems)
{
    const DragCase &c = GetParam();
    // The options are copied because the files case appends the paths it creates.
    QStringList options = c.options;
    const QString kind = options.first();
    QStringList files;
    // The files case first writes two real files under the test home, because a dragged path must
    // exist. The second name contains a space.
    if (kind == u"--files") {
        for (const char *name : {"one.txt", "two words.txt"}) {
            files.append(TestSupport::home() + u"/files/" + QString::fromLatin1(name));
            ASSERT_TRUE(TestSupport::writeFile(files.back(), "x"));
        }
        // The paths become trailing options, and the source drags them in this order.
        options += files;
    }
    const QList<PasteboardItem *> items = dragInto(c.toolkit, options);

    if (kind == u"--files") {
        // Each file becomes its own item, in drag order. Item i holds a one-path filename list, is
        // titled by the last path segment (for example "two words.txt"), and has order i + 1, that
        // is 1 and 2.
        ASSERT_EQ(items.size(), 2);
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(items[i]->mainType()->type(), QString(T::NSFilenamesPboardType));
            EXPECT_EQ(PropertyList::stringArray(items[i]->mainType()->data()), QStringList{files[i]});
            EXPECT_EQ(items[i]->title(), files[i].section(u'/', -1));
            EXPECT_EQ(items[i]->order(), i + 1);
        }
        return;
    }
    // Every kind other than files arrives as exactly one item.
    ASSERT_EQ(items.size(), 1);
    const PasteboardItem *item = items.first();
    const QStringList stored = typeNames(item);
    const QString printed = stored.join(u", ");
    // No X transfer type that only served the drag may end up stored as part of the item.
    for (const QString &type : stored)
        EXPECT_FALSE(HBMimeTypes::isTransferType(type)) << qPrintable(type);

    // Text is stored as UTF-8 bytes under the string type, and the item takes the text itself as
    // its title.
    if (kind == u"--text") {
        EXPECT_EQ(item->mainType()->type(), QString(T::NSStringPboardType));
        EXPECT_EQ(item->dataForType(T::NSStringPboardType), kText.toUtf8());
        EXPECT_EQ(item->title(), kText);
    } else if (kind == u"--link") {
        EXPECT_EQ(item->mainType()->type(), QString(T::WebURLsWithTitlesPboardType)) << qPrintable(printed);
        EXPECT_EQ(PropertyList::stringArray(item->dataForType(T::NSURLPboardType)), QStringList{kUrl});
        EXPECT_TRUE(stored.contains(T::NSStringPboardType)) << qPrintable(printed);
        EXPECT_TRUE(stored.contains(T::NSHTMLPboardType)) << qPrintable(printed);
        EXPECT_FALSE(stored.contains(T::NSFilenamesPboardType)) << qPrintable(printed);
        EXPECT_EQ(item->title(), QStringLiteral("The Docs"));
    } else {
        // Both browsers put an <img> fragment beside the picture: the item names itself
        // from its source address, and keeps the picture's bytes too.
        EXPECT_EQ(item->mainType()->type(), QString(T::ChromiumImageHTML)) << qPrintable(printed);
        EXPECT_TRUE(QString::fromUtf8(item->mainType()->data()).contains(kPictureUrl));
        // QImage::fromData detects the format from the bytes, so the check passes for any image
        // format stored under this type.
        EXPECT_FALSE(QImage::fromData(item->dataForType(T::NSTIFFPboardType)).isNull())
            << qPrintable(printed);
        EXPECT_TRUE(QString::fromUtf8(item->dataForType(T::NSHTMLPboardType)).contains(kPictureUrl));
        // The title is the last path segment of kPictureUrl.
        EXPECT_EQ(item->title(), QStringLiteral("cat.png"));
    }
}

// There are ten rows: five payload kinds (files, text, link, Chromium picture, Firefox picture),
// each from a Qt source and from a GTK source. The lambda turns each row's name into its test
// name.
INSTANTIATE_TEST_SUITE_P(Sources, RealDrag,
    ::testing::Values(DragCase{"QtFiles", Toolkit::Qt, {QStringLiteral("--files")}},
        DragCase{"GtkFiles", Toolkit::Gtk, {QStringLiteral("--files")}},
        DragCase{"QtText", Toolkit::Qt, {QStringLiteral("--text"), kText}},
        DragCase{"GtkText", Toolkit::Gtk, {QStringLiteral("--text"), kText}},
        DragCase{"QtLink", Toolkit::Qt, {QStringLiteral("--link"), kUrl, QStringLiteral("The Docs")}},
        DragCase{"GtkLink", Toolkit::Gtk, {QStringLiteral("--link"), kUrl, QStringLiteral("The Docs")}},
        DragCase{"QtChromiumPicture", Toolkit::Qt, {QStringLiteral("--picture-chromium"), kPictureUrl}},
        DragCase{"GtkChromiumPicture", Toolkit::Gtk, {QStringLiteral("--picture-chromium"), kPictureUrl}},
        DragCase{"QtFirefoxPicture", Toolkit::Qt, {QStringLiteral("--picture-firefox"), kPictureUrl}},
        DragCase{"GtkFirefoxPicture", Toolkit::Gtk, {QStringLiteral("--picture-firefox"), kPictureUrl}}),
    [](const ::testing::TestParamInfo<DragCase> &row) { return std::string(row.param.name); });

// Without any drag or drop target, text that another program has selected reaches the store
// through the primary selection.
TEST(PrimarySelection, TextSelectedInAnotherProgramBecomesAnItem)
{
    // This test has no fixture, so it opens and closes the store itself.
    ASSERT_TRUE(HBObjectStore::shared()->setup());
    DragSourceProcess other;
    // With "--select", the Qt helper process takes ownership of the primary selection with the
    // given text.
    ASSERT_TRUE(other.start(Toolkit::Qt, {QStringLiteral("--select"), QStringLiteral("selected elsewhere")}))
        << qPrintable(other.error());
    HBPasteboardHelper &helper = HBPasteboardHelper::sharedHelper();
    // The other program takes the selection once it runs; the X server tells us so.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return helper.addFromClipboard(QClipboard::Selection); }));
    const QList<PasteboardItem *> items = HBObjectStore::shared()->defaultContext()->fetchItems();
    // Exactly one item is expected, holding the selected text as UTF-8 under the string type.
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items.first()->mainType()->type(), QString(T::NSStringPboardType));
    EXPECT_EQ(items.first()->mainType()->data(), QByteArray("selected elsewhere"));
    HBObjectStore::shared()->close();
}

} // namespace
