// SPDX-License-Identifier: GPL-3.0-or-later
// The commands on the shelf's items, on the offscreen platform: the context menu for each
// kind of selection, stacks made and split, reveal, "Open With", delete, clearing the
// shelf, and the settings menu's web pages.
#include "ShelfDragTestSupport.h"
#include "ShelfTestSupport.h"

#include "FileBookmark.h"
#include "HBAppLauncher.h"
#include "HBDraggingTableView.h"
#include "HBFakeAppLauncher.h"
#include "HBFakeFileBrowser.h"
#include "HBFileBrowser.h"
#include "HBFileManager.h"
#include "HBItemCommands.h"
#include "HBObjectContext.h"
#include "HBObjectStore.h"
#include "HBShelfItemModel.h"
#include "HBShelfMenus.h"
#include "HBThumbnailRenderer.h"
#include "HBUserDefaults.h"
#include "PasteboardFile.h"
#include "PasteboardItem.h"
#include "PasteboardType.h"
#include "PasteboardTypes.h"
#include "PropertyList.h"
#include "TestSupport.h"

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QItemSelectionModel>
#include <QMenu>
#include <QTest>

using namespace ShelfDragTestSupport;
namespace T = PasteboardTypes;

namespace {

HBUserDefaults &defaults()
{
    return HBUserDefaults::standardUserDefaults();
}

// Writes a file under the test home's Documents folder, where the user's own files are kept, and
// returns its path. A failed write marks the test failed but the path is still returned, so later
// checks report their own failures.
QString userFile(const QString &name, const QByteArray &content = "the user's own file")
{
    const QString path = TestSupport::home() + QStringLiteral("/Documents/") + name;
    EXPECT_TRUE(TestSupport::writeFile(path, content));
    return path;
}

// Writes a file into a numbered subfolder of the program's files folder in the test home and
// returns its path. The delete and clear tests use these to check that such files go while the
// user's own files stay.
QString writtenFile(const QString &folder, const QString &name)
{
    const QString path
        = TestSupport::home() + QStringLiteral("/data/Kelvora/Kelvora Files/") + folder + u'/' + name;
    EXPECT_TRUE(TestSupport::writeFile(path, "written by Kelvora"));
    return path;
}

/// A stack of the user's files `paths`.
ItemRecipe stackItem(const QStringList &paths)
{
    ItemRecipe recipe;
    // The title counts the paths, so two paths give "2 files" and three give "3 files". The group
    // test and the refusal test compare against exactly these titles.
    recipe.title = QStringLiteral("%1 files").arg(paths.size());
    recipe.mainType = T::NSFilenamesPboardType;
    recipe.paths = paths;
    // The filenames type holds every path as one XML string array, the same type named as
    // mainType, so the stack's main representation lists all its files.
    recipe.types = {{T::NSFilenamesPboardType, PropertyList::xmlStringArray(paths)}};
    // One file record per path, none of them removable; a test that needs a removable file sets
    // that flag on one record afterwards.
    for (const QString &path : paths)
        recipe.files.append({path, false});
    return recipe;
}

/// A text item whose file has not been written yet.
ItemRecipe textItem(const QString &text)
{
    // Without paths or file records, the context menu treats this item as one without a file, and
    // Reveal finds nothing to show.
    ItemRecipe recipe;
    recipe.title = text;
    recipe.mainType = T::NSStringPboardType;
    recipe.mainData = text.toUtf8();
    return recipe;
}

/// The menu as text: entries by title, "-" for a separator, "Open With >" for a submenu.
QStringList entries(const QMenu *menu)
{
    QStringList result;
    for (const QAction *action : menu->actions()) {
        // The separator check comes first, then the submenu check, so a submenu's title gets the "
        // >" suffix and no plain entry is mistaken for one.
        if (action->isSeparator())
            result.append(QStringLiteral("-"));
        else if (action->menu())
            result.append(action->text() + QStringLiteral(" >"));
        else
            result.append(action->text());
    }
    return result;
}

// Returns the first action whose text matches exactly, or null when there is none. Callers ASSERT
// on the result before they trigger it.
QAction *entry(const QMenu *menu, const QString &title)
{
    for (QAction *action : menu->actions()) {
        if (action->text() == title)
            return action;
    }
    return nullptr;
}

// Builds a launcher entry from one name: "Banana" gives the id Banana.desktop and the path
// /usr/share/applications/Banana.desktop. The Open With test compares that path with tooltips and
// with the program that is launched.
HBApplicationEntry application(const QString &name, bool isDefault = false)
{
    return {name + QStringLiteral(".desktop"), name,
        QStringLiteral("/usr/share/applications/") + name + QStringLiteral(".desktop"), QString(), isDefault};
}

// Fixture that points the shared launcher and file browser at fakes, so the tests read what would
// have been opened or revealed instead of starting programs.
class ItemCommands : public ShelfTest
{
protected:
    void SetUp() override
    {
        ShelfTest::SetUp();
        defaults().setDisableAnimations(true);
        // The fakes are fixture members, and TearDown resets both shared pointers to null once the
        // shelf is gone, so no later code reaches a destroyed fake.
        HBAppLauncher::setSharedLauncher(&m_launcher);
        HBFileBrowser::setSharedBrowser(&m_browser);
        // Each test starts with one application, Editor, for text/plain. That entry is what makes
        // "Open With" appear for the .txt files used here.
        m_launcher.applications.insert(QStringLiteral("text/plain"), {application(QStringLiteral("Editor"))});
    }
    void TearDown() override
    {
        // The base teardown, which disposes of the shelf, runs first; the shared pointers are
        // cleared only after that.
        ShelfTest::TearDown();
        HBAppLauncher::setSharedLauncher(nullptr);
        HBFileBrowser::setSharedBrowser(nullptr);
    }

