// SPDX-License-Identifier: GPL-3.0-or-later
#include "NSWindowHelpers.h"

#include "HBWindowHints.h"

#include <QEvent>
#include <QVariantAnimation>
#include <QWidget>
#include <QWindow>

#include <cmath>

namespace {

// Dynamic properties kept on the window.
constexpr char fixedProperty[] = "nv_fixedSize";
// nv_setResizable(false) stores the size limits here and nv_setResizable(true) restores and clears
// them.
constexpr char savedMinimumProperty[] = "nv_savedMinimumSize";
constexpr char savedMaximumProperty[] = "nv_savedMaximumSize";
// The running frame animation is marked with this object name so that a later change can find and
// stop it.
constexpr char animationName[] = "nv_contentSizeAnimation";
constexpr char fullScreenProperty[] = "nv_fullScreenEnabled";
// The filter is found by this name, so each window gets at most one.
constexpr char workspaceFilterName[] = "nv_allWorkspacesFilter";

// The window manager drops a window's workspace and state hints when the window is
// withdrawn, so they are given again each time it is shown.
class AllWorkspacesFilter final : public QObject
{
public:
    using QObject::QObject;

protected:
    // Returning false lets the Show event reach the window as usual.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType())
            HBWindowHints::sharedHints()->setOnAllWorkspaces(
                static_cast<QWidget *>(watched)->windowHandle(), true);
        return false;
    }
};

// The filter is a child of the window and dies with it. When the window is already visible, its
// Show has passed, so the hint is applied right away as well.
void keepOnAllWorkspaces(QWidget *window)
{
    if (!window->findChild<AllWorkspacesFilter *>(
            QLatin1String(workspaceFilterName), Qt::FindDirectChildrenOnly)) {
        auto *filter = new AllWorkspacesFilter(window);
        filter->setObjectName(QLatin1String(workspaceFilterName));
        window->installEventFilter(filter);
    }
    if (window->isVisible())
        HBWindowHints::sharedHints()->setOnAllWorkspaces(window->windowHandle(), true);
}

// Only nv_setResizable(false) sets this property.
bool isPinned(const QWidget *window)
{
    return window->property(fixedProperty).toBool();
}

// Sets the content geometry for a frame, keeping a pinned window pinned to its new size.
void applyFrame(QWidget *window, const QRect &frame)
{
    // geometry() is the client area and frameGeometry() includes the decorations. Their difference
    // is the margin taken off the requested frame, which is zero for a frameless window.
    const QRect outer = window->frameGeometry();
    const QRect inner = window->geometry();
    const QMargins margins(inner.left() - outer.left(), inner.top() - outer.top(),
        outer.right() - inner.right(), outer.bottom() - inner.bottom());
    const QRect content = frame.marginsRemoved(margins);
    // A pinned window has equal minimum and maximum sizes, which would hold it at its old size.
    // The fixed size therefore moves before the geometry.
    if (isPinned(window))
        window->setFixedSize(content.size());
    window->setGeometry(content);
}

void changeFrame(QWidget *window, const QRect &target, bool animated)
{
    // A new change replaces one still running, so the two never fight over the frame.
    if (auto *running
        = window->findChild<QVariantAnimation *>(QLatin1String(animationName), Qt::FindDirectChildrenOnly)) {
        // Stopping deletes it later; until then it must not be found again.
        running->setObjectName(QString());
        // The animation was started with DeleteWhenStopped, so stopping it also schedules its
        // deletion.
        running->stop();
    }
    // A hidden window, or a change that is not animated, takes the target frame at once.
    if (!animated || !window->isVisible()) {
        applyFrame(window, target);
        return;
    }
    auto *animation = new QVariantAnimation(window);
    animation->setObjectName(QLatin1String(animationName));
    animation->setDuration(nv_contentSizeAnimationDuration);
    // Every step goes through applyFrame, so a pinned window is re-pinned at each intermediate
    // size.
    animation->setStartValue(window->frameGeometry());
    animation->setEndValue(target);
    QObject::connect(animation, &QVariantAnimation::valueChanged, window,
        [window](const QVariant &value) { applyFrame(window, value.toRect()); });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

} // namespace

