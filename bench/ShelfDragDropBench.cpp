// SPDX-License-Identifier: GPL-3.0-or-later
// Drag and drop through the shelf: preparing a drag out of 1,000 items (the pasteboard and
// the MIME data handed to the drag) against a plain QMimeData with the same file list, and a
// drop of 1,000 files, one item per file, through the shelf window's drop handling (intake,
// a saved item and a row per file), and the same drop on the drop-only window, whose items
// the shelf learns of one notification at a time, beside its floor (the same rows written
// raw in one SQLite transaction). Offscreen.
#include "BenchHome.h"
#include "BenchMain.h"
#include "FloorRatio.h"
#include "HBDockWindowController.h"
#include "HBDropOnlyWindowController.h"
#include "HBDropTargetView.h"
#include "HBMimePasteboard.h"
#include "HBObjectContext.h"
#include "HBObjectStore.h"
#include "HBUserDefaults.h"
#include "HBWindowBackgroundView.h"
#include "PasteboardItem.h"
#include "PasteboardType.h"
#include "PasteboardTypes.h"
#include "PropertyList.h"
#include "RawFileItems.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

namespace {

namespace T = PasteboardTypes;

void openNewStore()
{
    static int serial = 0;
    HBObjectStore::shared()->setup(benchHome() + QStringLiteral("/store-%1/Harbrook.sqlite").arg(++serial));
}

// 1,000 items as the file manager leaves them: half text written to a file, half pictures
// written to a file (whose picture data a drag must leave out).
void fillStore(int count)
{
    openNewStore();
    HBObjectContext *context = HBObjectStore::shared()->defaultContext();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QByteArray picture(20000, '\x7f');
    for (int i = 0; i < count; ++i) {
        PasteboardItem *item = PasteboardItem::create(context);
        const bool text = i % 2 == 0;
        const QString path = benchHome() + QStringLiteral("/files/%1.%2").arg(i).arg(text ? "txt" : "png");
        item->setTitle(path.section(u'/', -1));
        item->setDate(now);
        item->setOrder(i);
        PasteboardType *main = PasteboardType::create(context);
        main->setType(T::NSFilenamesPboardType);
        main->setData(PropertyList::xmlStringArray({path}));
        // As the intake makes them: the main representation is one of the item's.
        main->setItem(item);
        item->setMainType(main);
        const QList<std::pair<QString, QByteArray>> types = text
            ? QList<std::pair<QString, QByteArray>>{{T::NSStringPboardType,
                                                        "some text " + QByteArray::number(i)},
                {T::NSRTFPboardType, "{\\rtf1 some text}"}, {QStringLiteral("text/plain"), "some text"}}
            : QList<std::pair<QString, QByteArray>>{
                {T::NSTIFFPboardType, picture}, {QStringLiteral("image/png"), picture}};
        for (const auto &[name, data] : types) {
            PasteboardType *type = PasteboardType::create(context);
            type->setType(name);
            type->setData(data);
            type->setItem(item);
        }
    }
    context->saveAndWait();
}

double milliseconds(std::chrono::steady_clock::duration duration)
{
    return std::chrono::duration<double, std::milli>(duration).count();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// The floor of a drag out: a plain QMimeData carrying the same file list, built from the
// paths and read back as a uri-list, the way a receiver reads it.
qsizetype plainMimeData(const QStringList &paths)
{
    QList<QUrl> urls;
    urls.reserve(paths.size());
    for (const QString &path : paths)
        urls.append(QUrl::fromLocalFile(path));
    QMimeData mime;
    mime.setUrls(urls);
    const QByteArray list = mime.data(QStringLiteral("text/uri-list"));
    benchmark::DoNotOptimize(list.constData());
    return list.size();
}

// Building a drag's data for 1,000 rows (the pasteboard and the MIME data handed to the
// drag), each time alternated with its floor; the figure is the drag's time, the counters
// the floor's and the ratio of the medians. `reopen` makes every drag the first one after
// the list was loaded (the store opened again and the list reloaded, untimed), so that
// nothing an earlier drag read is still in memory.
void dragOut(benchmark::State &state, bool reopen)
{
    fillStore(1000);
    const QString path = HBObjectStore::shared()->path();
    HBUserDefaults::standardUserDefaults().setDisableAnimations(true);
    auto controller = HBDockWindowController::controller();
    QList<int> rows;
    QStringList paths;
    for (int i = 0; i < 1000; ++i) {
        rows.append(i);
        paths.append(benchHome() + QStringLiteral("/files/%1.%2").arg(i).arg(i % 2 == 0 ? "txt" : "png"));
    }
    qsizetype bytes = 0;
    qsizetype floorBytes = 0;
    std::vector<double> dragMs, floorMs;
    for (auto _ : state) {
        if (reopen) {
            controller.reset();
            HBObjectStore::shared()->close();
            HBObjectStore::shared()->setup(path);
            controller = HBDockWindowController::controller();
        }
        const auto start = std::chrono::steady_clock::now();
        {
            HBMimePasteboard pasteboard;
            controller->writeRowsWithIndexes(rows, &pasteboard);
            const std::unique_ptr<QMimeData> mime = pasteboard.mimeData(false);
            bytes = mime->data(QStringLiteral("text/uri-list")).size();
            benchmark::DoNotOptimize(mime.get());
        }
        const auto dragEnd = std::chrono::steady_clock::now();
        floorBytes = plainMimeData(paths);
        const auto floorEnd = std::chrono::steady_clock::now();
        controller->draggingSessionEnded(Qt::IgnoreAction);
        dragMs.push_back(milliseconds(dragEnd - start));
        floorMs.push_back(milliseconds(floorEnd - dragEnd));
        state.SetIterationTime(milliseconds(dragEnd - start) / 1000);
    }
    if (bytes != floorBytes)
        state.SkipWithError("the drag's uri-list differs in size from the floor's");
    state.counters["uri_list_bytes"] = double(bytes);
    state.counters["drag_median_ms"] = median(dragMs);
    state.counters["floor_median_ms"] = median(floorMs);
    state.counters["ratio"] = median(floorMs) > 0 ? median(dragMs) / median(floorMs) : 0;
    controller.reset();
    HBObjectStore::shared()->close();
}

// A drag of rows dragged before: what the items read for the first drag is still in memory.
void BM_DragOut1000Items(benchmark::State &state)
{
    dragOut(state, false);
}
BENCHMARK(BM_DragOut1000Items)->UseManualTime()->Unit(benchmark::kMillisecond);

// The first drag after the list was loaded.
void BM_FirstDragOut1000Items(benchmark::State &state)
{
    dragOut(state, true);
}
BENCHMARK(BM_FirstDragOut1000Items)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

// 1,000 small files to drop, made once.
QList<QUrl> droppedFiles()
{
    static const QList<QUrl> urls = [] {
        const QString folder = benchHome() + QStringLiteral("/dropped");
        QDir().mkpath(folder);
        QList<QUrl> list;
        for (int i = 0; i < 1000; ++i) {
            QFile file(folder + QStringLiteral("/file %1.txt").arg(i));
            file.open(QIODevice::WriteOnly);
            file.write("x");
            list.append(QUrl::fromLocalFile(file.fileName()));
        }
        return list;
    }();
    return urls;
}

void BM_Drop1000Files(benchmark::State &state)
{
    HBUserDefaults &defaults = HBUserDefaults::standardUserDefaults();
    defaults.setDisableAnimations(true);
    defaults.setCombineIntoStacks(false);
    const QList<QUrl> urls = droppedFiles();
    QMimeData mime;
    mime.setUrls(urls);
    qsizetype rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        openNewStore();
        auto controller = HBDockWindowController::controller();
        // As drag detection shows the empty shelf for a drag that may be dropped.
        controller->actuallyShowWindow();
        QWidget *target = controller->contentView();
        state.ResumeTiming();

        // A drop always follows the drag's arrival over the window.
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &enter);
        QDragMoveEvent move(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &move);
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &drop);
        if (!drop.isAccepted())
            state.SkipWithError("drop refused");