    /// The shelf, with the alert answered by `m_answer` and counted.
    HBDockWindowController &commands()
    {
        HBDockWindowController &controller = shelf();
        // The runner is installed again on each call and captures this. It records every alert and
        // returns m_answer as it stands when the alert runs, so a test sets m_answer before it
        // runs the command.
        controller.itemCommands()->setAlertRunner([this](const HBItemCommands::Alert &alert) {
            m_alerts.append(alert);
            return m_answer;
        });
        return controller;
    }

    void select(const QList<int> &rows)
    {
        // Clears the selection, then selects column 0 of each row given. An empty list leaves
        // nothing selected.
        QItemSelectionModel *selection = shelf().tableView()->selectionModel();
        selection->clearSelection();
        for (int row : rows)
            selection->select(shelf().itemsModel()->index(row, 0), QItemSelectionModel::Select);
    }

    void press(Qt::MouseButton button, int row)
    {
        HBDraggingTableView *table = shelf().tableView();
        // Clicks at the centre of the row's visual rectangle, inside the viewport, the way a real
        // click lands on a row.
        const QPoint where = table->visualRect(table->model()->index(row, 0)).center();
        QTest::mousePress(table->viewport(), button, {}, where);
        QTest::mouseRelease(table->viewport(), button, {}, where);
    }

    QStringList menuFor(const QList<int> &rows)
    {
        // Selecting alone does not change the menu. menuNeedsUpdate rebuilds the table menu from
        // the current target rows, and only then is it read back.
        select(rows);
        shelf().menuNeedsUpdate();
        return entries(shelf().tableMenu());
    }

    HBFakeAppLauncher m_launcher;
    HBFakeFileBrowser m_browser;
    // Every alert shown through commands(), in order, so tests can count the alerts and read their
    // texts.
    QList<HBItemCommands::Alert> m_alerts;
    // The answer every alert receives. The clear test sets a button index and the suppression box
    // state for each row.
    HBItemCommands::AlertAnswer m_answer;
};

// The entries that every non-empty context menu ends with, whatever is selected.
const QStringList tail
    = {QStringLiteral("Add from clipboard"), QStringLiteral("-"), QStringLiteral("Delete")};

} // namespace

