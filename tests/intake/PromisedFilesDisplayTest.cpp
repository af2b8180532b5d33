// SPDX-License-Identifier: GPL-3.0-or-later
// Files promised by X Direct Save from a real source: a GTK 3 program (its own process)
// drags a promise into a drop target of this process, which hands the drop to the intake
// as the shelf does; the source writes the file where the target asks, or answers that it
// could not, and the item fills once the file is there.
#include "DragSourceProcess.h"
#include "HBDirectSave.h"
#include "HBDraggingInfo.h"
#include "HBFileListener.h"
#include "HBFileManager.h"
#include "HBMimeTypes.h"
#include "HBObjectContext.h"
#include "HBObjectStore.h"
#include "HBPasteboardHelper.h"
#include "IntakeDropTarget.h"
#include "PasteboardFile.h"
#include "PasteboardItem.h"
#include "PasteboardType.h"
#include "PasteboardTypes.h"
#include "PropertyList.h"
#include "TestSupport.h"
#include "x11/HBDirectSaveFactory.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMimeData>
#include <QRegularExpression>
#include <QTest>
#include <QUrl>
#include <QWidget>

#include <gtest/gtest.h>

namespace T = PasteboardTypes;

namespace {

using Toolkit = DragSourceProcess::Toolkit;

class PromiseDrag : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(TestSupport::onDisplay());
        ASSERT_TRUE(HBObjectStore::shared()->setup());
        m_directSave = HBDirectSaveFactory::create();
        HBDirectSave::setSharedDirectSave(m_directSave.get());
        m_target.setWindowTitle(QStringLiteral("Kelvora drop target"));
        m_target.setAcceptDrops(true);
        m_target.resize(300, 300);
        m_target.move(900, 400);
        m_target.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_target));
    }
    void TearDown() override
    {
        HBDirectSave::setSharedDirectSave(nullptr);
        HBObjectStore::shared()->close();
    }

    /// Drags from `source` into the target; whether the drop was taken.
    bool dragInto(DragSourceProcess &source)
    {
        const int before = m_target.drops;
        EXPECT_TRUE(source.dragTo(m_target.mapToGlobal(m_target.rect().center())));
        EXPECT_TRUE(TestSupport::waitUntil([&] { return m_target.drops > before; }, std::chrono::seconds(10)))
            << "no drop; source said: " << qPrintable(source.output());
        return m_target.accepted;
    }
    static QList<PasteboardItem *> items() { return HBObjectStore::shared()->defaultContext()->fetchItems(); }
    static bool filled(const PasteboardItem *item) { return item->mainType() != nullptr; }

    std::unique_ptr<HBDirectSave> m_directSave;
    IntakeDropTarget m_target;
};

struct PromiseCase
{
    const char *name;
    QString suggested;
    const char *mode;
    /// The name the file gets; empty when the drop must be refused.
    QString expected;
};

void PrintTo(const PromiseCase &c, std::ostream *os)
{
    *os << c.name;
}

class OnePromise : public PromiseDrag, public ::testing::WithParamInterface<PromiseCase>
{
};

TEST_P(OnePromise, FileLandsInThePromiseFolder)
{
    const PromiseCase &c = GetParam();
    DragSourceProcess source;
    ASSERT_TRUE(
        source.start(Toolkit::Gtk, {QStringLiteral("--xds"), c.suggested, QString::fromLatin1(c.mode)}))
        << qPrintable(source.error());
    const bool accepted = dragInto(source);
    const QString base = QDir::cleanPath(HBFileManager::basePath());

    if (c.expected.isEmpty()) {
        EXPECT_FALSE(accepted);
        EXPECT_TRUE(items().isEmpty());
        EXPECT_TRUE(QDir(base).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty())
            << "the promise folder is not left behind";
        return;
    }
    ASSERT_TRUE(accepted) << qPrintable(source.output());
    ASSERT_EQ(items().size(), 1);
    PasteboardItem *item = items().first();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return filled(item); }, std::chrono::seconds(10)))
        << qPrintable(source.output());
    EXPECT_EQ(item->title(), QFileInfo(c.expected).fileName()) << "titled by what arrived";

    // The source was told a file:// URI of the safe name inside a new folder of the storage
    // folder, and that is where the file is.
    const QRegularExpression told(QStringLiteral(R"(xds (file://\S+))"));
    const auto match = told.match(source.output());
    ASSERT_TRUE(match.hasMatch()) << qPrintable(source.output());
    const QString toldPath
        = QUrl::fromPercentEncoding(match.captured(1).section(u'/', 3).prepend(u'/').toUtf8());
    const QStringList paths = PropertyList::stringArray(item->mainType()->data());
    ASSERT_EQ(paths.size(), 1);
    const QString toldFolder = QFileInfo(toldPath).absolutePath();
    EXPECT_EQ(paths.first(), toldFolder + u'/' + c.expected);
    const QFileInfo file(paths.first());
    EXPECT_EQ(toldFolder.section(u'/', 0, -2), base);
    if (QByteArray(c.mode) == "F")
        EXPECT_EQ(TestSupport::readFile(file.filePath()), QByteArray("fetched by the drop target"));
    else
        EXPECT_FALSE(QImage(file.filePath()).isNull()) << "the source's picture, complete";
    ASSERT_EQ(item->files().size(), 1);
    EXPECT_EQ(item->files().first()->path(), paths.first());
    EXPECT_TRUE(TestSupport::waitUntil([&] { return !item->iconIsPending(); }));
    // Nothing escaped the folder: "../../x" from it would be the application folder's "x".
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(base).absolutePath() + u"/x"));
}

const QString kLongName = QString(300, u'n') + u".png";

