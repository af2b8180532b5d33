// SPDX-License-Identifier: GPL-3.0-or-later
// The item commands with real programs on a real X server: the context menu opened by a
// right click and its "Delete", reveal through a file manager on a private session bus (and
// the folder opened when there is none; and into a real Thunar, whose window then shows the
// folder), and "Open With" starting a program from a desktop file. With KELVORA_SHOTS_DIR set, a screenshot
// of the open menu is written there.
#include "ShelfDragTestSupport.h"
#include "ShelfTestSupport.h"

#include "HBAnimationRunner.h"
#include "HBDraggingTableView.h"
#include "HBFileBrowser.h"
#include "HBItemCommands.h"
#include "HBObjectContext.h"
#include "HBObjectStore.h"
#include "HBPanel.h"
#include "HBShelfItemModel.h"
#include "HBUserDefaults.h"
#include "PasteboardItem.h"
#include "TestSupport.h"

#include <QAction>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QMenu>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>

using namespace ShelfDragTestSupport;

namespace {

HBUserDefaults &defaults()
{
    return HBUserDefaults::standardUserDefaults();
}

QString userFile(const QString &name)
{
    const QString path = TestSupport::home() + QStringLiteral("/Documents/") + name;
    EXPECT_TRUE(TestSupport::writeFile(path, "the user's own file"));
    return path;
}

bool xdotool(const QStringList &arguments)
{
    return TestSupport::playXdotool(arguments, std::chrono::seconds(10));
}

QString point(int value)
{
    return QString::number(value);
}

QAction *entry(const QMenu *menu, const QString &title)
{
    for (QAction *action : menu->actions()) {
        if (action->text() == title)
            return action;
    }
    return nullptr;
}

class ItemCommandsDisplay : public ShelfTest
{
protected:
    void SetUp() override
    {
        ShelfTest::SetUp();
        defaults().setDisableAnimations(true);
    }

    void showShelf()
    {
        HBDockWindowController &controller = shelf();
        ASSERT_TRUE(TestSupport::waitUntil([&] { return controller.isWindowVisible(); }));
        ASSERT_TRUE(TestSupport::waitUntil([] { return HBAnimationRunner::isIdle(); }));
        // The window manager may still place the new window: points are mapped to the
        // screen only once Qt knows where the X server has it.
        QWidget *window = controller.tableView()->window();
        ASSERT_TRUE(TestSupport::waitUntil([window] {
            return TestSupport::xGeometry(window->winId()) == window->geometry();
        })) << "the shelf window settles where the window manager put it";
        QCoreApplication::processEvents();
    }

    void selectRow(int row)
    {
        QItemSelectionModel *selection = shelf().tableView()->selectionModel();
        selection->select(shelf().itemsModel()->index(row, 0), QItemSelectionModel::ClearAndSelect);
    }
};

/// Waits for the program's next line on standard output; empty when none comes.
QString nextLine(QProcess &process)
{
    if (!TestSupport::waitUntil([&] { return process.canReadLine(); }, std::chrono::seconds(10)))
        return {};
    return QString::fromUtf8(process.readLine()).trimmed();
}

} // namespace

TEST_F(ItemCommandsDisplay, RightClickOpensTheMenuAndDeleteRemovesTheRow)
{
    addItem(fileItem(userFile(QStringLiteral("keep.txt"))), 0);
    addItem(fileItem(userFile(QStringLiteral("remove me.txt"))), 1);
    addItem(fileItem(userFile(QStringLiteral("also keep.txt"))), 2);
    showShelf();
    HBDockWindowController &controller = shelf();
    HBDraggingTableView *table = controller.tableView();
    const QPoint row
        = table->viewport()->mapToGlobal(table->visualRect(controller.itemsModel()->index(1, 0)).center());

    ASSERT_TRUE(xdotool({QStringLiteral("mousemove"), point(row.x()), point(row.y()), QStringLiteral("click"),
        QStringLiteral("3")}));
    QMenu *menu = controller.tableMenu();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return menu->isVisible(); })) << "the context menu opens";
    EXPECT_EQ(controller.nv_selectedOrClickedIndexes(), QList<int>{1});
    QAction *remove = entry(menu, QStringLiteral("Delete"));
    ASSERT_TRUE(remove);
    const QString shots = qEnvironmentVariable("KELVORA_SHOTS_DIR");
    if (!shots.isEmpty()) {
        QDir().mkpath(shots);
        TestSupport::runProgram(QStringLiteral("import"),
            {QStringLiteral("-window"), QStringLiteral("root"), shots + QStringLiteral("/context-menu.png")});
    }

    const QPoint target = menu->mapToGlobal(menu->actionGeometry(remove).center());
    ASSERT_TRUE(xdotool({QStringLiteral("mousemove"), point(target.x()), point(target.y()),
        QStringLiteral("click"), QStringLiteral("1")}));
    EXPECT_TRUE(TestSupport::waitUntil([&] { return controller.itemsArray().size() == 2; }));
    EXPECT_EQ(titles(controller.itemsArray()), (QStringList{"keep.txt", "also keep.txt"}));
    EXPECT_EQ(HBObjectStore::shared()->defaultContext()->countItems(), 2);
    EXPECT_TRUE(QFile::exists(TestSupport::home() + QStringLiteral("/Documents/remove me.txt")))
        << "the user's own file stays";
    EXPECT_FALSE(menu->isVisible());
}