QSize nv_contentSize(const QWidget *window)
{
    if (!window)
        return {};
    // The title area is counted as part of the height, so it is subtracted from the content. A
    // null window gives an empty QSize.
    return {window->width(), window->height() - nv_titleAreaHeight};
}

// For example, take frame (100, 378, 400, 322), content 400x300 and new size 500x350. Then dW is
// 100 and dH is 50, giving (50, 378, 500, 372). lround rounds halves away from zero, so a dW of
// 101 puts x at 49.5, rounded to 50.
QRect nv_frameForContentSize(
    const QRect &frame, const QSize &content, const QSize &size, double customBorderThickness)
{
    const double dW = size.width() - content.width();
    // The border thickness lowers the current content height, so a border of 10 makes the window
    // grow 10 more.
    const double dH = size.height() - (content.height() - customBorderThickness);
    // With y downwards the top edge is frame.y() and stays; only x moves, by half the growth.
    const int x = int(std::lround(frame.x() - dW / 2));
    const int width = int(std::lround(frame.width() + dW));
    const int height = int(std::lround(frame.height() + dH));
    return {x, frame.y(), width, height};
}

void nv_setContentSize(QWidget *window, const QSize &size, bool animated, double customBorderThickness)
{
    if (!window)
        return;
    const QRect target = nv_frameForContentSize(
        window->frameGeometry(), window->geometry().size(), size, customBorderThickness);
    changeFrame(window, target, animated);
}

void nv_originalSetContentSize(QWidget *window, const QSize &size, bool animated)
{
    // Same as nv_setContentSize with a border of 0.
    nv_setContentSize(window, size, animated, 0);
}

QRect nv_frameForContentSizeKeepingTopLeft(const QRect &frame, const QSize &content, const QSize &size)
{
    QRect target = nv_frameForContentSize(frame, content, size);
    // Same size as above, but the left edge stays put, so all of the growth goes to the right.
    target.moveLeft(frame.x());
    return target;
}

void nv_setContentSizeKeepingTopLeft(QWidget *window, const QSize &size, bool animated)
{
    if (!window)
        return;
    changeFrame(window,
        nv_frameForContentSizeKeepingTopLeft(window->frameGeometry(), window->geometry().size(), size),
        animated);
}

bool nv_isFullScreen(const QWidget *window)
{
    return window && window->isFullScreen();
}

void nv_setResizable(QWidget *window, bool resizable)
{
    // A call that asks for the current state returns early. Without it, a second pin would
    // overwrite the saved limits with the fixed ones.
    if (!window || resizable == !isPinned(window))
        return;
    if (!resizable) {
        window->setProperty(savedMinimumProperty, window->minimumSize());
        window->setProperty(savedMaximumProperty, window->maximumSize());
        window->setProperty(fixedProperty, true);
        window->setFixedSize(window->size());
        return;
    }
    // An empty QVariant removes the dynamic property.
    window->setProperty(fixedProperty, QVariant());
    window->setMinimumSize(window->property(savedMinimumProperty).toSize());
    window->setMaximumSize(window->property(savedMaximumProperty).toSize());
    window->setProperty(savedMinimumProperty, QVariant());
    window->setProperty(savedMaximumProperty, QVariant());
}

bool nv_isResizable(const QWidget *window)
{
    // Equal limits count as not resizable, however they were set.
    return window && window->minimumSize() != window->maximumSize();
}

void nv_enableFullScreen(QWidget *window)
{
    if (!window)
        return;
    // Only the flag is recorded, plus the on-all-workspaces hint; the window's full-screen state
    // is untouched.
    window->setProperty(fullScreenProperty, true);
    keepOnAllWorkspaces(window);
}

void nv_disableFullScreen(QWidget *window)
{
    if (!window)
        return;
    // Like nv_enableFullScreen, this keeps the on-all-workspaces hint in place.
    window->setProperty(fullScreenProperty, false);
    keepOnAllWorkspaces(window);
}

bool nv_isFullScreenEnabled(const QWidget *window)
{
    // False for a null window or when the flag was never set.
    return window && window->property(fullScreenProperty).toBool();
}
