// SPDX-License-Identifier: GPL-3.0-or-later
#include "HBItemCommands.h"

#include "HBAppLauncher.h"
#include "HBFileBrowser.h"
#include "HBFileManager.h"
#include "HBMimePasteboard.h"
#include "HBObjectContext.h"
#include "HBObjectStore.h"
#include "HBShelfItemModel.h"
#include "HBUserDefaults.h"
#include "PasteboardFile.h"
#include "PasteboardItem.h"
#include "PasteboardType.h"
#include "PasteboardTypes.h"
#include "PropertyList.h"
#include "ShelfLogging.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QMenu>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QPushButton>

#include <algorithm>

namespace {

/// Where a file record's file is now (a file moved while Kelvora was not running is found
/// and recorded there); empty when it can't be found, and the record is then marked missing.
QString currentPath(PasteboardFile *file)
{
    // This is whatever path resolveFile reports; callers treat an empty result as a file that
    // can't be found.
    return file->resolveFile().path;
}

/// The icon of a desktop entry, as GIO spells it: a theme name, an absolute file, or a
/// themed icon's list of names (". GThemedIcon name1 name2").
QIcon applicationIcon(const QString &iconName)
{
    if (iconName.isEmpty())
        return {};
    // An absolute path is loaded straight from that file, without the icon theme.
    if (iconName.startsWith(u'/'))
        return QIcon(iconName);
    const QString themed = QStringLiteral(". GThemedIcon ");
    if (iconName.startsWith(themed)) {
        // For example, ". GThemedIcon text-editor accessories-text-editor" tries text-editor
        // first, then accessories-text-editor, and returns the first one the theme has; none gives
        // an empty icon.
        const QStringList names = iconName.mid(themed.size()).split(u' ', Qt::SkipEmptyParts);
        for (const QString &name : names) {
            if (QIcon::hasThemeIcon(name))
                return QIcon::fromTheme(name);
        }
        return {};
    }
    // Any other value is taken as a single theme icon name.
    return QIcon::fromTheme(iconName);
}

QString firstFileTitle(const QString &path)
{
    // Only the last path component is used: "/tmp/notes.txt" gives "notes.txt".
    return QFileInfo(path).fileName();
}

} // namespace

QString HBItemCommands::clearAllMessage()
{
    return tr("Are you sure you want to clear all the items in Kelvora?");
}

QString HBItemCommands::clearAllInformativeText()
{
    return tr("This action cannot be undone.");
}

HBItemCommands::HBItemCommands(HBShelfItemModel *model, Host host, HBUserDefaults &settings, QObject *parent)
    : QObject(parent)
    , m_model(model)
    , m_host(std::move(host))
    , m_settings(settings)
    , m_tableMenu(std::make_unique<QMenu>())
    , m_alertRunner(&HBItemCommands::runMessageBox)
{
    // The registration lets an HBOpenWith travel in a QAction's data and be read back in
    // openWith().
    qRegisterMetaType<HBOpenWith>();
    m_tableMenu->setObjectName(QStringLiteral("tableMenu"));
}

HBItemCommands::~HBItemCommands() = default;

void HBItemCommands::beep()
{
    QApplication::beep();
}

QList<PasteboardItem *> HBItemCommands::selectedItems() const
{
    // Without a selectedRows callback the selection is empty; the model maps the rows to their
    // items.
    const QList<int> rows = m_host.selectedRows ? m_host.selectedRows() : QList<int>();
    return m_model->itemsAt(rows);
}

PasteboardItem *HBItemCommands::firstSelectedItem(int *row) const
{
    const QList<int> rows = m_host.selectedRows ? m_host.selectedRows() : QList<int>();
    // Rows the model has no item for are skipped. The first row that has one is written to `row`
    // when `row` is non-null.
    for (int candidate : rows) {
        if (PasteboardItem *item = m_model->itemAt(candidate)) {
            if (row)
                *row = candidate;
            return item;
        }
    }
    return nullptr;
}

// ---- The context menu ----

