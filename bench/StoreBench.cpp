// SPDX-License-Identifier: GPL-3.0-or-later
// The item store's hot paths: adding one item (the intake's save), reading the whole list
// (the shelf's reload) and removing one item, on stores of realistic sizes, and the one-time
// upgrade of a large store of the version before. The reads run
// beside their floor, the same query through SQLite's own interface, and report the ratio.
#include "BenchHome.h"
#include "FloorRatio.h"
#include "HBObjectContext.h"
#include "HBObjectStore.h"
#include "PasteboardFile.h"
#include "PasteboardItem.h"
#include "PasteboardType.h"
#include "PasteboardTypes.h"
#include "PropertyList.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <memory>
#include <tuple>

namespace {

PasteboardItem *addItem(HBObjectContext *context, int order)
{
    PasteboardItem *item = PasteboardItem::create(context);
    PasteboardType *type = PasteboardType::create(context);
    const QString path = QStringLiteral("/home/user/Documents/file %1.txt").arg(order);
    type->setType(PasteboardTypes::NSFilenamesPboardType);
    type->setData(PropertyList::xmlStringArray({path}));
    item->addTypesObject(type);
    item->setMainType(type);
    item->setTitle(QStringLiteral("file %1.txt").arg(order));
    item->setDate(QDateTime::currentDateTimeUtc());
    item->setOrder(order);
    PasteboardFile *file = PasteboardFile::create(context);
    file->setPath(path);
    file->setIsRemovable(false);
    item->addFilesObject(file);
    return item;
}

// A store file of its own holding `count` items, each with a representation and a file.
HBObjectStore *openStore(int count)
{
    static int serial = 0;
    const QString path = benchHome() + QStringLiteral("/store-%1/Harbrook.sqlite").arg(++serial);
    HBObjectStore *store = HBObjectStore::shared();
    store->setup(path);
    for (int i = 0; i < count; ++i)
        addItem(store->defaultContext(), i);
    store->defaultContext()->saveAndWait();
    // A fresh default context, as after a launch: nothing in memory yet.
    store->setup(path);
    return store;
}

void freeDeadObjects()
{
    QCoreApplication::processEvents();
}

std::size_t heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// What the objects of a fetch occupy on the heap, per item, while their context holds them.
template <class Fetch> double bytesPerItem(HBObjectStore *store, Fetch fetch)
{
    auto context = store->newContext();
    const std::size_t before = heapInUse();
    const qsizetype count = fetch(context.get());
    const std::size_t after = heapInUse();
    return count ? double(after - before) / double(count) : 0.0;
}

// The shelf's list order, as the store sorts it.
constexpr const char *kSortedItems = R"(SELECT id, "date", "imagePath", "path", "title", "order", "mainType"
    FROM PasteboardItem ORDER BY "order" ASC, "date" DESC, id)";
// Every item with its representations (type names, not their bytes), in list order.
constexpr const char *kItemsWithTypes
    = R"(SELECT i.id, i."date", i."imagePath", i."path", i."title", i."order", i."mainType",
    t.id, t."type", t."item" FROM PasteboardItem i LEFT JOIN PasteboardType t ON t."item" = i.id
    ORDER BY i."order" ASC, i."date" DESC, i.id, t.id)";

// The floor of a fetch: a new connection that runs `sql` and reads every column of every
// row as SQLite hands it out. Answers the number of rows (0 when the query failed).
qint64 rawQuery(const QString &path, const char *sql)
{
    sqlite3 *db = nullptr;
    qint64 rows = 0;
    // The store's own connection flags: one thread uses a connection at a time.
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr)
        == SQLITE_OK) {
        sqlite3_stmt *statement = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK) {
            qint64 sum = 0;
            const int columns = sqlite3_column_count(statement);
            while (sqlite3_step(statement) == SQLITE_ROW) {
                ++rows;
                for (int column = 0; column < columns; ++column) {
                    switch (sqlite3_column_type(statement, column)) {
                    case SQLITE_INTEGER:
                        sum += sqlite3_column_int64(statement, column);
                        break;
                    case SQLITE_TEXT:
                        sum += *sqlite3_column_text(statement, column);
                        sum += sqlite3_column_bytes(statement, column);
                        break;
                    default:
                        break;
                    }
                }
            }
            benchmark::DoNotOptimize(sum);
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return rows;
}

