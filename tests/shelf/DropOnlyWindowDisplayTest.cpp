// SPDX-License-Identifier: GPL-3.0-or-later
// The drop-only window on a real X server with openbox: where it appears, that it never
// takes the focus, real drops from another program and refused drags from this one.
// With KELVORA_SHOTS_DIR set, screenshots of the window are written there.
#include "ShelfTestSupport.h"

#include "DragSourceProcess.h"
#include "HBDropOnlyWindowController.h"
#include "HBDropTargetView.h"
#include "HBFakeInputMonitor.h"
#include "HBNoInteractionImageView.h"
#include "HBNotificationCenter.h"
#include "HBNotifications.h"
#include "HBPanel.h"
#include "HBUserDefaults.h"
#include "PasteboardItem.h"

#include "FocusedTestWindow.h"
#include "TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QDrag>
#include <QGuiApplication>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <cmath>

namespace {

// Tests the drop-only window on a live X display: where it appears, that the focus stays with
// another application, that files dragged from a separate process become shelf items, that a drag
// started by this program is refused, and optional screenshots. The fixture installs a fake input
// monitor whose pointer location decides where the window shows, and counts DidAddItem
// notifications through a receiver object that it disconnects before the shelf is torn down.
// shownDropWindow is the common entry: it asks the shelf to show the window near the pointer and
// waits until X has mapped it, so later checks run against a mapped window.
HBUserDefaults &defaults()
{
    return HBUserDefaults::standardUserDefaults();
}

/// A window of this program that starts a drag of a file when the mouse is pressed in it
/// and moved, as the shelf's list does.
class OwnDragSource : public QWidget
{
public:
    // The path is the one local file this widget offers as a URL when a drag starts.
    explicit OwnDragSource(QString path)
        : m_path(std::move(path))
    {
        setWindowTitle(QStringLiteral("Kelvora own drag source"));
        resize(160, 120);
    }

    // Both are set only after exec returns. result stays IgnoreAction when the target refuses the
    // drop, so a refusal and a drag that has not finished both read IgnoreAction; finished tells
    // them apart.
    bool finished = false;
    Qt::DropAction result = Qt::IgnoreAction;

protected:
    // The press position is the origin from which the move distance is measured.
    void mousePressEvent(QMouseEvent *event) override { m_press = event->position().toPoint(); }
    void mouseMoveEvent(QMouseEvent *event) override
    {
        // At most one drag starts per widget. It needs the left button held, no earlier drag, and
        // a Manhattan distance from the press of at least startDragDistance. With a distance of
        // 10, a move of (6, 3) from the press sums to 9 and returns.
        if (!(event->buttons() & Qt::LeftButton) || m_dragging
            || (event->position().toPoint() - m_press).manhattanLength() < QApplication::startDragDistance())
            return;
        auto *mime = new QMimeData; // owned by the drag
        mime->setUrls({QUrl::fromLocalFile(m_path)});
        auto *drag = new QDrag(this);
        drag->setMimeData(mime);
        // This is set before exec because exec runs its own event loop until the drop ends. Move
        // events that arrive meanwhile must not start a second drag.
        m_dragging = true;
        // The drag offers copy or move with copy as the default. The call returns the action the
        // target accepted.
        result = drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
        finished = true;
    }

private:
    QString m_path;
    QPoint m_press;
    bool m_dragging = false;
};

class DropWindowDisplayTest : public ShelfTest
{
protected:
    void SetUp() override
    {
        ShelfTest::SetUp();
        ASSERT_TRUE(TestSupport::onDisplay());
        HBInputMonitor::setSharedMonitor(&m_monitor);
        // showDropWindowNearCursor reads the pointer from this monitor, so the window is placed
        // relative to m_pointer, the same point expectedFrame uses.
        m_monitor.setMouseLocation(m_pointer);
        // With stacks off, each dropped file stays its own item, which the item counts and the
        // per-index title checks rely on.
        defaults().setCombineIntoStacks(false);
        shelf();
        // m_receiver is the connection's context object, so TearDown can remove just this lambda.
        QObject::connect(HBNotificationCenter::defaultCenter(), &HBNotificationCenter::posted, &m_receiver,
            [this](const QString &name, QObject *) {
                if (name == HBNotifications::DidAddItem)
                    ++m_didAddItem;
            });
    }
    void TearDown() override
    {
        // The lambda is removed before ShelfTest::TearDown, so notifications posted while the
        // shelf is torn down do not reach the counter.
        QObject::disconnect(HBNotificationCenter::defaultCenter(), nullptr, &m_receiver, nullptr);
        ShelfTest::TearDown();
        HBInputMonitor::setSharedMonitor(nullptr);
    }

    /// Shows the drop window at the pointer and waits until X shows it.
    HBDropOnlyWindowController &shownDropWindow()
    {
        shelf().showDropWindowNearCursor();
        HBDropOnlyWindowController *window = shelf().dropWindowController();
        EXPECT_NE(window, nullptr);
        EXPECT_TRUE(TestSupport::waitUntil([&] { return TestSupport::xMapped(window->panel()->winId()); }));
        return *window;
    }