void HBItemCommands::menuNeedsUpdate()
{
    QMenu *menu = m_tableMenu.get();
    // The menu is rebuilt from the current selection on every update.
    menu->clear();
    const QList<PasteboardItem *> items = selectedItems();
    // An empty selection leaves the menu with no entries at all.
    if (items.isEmpty())
        return;
    const auto add = [this, menu](const QString &title, void (HBItemCommands::*command)()) {
        QAction *action = menu->addAction(title);
        connect(action, &QAction::triggered, this, command);
        return action;
    };
    // With one item, a single file gets Preview (unless it is an alias), Show in Folder and Open
    // With, while two or more files get Ungroup. Several items get Group only when every one holds
    // files. Clipboard and Delete follow in every non-empty case.
    if (items.size() == 1) {
        PasteboardItem *item = items.first();
        const QList<PasteboardFile *> files = item->files();
        if (files.size() == 1) {
            if (!files.first()->isAlias())
                add(tr("Preview"), &HBItemCommands::quickLook);
            add(tr("Show in Folder"), &HBItemCommands::showInFinder);
            auto *openWith = new QAction(tr("Open With"), menu);
            // The Open With entry is added only when its submenu could be filled; otherwise the
            // entry is deleted here.
            if (addOpenWithMenuForItem(item, openWith))
                menu->addAction(openWith);
            else
                delete openWith;
            menu->addSeparator();
        } else if (files.size() >= 2) {
            add(tr("Ungroup"), &HBItemCommands::expandItems);
            menu->addSeparator();
        }
    } else {
        // A single selected item without files leaves Group out of the menu.
        const bool allHaveFiles = std::all_of(items.cbegin(), items.cend(),
            [](const PasteboardItem *item) { return !item->files().isEmpty(); });
        if (allHaveFiles) {
            add(tr("Group"), &HBItemCommands::groupItems);
            menu->addSeparator();
        }
    }
    add(tr("Add from clipboard"), &HBItemCommands::addFromClipboard);
    menu->addSeparator();
    add(tr("Delete"), &HBItemCommands::removeItem);
}

// ---- Stacks ----

void HBItemCommands::groupItems()
{
    const QList<PasteboardItem *> items = selectedItems();
    if (items.isEmpty()) {
        beep();
        return;
    }
    // Paths and records are gathered item by item, in selection order.
    QStringList paths;
    QList<PasteboardFile *> records;
    for (PasteboardItem *item : items) {
        for (PasteboardFile *file : item->files()) {
            paths.append(file->path());
            records.append(file);
        }
    }
    // Items without files add nothing. If there are no files at all, or the stack can't be made,
    // the command beeps and changes nothing.
    PasteboardItem *stack = paths.isEmpty() ? nullptr : PasteboardItem::pasteboardItemWithFilePaths(paths);
    if (!stack) {
        beep();
        return;
    }
    // The records move before their items go: deleting an item takes the records it still
    // holds with it. They keep their bookmarks and flags, so no file is copied or lost.
    for (PasteboardFile *file : std::as_const(records))
        file->setItem(stack);
    // The thumbnail paths are kept so that they can be removed only after the save succeeds.
    QStringList thumbnails;
    for (PasteboardItem *item : items) {
        thumbnails.append(item->imagePath());
        item->deleteEntityIgnoringFiles(true);
    }
    HBObjectContext *context = stack->managedObjectContext();
    QString error;
    if (!context->saveAndWait(&error)) {
        qCWarning(lcShelf, "The stack could not be saved: %s", qPrintable(error));
        // Taken back, or the next save of anything else would commit the stack the user was
        // told had failed: the old items and their records are read again as stored.
        QList<HBManagedObject *> changed{stack};
        for (PasteboardFile *file : std::as_const(records))
            changed.append(file);
        for (PasteboardItem *item : items)
            changed.append(item);
        context->discardChanges(changed);
        beep();
    } else {
        // The old items' thumbnails were Kelvora's own and nothing names them now.
        for (const QString &thumbnail : std::as_const(thumbnails)) {
            if (!thumbnail.isEmpty())
                QFile::remove(thumbnail);
        }
        // The icon is generated only for a stack that was saved.
        stack->generateIcon();
    }
    // The host reloads after both a saved and a refused stack.
    if (m_host.fullReload)
        m_host.fullReload();
}

