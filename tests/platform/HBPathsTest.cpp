// SPDX-License-Identifier: GPL-3.0-or-later
#include "HBPaths.h"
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
