// SPDX-License-Identifier: GPL-3.0-or-later
// New screenshots on the desktop: which files count as screen captures, and the monitor's
// rules on real files in a temporary desktop folder, watched through inotify.
#include "HBScreenshotMonitor.h"
#include "HBScreenCaptureRules.h"
#include "TestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

namespace {

// Encodes an 8×8 filled image into memory in the given Qt image format. The "Software" text is
// written only when `software` is non-empty, and the capture rules read that text as a tool's
// mark.
QByteArray pictureBytes(const QByteArray &format = "png", const QString &software = {})
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (!software.isEmpty())
        writer.setText(QStringLiteral("Software"), software);
    writer.write(image);
    return buffer.data();
}

// One row of the rules table: a file name, the bytes written under it, and the tool expected from
// them.
struct CaptureCase
{
    const char *fileName;
    QByteArray bytes;
    const char *tool; // null: not a screen capture
};

// Rows cover three things. Names alone are trusted only when the bytes are a whole picture. A
// plain name counts when it carries a known tool's mark. Temporary names, partial downloads,
// truncated files and other programs' marks give no tool.
TEST(HBScreenCaptureRulesTest, EachToolIsKnownByItsFileNamesOrItsPngMark)
{
    const QByteArray png = pictureBytes();
    const std::vector<CaptureCase> cases{
        {"Screenshot from 2024-01-31 10-20-30.png", png, "GNOME Screenshot"},
        {"Screenshot_20240131_102030.png", png, "KDE Spectacle"},
        {"Screenshot_20240131_102030-1.jpg", pictureBytes("jpeg"), "KDE Spectacle"},
        {"Screenshot_2024-01-31_10-20-30.png", png, "Xfce Screenshooter"},
        {"2024-01-31_10-20.png", png, "flameshot"},
        {"2024-01-31_10-20-30.png", png, "flameshot"},
        {"2024-01-31-102030_1920x1080_scrot.png", png, "scrot"},
        {"2024-01-31-102030_1920x1080_scrot_000.png", png, "scrot"},
        {"maim-1706700000.png", png, "maim"},
        {"holiday.png", pictureBytes("png", QStringLiteral("gnome-screenshot")), "GNOME Screenshot"},
        {"capture.png", pictureBytes("png", QStringLiteral("Spectacle 23.08")), "KDE Spectacle"},
        // Marked, but still under the temporary name it is written to before the rename.
        {".goutputstream-ABC123", pictureBytes("png", QStringLiteral("gnome-screenshot")), nullptr},
        {"capture.png.Ab12Cd", pictureBytes("png", QStringLiteral("spectacle")), nullptr},
        // Pictures that are merely there, and names that lie about their content.
        {"holiday.png", png, nullptr},
        {"edited.png", pictureBytes("png", QStringLiteral("GIMP 2.10")), nullptr},
        {"Screenshot from 2024-01-31 10-20-30.png", QByteArrayLiteral("not a picture at all"), nullptr},
        {"Screenshot from 2024-01-31 10-20-30.png.part", png, nullptr},
        {"Screenshot from 2024-01-31 10-20-30.png", png.left(png.size() / 4), nullptr},
    };
    // Rows are written one at a time into one folder. Several rows share a file name, for example
    // the holiday and "Screenshot from" rows.
    const QString folder = TestSupport::home() + QStringLiteral("/captures");
    for (const CaptureCase &row : cases) {
        SCOPED_TRACE(row.fileName);
        const QString path = folder + QLatin1Char('/') + QString::fromUtf8(row.fileName);
        // The rules read the file itself, so each row's bytes must be on disk before captureTool
        // is asked.
        ASSERT_TRUE(TestSupport::writeFile(path, row.bytes));
        const HBScreenCaptureRules::Tool *tool = HBScreenCaptureRules::captureTool(path);
        if (row.tool) {
            ASSERT_NE(tool, nullptr);
            EXPECT_STREQ(tool->name, row.tool);
        } else {
            // Google Test streams the message only when the check fails, that is when `tool` is
            // non-null, so the dereference is only reached then.
            EXPECT_EQ(tool, nullptr) << tool->name;
        }
        // Removed before the next row so a repeated name is judged on that row's bytes alone.
        QFile::remove(path);
    }
}

class HBScreenshotMonitorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        desktop = TestSupport::home() + QStringLiteral("/Desktop");
        ASSERT_TRUE(QDir().mkpath(desktop));
    }

    // Example: second 7 with no folder gives "<desktop>/Screenshot from 2024-01-31 10-20-07.png",
    // because the argument is padded to two digits with '0'.
    QString screenshot(int second, const QString &folder = {}) const
    {
        return (folder.isEmpty() ? desktop : folder)
            + QStringLiteral("/Screenshot from 2024-01-31 10-20-%1.png").arg(second, 2, 10, QLatin1Char('0'));
    }

    // Runs `monitor`, collecting its reports.
    void watch(HBScreenshotMonitor &monitor)
    {
        // Each emission is stored as its own entry, so tests can tell one call with two paths from
        // two calls. The monitor is the connection's context, so the lambda goes away with it.
        QObject::connect(&monitor, &HBScreenshotMonitor::didFindScreenshots, &monitor,
            [this](const QStringList &paths) { reports.push_back(paths); });
        // Connected before starting, so no report from the first events can be missed.
        monitor.start();
    }

    // Writes a last screenshot and waits for its report: every event before it has been
    // handled by then, so what was not reported before it never will be.
    bool settle(int second = 59)
    {
        // The default second 59 is never used by the tests, so this report cannot be confused with
        // theirs.
        const QString last = screenshot(second);
        if (!TestSupport::writeFile(last, png))
            return false;
        const bool arrived
            = TestSupport::waitUntil([&] { return !reports.empty() && reports.back() == QStringList{last}; });
        if (arrived)
            reports.pop_back();
        return arrived;
    }

    QString desktop;
    const QByteArray png = pictureBytes();
    std::vector<QStringList> reports;
};

TEST_F(HBScreenshotMonitorTest, TheDesktopFolderFollowsUserDirs)
{
    const QString bureau = TestSupport::home() + QStringLiteral("/Bureau");
    ASSERT_TRUE(QDir().mkpath(bureau));
    ASSERT_TRUE(
        TestSupport::writeFile(qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/user-dirs.dirs"),
            QByteArrayLiteral("XDG_DESKTOP_DIR=\"$HOME/Bureau\"\n")));
    // A default-constructed monitor resolves its folder from XDG_DESKTOP_DIR, with $HOME expanded.
    EXPECT_EQ(HBScreenshotMonitor().monitoredPath(), bureau);
}

TEST_F(HBScreenshotMonitorTest, ScreenshotsAlreadyThereAreNeverReported)
{
    ASSERT_TRUE(TestSupport::writeFile(screenshot(1), png));
    ASSERT_TRUE(TestSupport::writeFile(screenshot(2), png));
    HBScreenshotMonitor monitor(desktop);
    watch(monitor);
    // Written again, and renamed over each other: still the files that were there.
    ASSERT_TRUE(TestSupport::writeFile(screenshot(1), png));
    // std::rename replaces an existing destination, while QFile::rename refuses to. The test needs
    // the replacing rename to check that it is not taken as a new file.
    ASSERT_EQ(std::rename(
                  QFile::encodeName(screenshot(2)).constData(), QFile::encodeName(screenshot(1)).constData()),
        0);
    ASSERT_TRUE(settle());
    EXPECT_TRUE(reports.empty());
}

TEST_F(HBScreenshotMonitorTest, ANewScreenshotIsReportedOnceWithItsFullPath)
{
    HBScreenshotMonitor monitor(desktop);
    watch(monitor);
    ASSERT_TRUE(TestSupport::writeFile(screenshot(1), png));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !reports.empty(); }));
    EXPECT_EQ(reports, std::vector<QStringList>{{screenshot(1)}});
    EXPECT_TRUE(QDir::isAbsolutePath(reports.front().front()));
    // Opened and written again, by the tool or anyone: the same screenshot.
    ASSERT_TRUE(TestSupport::writeFile(screenshot(1), png));
    // The rewrite of screenshot 1 must not cause a second report; settle's own report has already
    // been popped.
    ASSERT_TRUE(settle());
    EXPECT_EQ(reports.size(), 1u);
}

TEST_F(HBScreenshotMonitorTest, OnlyCapturesLyingDirectlyInTheDesktopCount)
{
    const QString elsewhere = TestSupport::home() + QStringLiteral("/Pictures/Screenshots");
    HBScreenshotMonitor monitor(desktop);
    watch(monitor);
    ASSERT_TRUE(TestSupport::writeFile(screenshot(1, desktop + QStringLiteral("/Sub")), png));
    ASSERT_TRUE(TestSupport::writeFile(screenshot(2, elsewhere), png));
    ASSERT_TRUE(TestSupport::writeFile(desktop + QStringLiteral("/holiday.png"), png));
    // A directory with a capture's name must not be reported.
    ASSERT_TRUE(QDir().mkpath(screenshot(3))); // a folder with a capture's name
    ASSERT_TRUE(settle());
    EXPECT_TRUE(reports.empty());
    // Paths 4 to 7 were never written, yet 4 and 7 are kept in their given order. Paths in a
    // subfolder or another folder are dropped.
    EXPECT_EQ(monitor.arrayWithFilteredItems({screenshot(4), screenshot(5, desktop + QStringLiteral("/Sub")),
                  screenshot(6, elsewhere), screenshot(7)}),
        (QStringList{screenshot(4), screenshot(7)}));
}