void BM_InsertAndSave(benchmark::State &state)
{
    HBObjectStore *store = openStore(int(state.range(0)));
    HBObjectContext *context = store->defaultContext();
    int order = int(state.range(0));
    for (auto _ : state) {
        addItem(context, order++);
        if (!context->saveAndWait())
            state.SkipWithError("save failed");
    }
    state.counters["items"] = double(context->countItems());
}
BENCHMARK(BM_InsertAndSave)
    ->Arg(0)
    ->Arg(1000)
    ->Arg(10000)
    ->Iterations(1000)
    ->Repetitions(5)
    ->Unit(benchmark::kMicrosecond);

// The shelf's reload right after a launch: every row read into new objects, on a new
// connection. Destroying the context and its objects afterwards is timed apart
// ("teardown_ms"): the list lives on after a reload.
void BM_FetchItemsCold(benchmark::State &state)
{
    HBObjectStore *store = openStore(int(state.range(0)));
    const QString path = store->path();
    FloorRatio pairs;
    for (auto _ : state) {
        pairs.floor([&] {
            if (rawQuery(path, kSortedItems) != state.range(0))
                state.SkipWithError("raw query failed");
        });
        std::unique_ptr<HBObjectContext> context;
        pairs.measure(state, [&] {
            context = store->newContext();
            const QList<PasteboardItem *> items = context->fetchItems();
            benchmark::DoNotOptimize(items.size());
            if (items.size() != state.range(0))
                state.SkipWithError("wrong count");
        });
        pairs.aside("teardown", [&] { context.reset(); });
    }
    pairs.report(state);
    state.counters["bytes_per_item"]
        = bytesPerItem(store, [](HBObjectContext *context) { return context->fetchItems().size(); });
}
BENCHMARK(BM_FetchItemsCold)->Arg(10000)->Repetitions(5)->UseManualTime()->Unit(benchmark::kMillisecond);

// The same reload as the shelf lists it: each item with its representations and its main
// representation (their type names; the bytes are not needed for the list). Teardown apart,
// as above.
void BM_FetchItemsWithTypesCold(benchmark::State &state)
{
    HBObjectStore *store = openStore(int(state.range(0)));
    const QString path = store->path();
    FloorRatio pairs;
    for (auto _ : state) {
        pairs.floor([&] {
            if (rawQuery(path, kItemsWithTypes) != state.range(0))
                state.SkipWithError("raw query failed");
        });
        std::unique_ptr<HBObjectContext> context;
        pairs.measure(state, [&] {
            context = store->newContext();
            qsizetype names = 0;
            for (PasteboardItem *item : context->fetchItems(true)) {
                for (const PasteboardType *type : item->types())
                    names += type->type().size();
                if (const PasteboardType *main = item->mainType())
                    names += main->type().size();
            }
            benchmark::DoNotOptimize(names);
            if (names == 0)
                state.SkipWithError("no representations");
        });
        pairs.aside("teardown", [&] { context.reset(); });
    }
    pairs.report(state);
    state.counters["bytes_per_item"] = bytesPerItem(store, [](HBObjectContext *context) {
        const QList<PasteboardItem *> items = context->fetchItems(true);
        for (PasteboardItem *item : items) {
            item->types();
            item->mainType();
        }
        return items.size();
    });
}
BENCHMARK(BM_FetchItemsWithTypesCold)
    ->Arg(10000)
    ->Repetitions(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Later reloads: the rows are read again, the objects already exist.
void BM_FetchItemsWarm(benchmark::State &state)
{
    HBObjectStore *store = openStore(int(state.range(0)));
    HBObjectContext *context = store->defaultContext();
    context->fetchItems();
    for (auto _ : state)
        benchmark::DoNotOptimize(context->fetchItems().size());
}
BENCHMARK(BM_FetchItemsWarm)->Arg(10000)->Repetitions(5)->Unit(benchmark::kMillisecond);

void BM_DeleteAndSave(benchmark::State &state)
{
    HBObjectStore *store = openStore(int(state.range(0)));
    HBObjectContext *context = store->defaultContext();
    // A connection of the benchmark's own folds the log into the database file before each
    // untimed insert, so that the timed delete never pays for a checkpoint of what the
    // insert wrote: neither the checkpoint itself nor the restart of the log after it (the
    // first commit into an emptied log writes and syncs the log's header; the insert pays
    // that here).
    sqlite3 *checkpointer = nullptr;
    if (sqlite3_open(store->path().toUtf8().constData(), &checkpointer) != SQLITE_OK)
        state.SkipWithError("cannot open");
    int order = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        if (sqlite3_exec(checkpointer, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr)
            != SQLITE_OK)
            state.SkipWithError("checkpoint failed");
        PasteboardItem *item = addItem(context, order++);
        context->saveAndWait();
        freeDeadObjects();
        state.ResumeTiming();
        item->deleteEntity();
        if (!context->saveAndWait())
            state.SkipWithError("save failed");
    }
    sqlite3_close(checkpointer);
}
BENCHMARK(BM_DeleteAndSave)->Arg(10000)->Iterations(1000)->Repetitions(5)->Unit(benchmark::kMicrosecond);