TEST_F(ItemCommands, ContextMenuFollowsWhatTheRowsHold)
{
    const QString a = userFile(QStringLiteral("a.txt"));
    const QString b = userFile(QStringLiteral("b.txt"));
    const QString c = userFile(QStringLiteral("c.txt"));
    const QString link = TestSupport::home() + QStringLiteral("/Documents/link.txt");
    // Creates a symbolic link to a.txt, so row 1 is a file reached through a link.
    ASSERT_TRUE(QFile::link(a, link));
    addItem(fileItem(a), 0); // 0: one file
    ItemRecipe alias = fileItem(link);
    PasteboardItem *aliasItem = addItem(alias, 1); // 1: one file that is an alias
    // The alias flag is set on the file record directly, and the save that follows stores it
    // before any menu is built.
    aliasItem->files().first()->setIsAlias(true);
    HBObjectStore::shared()->defaultContext()->saveAndWait();
    addItem(stackItem({b, c}), 2); // 2: a stack
    addItem(textItem(QStringLiteral("hello")), 3); // 3: no file yet
    // Installs the alert runner; the returned controller is not needed here.
    commands();

    struct Row
    {
        const char *name;
        QList<int> rows;
        QStringList expected;
    };
    // An alias gets no Preview, a stack gets Ungroup, and several items get Group only when every
    // one of them has a file. With nothing selected the menu is empty, not even the tail.
    const Row rows[] = {
        {"nothing selected", {}, {}},
        {"one file", {0}, QStringList{"Preview", "Show in Folder", "Open With >", "-"} + tail},
        {"one alias", {1}, QStringList{"Show in Folder", "Open With >", "-"} + tail},
        {"a stack", {2}, QStringList{"Ungroup", "-"} + tail},
        {"an item without a file", {3}, tail},
        {"several items with files", {0, 2}, QStringList{"Group", "-"} + tail},
        {"several items, one without a file", {0, 3}, tail},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(menuFor(row.rows), row.expected);
        // No entry in any of these menus carries a keyboard shortcut.
        for (const QAction *action : shelf().tableMenu()->actions())
            EXPECT_TRUE(action->shortcut().isEmpty()) << qPrintable(action->text());
    }

    // No application for the type: no "Open With".
    m_launcher.applications.clear();
    // With no application for text/plain the submenu is left out, while the separator before the
    // tail stays.
    EXPECT_EQ(menuFor({0}), QStringList({"Preview", "Show in Folder", "-"}) + tail);
}

TEST_F(ItemCommands, RightClickOutsideTheSelectionActsOnTheClickedRowAlone)
{
    addItem(fileItem(userFile(QStringLiteral("a.txt"))), 0);
    addItem(fileItem(userFile(QStringLiteral("b.txt"))), 1);
    addItem(stackItem({userFile(QStringLiteral("c.txt")), userFile(QStringLiteral("d.txt"))}), 2);
    HBDockWindowController &controller = commands();
    select({0, 1});

    // Rows 0 and 1 are selected and row 2 is right-clicked. The clicked row alone becomes the
    // target, and the selection itself stays as it was.
    press(Qt::RightButton, 2);
    EXPECT_EQ(controller.nv_selectedOrClickedIndexes(), QList<int>{2});
    EXPECT_EQ(controller.tableView()->selectionModel()->selectedRows().size(), 2)
        << "a right click leaves the selection alone";
    controller.menuNeedsUpdate();
    // The clicked stack gives Ungroup, not the Group that the two selected files would give.
    EXPECT_EQ(entries(controller.tableMenu()), (QStringList{"Ungroup", "-"} + tail));

    // Inside the selection, the whole selection.
    press(Qt::RightButton, 1);
    // A right click on a selected row makes the whole selection the target again.
    EXPECT_EQ(controller.nv_selectedOrClickedIndexes(), (QList<int>{0, 1}));
    controller.menuNeedsUpdate();
    EXPECT_EQ(entries(controller.tableMenu()), (QStringList{"Group", "-"} + tail));

    // A left click ends the right click's hold.
    press(Qt::RightButton, 2);
    // After a right click on row 2, a left click on row 0 makes row 0 alone the target, so the
    // right click no longer holds.
    press(Qt::LeftButton, 0);
    EXPECT_EQ(controller.nv_selectedOrClickedIndexes(), QList<int>{0});
}

