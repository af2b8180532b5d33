// SPDX-License-Identifier: GPL-3.0-or-later
// Opening the shelf's context menu on a list of 1,000 items: the menu rebuilt for the row
// under the pointer (its file's type looked up, the applications for it asked of GIO, the
// "Open With" submenu made) and shown, against its floor, a bare QMenu with the same entries
// made and shown. The work must fit in one 60 Hz frame (16.7 ms) of the main thread.
// Offscreen.
#include "BenchHome.h"
#include "BenchMain.h"
#include "FloorRatio.h"
#include "HBDockWindowController.h"
#include "HBDraggingTableView.h"
#include "HBObjectContext.h"
#include "HBObjectStore.h"
#include "HBShelfItemModel.h"
#include "HBUserDefaults.h"
#include "PasteboardFile.h"
#include "PasteboardItem.h"
#include "PasteboardType.h"
#include "PasteboardTypes.h"
#include "PropertyList.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QItemSelectionModel>
#include <QMenu>

#include <benchmark/benchmark.h>

namespace {

void fillStore(int count)
{
    HBObjectStore::shared()->setup(benchHome() + QStringLiteral("/store/Harbrook.sqlite"));
    HBObjectContext *context = HBObjectStore::shared()->defaultContext();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QDir().mkpath(benchHome() + QStringLiteral("/files"));
    for (int i = 0; i < count; ++i) {
        const QString path = benchHome() + QStringLiteral("/files/%1.txt").arg(i);
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write("some text");
        PasteboardItem *item = PasteboardItem::create(context);
        item->setTitle(path.section(u'/', -1));
        item->setDate(now);
        item->setOrder(i);
        PasteboardType *main = PasteboardType::create(context);
        main->setType(PasteboardTypes::NSFilenamesPboardType);
        main->setData(PropertyList::xmlStringArray({path}));
        main->setItem(item);
        item->setMainType(main);
        PasteboardFile *record = PasteboardFile::create(context);
        record->setPath(path);
        record->setIsRemovable(true);
        item->addFilesObject(record);
    }
    context->saveAndWait();
}

/// The floor: a menu with the same entries (and a submenu of as many applications), made
/// and shown.
void bareMenu(QMenu &menu, const QStringList &titles, int applications)
{
    menu.clear();
    for (const QString &title : titles) {
        if (title.isEmpty()) {
            menu.addSeparator();
            continue;
        }
        QAction *action = menu.addAction(title);
        if (title == QStringLiteral("Open With")) {
            auto *submenu = new QMenu(&menu);
            for (int i = 0; i < applications; ++i)
                submenu->addAction(QStringLiteral("Application %1").arg(i));
            action->setMenu(submenu);
        }
    }
    menu.popup(QPoint(100, 100));
    QCoreApplication::processEvents();
}

void BM_OpenContextMenu(benchmark::State &state)
{
    fillStore(1000);
    HBUserDefaults::standardUserDefaults().setDisableAnimations(true);
    auto controller = HBDockWindowController::controller();
    HBDraggingTableView *table = controller->tableView();
    table->selectionModel()->select(
        controller->itemsModel()->index(500, 0), QItemSelectionModel::ClearAndSelect);
    QMenu *menu = controller->tableMenu();
    // The first opening loads the GIO module and lets GIO read the desktop files: paid once.
    controller->menuNeedsUpdate();
    QStringList titles;
    int applications = 0;
    for (const QAction *action : menu->actions()) {
        titles.append(action->isSeparator() ? QString() : action->text());
        if (action->menu())
            applications = int(action->menu()->actions().size());
    }
    QMenu floorMenu;
    FloorRatio pairs;
    for (auto _ : state) {
        pairs.floor([&] { bareMenu(floorMenu, titles, applications); });
        pairs.aside("hide", [&] {
            floorMenu.hide();
            QCoreApplication::processEvents();
        });
        pairs.measure(state, [&] {
            controller->menuNeedsUpdate();
            menu->popup(QPoint(100, 100));
            QCoreApplication::processEvents();
        });
        pairs.aside("hide", [&] {
            menu->hide();
            QCoreApplication::processEvents();
        });
    }
    pairs.report(state);
    state.counters["entries"] = double(titles.size());
    state.counters["applications"] = applications;
    state.counters["frame_ms"] = 1000.0 / 60.0;
}
BENCHMARK(BM_OpenContextMenu)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);

} // namespace

int main(int argc, char **argv)
{
    return runBenchmarksOffscreen<QApplication>(argc, argv);
}
