// SPDX-License-Identifier: GPL-3.0-or-later
// Writing items out as files: a burst of text drops, and a burst of large pictures against
// the time of simply writing their bytes. The counter "main_gap_ms" is the longest time the
// main thread's event loop went without running while the worker wrote: the main thread
// must stay free for the shelf.
#include "BenchHome.h"
#include "FloorRatio.h"
#include "HBFileManager.h"
#include "HBMimePasteboard.h"
#include "HBObjectContext.h"
#include "HBObjectStore.h"
#include "HBPasteboardHelper.h"
#include "PasteboardItem.h"
#include "PasteboardType.h"
#include "PasteboardTypes.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <unistd.h>

namespace {

// The setup's own writes are folded into the database file, so that the timed part does not
// pay for a checkpoint of what the intake wrote before it (in use, the intake's small saves
// keep the log short).
void checkpoint()
{
    sqlite3 *db = nullptr;
    if (sqlite3_open(HBObjectStore::shared()->path().toUtf8().constData(), &db) == SQLITE_OK)
        sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

QList<PasteboardItem *> makeItems(int count, const QString &type, const QByteArray &data)
{
    HBObjectContext *context = HBObjectStore::shared()->defaultContext();
    QList<PasteboardItem *> items;
    for (int i = 0; i < count; ++i) {
        PasteboardItem *item = PasteboardItem::create(context);
        PasteboardType *row = PasteboardType::create(context);
        row->setType(type);
        row->setData(data);
        item->addTypesObject(row);
        item->setMainType(row->clone(context));
        item->setTitle(QStringLiteral("Item %1").arg(i));
        item->setOrder(i);
        items.append(item);
    }
    context->saveAndWait();
    checkpoint();
    return items;
}

/// `count` pictures dropped one by one, as the intake takes a JPEG in.
QList<PasteboardItem *> dropPictures(int count, const QByteArray &jpeg)
{
    QMimeData mime;
    mime.setData(QStringLiteral("image/jpeg"), jpeg);
    for (int i = 0; i < count; ++i) {
        HBMimePasteboard pasteboard(&mime);
        if (!HBPasteboardHelper::sharedHelper().acceptDrop(&pasteboard))
            return {};
    }
    checkpoint();
    return HBObjectStore::shared()->defaultContext()->fetchItems();
}

/// Queues every item and runs the main loop until the last completion; answers the longest
/// stretch the main loop was kept from running (-1 when the completions never came).
qint64 materialiseAll(const QList<PasteboardItem *> &items)
{
    QEventLoop loop;
    qsizetype done = 0;
    for (PasteboardItem *item : items) {
        HBFileManager::sharedManager().makeFileForItemIfNeeded(item, nullptr, [&done, &loop, &items] {
            if (++done == items.size())
                loop.quit();
        });
    }
    // A heartbeat wakes the loop every millisecond, so a long gap between two beats means the
    // main thread was busy (merging saves, running completions), not idle. The loop sleeps
    // between events: it never spins.
    QTimer heartbeat;
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
    QObject::connect(&heartbeat, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = qMax(longest, now - last);
        last = now;
    });
    QTimer deadline;
    deadline.setSingleShot(true);
    bool expired = false;
    QObject::connect(&deadline, &QTimer::timeout, [&] {
        expired = true;
        loop.quit();
    });
    clock.start();
    heartbeat.start(1);
    deadline.start(std::chrono::minutes(2));
    if (done < items.size())
        loop.exec();
    // The stretch after the last beat counts too.
    longest = qMax(longest, clock.nsecsElapsed() - last);
    return expired ? -1 : longest;
}

void emptyStore()
{
    HBObjectContext *context = HBObjectStore::shared()->defaultContext();
    for (PasteboardItem *item : context->fetchItems())
        item->deleteEntity();
    context->saveAndWait();
    QCoreApplication::processEvents();
}

void BM_MaterialiseTextItems(benchmark::State &state)
{
    const int count = int(state.range(0));
    qint64 longestGap = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QList<PasteboardItem *> items = makeItems(
            count, PasteboardTypes::NSStringPboardType, QByteArrayLiteral("Some text, a line or two."));
        state.ResumeTiming();
        const qint64 gap = materialiseAll(items);
        if (gap < 0)
            state.SkipWithError("the files were not written in time");
        longestGap = qMax(longestGap, gap);
        state.PauseTiming();
        emptyStore();
        state.ResumeTiming();
    }
    state.counters["items_per_s"]
        = benchmark::Counter(double(count), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["main_gap_ms"] = double(longestGap) / 1e6;
}
BENCHMARK(BM_MaterialiseTextItems)->Arg(1000)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

/// A 12-megapixel photograph-like JPEG (smooth with grain, so it compresses as photos do).
QByteArray twelveMegapixelJpeg()
{
    static QByteArray bytes;
    if (bytes.isEmpty()) {
        QImage image(4000, 3000, QImage::Format_RGB32);
        QRandomGenerator random(7);
        for (int y = 0; y < image.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                const int grain = int(random.bounded(24));
                line[x]
                    = qRgb((x / 16 + grain) & 0xff, (y / 12 + grain) & 0xff, ((x + y) / 28 + grain) & 0xff);
            }
        }
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPEG", 92);
    }
    return bytes;
}