TEST_F(ItemCommands, UngroupMakesOneItemPerFileAndLeavesTheFilesAlone)
{
    // Installs the thumbnail renderer, so the items made by ungrouping get pictures, which the
    // last check waits for.
    HBThumbnailRenderer::install();
    const QStringList paths
        = {userFile(QStringLiteral("one.txt"), "first"), userFile(QStringLiteral("two.txt"), "second"),
            writtenFile(QStringLiteral("7"), QStringLiteral("three.txt"))};
    ItemRecipe recipe = stackItem(paths);
    // Only the file in the program's folder is removable, and after ungrouping that flag must stay
    // on that file alone.
    recipe.files.last().removable = true;
    PasteboardItem *stack = addItem(recipe, 5);
    // A fixed date on the stack; every part must carry the same date after ungrouping.
    const QDateTime date = QDateTime::fromMSecsSinceEpoch(1700000000000, Qt::UTC);
    stack->setDate(date);
    // The first record becomes an alias, to check that the alias flag follows its own file into
    // the new item.
    stack->files().first()->setIsAlias(true);
    const QString aliasPath = stack->files().first()->path();
    addItem(fileItem(userFile(QStringLiteral("other.txt"))), 9);
    HBObjectStore::shared()->defaultContext()->saveAndWait();
    // Bookmark data keyed by path, taken before ungrouping, so each new item's file can be matched
    // to its old record.
    QHash<QString, QByteArray> bookmarks;
    for (const PasteboardFile *file : stack->files())
        bookmarks.insert(file->path(), file->bookmarkData());

    HBDockWindowController &controller = commands();
    select({0});
    // Ungroups the selected stack, row 0; the other item, at order 9, sorts after it.
    controller.expandItems();

    const QList<PasteboardItem *> items = HBObjectStore::shared()->defaultContext()->fetchItems();
    // The three parts plus the other item make four.
    ASSERT_EQ(items.size(), 4);
    EXPECT_EQ(controller.itemsArray(), items);
    // The parts keep the stack's order 5 and so come before the other item at 9, which leaves them
    // at the first three places.
    QList<PasteboardItem *> parts = items.mid(0, 3);
    QStringList titles;
    for (PasteboardItem *item : parts) {
        SCOPED_TRACE(qPrintable(item->title()));
        titles.append(item->title());
        EXPECT_EQ(item->date(), date);
        EXPECT_EQ(item->order(), 5);
        ASSERT_EQ(item->files().size(), 1);
        const PasteboardFile *file = item->files().first();
        EXPECT_EQ(QFileInfo(file->path()).fileName(), item->title());
        EXPECT_EQ(file->bookmarkData(), bookmarks.value(file->path()));
        EXPECT_EQ(file->isRemovable(), file->path() == paths.at(2));
        EXPECT_EQ(file->isAlias(), file->path() == aliasPath);
        ASSERT_TRUE(item->mainType());
        EXPECT_EQ(item->mainType()->type(), T::NSFilenamesPboardType);
        EXPECT_EQ(PropertyList::stringArray(item->mainType()->data()), QStringList{file->path()});
        ASSERT_EQ(item->types().size(), 1);
        EXPECT_NE(item->types().first(), item->mainType()) << "its types hold a copy";
        EXPECT_EQ(item->types().first()->data(), item->mainType()->data());
    }
    titles.sort();
    EXPECT_EQ(titles, (QStringList{"one.txt", "three.txt", "two.txt"}));
    // Three records in the parts plus the other item's one make four. A larger count would mean
    // the stack's records were left behind next to new ones.
    EXPECT_EQ(
        HBObjectStore::shared()->defaultContext()->countForFetchRequest(PasteboardFile::fetchRequest()), 4)
        << "the stack's records went with it";
    // Ungrouping leaves each file's contents and the written file in place.
    EXPECT_EQ(TestSupport::readFile(paths.at(0)), "first");
    EXPECT_EQ(TestSupport::readFile(paths.at(1)), "second");
    EXPECT_TRUE(QFile::exists(paths.at(2)));
    // Waits until each part has an image path and none is still making its icon.
    EXPECT_TRUE(TestSupport::waitUntil([&] {
        return std::all_of(parts.cbegin(), parts.cend(), [](const PasteboardItem *item) {
            return !item->imagePath().isEmpty() && !item->isGeneratingIcon();
        });
    })) << "each new item gets its picture";
}

TEST_F(ItemCommands, UngroupNeedsAStack)
{
    addItem(fileItem(userFile(QStringLiteral("a.txt"))), 0);
    HBDockWindowController &controller = commands();
    select({0});
    controller.expandItems();
    select({});
    controller.expandItems();
    EXPECT_EQ(titles(HBObjectStore::shared()->defaultContext()->fetchItems()), QStringList{"a.txt"});
}