        state.PauseTiming();
        rows = controller->itemsArray().size();
        controller.reset();
        HBObjectStore::shared()->close();
        state.ResumeTiming();
    }
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_Drop1000Files)->Unit(benchmark::kMillisecond)->Iterations(5);

// The drop of 1,000 files on the drop-only window over an empty shelf: the intake makes and
// saves the items, each announced with "HB.didAddItem", and the shelf lists every one of
// them at its notification. Its floor writes the same rows raw in one transaction into the
// same, empty store; the raw rows go again and the log is folded into the database file
// before the drop, so that neither side pays the other's checkpoint.
void BM_DropWindow1000Files(benchmark::State &state)
{
    HBUserDefaults &defaults = HBUserDefaults::standardUserDefaults();
    defaults.setDisableAnimations(true);
    defaults.setCombineIntoStacks(false);
    const QList<QUrl> urls = droppedFiles();
    QList<std::pair<QString, QByteArray>> rawRows;
    for (const QUrl &url : urls)
        rawRows.append({url.fileName(), PropertyList::xmlStringArray({url.toLocalFile()})});
    QMimeData mime;
    mime.setUrls(urls);
    FloorRatio pairs;
    qsizetype rows = 0;
    for (auto _ : state) {
        openNewStore();
        sqlite3 *db = nullptr;
        if (sqlite3_open(HBObjectStore::shared()->path().toUtf8().constData(), &db) != SQLITE_OK
            || !execRaw(
                db, "PRAGMA foreign_keys = ON; PRAGMA synchronous = NORMAL; PRAGMA busy_timeout = 5000"))
            state.SkipWithError("cannot open the store");
        pairs.floor([&] {
            if (!insertRawFileItems(db, rawRows, 0))
                state.SkipWithError("raw insert failed");
        });
        if (!execRaw(db,
                "DELETE FROM PasteboardItem; DELETE FROM PasteboardType; PRAGMA wal_checkpoint(TRUNCATE)"))
            state.SkipWithError("raw cleanup failed");
        sqlite3_close(db);

        auto controller = HBDockWindowController::controller();
        controller->showDropWindowNearCursor();
        HBDropOnlyWindowController *window = controller->dropWindowController();
        if (!window || !window->tableView()) {
            state.SkipWithError("no drop window");
            break;
        }
        QWidget *target = window->tableView();
        pairs.measure(state, [&] {
            QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(target, &enter);
            QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(target, &drop);
            if (!drop.isAccepted())
                state.SkipWithError("drop refused");
        });
        rows = controller->itemsArray().size();
        pairs.aside("teardown", [&] {
            controller.reset();
            HBObjectStore::shared()->close();
            QCoreApplication::processEvents();
        });
    }
    if (rows != urls.size())
        state.SkipWithError("the shelf does not list every dropped file");
    state.counters["rows"] = double(rows);
    pairs.report(state);
}
BENCHMARK(BM_DropWindow1000Files)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(7);

} // namespace

int main(int argc, char **argv)
{
    return runBenchmarksOffscreen<QApplication>(argc, argv);
}
