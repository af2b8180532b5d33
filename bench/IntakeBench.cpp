// SPDX-License-Identifier: GPL-3.0-or-later
// Intake of a text drop and of a 100-file drop (one item per file) into stores that
// already hold 0 or 10,000 items: what a user waits for between releasing the mouse and
// seeing the new row. Each measured drop saves to a real SQLite file; the items it made
// are removed again outside the measurement, so every run sees the same store size. The
// 1,000-file drop runs beside its floor, the same rows written in one raw SQLite
// transaction, and reports the ratio.
#include "FloorRatio.h"
#include "HBMimePasteboard.h"
#include "HBObjectContext.h"
#include "HBObjectStore.h"
#include "HBPasteboardHelper.h"
#include "HBUserDefaults.h"
#include "PasteboardItem.h"
#include "PasteboardType.h"
#include "PasteboardTypes.h"
#include "PropertyList.h"
#include "RawFileItems.h"

#include <QDateTime>
#include <QGuiApplication>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>

#include <benchmark/benchmark.h>

#include <sqlite3.h>

namespace {

void openStoreWithItems(int count)
{
    static int storeNumber = 0;
    HBObjectStore *store = HBObjectStore::shared();
    store->setup(
        qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/bench-%1.sqlite").arg(++storeNumber));
    HBObjectContext *context = store->defaultContext();
    for (int i = 0; i < count; ++i) {
        PasteboardItem *item = PasteboardItem::create(context);
        PasteboardType *type = PasteboardType::create(context);
        type->setType(PasteboardTypes::NSStringPboardType);
        type->setData(QByteArray("existing item ") + QByteArray::number(i));
        type->setItem(item);
        item->setMainType(type);
        item->setTitle(QStringLiteral("existing item %1").arg(i));
        item->setOrder(i + 1);
    }
    context->saveAndWait();
}

void removeNewItems(int keep)
{
    HBObjectContext *context = HBObjectStore::shared()->defaultContext();
    const QList<PasteboardItem *> items = context->fetchItems();
    for (qsizetype i = keep; i < items.size(); ++i)
        items[i]->deleteEntityIgnoringFiles(true);
    context->saveAndWait();
}

void runDrop(benchmark::State &state, const QMimeData &mime, int expectedItems)
{
    const int existing = int(state.range(0));
    openStoreWithItems(existing);
    HBUserDefaults::standardUserDefaults().setCombineIntoStacks(false);
    HBPasteboardHelper &helper = HBPasteboardHelper::sharedHelper();
    for (auto _ : state) {
        // A drop's pasteboard is made fresh for each drop, as a drop event does.
        HBMimePasteboard pasteboard(&mime);
        if (!helper.acceptDrop(&pasteboard))
            state.SkipWithError("drop refused");
        state.PauseTiming();
        if (HBObjectStore::shared()->defaultContext()->countItems() != existing + expectedItems)
            state.SkipWithError("unexpected item count");
        removeNewItems(existing);
        state.ResumeTiming();
    }
    HBObjectStore::shared()->close();
}

void BM_TextDrop(benchmark::State &state)
{
    QMimeData mime;
    mime.setData(QStringLiteral("text/plain;charset=utf-8"), "A few words dragged from an editor");
    mime.setData(QStringLiteral("text/html"), "<p>A few words dragged from an editor</p>");
    runDrop(state, mime, 1);
}

void BM_HundredFilesDrop(benchmark::State &state)
{
    QList<QUrl> urls;
    for (int i = 0; i < 100; ++i)
        urls.append(QUrl::fromLocalFile(QStringLiteral("/home/user/Pictures/holiday %1.jpg").arg(i)));
    QMimeData mime;
    mime.setUrls(urls);
    runDrop(state, mime, 100);
}

qint64 largestId(sqlite3 *db, const char *table)
{
    sqlite3_stmt *statement = nullptr;
    qint64 id = -1;
    const QByteArray sql = QByteArray("SELECT coalesce(max(id), 0) FROM ") + table;
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &statement, nullptr) == SQLITE_OK
        && sqlite3_step(statement) == SQLITE_ROW)
        id = sqlite3_column_int64(statement, 0);
    sqlite3_finalize(statement);
    return id;
}