TEST_F(ItemCommands, GroupMovesTheFileRecordsIntoOneNewStack)
{
    HBThumbnailRenderer::install();
    const QString a = userFile(QStringLiteral("a.txt"));
    const QString b = userFile(QStringLiteral("b.txt"));
    const QString c = writtenFile(QStringLiteral("3"), QStringLiteral("c.txt"));
    PasteboardItem *single = addItem(fileItem(a), 4);
    ItemRecipe pair = stackItem({b, c});
    // Only c, the written file, is removable, and the flag must survive the move into the new
    // stack.
    pair.files.last().removable = true;
    PasteboardItem *stack = addItem(pair, 6);
    addItem(textItem(QStringLiteral("note")), 7);
    // The record pointers before grouping, compared after as a set to prove that the same objects
    // were moved.
    QList<PasteboardFile *> records = single->files() + stack->files();
    const QByteArray bookmark = single->files().first()->bookmarkData();

    HBDockWindowController &controller = commands();
    select({0, 1});
    controller.menuNeedsUpdate();
    QAction *group = entry(controller.tableMenu(), QStringLiteral("Group"));
    ASSERT_TRUE(group);
    group->trigger();

    const QList<PasteboardItem *> items = HBObjectStore::shared()->defaultContext()->fetchItems();
    // The single file and the stack become one item, and the note stays beside it, so two items
    // are left.
    ASSERT_EQ(items.size(), 2);
    PasteboardItem *made = items.first();
    EXPECT_EQ(made->order(), 0);
    EXPECT_EQ(made->title(), QStringLiteral("3 files"));
    // Paths in row order: a from the single item, then b and c from the stack.
    EXPECT_EQ(PropertyList::stringArray(made->mainType()->data()), (QStringList{a, b, c}));
    QList<PasteboardFile *> files = made->files();
    // Both lists are sorted by pointer, so the comparison ignores order and checks only that the
    // objects are the same.
    std::sort(files.begin(), files.end());
    std::sort(records.begin(), records.end());
    EXPECT_EQ(files, records) << "the records moved, not copies";
    EXPECT_EQ(made->files().size(), 3);
    for (const PasteboardFile *file : made->files()) {
        EXPECT_EQ(file->isRemovable(), file->path() == c);
        if (file->path() == a) {
            EXPECT_EQ(file->bookmarkData(), bookmark);
        }
    }
    EXPECT_EQ(items.last()->title(), QStringLiteral("note"));
    EXPECT_EQ(
        HBObjectStore::shared()->defaultContext()->countForFetchRequest(PasteboardFile::fetchRequest()), 3);
    for (const QString &path : {a, b, c})
        EXPECT_TRUE(QFile::exists(path)) << qPrintable(path);
    EXPECT_EQ(controller.itemsArray(), items);
    EXPECT_TRUE(TestSupport::waitUntil([&] { return !made->imagePath().isEmpty(); }))
        << "the stack gets its picture";
}

