// SPDX-License-Identifier: GPL-3.0-or-later
// Item pictures: a 24-megapixel photo's thumbnail against decoding it at the reduced size
// alone (its floor), and 1,000 items' pictures generated while the shelf keeps drawing, with
// the longest the main thread went without drawing. Runs on the offscreen platform.
#include "BenchHome.h"
#include "BenchMain.h"
#include "BenchPhoto.h"
#include "FloorRatio.h"
#include "HBDockWindowController.h"
#include "HBDraggingTableView.h"
#include "HBObjectContext.h"
#include "HBObjectStore.h"
#include "HBShelfItemModel.h"
#include "HBThumbnailCache.h"
#include "HBThumbnailRenderer.h"
#include "HBUserDefaults.h"
#include "PasteboardItem.h"
#include "PasteboardType.h"
#include "PasteboardTypes.h"
#include "PropertyList.h"

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <chrono>

#include <time.h>

namespace {

void BM_Thumbnail24MegapixelJpeg(benchmark::State &state)
{
    const QString path = benchPhotoFile(QStringLiteral("24mp.jpg"), {6000, 4000});
    const QString entry
        = HBThumbnailCache::entryPath(HBThumbnailCache::uriForPath(QFileInfo(path).absoluteFilePath()));
    const HBThumbnailRenderer renderer;
    FloorRatio pairs;
    for (auto _ : state) {
        pairs.floor([&] {
            QImageReader reader(path);
            reader.setScaledSize(reader.size().scaled(256, 256, Qt::KeepAspectRatio));
            benchmark::DoNotOptimize(reader.read());
        });
        // Each time made anew (and kept in the desktop's cache), never read from it.
        QFile::remove(entry);
        pairs.measure(state, [&] { benchmark::DoNotOptimize(renderer.thumbnailForFile(path, {256, 256})); });
    }
    pairs.report(state);
}
BENCHMARK(BM_Thumbnail24MegapixelJpeg)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

// The main thread's own CPU time: on a loaded machine a turn's wall time also counts the
// time the thread waited for a core, which is no work of ours.
double threadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

void BM_ThousandPicturesWhileDrawing(benchmark::State &state)
{
    QStringList photos;
    for (int i = 0; i < 10; ++i)
        photos.append(benchPhotoFile(QStringLiteral("photo-%1.jpg").arg(i), {1600, 1200}));
    static int serial = 0;
    for (auto _ : state) {
        state.PauseTiming();
        HBObjectStore *store = HBObjectStore::shared();
        store->setup(benchHome() + QStringLiteral("/store-%1/Harbrook.sqlite").arg(++serial));
        HBObjectContext *context = store->defaultContext();
        const QDateTime now = QDateTime::currentDateTimeUtc();
        for (int i = 0; i < 1000; ++i) {
            PasteboardItem *item = PasteboardItem::create(context);
            PasteboardType *type = PasteboardType::create(context);
            type->setType(PasteboardTypes::NSFilenamesPboardType);
            type->setData(PropertyList::xmlStringArray({photos.at(i % photos.size())}));
            item->addTypesObject(type);
            item->setMainType(type);
            item->setTitle(QFileInfo(photos.at(i % photos.size())).fileName());
            item->setDate(now);
            item->setOrder(i);
        }
        context->saveAndWait();
        store->close();
        store->setup(benchHome() + QStringLiteral("/store-%1/Harbrook.sqlite").arg(serial));
        HBUserDefaults::standardUserDefaults().setDisableAnimations(true);
        auto controller = HBDockWindowController::controller();
        controller->fullReload();
        QWidget *viewport = controller->tableView()->viewport();
        viewport->repaint();
        // The new window's own first events (showing, exposure, layout) are its start-up, not
        // the pictures' cost: they run before the clock starts.
        QCoreApplication::processEvents();
        const QList<PasteboardItem *> items = controller->itemsModel()->items();
        state.ResumeTiming();

        // What loading does for items without a saved thumbnail, for every item at once.
        using Clock = std::chrono::steady_clock;
        const Clock::time_point started = Clock::now();
        for (PasteboardItem *item : items)
            item->generateIconShouldSave(false);
        const double kickOff = std::chrono::duration<double>(Clock::now() - started).count();
        double longest = kickOff;
        double longestTurn = 0;
        double longestTurnCpu = 0;
        int frames = 0;
        // Drawn rows keep their pictures at row size and let the items' full-size ones go:
        // every generation having ended is what says all pictures arrived.
        const auto done = [&] {
            return std::none_of(
                items.cbegin(), items.cend(), [](PasteboardItem *item) { return item->isGeneratingIcon(); });
        };
        while (!done()) {
            const Clock::time_point turn = Clock::now();
            const double turnCpu = threadSeconds();
            QCoreApplication::processEvents();
            viewport->repaint();
            ++frames;
            longestTurn = std::max(longestTurn, std::chrono::duration<double>(Clock::now() - turn).count());
            longestTurnCpu = std::max(longestTurnCpu, threadSeconds() - turnCpu);
        }
        longest = std::max(longest, longestTurn);
        state.counters["start_ms"] = kickOff * 1e3;
        state.counters["longest_turn_ms"] = longestTurn * 1e3;
        state.counters["longest_turn_cpu_ms"] = longestTurnCpu * 1e3;
        state.counters["longest_stall_ms"] = longest * 1e3;
        state.counters["frames"] = frames;
        state.counters["floor_stall_ms"] = 16;
        state.counters["ratio"] = longest * 1e3 / 16;

        state.PauseTiming();
        controller.reset();
        store->close();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ThousandPicturesWhileDrawing)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return runBenchmarksOffscreen<QApplication>(argc, argv, [] { HBThumbnailRenderer::install(); });
}