/// Records the folders QDesktopServices is asked to open.
class FolderRecorder : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public Q_SLOTS:
    void open(const QUrl &url) { opened.append(url); }
};

TEST_F(ItemCommandsDisplay, RevealAsksTheFileManagerOnTheSessionBus)
{
    ASSERT_TRUE(TestSupport::startPrivateSessionBus());
    const QString path = userFile(QStringLiteral("report 1.txt"));
    addItem(fileItem(path), 0);
    showShelf();
    selectRow(0);
    const QString expected
        = QStringLiteral("ShowItems ") + QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);

    QProcess manager;
    manager.start(QStringLiteral(KELVORA_TEST_FILE_MANAGER), {});
    ASSERT_EQ(nextLine(manager), QStringLiteral("ready"));
    shelf().showInFinder();
    EXPECT_EQ(nextLine(manager), expected);
    // A double click on the row does the same.
    const QPoint row = shelf().tableView()->viewport()->mapToGlobal(
        shelf().tableView()->visualRect(shelf().itemsModel()->index(0, 0)).center());
    ASSERT_TRUE(xdotool({QStringLiteral("mousemove"), point(row.x()), point(row.y()), QStringLiteral("click"),
        QStringLiteral("--repeat"), QStringLiteral("2"), QStringLiteral("1")}));
    EXPECT_EQ(nextLine(manager), expected);
    manager.kill();
    manager.waitForFinished(3000);

    // No file manager on the bus: the file's folder is opened with the default handler.
    FolderRecorder recorder;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &recorder, "open");
    ASSERT_TRUE(TestSupport::waitUntil([] {
        return !QDBusConnection::sessionBus()
                    .interface()
                    ->isServiceRegistered(HBFileBrowser::serviceName())
                    .value();
    }));
    shelf().showInFinder();
    EXPECT_TRUE(TestSupport::waitUntil([&] { return !recorder.opened.isEmpty(); }));
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    EXPECT_EQ(recorder.opened, QList<QUrl>{QUrl::fromLocalFile(QFileInfo(path).absolutePath())});
}