// A stack made or split while another program holds the store locked is refused: the user
// hears so, the list shows what the store holds, and no later save commits the change.
TEST_F(ItemCommands, GroupAndUngroupTheStoreRefusesChangeNothing)
{
    struct Row
    {
        const char *name;
        QList<int> rows;
        // Pointer to the controller command the row runs, so one loop tests Group and Ungroup
        // alike.
        void (HBDockWindowController::*command)();
    };
    const Row rows[] = {
        {"Group", {0, 1}, &HBDockWindowController::groupItems},
        {"Ungroup", {1}, &HBDockWindowController::expandItems},
    };
    const QString a = userFile(QStringLiteral("a.txt"));
    const QString b = userFile(QStringLiteral("b.txt"));
    const QString c = userFile(QStringLiteral("c.txt"));
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        HBObjectContext *context = HBObjectStore::shared()->defaultContext();
        // Each row starts from an empty store, so both rows begin with the same three items.
        for (PasteboardItem *item : context->fetchItems())
            item->deleteEntityIgnoringFiles(true);
        addItem(fileItem(a), 0);
        addItem(stackItem({b, c}), 1);
        addItem(textItem(QStringLiteral("note")), 2);
        ASSERT_TRUE(context->saveAndWait());
        const QStringList all{"a.txt", "2 files", "note"};
        // File record counts per item in title order: a.txt has one, the stack two and the note
        // none.
        const QList<int> fileCounts{1, 2, 0};
        HBDockWindowController &controller = commands();
        // Reloads the list from the store, so its rows match the items just added.
        controller.fullReload();
        select(row.rows);

        {
            // The lock is held only inside this block. Leaving the block releases it before the
            // checks and the later save.
            TestSupport::ExclusiveStoreLock lock;
            ASSERT_TRUE(lock.hold(HBObjectStore::shared()->path()));
            (controller.*row.command)();
        }
        // The refused change must be rolled back in the context. Otherwise the next save would
        // commit it.
        EXPECT_FALSE(context->hasChanges()) << "the refused change is not left for the next save";
        EXPECT_EQ(titles(controller.itemsArray()), all);
        EXPECT_EQ(titles(context->fetchItems()), all);

        // A later save of something else leaves the items as they were, with their records.
        context->fetchItems().last()->setTitle(QStringLiteral("note 2"));
        ASSERT_TRUE(context->saveAndWait());
        // Drops the controller, then closes and reopens the store, so the reread comes from what
        // was saved on disk.
        m_controller.reset();
        HBObjectStore::shared()->close();
        ASSERT_TRUE(HBObjectStore::shared()->setup());
        const QList<PasteboardItem *> reread = HBObjectStore::shared()->defaultContext()->fetchItems();
        EXPECT_EQ(titles(reread), (QStringList{"a.txt", "2 files", "note 2"}));
        QList<int> counts;
        for (PasteboardItem *item : reread)
            counts.append(int(item->files().size()));
        EXPECT_EQ(counts, fileCounts);
        // 1 + 2 + 0 records; the refused command neither moved nor copied any.
        EXPECT_EQ(
            HBObjectStore::shared()->defaultContext()->countForFetchRequest(PasteboardFile::fetchRequest()),
            3);
    }
}

TEST_F(ItemCommands, RevealShowsTheFilesWhereTheyAreNow)
{
    const QString moved = userFile(QStringLiteral("before.txt"));
    const QString written = writtenFile(QStringLiteral("2"), QStringLiteral("clip.txt"));
    addItem(fileItem(moved), 0);
    // The written file's item is added with fileItem's second argument set to true.
    addItem(fileItem(written, true), 1);
    addItem(fileItem(userFile(QStringLiteral("gone.txt"))), 2);
    addItem(textItem(QStringLiteral("no file")), 3);
    const QString after = TestSupport::home() + QStringLiteral("/Documents/after.txt");
    // The file is renamed after its item was recorded, so Reveal must find it where it is now, not
    // at the stored path.
    ASSERT_TRUE(QFile::rename(moved, after));
    ASSERT_TRUE(QFile::remove(TestSupport::home() + QStringLiteral("/Documents/gone.txt")));
    HBDockWindowController &controller = commands();

    select({0});
    controller.showInFinder();
    select({1});
    // A double click on a row reveals its file as well, which is the second reveal recorded.
    controller.didDoubleClick();
    ASSERT_EQ(m_browser.reveals.size(), 2);
    EXPECT_EQ(m_browser.reveals.at(0), QList<QUrl>{QUrl::fromLocalFile(after)})
        << "a renamed file of the user's";
    EXPECT_EQ(m_browser.reveals.at(1), QList<QUrl>{QUrl::fromLocalFile(written)});

    // A file that can't be found, an item without files, nothing selected: nothing shown.
    for (const QList<int> &rows : {QList<int>{2}, QList<int>{3}, QList<int>{}}) {
        select(rows);
        controller.showInFinder();
    }
    // The count is still two: none of the three cases revealed anything.
    EXPECT_EQ(m_browser.reveals.size(), 2);
}

