// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "PasteboardItem.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class HBShelfItemModel;
class HBUserDefaults;
class Pasteboard;
class QAction;
class QMenu;

/// The record behind one entry of the "Open With" submenu: the item and the application's
/// desktop file.
struct HBOpenWith
{
    QPointer<PasteboardItem> item;
    QString openWithURL;
};
Q_DECLARE_METATYPE(HBOpenWith)

/// The commands on the shelf's items: the list's context menu, rebuilt from the rows it acts
/// on each time it opens, and what its entries do (stacks, preview, reveal, open with, add
/// from the clipboard, delete) plus clearing the whole shelf. Commands act on the rows the
/// host names (the selection, or the row right-clicked outside it); one that can't act beeps.
/// Main thread only.
class HBItemCommands : public QObject
{
    Q_OBJECT

public:
    /// What the commands need of the shelf.
    struct Host
    {
        /// The rows a command acts on, ascending.
        std::function<QList<int>()> selectedRows;
        /// Reads the list from the store again and shows or hides the shelf for it.
        std::function<void()> fullReload;
        /// New items from a pasteboard; false when the intake refuses it.
        std::function<bool(Pasteboard *)> addFromPasteboard;
        /// Removes rows, with their removable files when asked.
        std::function<void(const QList<int> &rows, bool deletesFile)> removeItemsAtIndexes;
    };

    /// A question for the user: a message, an optional suppression check box and the
    /// buttons, the first being the default.
    struct Alert
    {
        QString message;
        QString informativeText;
        QStringList buttons;
        bool showsSuppressionButton = false;
        bool isWarning = false;
    };
    struct AlertAnswer
    {
        /// The index of the button chosen; -1 when the alert was closed otherwise.
        int button = -1;
        bool suppressionChecked = false;
    };
    /// Asks the user, modally. Tests install one that answers at once.
    using AlertRunner = std::function<AlertAnswer(const Alert &alert)>;
    /// Shows `item`, at row `row`, in the preview popover.
    using QuickLookHandler = std::function<void(PasteboardItem *item, int row)>;

    static QString clearAllMessage();
    static QString clearAllInformativeText();

    HBItemCommands(HBShelfItemModel *model, Host host, HBUserDefaults &settings, QObject *parent = nullptr);
    ~HBItemCommands() override;

    /// The list's context menu (empty until menuNeedsUpdate()).
    QMenu *tableMenu() const { return m_tableMenu.get(); }
    /// Rebuilds the context menu for the rows the commands act on now.
    void menuNeedsUpdate();

    /// One stack of the selected items: their file records move to a new item, their files
    /// on disk stay. Beeps when nothing is selected or an item has no file.
    void groupItems();
    /// Splits the first selected item, a stack, into one item per file, each with its own
    /// file record, the stack's date and order; beeps for an item of fewer than two files.
    void expandItems();
    /// Hands the first selected item to the preview handler; beeps when nothing is selected,
    /// when the item has no file or more than one, or when there is no handler.
    void quickLook();
    /// Shows the first selected item's files in the file manager; beeps when there are none
    /// or a file of the user's can't be found.
    void showInFinder();
    /// Opens the item's file with the application of the "Open With" entry `entry`; a
    /// failure is shown to the user.
    void openWith(QAction *entry);
    /// Adds what the clipboard holds; beeps when the intake refuses it.
    void addFromClipboard();
    /// Deletes the selected items with their removable files; beeps when nothing is selected.
    void removeItem();
    /// Clears the shelf, after asking unless the user chose not to be asked again.
    void removeAll();

    /// Fills `entry` with the "Open With" submenu for `item`: every application for its
    /// file's type, the default first, the others by name ignoring case. False when no
    /// application opens the file (the entry is then left alone).
    bool addOpenWithMenuForItem(PasteboardItem *item, QAction *entry);

    void setAlertRunner(AlertRunner runner) { m_alertRunner = std::move(runner); }
    void setQuickLookHandler(QuickLookHandler handler) { m_quickLookHandler = std::move(handler); }

    /// The modal alert with Qt's message box (the program's runner).
    static AlertAnswer runMessageBox(const Alert &alert);

private:
    PasteboardItem *firstSelectedItem(int *row = nullptr) const;
    QList<PasteboardItem *> selectedItems() const;
    /// The clearing step: every item deleted with its own files, the list reloaded and the
    /// storage folder cleaned.
    void clearAll();
    /// Shows a failure that the user asked for and did not get.
    void tellFailure(const QString &message, const QString &detail);
    static void beep();

    HBShelfItemModel *m_model;
    Host m_host;
    HBUserDefaults &m_settings;
    std::unique_ptr<QMenu> m_tableMenu;
    AlertRunner m_alertRunner;
    QuickLookHandler m_quickLookHandler;
};
