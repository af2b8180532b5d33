// SPDX-License-Identifier: GPL-3.0-or-later
#include "HBPaths.h"
#include "HBRegularFile.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <sys/stat.h>

TEST(HBPaths, EveryFolderLiesInTheTestHome)
{
    const QString home = TestSupport::home();
    ASSERT_FALSE(home.isEmpty());
    for (const QString &path : {HBPaths::applicationSupportDirectory(), HBPaths::storeFile(),
             HBPaths::storageDirectory(), HBPaths::thumbnailsDirectory(), HBPaths::appIconsDirectory(),
             HBPaths::settingsFile(), HBPaths::autostartDirectory(), HBPaths::cacheHome()}) {
        EXPECT_TRUE(path.startsWith(home + u'/')) << qPrintable(path);
    }
    EXPECT_EQ(HBPaths::storeFile(), home + QStringLiteral("/data/Kelvora/Harbrook.sqlite"));
    EXPECT_EQ(HBPaths::storageDirectory(), home + QStringLiteral("/data/Kelvora/Kelvora Files"));
}

TEST(HBPaths, RelativeXdgValuesAreIgnored)
{
    // The XDG base-directory rules make relative paths invalid.
    qputenv("XDG_DATA_HOME", "relative/place");
    EXPECT_EQ(
        HBPaths::applicationSupportDirectory(), QDir::homePath() + QStringLiteral("/.local/share/Kelvora"));
}

// Under the most open umask every folder made for Kelvora, the missing ones above it
// included, is its owner's alone.
TEST(HBPaths, FoldersAreMadeOwnerOnlyWhateverTheUmask)
{
    const QString top = TestSupport::home() + QStringLiteral("/private");
    qputenv("XDG_DATA_HOME", (top + QStringLiteral("/data")).toLocal8Bit());
    const mode_t previous = ::umask(0);
    const QStringList folders
        = {HBPaths::storageDirectory(), HBPaths::thumbnailsDirectory(), HBPaths::appIconsDirectory(),
            HBPaths::applicationSupportDirectory(), top + QStringLiteral("/data"), top};
    ::umask(previous);
    for (const QString &folder : folders) {
        struct stat status = {};
        ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &status), 0) << qPrintable(folder);
        EXPECT_EQ(status.st_mode & 07777, 0700u) << qPrintable(folder);
    }
}

// What stands where a plain file is expected is told apart without reading it, and only a
// regular file is read: a FIFO with no writer answers at once instead of holding the caller.
TEST(HBRegularFile, ReadsOnlyRegularFilesAndNeverWaits)
{
    const QString dir = TestSupport::home() + QStringLiteral("/kinds");
    ASSERT_TRUE(QDir().mkpath(dir));
    const QString regular = dir + QStringLiteral("/file");
    const QString fifo = dir + QStringLiteral("/fifo");
    TestSupport::writeFile(regular, QByteArray("kelvora"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    struct Case
    {
        QString path;
        HBRegularFile::Kind kind;
        std::optional<QByteArray> read;
    };
    const Case cases[] = {
        {regular, HBRegularFile::Kind::Regular, QByteArray("kelv")},
        {dir + QStringLiteral("/missing"), HBRegularFile::Kind::Missing, std::nullopt},
        {fifo, HBRegularFile::Kind::Other, std::nullopt},
        {dir, HBRegularFile::Kind::Other, std::nullopt},
        {QStringLiteral("/dev/null"), HBRegularFile::Kind::Other, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(qPrintable(c.path));
        EXPECT_EQ(HBRegularFile::kindOf(c.path), c.kind);
        EXPECT_EQ(HBRegularFile::read(c.path, 4), c.read);
    }
}