TEST_F(ItemCommands, OpenWithListsTheDefaultFirstThenByNameIgnoringCase)
{
    const QString path = userFile(QStringLiteral("notes.txt"));
    addItem(fileItem(path), 0);
    HBDockWindowController &controller = commands();
    struct Row
    {
        const char *name;
        QList<HBApplicationEntry> applications;
        QStringList expected;
    };
    // Without a default, names are sorted ignoring case: iBooks, Preview, TextEdit. With one, the
    // default Zed comes first and the rest follow by name ignoring case: apple, Banana.
    const Row rows[] = {
        {"no default",
            {application(QStringLiteral("TextEdit")), application(QStringLiteral("iBooks")),
                application(QStringLiteral("Preview"))},
            {"iBooks", "Preview", "TextEdit"}},
        {"a default",
            {application(QStringLiteral("apple")), application(QStringLiteral("Zed"), true),
                application(QStringLiteral("Banana"))},
            {"Zed", "apple", "Banana"}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // insert replaces the list for text/plain, so each row sees only its own applications.
        m_launcher.applications.insert(QStringLiteral("text/plain"), row.applications);
        QMenu menu;
        QAction *openWith = menu.addAction(QStringLiteral("Open With"));
        // Builds the submenu on a fresh action for the first item and reports success.
        ASSERT_TRUE(controller.addOpenWithMenuForItem(controller.itemsArray().first(), openWith));
        ASSERT_TRUE(openWith->menu());
        EXPECT_EQ(entries(openWith->menu()), row.expected);
        // In both rows the second application given comes first.
        EXPECT_EQ(openWith->menu()->actions().first()->toolTip(), row.applications.at(1).path);
    }
    // The launcher was asked for the file's type as text/plain.
    EXPECT_EQ(m_launcher.askedTypes.last(), QStringLiteral("text/plain"));

    // Choosing one starts it with the file.
    select({0});
    // The table menu is rebuilt for row 0, which still has the last row's three applications.
    controller.menuNeedsUpdate();
    QAction *openWith = entry(controller.tableMenu(), QStringLiteral("Open With"));
    ASSERT_TRUE(openWith && openWith->menu());
    QAction *banana = entry(openWith->menu(), QStringLiteral("Banana"));
    ASSERT_TRUE(banana);
    banana->trigger();
    ASSERT_EQ(m_launcher.launches.size(), 1);
    // Each launch is recorded as a pair of the program's path and the URLs passed to it.
    EXPECT_EQ(m_launcher.launches.first().first, application(QStringLiteral("Banana")).path);
    EXPECT_EQ(m_launcher.launches.first().second, QList<QUrl>{QUrl::fromLocalFile(path)});
    EXPECT_TRUE(m_alerts.isEmpty());

    // A launch that fails is told, with the reason.
    m_launcher.failure = QStringLiteral("No such program: banana");
    // The same entry, triggered again, now fails in the fake launcher.
    banana->trigger();
    ASSERT_EQ(m_alerts.size(), 1);
    // The alert names the file in its message and gives the launcher's reason as its informative
    // text.
    EXPECT_TRUE(m_alerts.first().message.contains(QStringLiteral("notes.txt")));
    EXPECT_EQ(m_alerts.first().informativeText, m_launcher.failure);
}

TEST_F(ItemCommands, DeleteRemovesWrittenFilesNeverTheUsersOwn)
{
    const QString own = userFile(QStringLiteral("own.txt"));
    const QString written = writtenFile(QStringLiteral("5"), QStringLiteral("clip.txt"));
    addItem(fileItem(own), 0);
    addItem(fileItem(written, true), 1);
    addItem(textItem(QStringLiteral("stays")), 2);
    HBDockWindowController &controller = commands();
    select({0, 1});
    controller.menuNeedsUpdate();
    QAction *remove = entry(controller.tableMenu(), QStringLiteral("Delete"));
    ASSERT_TRUE(remove);
    // Triggers Delete for the user's file and the written one.
    remove->trigger();
    // Both deleted items are gone from the list and from the store, and only the note is left.
    EXPECT_EQ(titles(controller.itemsArray()), QStringList{"stays"});
    EXPECT_EQ(titles(HBObjectStore::shared()->defaultContext()->fetchItems()), QStringList{"stays"});
    // The user's own file stays on disk; the written file is removed.
    EXPECT_TRUE(QFile::exists(own));
    EXPECT_FALSE(QFile::exists(written));
}

TEST_F(ItemCommands, ClearAsksUnlessToldNotTo)
{
    struct Row
    {
        const char *name;
        HBItemCommands::AlertAnswer answer;
        bool cleared;
        bool suppressed;
    };
    // The first field of each answer is the button index, where 0 is Clear, 1 is Cancel and -1
    // means the alert was closed. The second is whether the do-not-ask box was ticked. Suppression
    // is kept only when Clear is chosen with the box ticked.
    const Row rows[] = {
        {"Clear", {0, false}, true, false},
        {"Clear, do not ask again", {0, true}, true, true},
        {"Cancel with the box ticked", {1, true}, false, false},
        {"closed", {-1, false}, false, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // A clear queues the clean-up of unnamed files on the file maker's worker, where
        // the program writes its files too; this test writes them itself, so it lets the
        // last row's clean-up end first.
        bool cleanedUp = false;
        HBFileManager::sharedManager().cleanup([&cleanedUp] { cleanedUp = true; });
        ASSERT_TRUE(TestSupport::waitUntil([&cleanedUp] { return cleanedUp; }));
        // Each row starts with the alert turned on, since earlier rows may have turned it off.
        defaults().setSuppressRemoveAllAlert(false);
        const QString own = userFile(QStringLiteral("own.txt"));
        const QString written = writtenFile(QStringLiteral("1"), QStringLiteral("clip.txt"));
        addItem(fileItem(own), 0);
        addItem(fileItem(written, true), 1);
        HBDockWindowController &controller = commands();
        controller.fullReload();
        // Drops any alerts from earlier rows, so the count below covers this row alone.
        m_alerts.clear();
        m_answer = row.answer;

        controller.removeAll();
        ASSERT_EQ(m_alerts.size(), 1);
        const HBItemCommands::Alert &alert = m_alerts.first();
        EXPECT_EQ(alert.message, QStringLiteral("Are you sure you want to clear all the items in Kelvora?"));
        EXPECT_EQ(alert.informativeText, QStringLiteral("This action cannot be undone."));
        EXPECT_EQ(alert.buttons, (QStringList{"Clear", "Cancel"}));
        EXPECT_TRUE(alert.showsSuppressionButton);
        // The suppression setting is already stored when removeAll returns.
        EXPECT_EQ(defaults().suppressRemoveAllAlert(), row.suppressed);
        const int left = HBObjectStore::shared()->defaultContext()->countItems();
        // Both items are gone when cleared and both remain otherwise; the list agrees with the
        // store.
        EXPECT_EQ(left, row.cleared ? 0 : 2);
        EXPECT_EQ(controller.itemsArray().size(), left);
        EXPECT_TRUE(QFile::exists(own));
        // Clearing removes the written file but never the user's own.
        EXPECT_EQ(QFile::exists(written), !row.cleared);
        if (row.cleared) {
            // After a clear the shelf window is hidden.
            EXPECT_FALSE(controller.isWindowVisible());
        }

        // The next clear asks again unless the box was ticked.
        addItem(textItem(QStringLiteral("next")), 2);
        controller.fullReload();
        // The next alert, if one is shown, is answered with Cancel.
        m_answer = {1, false};
        controller.removeAll();
        // When suppressed, no second alert appears and the shelf empties at once. Otherwise the
        // second alert is cancelled and the items stay.
        EXPECT_EQ(m_alerts.size(), row.suppressed ? 1 : 2);
        EXPECT_EQ(HBObjectStore::shared()->defaultContext()->countItems() == 0, row.suppressed);
        // Empty the shelf for the next row.
        defaults().setSuppressRemoveAllAlert(true);
        controller.removeAll();
    }
}

/// Records the pages QDesktopServices is asked to open.
class PageRecorder : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> pages;
public Q_SLOTS:
    // The slot's name must match the "open" string passed to setUrlHandler.
    void open(const QUrl &url) { pages.append(url); }
};

TEST_F(ItemCommands, SettingsMenuOpensTheProjectsPages)
{
    PageRecorder recorder;
    // Sends every https URL opened through QDesktopServices to the recorder instead of a browser.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &recorder, "open");
    HBDockWindowController &controller = commands();
    QMenu *menu = controller.settingsMenu();
    // Each of the four menu entries is found by its exact title and triggered once.
    for (const char *title :
        {"Help and FAQ", "Feedback Form", "Other Programs by Norvale", "Kelvora Website"}) {
        QAction *action = entry(menu, QString::fromUtf8(title));
        ASSERT_TRUE(action) << title;
        action->trigger();
    }
    // The handler is removed before the checks on the recorded pages.
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    ASSERT_EQ(recorder.pages.size(), 4);
    // A set of the four URLs still holds four, so no two entries open the same page.
    EXPECT_EQ(QSet<QUrl>(recorder.pages.cbegin(), recorder.pages.cend()).size(), 4) << "four different pages";
    for (const QUrl &page : recorder.pages)
        EXPECT_EQ(page.scheme(), QStringLiteral("https"));
}

#include "ItemCommandsTest.moc"
