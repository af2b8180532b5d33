// SPDX-License-Identifier: GPL-3.0-or-later
#include "HBWindowColorFollower.h"

#include "HBDraggingTableView.h"
#include "HBDynamicColorView.h"
#include "HBOverlayScrollBar.h"
#include "HBTableRowView.h"
#include "HBUserDefaults.h"
#include "HBWindowBackgroundView.h"
#include "JVMagicalButton.h"
#include "JVMagicalTextField.h"

#include <QColor>
#include <QWidget>

namespace {

/// `root` itself (when it is a T) and its descendants that are.
template <class T> QList<T *> viewsAt(QWidget *root)
{
    // findChildren searches recursively by default, so views at any depth are found; the root is
    // prepended because findChildren never includes the object it is called on.
    QList<T *> views = root->findChildren<T *>();
    if (auto *self = qobject_cast<T *>(root))
        views.prepend(self);
    return views;
}

} // namespace

HBWindowColorFollower::HBWindowColorFollower(HBUserDefaults &settings, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
{
    // The handler ignores the old and new values it is passed, reads the colour back from the
    // settings and reapplies it to every followed root.
    m_settings.observe(HBSettingsKeys::windowColor, this, [this](const QVariant &, const QVariant &) {
        const QColor color = m_settings.windowColor();
        for (const QPointer<QWidget> &root : std::as_const(m_roots)) {
            // A followed window that has been destroyed leaves a null QPointer in the list; it is
            // skipped, not removed.
            if (root)
                apply(root, color);
        }
    });
}

void HBWindowColorFollower::follow(QWidget *root)
{
    // Null roots are ignored; the same root followed twice is stored and updated twice.
    if (!root)
        return;
    m_roots.append(root);
    apply(root, m_settings.windowColor());
}

void HBWindowColorFollower::apply(QWidget *root, const QColor &windowColor)
{
    for (HBWindowBackgroundView *view : viewsAt<HBWindowBackgroundView>(root))
        view->setWindowColor(windowColor);
    for (HBDynamicColorView *view : viewsAt<HBDynamicColorView>(root))
        view->setWindowColor(windowColor);
    for (JVMagicalButton *button : viewsAt<JVMagicalButton>(root))
        button->setWindowColor(windowColor);
    for (JVMagicalTextField *label : viewsAt<JVMagicalTextField>(root))
        label->setWindowColor(windowColor);
    for (HBOverlayScrollBar *bar : viewsAt<HBOverlayScrollBar>(root))
        bar->setWindowColor(windowColor);
    // The list's rows are drawn through its row view, so besides the new colour the viewport is
    // scheduled for a repaint, which redraws rows already on screen.
    for (HBDraggingTableView *list : viewsAt<HBDraggingTableView>(root)) {
        list->rowView()->setWindowColor(windowColor);
        list->viewport()->update();
    }
}