    // The frame comes from the shelf's static helper, using the pointer, the primary screen's
    // geometry and the window's own size, instead of hard-coded pixels.
    QRect expectedFrame(const HBDropOnlyWindowController &window) const
    {
        return HBDockWindowController::dropWindowFrame(
            m_pointer, QGuiApplication::primaryScreen()->geometry(), window.panel()->size());
    }

    // Each file holds the single byte "x" under the test home's files folder. The paths come back
    // in input order, which the title checks compare against.
    static QStringList makeFiles(const QStringList &names)
    {
        QStringList paths;
        for (const QString &name : names) {
            paths.append(TestSupport::home() + u"/files/" + name);
            EXPECT_TRUE(TestSupport::writeFile(paths.back(), "x"));
        }
        return paths;
    }

    const QPoint m_pointer{700, 200};
    HBFakeInputMonitor m_monitor;
    QObject m_receiver;
    int m_didAddItem = 0;
};

TEST_F(DropWindowDisplayTest, AppearsBelowThePointerWithoutTakingTheFocus)
{
    defaults().setDisableAnimations(false);
    FocusedTestWindow other;
    // A separate program holds the focus, so the test can tell whether showing the drop window
    // takes it away.
    ASSERT_TRUE(other.start(QStringLiteral(KELVORA_TEST_WINDOW),
        {QStringLiteral("--instance"), QStringLiteral("files"), QStringLiteral("--class"),
            QStringLiteral("Files"), QStringLiteral("--title"), QStringLiteral("Focused application")}));

    HBDropOnlyWindowController &window = shownDropWindow();
    const WId id = window.panel()->winId();
    // This polls because the window manager may move the window after it is mapped.
    EXPECT_TRUE(TestSupport::waitUntil([&] { return TestSupport::xGeometry(id) == expectedFrame(window); }));
    EXPECT_TRUE(TestSupport::runProgram(
        QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(id), QStringLiteral("_NET_WM_NAME")})
                    .contains(QLatin1String("\"Kelvora Drop\"")));
    // With animations on, the window fades in; the arrow timer is checked only once the fade has
    // reached full opacity.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return window.panel()->windowOpacity() == 1.0; }));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return window.isArrowTimerActive(); }));
    EXPECT_EQ(TestSupport::activeWindow(), other.window());

    // The QPointer turns null when the controller is deleted, which is how the wait below sees
    // that hiding released it.
    const QPointer<HBDropOnlyWindowController> released = &window;
    shelf().hideDropOnlyWindow();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return released.isNull(); }));
    EXPECT_EQ(TestSupport::activeWindow(), other.window());
}

TEST_F(DropWindowDisplayTest, WithAnimationsOffItIsOpaqueAndGoneAtOnce)
{
    defaults().setDisableAnimations(true);
    HBDropOnlyWindowController &window = shownDropWindow();
    // With animations off there is no fade, and the arrow never runs, so it stays at its original
    // frame.
    EXPECT_EQ(window.panel()->windowOpacity(), 1.0);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !window.isArrowStartPending(); }));
    EXPECT_FALSE(window.isArrowTimerActive());
    EXPECT_EQ(window.arrowImageView()->geometry(), window.originalArrowFrame());

    const WId id = window.panel()->winId();
    const QPointer<HBDropOnlyWindowController> released = &window;
    shelf().hideDropOnlyWindow();
    // The panel is hidden at once, while deleting the controller and unmapping the X window happen
    // later, so those two are polled.
    EXPECT_FALSE(window.panel()->isVisible());
    EXPECT_TRUE(TestSupport::waitUntil([&] { return released.isNull(); }));
    EXPECT_TRUE(TestSupport::waitUntil([&] { return !TestSupport::xMapped(id); }));
}

TEST_F(DropWindowDisplayTest, ThreeFilesDraggedFromAnotherProgramBecomeThreeItems)
{
    defaults().setDisableAnimations(true);
    // One name has a space in it. The title check therefore also covers a path that must be
    // percent-encoded in a file URL.
    const QStringList files = makeFiles(
        {QStringLiteral("one.txt"), QStringLiteral("two.txt"), QStringLiteral("three words.txt")});
    DragSourceProcess source;
    ASSERT_TRUE(source.start(DragSourceProcess::Toolkit::Qt, QStringList{QStringLiteral("--files")} + files))
        << qPrintable(source.error());

    HBDropOnlyWindowController &window = shownDropWindow();
    ASSERT_TRUE(source.dragTo(window.panel()->geometry().center()));
    ASSERT_TRUE(
        TestSupport::waitUntil([&] { return shelf().itemsArray().size() == 3; }, std::chrono::seconds(10)))
        << "source said: " << qPrintable(source.output());
    // There is one DidAddItem notification per dropped file.
    EXPECT_EQ(m_didAddItem, 3);
    const QList<PasteboardItem *> items = shelf().itemsArray();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(items[i]->title(), files[i].section(u'/', -1));
    EXPECT_TRUE(TestSupport::waitUntil([&] { return TestSupport::xMapped(shelf().panel()->winId()); }))
        << "the shelf shows with the new items";
    // The source prints the drop action's number, and Qt::CopyAction is 1.
    EXPECT_TRUE(TestSupport::waitUntil([&] { return source.output().contains(QLatin1String("finished 1")); }))
        << "the source learns that its drop was copied: " << qPrintable(source.output());
    EXPECT_TRUE(window.panel()->isVisible()) << "the drop alone does not hide the window";
}