// A drop of 1,000 files, one item per file, against the same rows written raw. Between the
// measurements the new rows go again and the log is folded into the database file, so
// that each side starts from the same store and neither pays the other's checkpoint.
void BM_ThousandFilesDrop(benchmark::State &state)
{
    const int existing = int(state.range(0));
    constexpr int files = 1000;
    openStoreWithItems(existing);
    HBUserDefaults::standardUserDefaults().setCombineIntoStacks(false);
    QList<QUrl> urls;
    QList<std::pair<QString, QByteArray>> rows;
    for (int i = 0; i < files; ++i) {
        const QString path = QStringLiteral("/home/user/Pictures/holiday %1.jpg").arg(i);
        urls.append(QUrl::fromLocalFile(path));
        rows.append({path.section(u'/', -1), PropertyList::xmlStringArray({path})});
    }
    QMimeData mime;
    mime.setUrls(urls);

    sqlite3 *db = nullptr;
    if (sqlite3_open(HBObjectStore::shared()->path().toUtf8().constData(), &db) != SQLITE_OK
        || !execRaw(db, "PRAGMA foreign_keys = ON; PRAGMA synchronous = NORMAL; PRAGMA busy_timeout = 5000"))
        state.SkipWithError("cannot open the store");
    const auto settle = [&] { execRaw(db, "PRAGMA wal_checkpoint(TRUNCATE)"); };
    HBPasteboardHelper &helper = HBPasteboardHelper::sharedHelper();
    HBObjectContext *context = HBObjectStore::shared()->defaultContext();
    FloorRatio pairs;
    for (auto _ : state) {
        settle();
        const qint64 lastItem = largestId(db, "PasteboardItem");
        const qint64 lastType = largestId(db, "PasteboardType");
        pairs.floor([&] {
            if (!insertRawFileItems(db, rows, existing + 1))
                state.SkipWithError("raw insert failed");
        });
        const QByteArray cleanup = "DELETE FROM PasteboardItem WHERE id > " + QByteArray::number(lastItem)
            + "; DELETE FROM PasteboardType WHERE id > " + QByteArray::number(lastType);
        if (!execRaw(db, cleanup.constData()))
            state.SkipWithError("raw cleanup failed");
        settle();

        pairs.measure(state, [&] {
            HBMimePasteboard pasteboard(&mime);
            if (!helper.acceptDrop(&pasteboard))
                state.SkipWithError("drop refused");
        });
        if (context->countItems() != existing + files)
            state.SkipWithError("unexpected item count");
        removeNewItems(existing);
        QCoreApplication::processEvents();
    }
    pairs.report(state);
    sqlite3_close(db);
    HBObjectStore::shared()->close();
}

/// Text as an X11 program offers it: every format is a transfer of its own, so each read
/// yields a fresh copy of the bytes.
class TransferredText : public QMimeData
{
public:
    explicit TransferredText(QByteArray text)
        : m_text(std::move(text))
    { }
    QStringList formats() const override
    {
        return {QStringLiteral("text/plain;charset=utf-8"), QStringLiteral("UTF8_STRING"),
            QStringLiteral("text/plain"), QStringLiteral("STRING"), QStringLiteral("TEXT")};
    }
    bool hasFormat(const QString &format) const override { return formats().contains(format); }

protected:
    QVariant retrieveData(const QString &format, QMetaType) const override
    {
        return formats().contains(format) ? QByteArray(m_text.constData(), m_text.size()) : QByteArray();
    }

private:
    QByteArray m_text;
};

// A 200 MB text: the time and (run under /usr/bin/time -v) the peak memory of taking it in.
void BM_LargeTextDrop(benchmark::State &state)
{
    QByteArray text(200 * 1000 * 1000, 'a');
    for (qsizetype i = 79; i < text.size(); i += 80)
        text[i] = '\n';
    TransferredText mime(std::move(text));
    runDrop(state, mime, 1);
}

BENCHMARK(BM_TextDrop)->Arg(0)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HundredFilesDrop)->Arg(0)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ThousandFilesDrop)
    ->Arg(0)
    ->Arg(10000)
    ->Iterations(10)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LargeTextDrop)->Arg(0)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Never the user's store or settings: everything lives in a temporary home.
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", home.path().toLocal8Bit());
    qputenv("XDG_CACHE_HOME", home.path().toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
