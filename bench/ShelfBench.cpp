// SPDX-License-Identifier: GPL-3.0-or-later
// The shelf's reload (store fetch, row changes, layout) at realistic list sizes, and the
// resident memory of a shelf showing 1,000 items. Runs on the offscreen platform.
#include "BenchHome.h"
#include "BenchMain.h"
#include "HBDockWindowController.h"
#include "HBObjectContext.h"
#include "HBObjectStore.h"
#include "HBUserDefaults.h"
#include "PasteboardItem.h"
#include "ProcStatus.h"

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Each call opens a fresh store file and fills it with `count` items sharing one date, ordered 0
// to count-1, then saves them all in one save.
void fillStore(int count)
{
    // Kept across calls so that each run gets its own folder: the first call writes store-1, the
    // second store-2, and so on.
    static int serial = 0;
    HBObjectStore *store = HBObjectStore::shared();
    store->setup(benchHome() + QStringLiteral("/store-%1/Harbrook.sqlite").arg(++serial));
    HBObjectContext *context = store->defaultContext();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (int i = 0; i < count; ++i) {
        PasteboardItem *item = PasteboardItem::create(context);
        item->setTitle(QStringLiteral("document %1.pdf").arg(i));
        item->setDate(now);
        item->setOrder(i);
    }
    context->saveAndWait();
}

void BM_FullReload(benchmark::State &state)
{
    fillStore(int(state.range(0)));
    HBUserDefaults::standardUserDefaults().setDisableAnimations(true);
    auto controller = HBDockWindowController::controller();
    // Each timed pass reloads the list and then runs the posted events, so the work the reload
    // leaves queued is counted too.
    for (auto _ : state) {
        controller->fullReload();
        QCoreApplication::processEvents();
    }
    // Reports how many rows the last reload listed, for example 1000 for Arg(1000).
    state.counters["items"] = double(controller->itemsArray().size());
    // The controller goes before the store it reads from is closed.
    controller.reset();
    HBObjectStore::shared()->close();
}
// Each argument calls fillStore anew, so 100, 1,000 and 10,000 items each get their own store.
BENCHMARK(BM_FullReload)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_ResidentMemoryWith1000Items(benchmark::State &state)
{
    fillStore(1000);
    HBUserDefaults::standardUserDefaults().setDisableAnimations(true);
    std::unique_ptr<HBDockWindowController> controller;
    for (auto _ : state) {
        controller = HBDockWindowController::controller();
        controller->fullReload();
        // Paint once, as a shown shelf does.
        controller->window()->grab();
        QCoreApplication::processEvents();
    }
    // Read before the controller is destroyed, so the figure includes the painted shelf and its
    // 1,000 rows.
    state.counters["rss_MiB"] = residentMiB();
    controller.reset();
    HBObjectStore::shared()->close();
}
BENCHMARK(BM_ResidentMemoryWith1000Items)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return runBenchmarksOffscreen<QApplication>(argc, argv);
}