void HBItemCommands::expandItems()
{
    // Only the first selected item is ungrouped, and only when it holds two or more files.
    PasteboardItem *stack = firstSelectedItem();
    if (!stack) {
        beep();
        return;
    }
    const QList<PasteboardFile *> files = stack->files();
    if (files.size() < 2) {
        beep();
        return;
    }
    HBObjectContext *context = stack->managedObjectContext();
    QList<PasteboardItem *> made;
    for (const PasteboardFile *file : files) {
        // Each file becomes its own item with the stack's date, titled with the file name and
        // carrying a filenames type whose XML array lists just this one path.
        PasteboardItem *item = PasteboardItem::create(context);
        item->setDate(stack->date());
        item->setTitle(firstFileTitle(file->path()));
        PasteboardType *type = PasteboardType::create(context);
        type->setType(PasteboardTypes::NSFilenamesPboardType);
        type->setData(PropertyList::xmlStringArray({file->path()}));
        item->setMainType(type);
        // Besides being the main type, a clone of the type is attached to the item through
        // setItem.
        type->clone(context)->setItem(item);
        // Each new record copies the bookmark, path, removable flag and alias flag from the
        // stack's record, rather than moving that record.
        PasteboardFile *own = PasteboardFile::create(context);
        own->setBookmarkData(file->bookmarkData());
        own->setIsRemovable(file->isRemovable());
        own->setPath(file->path());
        own->setIsAlias(file->isAlias());
        own->setItem(item);
        // Every new item takes the stack's order value, so they all share one order.
        item->setOrder(stack->order());
        made.append(item);
    }
    // The stack's thumbnail path is read before the deletion and removed only after a successful
    // save.
    const QString thumbnail = stack->imagePath();
    // The files on disk stay: the new records name them now.
    stack->deleteEntityIgnoringFiles(true);
    // One save for the new items and the stack's removal: the store never holds both the
    // stack and its parts, nor neither.
    QString error;
    if (!context->saveAndWait(&error)) {
        qCWarning(lcShelf, "The ungrouped items could not be saved: %s", qPrintable(error));
        // Taken back, as a refused stack is: the stack is read again as stored.
        QList<HBManagedObject *> changed{stack};
        for (PasteboardItem *item : std::as_const(made))
            changed.append(item);
        context->discardChanges(changed);
        beep();
    } else {
        if (!thumbnail.isEmpty())
            QFile::remove(thumbnail);
        for (PasteboardItem *item : std::as_const(made))
            item->generateIcon();
    }
    if (m_host.fullReload)
        m_host.fullReload();
}

// ---- Preview, reveal, open with ----

void HBItemCommands::quickLook()
{
    int row = -1;
    PasteboardItem *item = firstSelectedItem(&row);
    // Preview needs exactly one file on the first selected item and a handler; the handler gets
    // the item and its row.
    if (!item || item->files().size() != 1 || !m_quickLookHandler) {
        beep();
        return;
    }
    m_quickLookHandler(item, row);
}

void HBItemCommands::showInFinder()
{
    PasteboardItem *item = firstSelectedItem();
    if (!item || item->files().isEmpty()) {
        beep();
        return;
    }
    QList<QUrl> urls;
    bool failed = false;
    for (PasteboardFile *file : item->files()) {
        const QString path = currentPath(file);
        // Each file is resolved to where it is now; a file that can't be found sets failed instead
        // of adding a URL.
        if (path.isEmpty()) {
            failed = true;
            continue;
        }
        urls.append(QUrl::fromLocalFile(path));
    }
    // A file that can't be found reveals nothing: showing the others would look like all.
    if (failed || urls.isEmpty()) {
        beep();
        return;
    }
    // The browser's answer beeps when the files could not be shown.
    HBFileBrowser::sharedBrowser()->revealFiles(urls, [](bool shown) {
        if (!shown)
            beep();
    });
}