/// The floor of writing pictures out: the same bytes written to new files, one folder each,
/// each synced to the disk (as the file manager's writes are before they are recorded).
bool writePictureBytes(const QByteArray &picture, int count, const QString &root)
{
    bool ok = true;
    for (int i = 0; i < count; ++i) {
        const QString folder = root + QStringLiteral("/%1").arg(i);
        QDir().mkpath(folder);
        QFile file(folder + QStringLiteral("/picture.jpg"));
        ok = ok && file.open(QIODevice::WriteOnly) && file.write(picture) == picture.size() && file.flush()
            && ::fdatasync(file.handle()) == 0;
    }
    return ok;
}

/// The store's size on disk: the database file and its log.
qint64 storeBytes()
{
    const QString path = HBObjectStore::shared()->path();
    return QFileInfo(path).size() + QFileInfo(path + QStringLiteral("-wal")).size();
}

/// Pictures taken in as a drop of a JPEG is (arg 1 = 0), or as stores of earlier versions
/// hold them, the main representation a second copy beside the item's own (arg 1 = 1), then
/// written out as files, alternated with the floor: the same bytes written and synced.
/// "store_ratio" is the store's size on disk after the pictures, against their bytes.
void BM_MaterialisePictures(benchmark::State &state)
{
    const int count = int(state.range(0));
    const bool twoCopies = state.range(1) != 0;
    const QByteArray picture = twelveMegapixelJpeg();
    const QString plain = benchHome() + QStringLiteral("/plain");
    qint64 longestGap = 0;
    double storeRatio = 0;
    FloorRatio pairs;
    for (auto _ : state) {
        // A store of its own for each round, so that the size is the pictures' alone.
        static int serial = 0;
        HBObjectStore::shared()->setup(
            benchHome() + QStringLiteral("/pictures-%1/Harbrook.sqlite").arg(++serial));
        const QList<PasteboardItem *> items = twoCopies
            ? makeItems(count, QStringLiteral("image/jpeg"), picture)
            : dropPictures(count, picture);
        if (items.size() != count) {
            state.SkipWithError("the pictures were not taken in");
            break;
        }
        pairs.floor([&] {
            if (!writePictureBytes(picture, count, plain))
                state.SkipWithError("write failed");
        });
        QDir(plain).removeRecursively();
        pairs.measure(state, [&] {
            const qint64 gap = materialiseAll(items);
            if (gap < 0)
                state.SkipWithError("the files were not written in time");
            longestGap = qMax(longestGap, gap);
        });
        storeRatio = double(storeBytes()) / (double(count) * double(picture.size()));
        pairs.aside("teardown", [] {
            emptyStore();
            HBObjectStore::shared()->close();
            QDir(HBFileManager::basePath()).removeRecursively();
        });
    }
    pairs.report(state);
    state.counters["MB_per_s"] = benchmark::Counter(
        double(count) * double(picture.size()) / 1e6, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["picture_MB"] = double(picture.size()) / 1e6;
    state.counters["main_gap_ms"] = double(longestGap) / 1e6;
    state.counters["store_ratio"] = storeRatio;
}
BENCHMARK(BM_MaterialisePictures)
    ->Args({100, 0})
    ->Args({100, 1})
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

/// The floor for the pictures: the same bytes written to new files, one folder each.
void BM_WritePictureBytes(benchmark::State &state)
{
    const int count = int(state.range(0));
    const QByteArray picture = twelveMegapixelJpeg();
    const QString root = benchHome() + QStringLiteral("/plain");
    for (auto _ : state) {
        for (int i = 0; i < count; ++i) {
            const QString folder = root + QStringLiteral("/%1").arg(i);
            QDir().mkpath(folder);
            QFile file(folder + QStringLiteral("/picture.jpg"));
            if (!file.open(QIODevice::WriteOnly) || file.write(picture) != picture.size())
                state.SkipWithError("write failed");
            // Arg 1: as durable as the file manager's writes (on disk before recorded).
            if (state.range(1) != 0) {
                file.flush();
                ::fdatasync(file.handle());
            }
        }
        state.PauseTiming();
        QDir(root).removeRecursively();
        state.ResumeTiming();
    }
    state.counters["MB_per_s"] = benchmark::Counter(
        double(count) * double(picture.size()) / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_WritePictureBytes)
    ->Args({100, 0})
    ->Args({100, 1})
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    qputenv("XDG_DATA_HOME", benchHome().toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    HBObjectStore::shared()->setup();

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    HBObjectStore::shared()->close();
    return 0;
}
