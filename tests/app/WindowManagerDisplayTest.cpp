// SPDX-License-Identifier: GPL-3.0-or-later
// The real program's windows as the window manager sees them: the shelf on every desktop
// (still there after switching to the second), above a normal window without taking its
// focus, never demanding attention, at every show; every window titled exactly as documented
// and carrying the application's icon. Runs under the display group's window manager, and
// under kwin_x11 and xfwm4 through tests/display/run-under-window-manager.sh.
#include "HBPaths.h"
#include "TestSupport.h"
#include "x11/X11NetWmIcon.h"

#include <QGuiApplication>
#include <QIcon>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>

namespace {

QString xprop(const QString &window, const char *property)
{
    return TestSupport::runProgram(QStringLiteral("xprop"),
        {QStringLiteral("-id"), window, QStringLiteral("-notype"), QString::fromLatin1(property)});
}

// The first mapped window whose title is exactly `title`; empty when none is.
QString windowTitled(const QString &title)
{
    return TestSupport::runProgram(QStringLiteral("xdotool"),
        {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
            u'^' + QRegularExpression::escape(title) + u'$'})
        .section(u'\n', 0, 0);
}

// The sizes of the window's _NET_WM_ICON, read on this process's own connection.
QList<QSize> iconSizes(const QString &window)
{
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *c = x11 ? x11->connection() : nullptr;
    if (!c)
        return {};
    const QByteArray name("_NET_WM_ICON");
    xcb_intern_atom_reply_t *atom
        = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(name.size()), name.constData()), nullptr);
    if (!atom)
        return {};
    const xcb_atom_t iconAtom = atom->atom;
    free(atom);
    constexpr uint32_t longs = 2 * X11NetWmIcon::largestSide * X11NetWmIcon::largestSide;
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
        c, xcb_get_property(c, 0, window.toUInt(), iconAtom, XCB_ATOM_CARDINAL, 0, longs), nullptr);
    if (!reply)
        return {};
    const QIcon icon = X11NetWmIcon::decode(static_cast<const quint32 *>(xcb_get_property_value(reply)),
        xcb_get_property_value_length(reply) / 4);
    free(reply);
    return icon.availableSizes();
}

bool onEveryDesktop(const QString &window)
{
    return xprop(window, "_NET_WM_DESKTOP").contains(QLatin1String("4294967295"));
}

bool demandsAttention(const QString &window)
{
    return xprop(window, "_NET_WM_STATE").contains(QLatin1String("_NET_WM_STATE_DEMANDS_ATTENTION"));
}

void expectTheApplicationIcon(const QString &window, const char *which)
{
    const QList<QSize> sizes = iconSizes(window);
    EXPECT_TRUE(sizes.contains(QSize(16, 16)) && sizes.contains(QSize(256, 256)))
        << which << " carries the application's icon from 16 to 256 pixels; sizes: " << sizes.size();
}

class KelvoraProgram
{
public:
    ~KelvoraProgram()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(10000))
            m_process.kill();
    }

    void start(const QStringList &arguments)
    {
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(TestSupport::builtProgram(QStringLiteral("kelvora")), arguments);
    }
    QByteArray log() { return m_process.readAll(); }
    bool running() const { return m_process.state() == QProcess::Running; }

private:
    QProcess m_process;
};

// Runs the running Kelvora's --toggle and waits for it to end.
bool toggle()
{
    QProcess second;
    second.start(TestSupport::builtProgram(QStringLiteral("kelvora")), {QStringLiteral("--toggle")});
    return second.waitForFinished(20000) && second.exitCode() == 0;
}

} // namespace