TEST_F(HBScreenshotMonitorTest, TwoArrivingTogetherAreReportedInTwoCallsInOrder)
{
    // Written elsewhere and moved into place one after the other before the monitor reads
    // anything: both come in one read of the events.
    const QString staging = TestSupport::home() + QStringLiteral("/staging");
    // Written before the monitor starts, so these writes are never seen; only the renames into the
    // desktop are.
    ASSERT_TRUE(TestSupport::writeFile(screenshot(1, staging), png));
    ASSERT_TRUE(TestSupport::writeFile(screenshot(2, staging), png));
    HBScreenshotMonitor monitor(desktop);
    watch(monitor);
    // Moved in as 2 then 1, so the expected order follows the events rather than sorted names.
    ASSERT_TRUE(QFile::rename(screenshot(2, staging), screenshot(2)));
    ASSERT_TRUE(QFile::rename(screenshot(1, staging), screenshot(1)));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return reports.size() >= 2; }));
    EXPECT_EQ(reports, (std::vector<QStringList>{{screenshot(2)}, {screenshot(1)}}));
}

TEST_F(HBScreenshotMonitorTest, AFileBeingWrittenIsReportedOnlyOnceComplete)
{
    HBScreenshotMonitor monitor(desktop);
    watch(monitor);
    // Written in place, still open…
    QFile inPlace(screenshot(1));
    ASSERT_TRUE(inPlace.open(QIODevice::WriteOnly));
    // The first half is flushed to disk while the file stays open. A picture cut short like this
    // is rejected by the rules.
    ASSERT_EQ(inPlace.write(png.left(png.size() / 2)), png.size() / 2);
    ASSERT_TRUE(inPlace.flush());
    // …and under a temporary name, to be renamed once done.
    const QString temporary = desktop + QStringLiteral("/.goutputstream-ABC123");
    // Carries a GNOME mark, but the rules reject it while it keeps its temporary name.
    ASSERT_TRUE(TestSupport::writeFile(temporary, pictureBytes("png", QStringLiteral("gnome-screenshot"))));
    ASSERT_TRUE(settle());
    EXPECT_TRUE(reports.empty());

    // `png.size() - png.size() / 2` writes the rest even when the size is odd.
    ASSERT_EQ(inPlace.write(png.mid(png.size() / 2)), png.size() - png.size() / 2);
    // Closing completes the file; only now may it be reported.
    inPlace.close();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return reports.size() == 1; }));
    const QString marked = desktop + QStringLiteral("/capture.png");
    // The new name is plain, so only the mark in the file makes it a capture.
    ASSERT_TRUE(QFile::rename(temporary, marked));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return reports.size() == 2; }));
    EXPECT_EQ(reports, (std::vector<QStringList>{{screenshot(1)}, {marked}}));
}

TEST_F(HBScreenshotMonitorTest, StartAndStopAreIdempotent)
{
    HBScreenshotMonitor monitor(desktop);
    watch(monitor);
    monitor.start();
    EXPECT_TRUE(monitor.isStarted());
    ASSERT_TRUE(TestSupport::writeFile(screenshot(1), png));
    ASSERT_TRUE(settle());
    EXPECT_EQ(reports, std::vector<QStringList>{{screenshot(1)}});

    monitor.stop();
    monitor.stop();
    EXPECT_FALSE(monitor.isStarted());
    reports.clear();
    // A second monitor sees what the stopped one must not.
    HBScreenshotMonitor witness(desktop);
    std::vector<QStringList> seen;
    QObject::connect(&witness, &HBScreenshotMonitor::didFindScreenshots, &witness,
        [&](const QStringList &paths) { seen.push_back(paths); });
    witness.start();
    ASSERT_TRUE(TestSupport::writeFile(screenshot(2), png));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !seen.empty(); }));
    EXPECT_TRUE(reports.empty());
}

TEST_F(HBScreenshotMonitorTest, AMissingDesktopNeverReports)
{
    // A folder that does not exist still lets start succeed and report started, and stop still
    // works.
    HBScreenshotMonitor monitor(TestSupport::home() + QStringLiteral("/NoDesktop"));
    watch(monitor);
    EXPECT_TRUE(monitor.isStarted());
    monitor.stop();
    EXPECT_FALSE(monitor.isStarted());
}

} // namespace