TEST_F(ItemCommandsDisplay, RevealShowsTheFolderInARealThunar)
{
    ASSERT_TRUE(TestSupport::startPrivateSessionBus());
    if (QStandardPaths::findExecutable(QStringLiteral("thunar")).isEmpty())
        GTEST_SKIP() << "thunar is not installed";
    const QString folder = QStringLiteral("Reveal check folder");
    const QString path = userFile(folder + QStringLiteral("/shown file.txt"));
    addItem(fileItem(path), 0);
    showShelf();
    selectRow(0);

    // Thunar's daemon provides org.freedesktop.FileManager1 on the test's own bus.
    QProcess thunar;
    thunar.setProcessChannelMode(QProcess::MergedChannels);
    thunar.start(QStringLiteral("thunar"), {QStringLiteral("--daemon")});
    ASSERT_TRUE(thunar.waitForStarted(5000));
    const auto quitThunar = qScopeGuard([&thunar] {
        QProcess::execute(QStringLiteral("thunar"), {QStringLiteral("--quit")});
        if (!thunar.waitForFinished(5000))
            thunar.kill();
    });
    ASSERT_TRUE(TestSupport::waitUntil(
        [] {
            return QDBusConnection::sessionBus()
                .interface()
                ->isServiceRegistered(HBFileBrowser::serviceName())
                .value();
        },
        std::chrono::seconds(20)))
        << "thunar --daemon owns the file manager's name; its output:\n"
        << thunar.readAll().constData();

    shelf().showInFinder();
    // Thunar names its window after the folder it shows.
    const QString title = QStringLiteral("^%1 - Thunar$").arg(folder);
    QString window;
    EXPECT_TRUE(TestSupport::waitUntil(
        [&] {
            window = TestSupport::runProgram(QStringLiteral("xdotool"),
                {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), title});
            return !window.isEmpty();
        },
        std::chrono::seconds(20)))
        << "Thunar shows the file's folder; windows: "
        << qPrintable(TestSupport::runProgram(QStringLiteral("xdotool"),
               {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                   QStringLiteral(".")}))
        << "\nthunar's output:\n"
        << thunar.readAll().constData();
    if (!window.isEmpty()) {
        const QString shots = qEnvironmentVariable("KELVORA_SHOTS_DIR");
        if (!shots.isEmpty()) {
            QDir().mkpath(shots);
            TestSupport::runProgram(QStringLiteral("import"),
                {QStringLiteral("-window"), QStringLiteral("root"),
                    shots + QStringLiteral("/reveal-thunar.png")});
        }
    }
}

TEST_F(ItemCommandsDisplay, OpenWithStartsTheChosenApplicationWithTheFile)
{
    // A program of the test's own, declared for plain text by a desktop file in the test's
    // XDG_DATA_HOME: it writes the arguments it was started with.
    const QString home = TestSupport::home();
    const QString output = home + QStringLiteral("/opened.txt");
    const QString script = home + QStringLiteral("/bin/test-opener");
    ASSERT_TRUE(TestSupport::writeFile(script,
        QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" > '%1.part' && mv '%1.part' '%1'\n")
            .arg(output)
            .toUtf8()));
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ASSERT_TRUE(
        TestSupport::writeFile(home + QStringLiteral("/data/applications/kelvora-test-opener.desktop"),
            QStringLiteral("[Desktop Entry]\nType=Application\nName=Kelvora Test Opener\nExec=%1 %f\n"
                           "MimeType=text/plain;\n")
                .arg(script)
                .toUtf8()));
    // The index of the folder's MIME types, as installing an application (update-desktop-
    // database) writes it: GIO reads the associations from there.
    ASSERT_TRUE(TestSupport::writeFile(home + QStringLiteral("/data/applications/mimeinfo.cache"),
        "[MIME Cache]\ntext/plain=kelvora-test-opener.desktop;\n"));
    const QString path = userFile(QStringLiteral("notes to open.txt"));
    addItem(fileItem(path), 0);
    showShelf();
    selectRow(0);

    HBDockWindowController &controller = shelf();
    controller.menuNeedsUpdate();
    QAction *openWith = entry(controller.tableMenu(), QStringLiteral("Open With"));
    ASSERT_TRUE(openWith && openWith->menu()) << "GIO lists an application for plain text";
    QAction *opener = entry(openWith->menu(), QStringLiteral("Kelvora Test Opener"));
    ASSERT_TRUE(opener);
    EXPECT_TRUE(opener->toolTip().endsWith(QStringLiteral("/applications/kelvora-test-opener.desktop")));
    QList<QString> alerts;
    controller.itemCommands()->setAlertRunner([&](const HBItemCommands::Alert &alert) {
        alerts.append(alert.message + u' ' + alert.informativeText);
        return HBItemCommands::AlertAnswer{};
    });
    opener->trigger();
    EXPECT_TRUE(TestSupport::waitUntil([&] { return QFile::exists(output); }, std::chrono::seconds(10)));
    EXPECT_EQ(TestSupport::readFile(output), path.toUtf8() + '\n');
    EXPECT_TRUE(alerts.isEmpty()) << qPrintable(alerts.join(u'\n'));

    // A program that can't be started is told to the user.
    QFile::remove(script);
    opener->trigger();
    EXPECT_EQ(alerts.size(), 1);
}

#include "ItemCommandsDisplayTest.moc"