TEST(WindowManagerContract, ShelfOnEveryDesktopNeverDemandingAttentionTitledAndWithIcons)
{
    ASSERT_TRUE(TestSupport::onDisplay());
    if (!TestSupport::startPrivateSessionBus())
        GTEST_SKIP() << "dbus-daemon is not available";
    const QString manager = TestSupport::runProgram(QStringLiteral("sh"),
        {QStringLiteral("-c"),
            QStringLiteral("xprop -id $(xprop -root -notype _NET_SUPPORTING_WM_CHECK | awk '{print $NF}') "
                           "-notype _NET_WM_NAME")});
    std::printf("window manager: %s\n", qPrintable(manager));
    // The welcome window opens at launch; closing it asks nothing.
    ASSERT_TRUE(TestSupport::writeFile(HBPaths::settingsFile(), "[General]\nSuppressQuitAlert=true\n"));
    const QString file = TestSupport::home() + QStringLiteral("/Documents/on the shelf.txt");
    ASSERT_TRUE(TestSupport::writeFile(file, "kept"));
    // Two desktops at least, so that there is another one to switch to.
    ASSERT_TRUE(TestSupport::ensureDesktops(2));
    ASSERT_TRUE(TestSupport::switchToDesktop(0));

    QWidget normal;
    normal.setWindowTitle(QStringLiteral("Kelvora contract: normal window"));
    normal.setGeometry(400, 150, 600, 400);
    normal.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&normal));
    const QString normalId = QString::number(normal.winId());

    KelvoraProgram kelvora;
    kelvora.start({file});
    QString shelf;
    ASSERT_TRUE(TestSupport::waitUntil(
        [&] { return !(shelf = windowTitled(QStringLiteral("Kelvora Shelf"))).isEmpty(); },
        std::chrono::seconds(30)))
        << "a window titled exactly \"Kelvora Shelf\" shows; the program's log:\n"
        << kelvora.log().constData() << "\nwindows named Kelvora: "
        << qPrintable(TestSupport::runProgram(QStringLiteral("xdotool"),
               {QStringLiteral("search"), QStringLiteral("--name"), QStringLiteral("Kelvora")}));
    QString welcome;
    ASSERT_TRUE(TestSupport::waitUntil(
        [&] { return !(welcome = windowTitled(QStringLiteral("Welcome to Kelvora"))).isEmpty(); },
        std::chrono::seconds(20)))
        << kelvora.log().constData();
    EXPECT_EQ(xprop(shelf, "_NET_WM_NAME"), QStringLiteral("_NET_WM_NAME = \"Kelvora Shelf\""));
    EXPECT_EQ(xprop(welcome, "_NET_WM_NAME"), QStringLiteral("_NET_WM_NAME = \"Welcome to Kelvora\""));
    expectTheApplicationIcon(shelf, "the shelf");
    expectTheApplicationIcon(welcome, "the preferences window");
    EXPECT_TRUE(TestSupport::waitUntil([&] { return onEveryDesktop(shelf); }))
        << qPrintable(xprop(shelf, "_NET_WM_DESKTOP"));
    // Window managers mark attention just after mapping: give them the time to.
    QTest::qWait(1000);
    EXPECT_FALSE(demandsAttention(shelf)) << qPrintable(xprop(shelf, "_NET_WM_STATE"));
    EXPECT_TRUE(onEveryDesktop(shelf)) << qPrintable(xprop(shelf, "_NET_WM_DESKTOP"));

    // The user goes back to the other program (as a task bar does it, so that no
    // window manager's focus-stealing rules come in).
    ASSERT_TRUE(
        TestSupport::playXdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), normalId}));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return TestSupport::activeWindow() == normal.winId(); }));

    // Hidden and shown again (what the hot key does): still on every desktop, not demanding
    // attention, and the focus stays where it was.
    ASSERT_TRUE(toggle());
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !TestSupport::xMapped(shelf.toULongLong()); }))
        << "the first --toggle hides the shelf that the user sees";
    ASSERT_TRUE(toggle());
    ASSERT_TRUE(TestSupport::waitUntil([&] { return TestSupport::xMapped(shelf.toULongLong()); }));
    QTest::qWait(1000);
    EXPECT_TRUE(onEveryDesktop(shelf)) << qPrintable(xprop(shelf, "_NET_WM_DESKTOP"));
    EXPECT_FALSE(demandsAttention(shelf)) << qPrintable(xprop(shelf, "_NET_WM_STATE"));
    EXPECT_EQ(TestSupport::activeWindow(), normal.winId()) << "the shelf must not take the focus";

    // On the second desktop the shelf is still on the screen.
    ASSERT_TRUE(TestSupport::switchToDesktop(1));
    EXPECT_TRUE(TestSupport::waitUntil([&] { return !TestSupport::xMapped(normal.winId()); }));
    EXPECT_TRUE(TestSupport::xMapped(shelf.toULongLong())) << "the shelf is shown on desktop 2";
    EXPECT_FALSE(demandsAttention(shelf)) << qPrintable(xprop(shelf, "_NET_WM_STATE"));
    ASSERT_TRUE(TestSupport::switchToDesktop(0));
    EXPECT_TRUE(kelvora.running());
}