// The launch's check of the file's structure alone (PRAGMA quick_check), on a store whose
// items carry text as the intake stores it.
void BM_QuickCheck(benchmark::State &state)
{
    HBObjectStore *store = openStore(int(state.range(0)));
    const QString path = store->path();
    store->close();
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        state.SkipWithError("cannot open");
    for (auto _ : state) {
        sqlite3_stmt *statement = nullptr;
        sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &statement, nullptr);
        if (sqlite3_step(statement) != SQLITE_ROW
            || qstrcmp(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)), "ok") != 0)
            state.SkipWithError("quick_check failed");
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
}
BENCHMARK(BM_QuickCheck)->Arg(10000)->Repetitions(5)->Unit(benchmark::kMillisecond);

// The whole opening of the store at a launch: version, quick check, schema check.
void BM_OpenStore(benchmark::State &state)
{
    HBObjectStore *store = openStore(int(state.range(0)));
    const QString path = store->path();
    for (auto _ : state) {
        if (!store->setup(path))
            state.SkipWithError("open failed");
    }
}
BENCHMARK(BM_OpenStore)->Arg(10000)->Repetitions(5)->Unit(benchmark::kMillisecond);

// A store of the version before the index on representations and their types: 10,000
// items, each with a file list and a picture of 100 KB (a store of 1 GB), made once with
// SQLite directly. Answers its path; empty when it could not be made.
QString olderStoreWithPictures()
{
    static const QString made = []() -> QString {
        const QString path = benchHome() + QStringLiteral("/upgrade/Harbrook.sqlite");
        {
            HBObjectStore store;
            if (!store.setup(path))
                return {};
        }
        sqlite3 *db = nullptr;
        if (sqlite3_open(path.toUtf8().constData(), &db) != SQLITE_OK)
            return {};
        bool ok = sqlite3_exec(db,
                      "DROP INDEX PasteboardType_itemType; CREATE INDEX PasteboardType_item ON "
                      "PasteboardType(item);"
                      "PRAGMA user_version = 2; BEGIN;",
                      nullptr, nullptr, nullptr)
            == SQLITE_OK;
        sqlite3_stmt *item = nullptr;
        sqlite3_stmt *type = nullptr;
        sqlite3_prepare_v2(db,
            "INSERT INTO PasteboardItem (id, title, \"order\", mainType) VALUES (?, ?, ?, ?)", -1, &item,
            nullptr);
        sqlite3_prepare_v2(
            db, "INSERT INTO PasteboardType (id, data, type, item) VALUES (?, ?, ?, ?)", -1, &type, nullptr);
        QByteArray picture(100 * 1024, Qt::Uninitialized);
        for (qsizetype i = 0; i < picture.size(); ++i)
            picture[i] = char((i * 2654435761u) >> 13);
        for (int i = 1; ok && i <= 10000; ++i) {
            const QByteArray title = "picture " + QByteArray::number(i) + ".png";
            const QByteArray list = PropertyList::xmlStringArray(
                {QStringLiteral("/home/user/Kelvora Files/%1/picture %1.png").arg(i)});
            picture[0] = char(i);
            sqlite3_bind_int64(item, 1, i);
            sqlite3_bind_text(item, 2, title.constData(), int(title.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int(item, 3, i);
            sqlite3_bind_int64(item, 4, 2 * i);
            ok = sqlite3_step(item) == SQLITE_DONE;
            sqlite3_reset(item);
            for (const auto &[id, data, name] : {std::tuple{2 * i, list, "NSFilenamesPboardType"},
                     std::tuple{2 * i + 1, picture, "image/png"}}) {
                sqlite3_bind_int64(type, 1, id);
                sqlite3_bind_blob(type, 2, data.constData(), int(data.size()), SQLITE_STATIC);
                sqlite3_bind_text(type, 3, name, -1, SQLITE_STATIC);
                sqlite3_bind_int64(type, 4, i);
                ok = ok && sqlite3_step(type) == SQLITE_DONE;
                sqlite3_reset(type);
            }
        }
        sqlite3_finalize(item);
        sqlite3_finalize(type);
        ok = ok
            && sqlite3_exec(db, "COMMIT; PRAGMA wal_checkpoint(TRUNCATE);", nullptr, nullptr, nullptr)
                == SQLITE_OK;
        sqlite3_close(db);
        return ok ? path : QString();
    }();
    return made;
}

// Takes an upgraded store back to the version before (untimed: building the old index reads
// every row as well), and drops its pages from the system's cache when `cold`.
bool downgrade(const QString &path, bool cold)
{
    sqlite3 *db = nullptr;
    bool ok = sqlite3_open(path.toUtf8().constData(), &db) == SQLITE_OK
        && sqlite3_exec(db,
               "DROP INDEX IF EXISTS PasteboardType_itemType;"
               " CREATE INDEX IF NOT EXISTS PasteboardType_item ON PasteboardType(item);"
               " PRAGMA user_version = 2; PRAGMA wal_checkpoint(TRUNCATE);",
               nullptr, nullptr, nullptr)
            == SQLITE_OK;
    sqlite3_close(db);
    if (ok && cold) {
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
        ok = fd >= 0 && ::fdatasync(fd) == 0 && ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED) == 0;
        if (fd >= 0)
            ::close(fd);
    }
    return ok;
}

// The one-time upgrade at the first launch of this version on a store of 10,000 items with
// pictures (1 GB): the index on representations and their types is built, which reads
// every row once. Cold: the file is not in the system's cache, as after a restart of the
// computer; warm: it is. Counts the progress reports the launch's window would follow.
void BM_UpgradeStoreWithPictures(benchmark::State &state)
{
    const bool cold = state.range(0) != 0;
    const QString path = olderStoreWithPictures();
    if (path.isEmpty()) {
        state.SkipWithError("could not make the store");
        return;
    }
    int reports = 0;
    for (auto _ : state) {
        state.PauseTiming();
        HBObjectStore::shared()->close();
        if (!downgrade(path, cold))
            state.SkipWithError("could not take the store back");
        HBObjectStore store;
        QObject::connect(&store, &HBObjectStore::upgradeProgress, [&reports](double) { ++reports; });
        state.ResumeTiming();
        if (!store.setup(path))
            state.SkipWithError("open failed");
        state.PauseTiming();
        store.close();
        state.ResumeTiming();
    }
    state.counters["store_MiB"] = double(QFileInfo(path).size()) / (1024 * 1024);
    state.counters["progress_reports"]
        = benchmark::Counter(double(reports), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_UpgradeStoreWithPictures)
    ->ArgName("cold")
    ->Arg(1)
    ->Arg(0)
    ->Iterations(1)
    ->Repetitions(3)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("XDG_DATA_HOME", benchHome().toLocal8Bit());
    QCoreApplication app(argc, argv);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    HBObjectStore::shared()->close();
    return 0;
}