bool HBItemCommands::addOpenWithMenuForItem(PasteboardItem *item, QAction *entry)
{
    PasteboardFile *file = item ? item->previewFile() : nullptr;
    if (!file || !entry)
        return false;
    const QString path = currentPath(file);
    // Applications are matched by the MIME type of the preview file's current path, or of its
    // recorded path when the file can't be found.
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path.isEmpty() ? file->path() : path);
    QList<HBApplicationEntry> applications
        = HBAppLauncher::sharedLauncher()->applicationsForType(type.name());
    if (applications.isEmpty())
        return false;
    // Default applications come first, then the rest by case-insensitive name. For example, B (a
    // default), c and a sort as B, a, c. The sort is stable, so equal names keep the launcher's
    // order.
    std::stable_sort(applications.begin(), applications.end(),
        [](const HBApplicationEntry &a, const HBApplicationEntry &b) {
            if (a.isDefault != b.isDefault)
                return a.isDefault;
            return a.name.toLower() < b.name.toLower();
        });
    // The submenu's parent is the entry's parent when that is a widget, here the context menu.
    auto *submenu = new QMenu(qobject_cast<QWidget *>(entry->parent()));
    for (const HBApplicationEntry &application : std::as_const(applications)) {
        QAction *action = submenu->addAction(application.name);
        const QIcon icon = applicationIcon(application.icon);
        if (!icon.isNull())
            action->setIcon(QIcon(icon.pixmap(16, 16)));
        action->setToolTip(application.path);
        // Each action carries the item and the application's path, which openWith() reads back.
        action->setData(QVariant::fromValue(HBOpenWith{item, application.path}));
        connect(action, &QAction::triggered, this, [this, action] { openWith(action); });
    }
    // The submenu goes with the entry, which goes with the menu's next rebuild.
    connect(entry, &QObject::destroyed, submenu, &QObject::deleteLater);
    entry->setMenu(submenu);
    return true;
}

void HBItemCommands::openWith(QAction *entry)
{
    // A null entry gives an empty record, and a record without an item or preview file ends in a
    // beep.
    const HBOpenWith record = entry ? entry->data().value<HBOpenWith>() : HBOpenWith{};
    PasteboardItem *item = record.item;
    PasteboardFile *file = item ? item->previewFile() : nullptr;
    if (!file) {
        beep();
        return;
    }
    // The message names the item's title or, when it has none, the recorded file name; the
    // application's name is the action's text.
    const QString title = item->title().isEmpty() ? QFileInfo(file->path()).fileName() : item->title();
    const QString application = entry->text();
    const QString path = currentPath(file);
    // A file that can't be found is reported to the user instead of being launched.
    if (path.isEmpty()) {
        tellFailure(
            tr("“%1” could not be opened with %2.").arg(title, application), tr("The file can't be found."));
        return;
    }
    QString error;
    // The launcher gets the application path and the file's current location as a file URL. A
    // failure is logged and then shown with the launcher's error text.
    if (!HBAppLauncher::sharedLauncher()->launch(record.openWithURL, {QUrl::fromLocalFile(path)}, &error)) {
        qCWarning(lcShelf, "%s could not open %s: %s", qPrintable(record.openWithURL), qPrintable(path),
            qPrintable(error));
        tellFailure(tr("“%1” could not be opened with %2.").arg(title, application), error);
    }
}

void HBItemCommands::tellFailure(const QString &message, const QString &detail)
{
    // With no alert runner, the failure is not shown at all.
    if (m_alertRunner)
        m_alertRunner({message, detail, {QStringLiteral("OK")}, false, true});
}

// ---- Clipboard, delete, clear ----

void HBItemCommands::addFromClipboard()
{
    Pasteboard *clipboard = HBMimePasteboard::generalPasteboard();
    // The command beeps when there is no clipboard, no host callback, or the callback reports that
    // nothing was added.
    if (!clipboard || !m_host.addFromPasteboard || !m_host.addFromPasteboard(clipboard))
        beep();
}