TEST_F(DropWindowDisplayTest, HiddenWhileTheDragIsOverItTheDropStillLands)
{
    // The button release that hides the window may be seen before the source's drop
    // message arrives. Here the hide comes as soon as the drag is over the window.
    defaults().setDisableAnimations(true);
    const QStringList files = makeFiles({QStringLiteral("late.txt")});
    DragSourceProcess source;
    ASSERT_TRUE(source.start(DragSourceProcess::Toolkit::Qt, QStringList{QStringLiteral("--files")} + files))
        << qPrintable(source.error());

    HBDropOnlyWindowController &window = shownDropWindow();
    const QPointer<HBDropOnlyWindowController> controller = &window;
    bool hidden = false;
    // Every 5 ms the timer checks whether the controller is taking a drop and, the first time it
    // is, hides the window. The flag limits this to one hide, and the QPointer covers a controller
    // that was already deleted.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, &m_receiver, [&] {
        if (!hidden && controller && controller->isTakingDrop()) {
            hidden = true;
            shelf().hideDropOnlyWindow();
        }
    });
    watch.start(5);
    ASSERT_TRUE(source.dragTo(window.panel()->geometry().center()));
    ASSERT_TRUE(
        TestSupport::waitUntil([&] { return shelf().itemsArray().size() == 1; }, std::chrono::seconds(10)))
        << "source said: " << qPrintable(source.output());
    EXPECT_TRUE(hidden);
    EXPECT_EQ(shelf().itemsArray().first()->title(), QStringLiteral("late.txt"));
    // Once the drop is in, the window goes and its controller with it.
    EXPECT_TRUE(TestSupport::waitUntil([&] { return controller.isNull(); }));
    EXPECT_EQ(shelf().dropWindowController(), nullptr);
}

TEST_F(DropWindowDisplayTest, DragFromThisProgramIsRefused)
{
    defaults().setDisableAnimations(true);
    const QStringList files = makeFiles({QStringLiteral("own.txt")});
    // The source sits at (100, 500), away from where the drop window opens near (700, 200), so the
    // gesture has to cross the screen.
    OwnDragSource source(files.first());
    source.move(100, 500);
    source.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&source));

    HBDropOnlyWindowController &window = shownDropWindow();
    // Count the drag's visits, so that a drag that never reached the window cannot pass.
    struct EnterCounter : QObject
    {
        int enters = 0;
        // Returning false lets every event reach the table view, so counting does not change how
        // the drag is handled.
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::DragEnter)
                ++enters;
            return false;
        }
    } counter;
    window.tableView()->installEventFilter(&counter);

    // xdotool sends real X input, so the drag goes through the window system the way a user's drag
    // would.
    ASSERT_TRUE(TestSupport::playXdotool(
        TestSupport::dragGesture(source.geometry().center(), window.panel()->geometry().center())));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return source.finished; }));
    // At least one DragEnter proves that the refusal came from the window and not from a drag that
    // never arrived.
    EXPECT_GT(counter.enters, 0);
    EXPECT_EQ(source.result, Qt::IgnoreAction);
    EXPECT_TRUE(shelf().itemsArray().isEmpty());
    EXPECT_EQ(m_didAddItem, 0);
    EXPECT_FALSE(window.isTakingDrop());
}

TEST_F(DropWindowDisplayTest, Screenshots)
{
    const QString dir = qEnvironmentVariable("KELVORA_SHOTS_DIR");
    // Screenshots are taken only when the directory variable is set; otherwise the test is
    // skipped.
    if (dir.isEmpty())
        GTEST_SKIP() << "KELVORA_SHOTS_DIR not set";
    QDir().mkpath(dir);
    defaults().setDisableAnimations(true);
    const auto save = [&](HBDropOnlyWindowController &window, const QString &name) {
        QWidget *panel = window.panel();
        // The grab is drawn with a 20-pixel margin on every side, over a fixed neutral colour.
        QImage shot(panel->size() + QSize(40, 40), QImage::Format_ARGB32);
        shot.fill(QColor(0xd8, 0xdd, 0xe6));
        {
            // The painter lives in its own scope, so painting ends before the image is saved.
            QPainter painter(&shot);
            painter.drawPixmap(20, 20, panel->grab());
        }
        EXPECT_TRUE(shot.save(dir + QStringLiteral("/drop-window-") + name + QStringLiteral(".png")));
    };
    save(shownDropWindow(), QStringLiteral("dark"));
    defaults().setWindowColor(QColor(0xf2, 0xf0, 0xe8));
    // The same controller is grabbed again after the colour change, without showing the window a
    // second time.
    save(*shelf().dropWindowController(), QStringLiteral("light"));
}

} // namespace
