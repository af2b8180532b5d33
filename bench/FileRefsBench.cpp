// SPDX-License-Identifier: GPL-3.0-or-later
// Following the items' files: 10,000 referenced files in 200 folders, watched with one
// inotify watch per folder. What one rename costs, from the rename to the record's new path
// saved with its item's file list, beside its floor: the same rename seen by a bare inotify
// read and looked up in a QHash of the 10,000 paths.
#include "BenchHome.h"
#include "FileBookmark.h"
#include "FloorRatio.h"
#include "HBFileCoordinator.h"
#include "HBObjectContext.h"
#include "HBObjectStore.h"
#include "PasteboardFile.h"
#include "PasteboardItem.h"
#include "PasteboardType.h"
#include "PasteboardTypes.h"
#include "PropertyList.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>

#include <benchmark/benchmark.h>

#include <sys/inotify.h>
#include <unistd.h>

#include <cstdio>

namespace {

constexpr int kFolders = 200;
constexpr int kFilesPerFolder = 50;

QString filePath(const QString &root, int folder, int file)
{
    return root + QStringLiteral("/folder %1/file %2.txt").arg(folder).arg(file);
}

struct Setup
{
    QString root;
    PasteboardFile *followed = nullptr;
    QHash<QString, int> paths;
    /// What the start after the first frame holds the main thread for: reading the 10,000
    /// records and watching their folders.
    double startMs = 0;
    /// Until every file was looked at once, in slices on later turns of the event loop.
    double recheckMs = 0;
};

/// The files, their items in a store of their own, and the coordinator watching them.
Setup &setup()
{
    static Setup made = [] {
        Setup s;
        s.root = benchHome() + QStringLiteral("/files");
        HBObjectStore *store = HBObjectStore::shared();
        store->setup(benchHome() + QStringLiteral("/store/Harbrook.sqlite"));
        HBObjectContext *context = store->defaultContext();
        int order = 0;
        for (int folder = 0; folder < kFolders; ++folder) {
            QDir().mkpath(QStringLiteral("%1/folder %2").arg(s.root).arg(folder));
            for (int index = 0; index < kFilesPerFolder; ++index) {
                const QString path = filePath(s.root, folder, index);
                QFile file(path);
                if (!file.open(QIODevice::WriteOnly))
                    std::abort();
                s.paths.insert(path, order);
                PasteboardItem *item = PasteboardItem::create(context);
                PasteboardType *list = PasteboardType::create(context);
                list->setType(PasteboardTypes::NSFilenamesPboardType);
                list->setData(PropertyList::xmlStringArray({path}));
                item->addTypesObject(list);
                item->setMainType(list);
                item->setTitle(path.section(u'/', -1));
                item->setOrder(order++);
                PasteboardFile *record = PasteboardFile::create(context);
                record->setPath(path);
                record->setIsRemovable(false);
                record->setBookmarkData(FileBookmark::create(path));
                item->addFilesObject(record);
            }
        }
        if (!context->saveAndWait())
            std::abort();
        // As after a launch: the records are read by the coordinator's start.
        store->setup(store->path());
        QElapsedTimer started;
        started.start();
        HBFileCoordinator::shared().start();
        s.startMs = double(started.nsecsElapsed()) / 1e6;
        while (HBFileCoordinator::shared().isRechecking())
            QCoreApplication::processEvents();
        s.recheckMs = double(started.nsecsElapsed()) / 1e6;
        const QString followed = filePath(s.root, kFolders / 2, kFilesPerFolder / 2);
        const QList<PasteboardFile *> records = HBFileCoordinator::shared().presentersForPath(followed);
        if (records.size() != 1)
            std::abort();
        s.followed = records.first();
        s.followed->item()->types(); // the item's list in memory, as for a row that was shown
        return s;
    }();
    return made;
}

/// Reads one rename (both halves) from a bare inotify instance; false on failure.
bool readRename(int fd)
{
    alignas(inotify_event) char buffer[4096];
    int halves = 0;
    while (halves < 2) {
        const ssize_t length = ::read(fd, buffer, sizeof buffer);
        if (length <= 0)
            return false;
        for (ssize_t offset = 0; offset < length;) {
            const auto *event = reinterpret_cast<const inotify_event *>(buffer + offset);
            if (event->mask & (IN_MOVED_FROM | IN_MOVED_TO))
                ++halves;
            offset += ssize_t(sizeof(inotify_event) + event->len);
        }
    }
    return true;
}

void BM_RenameFollowed(benchmark::State &state)
{
    Setup &s = setup();
    state.counters["files"] = double(s.paths.size());
    state.counters["watches"] = double(HBFileCoordinator::shared().watchedFolderCount());
    state.counters["start_ms"] = s.startMs;
    state.counters["recheck_done_ms"] = s.recheckMs;

    // The floor's file lives in a folder of its own, watched by a bare inotify instance.
    const QString floorFolder = benchHome() + QStringLiteral("/floor");
    QDir().mkpath(floorFolder);
    QString floorFrom = floorFolder + QStringLiteral("/a.txt");
    QString floorTo = floorFolder + QStringLiteral("/b.txt");
    QFile(floorFrom).open(QIODevice::WriteOnly);
    const int bare = inotify_init1(IN_CLOEXEC);
    inotify_add_watch(bare, QFile::encodeName(floorFolder).constData(), IN_MOVED_FROM | IN_MOVED_TO);
    // The floor's lookup table holds the same 10,000 paths and the floor's own.
    QHash<QString, int> lookup = s.paths;
    lookup.insert(floorFrom, -1);
    lookup.insert(floorTo, -2);

    FloorRatio pairs;
    QString from = s.followed->path();
    QString to = from.left(from.lastIndexOf(u'/')) + QStringLiteral("/renamed.txt");
    for (auto _ : state) {
        pairs.floor([&] {
            if (::rename(QFile::encodeName(floorFrom).constData(), QFile::encodeName(floorTo).constData())
                    != 0
                || !readRename(bare))
                state.SkipWithError("bare rename failed");
            benchmark::DoNotOptimize(lookup.value(floorFrom));
            std::swap(floorFrom, floorTo);
        });
        pairs.measure(state, [&] {
            if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
                state.SkipWithError("rename failed");
            const QDeadlineTimer deadline(5000);
            while (s.followed->path() != to && !deadline.hasExpired())
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
            if (s.followed->path() != to)
                state.SkipWithError("the rename was not followed");
        });
        std::swap(from, to);
    }
    ::close(bare);
    pairs.report(state);
}
BENCHMARK(BM_RenameFollowed)->Iterations(200)->Repetitions(3)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    useXdgFoldersIn(benchHome());
    QCoreApplication app(argc, argv);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    HBObjectStore::shared()->close();
    return 0;
}
