// SPDX-License-Identifier: GPL-3.0-or-later
// The folder watch that follows files: renames and moves between watched folders arrive as
// one move (the two inotify halves paired by their cookie), a move out of the watched
// folders as a removal, a move in as an appearance; each folder is watched once however
// often it is asked for.
#include "HBFileMoveWatcher.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

TEST(FileMoveWatcher, MovesArePairedAndLeavingTheWatchedFoldersIsARemoval)
{
    const QString a = TestSupport::home() + QStringLiteral("/a");
    const QString b = TestSupport::home() + QStringLiteral("/b");
    const QString outside = TestSupport::home() + QStringLiteral("/outside");
    for (const QString &folder : {a, b, outside})
        ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(TestSupport::writeFile(a + QStringLiteral("/one"), "1"));
    ASSERT_TRUE(TestSupport::writeFile(outside + QStringLiteral("/two"), "2"));

    HBFileMoveWatcher watcher;
    ASSERT_TRUE(watcher.addFolder(a));
    ASSERT_TRUE(watcher.addFolder(a + QStringLiteral("/"))); // the same folder, spelt otherwise
    ASSERT_TRUE(watcher.addFolder(b));
    EXPECT_EQ(watcher.watchCount(), 2);
    EXPECT_FALSE(watcher.addFolder(TestSupport::home() + QStringLiteral("/missing")));

    QStringList events;
    QObject::connect(
        &watcher, &HBFileMoveWatcher::fileMoved, &watcher, [&](const QString &from, const QString &to) {
            events << QStringLiteral("moved %1 %2").arg(from, to);
        });
    QObject::connect(&watcher, &HBFileMoveWatcher::fileRemoved, &watcher,
        [&](const QString &path) { events << QStringLiteral("removed %1").arg(path); });
    QObject::connect(&watcher, &HBFileMoveWatcher::fileAppeared, &watcher,
        [&](const QString &path) { events << QStringLiteral("appeared %1").arg(path); });

    const struct
    {
        const char *name;
        QString from;
        QString to;
        QString expected;
    } cases[] = {
        {"a rename", a + QStringLiteral("/one"), a + QStringLiteral("/uno"),
            QStringLiteral("moved %1/one %1/uno").arg(a)},
        {"a move between watched folders", a + QStringLiteral("/uno"), b + QStringLiteral("/one"),
            QStringLiteral("moved %1/uno %2/one").arg(a, b)},
        {"a move out of sight", b + QStringLiteral("/one"), outside + QStringLiteral("/one"),
            QStringLiteral("removed %1/one").arg(b)},
        {"a move into sight", outside + QStringLiteral("/two"), a + QStringLiteral("/two"),
            QStringLiteral("appeared %1/two").arg(a)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        events.clear();
        ASSERT_TRUE(QFile::rename(c.from, c.to));
        ASSERT_TRUE(TestSupport::waitUntil([&] { return !events.isEmpty(); }));
        EXPECT_EQ(events, QStringList{c.expected});
    }

    events.clear();
    ASSERT_TRUE(QFile::remove(a + QStringLiteral("/two")));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !events.isEmpty(); }));
    EXPECT_EQ(events, QStringList{QStringLiteral("removed %1/two").arg(a)});

    // Let go of as often as asked for: the watch ends with the last.
    watcher.removeFolder(a);
    EXPECT_TRUE(watcher.isWatching(a));
    watcher.removeFolder(a);
    EXPECT_FALSE(watcher.isWatching(a));
    EXPECT_EQ(watcher.watchCount(), 1);
}

} // namespace