void HBItemCommands::removeItem()
{
    const QList<int> rows = m_host.selectedRows ? m_host.selectedRows() : QList<int>();
    // Nothing selected ends in a beep; otherwise the selected rows go to the host unchanged.
    if (rows.isEmpty()) {
        beep();
        return;
    }
    if (m_host.removeItemsAtIndexes)
        m_host.removeItemsAtIndexes(rows, true);
}

void HBItemCommands::removeAll()
{
    // When the alert is suppressed, the shelf is cleared at once without asking.
    if (m_settings.suppressRemoveAllAlert()) {
        clearAll();
        return;
    }
    const AlertAnswer answer = m_alertRunner(
        {clearAllMessage(), clearAllInformativeText(), {tr("Clear"), tr("Cancel")}, true, true});
    // Only the first button, Clear, goes on. Cancel gives 1, and a box closed without a click
    // gives -1.
    if (answer.button != 0)
        return;
    // The suppression setting is stored only when the user confirms with Clear.
    if (answer.suppressionChecked)
        m_settings.setSuppressRemoveAllAlert(true);
    clearAll();
}

void HBItemCommands::clearAll()
{
    // The command works on the shared store's default context and on every item the model lists.
    HBObjectContext *context = HBObjectStore::shared()->defaultContext();
    const QList<PasteboardItem *> items = m_model->items();
    QList<PasteboardItem *> removed;
    QList<PasteboardItem::OwnFiles> files;
    for (PasteboardItem *item : items) {
        // The files go only once the store no longer lists their items: a refused save
        // must leave every item whole.
        const PasteboardItem::OwnFiles own = item->ownFiles();
        // An item whose deletion is refused keeps its files and is left out of both lists, so a
        // failed save has nothing to take back for it.
        if (item->deleteEntityIgnoringFiles(true)) {
            removed.append(item);
            files.append(own);
        }
    }
    QString error;
    if (!context->saveAndWait(&error)) {
        qCWarning(lcShelf, "The shelf could not be cleared: %s", qPrintable(error));
        // A failed save takes back each deletion, beeps and reloads, without touching any file.
        for (PasteboardItem *item : std::as_const(removed))
            context->discardDeletion(item);
        beep();
        if (m_host.fullReload)
            m_host.fullReload();
        return;
    }
    // The files of the removed items are deleted only after the save has succeeded.
    for (const PasteboardItem::OwnFiles &own : std::as_const(files))
        PasteboardItem::removeOwnFiles(own);
    if (m_host.fullReload)
        m_host.fullReload();
    // After the reload, the file manager is asked for a cleanup marked as coming from items the
    // user removed.
    HBFileManager::sharedManager().cleanup({}, HBFileManager::CleanupOrigin::UserRemovedItems);
}

HBItemCommands::AlertAnswer HBItemCommands::runMessageBox(const Alert &alert)
{
    QMessageBox box(
        alert.isWarning ? QMessageBox::Warning : QMessageBox::Information, QString(), alert.message);
    box.setInformativeText(alert.informativeText);
    box.setWindowModality(Qt::ApplicationModal);
    QList<QAbstractButton *> buttons;
    for (int i = 0; i < alert.buttons.size(); ++i) {
        // The first button accepts and every later one rejects; the first is also the default
        // button, so Return picks it.
        const QMessageBox::ButtonRole role = i == 0 ? QMessageBox::AcceptRole : QMessageBox::RejectRole;
        buttons.append(box.addButton(alert.buttons.at(i), role));
    }
    if (!buttons.isEmpty())
        box.setDefaultButton(qobject_cast<QPushButton *>(buttons.first()));
    QCheckBox *suppression = nullptr;
    if (alert.showsSuppressionButton) {
        // The checkbox is owned by the box and is read after exec() returns.
        suppression = new QCheckBox(tr("Do not show this message again"), &box);
        box.setCheckBox(suppression);
    }
    // The shelf never takes the focus; the question must.
    box.show();
    box.raise();
    box.activateWindow();
    box.exec();
    // The answer is the clicked button's index in alert.buttons, or -1 when none was clicked,
    // together with whether the checkbox was ticked.
    return {int(buttons.indexOf(box.clickedButton())), suppression && suppression->isChecked()};
}