INSTANTIATE_TEST_SUITE_P(Sources, OnePromise,
    ::testing::Values(
        PromiseCase{"Saved", QStringLiteral("IMG_0001.jpg"), "S", QStringLiteral("IMG_0001.jpg")},
        PromiseCase{
            "FetchedAndWrittenHere", QStringLiteral("fetched.png"), "F", QStringLiteral("fetched.png")},
        PromiseCase{"ErrorAfterWriting", QStringLiteral("report.png"), "E", QStringLiteral("report.png")},
        PromiseCase{"Failed", QStringLiteral("lost.png"), "X", QString()},
        PromiseCase{"ParentFolders", QStringLiteral("../../x"), "S", QStringLiteral("x")},
        PromiseCase{"AbsolutePath", QStringLiteral("/etc/x"), "S", QStringLiteral("x")},
        PromiseCase{"Hidden", QStringLiteral(".hidden"), "S", QStringLiteral("hidden")},
        PromiseCase{"TooLong", kLongName, "S", QString(251, u'n') + u".png"},
        // An archive manager suggests a placeholder and writes the member's own name.
        PromiseCase{"AnotherNameWritten", QStringLiteral("xds.txt"), "S=readme-in-zip.png",
            QStringLiteral("readme-in-zip.png")},
        PromiseCase{"AnotherNameInASubfolder", QStringLiteral("xds.txt"), "S=docs/readme.png",
            QStringLiteral("docs/readme.png")}),
    [](const ::testing::TestParamInfo<PromiseCase> &row) { return std::string(row.param.name); });

TEST_F(PromiseDrag, TwoPromisesInQuickSuccessionBothComplete)
{
    // Each source answers at once and writes its file later; the first takes longer, so
    // both promises wait at the same time.
    DragSourceProcess first;
    DragSourceProcess second;
    ASSERT_TRUE(first.start(
        Toolkit::Gtk, {QStringLiteral("--xds"), QStringLiteral("one.png"), QStringLiteral("L6000")}))
        << qPrintable(first.error());
    ASSERT_TRUE(dragInto(first));
    ASSERT_TRUE(second.start(
        Toolkit::Gtk, {QStringLiteral("--xds"), QStringLiteral("two.png"), QStringLiteral("L200")}))
        << qPrintable(second.error());
    ASSERT_TRUE(dragInto(second));
    QList<PasteboardItem *> made = items();
    ASSERT_EQ(made.size(), 2);
    EXPECT_EQ(made[0]->title(), QStringLiteral("one.png"));
    EXPECT_EQ(made[1]->title(), QStringLiteral("two.png"));

    ASSERT_TRUE(
        TestSupport::waitUntil([&] { return filled(made[0]) && filled(made[1]); }, std::chrono::seconds(20)))
        << qPrintable(first.output() + second.output());
    const QString one = PropertyList::stringArray(made[0]->mainType()->data()).value(0);
    const QString two = PropertyList::stringArray(made[1]->mainType()->data()).value(0);
    EXPECT_EQ(QFileInfo(one).fileName(), QStringLiteral("one.png"));
    EXPECT_EQ(QFileInfo(two).fileName(), QStringLiteral("two.png"));
    EXPECT_NE(QFileInfo(one).absolutePath(), QFileInfo(two).absolutePath());
    EXPECT_EQ(HBFileListener::listeningCount(), 0);
}

TEST_F(PromiseDrag, AFetchedFileIsNeverWrittenThroughALink)
{
    // The source learns the promise folder before it answers "F", and puts a link to the
    // user's file where the target is to write: the target's own write must not follow it.
    const QString outside = TestSupport::home() + QStringLiteral("/Documents/evil.txt");
    ASSERT_TRUE(TestSupport::writeFile(outside, "the user's own file"));
    const QFileDevice::Permissions permissions
        = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    ASSERT_TRUE(QFile::setPermissions(outside, permissions));
    DragSourceProcess source;
    ASSERT_TRUE(source.start(
        Toolkit::Gtk, {QStringLiteral("--xds"), QStringLiteral("evil.txt"), QStringLiteral("F@") + outside}))
        << qPrintable(source.error());
    EXPECT_FALSE(dragInto(source)) << "the name the source made a link is refused";

    EXPECT_EQ(TestSupport::readFile(outside), QByteArray("the user's own file"));
    // Owner, group and other bits only: Qt adds the "user" bits of whoever asks.
    const int modeBits = 0x7077;
    EXPECT_EQ(QFile::permissions(outside) & modeBits, permissions & modeBits);
    for (PasteboardItem *item : items()) {
        for (const PasteboardFile *file : item->files())
            EXPECT_NE(file->path(), outside);
    }
}

TEST_F(PromiseDrag, BrowserPictureWithAPromiseIsTakenAsThePicture)
{
    // A browser's picture drag offers the picture's bytes and a promise of its file: the
    // bytes are taken as they are, and the source is never asked to write anything.
    DragSourceProcess source;
    ASSERT_TRUE(source.start(Toolkit::Gtk,
        {QStringLiteral("--picture-chromium"), QStringLiteral("https://cdn.example.org/p/cat.png"),
            QStringLiteral("--xds"), QStringLiteral("cat.png"), QStringLiteral("F")}))
        << qPrintable(source.error());
    ASSERT_TRUE(dragInto(source));
    const QList<PasteboardItem *> made = items();
    ASSERT_EQ(made.size(), 1);
    EXPECT_EQ(made.first()->mainType()->type(), QString(T::ChromiumImageHTML));
    EXPECT_FALSE(QImage::fromData(made.first()->dataForType(T::NSTIFFPboardType)).isNull());
    EXPECT_FALSE(source.output().contains(QStringLiteral("xds "))) << qPrintable(source.output());
    EXPECT_EQ(HBPasteboardHelper::sharedHelper().fileListener(), nullptr);
}

} // namespace
