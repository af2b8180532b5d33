// SPDX-License-Identifier: GPL-3.0-or-later
// The real program on the display: its welcome window opens at launch, and once closed, a
// plain second `kelvora` shows it again through the running instance.
#include "HBPaths.h"
#include "TestSupport.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace {

const QString welcomeTitle = QStringLiteral("^Welcome to Kelvora$");

// The X window of the shown welcome pane; empty when none is mapped.
QString shownWelcomeWindow()
{
    return TestSupport::runProgram(QStringLiteral("xdotool"),
        {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), welcomeTitle})
        .section(u'\n', 0, 0);
}

} // namespace

TEST(ReopenDisplayTest, APlainSecondLaunchShowsTheWindowOfTheFirst)
{
    if (!TestSupport::startPrivateSessionBus())
        GTEST_SKIP() << "dbus-daemon is not available";
    // Closing the window asks nothing, as after the user ticked the notice's box once.
    ASSERT_TRUE(TestSupport::writeFile(HBPaths::settingsFile(), "[General]\nSuppressQuitAlert=true\n"));

    QProcess first;
    // What the running Kelvora did with the request is in its log, shown when a check fails.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("kelvora.app.debug=true"));
    first.setProcessEnvironment(environment);
    first.setProcessChannelMode(QProcess::MergedChannels);
    first.start(TestSupport::builtProgram(QStringLiteral("kelvora")), {});
    ASSERT_TRUE(first.waitForStarted(5000));
    ASSERT_TRUE(
        TestSupport::waitUntil([] { return !shownWelcomeWindow().isEmpty(); }, std::chrono::seconds(20)))
        << "the welcome window opens at launch";

    // openbox asks the window to close (WM_DELETE_WINDOW), as its close button does.
    ASSERT_TRUE(TestSupport::playXdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"),
        shownWelcomeWindow(), QStringLiteral("key"), QStringLiteral("alt+F4")}));
    ASSERT_TRUE(
        TestSupport::waitUntil([] { return shownWelcomeWindow().isEmpty(); }, std::chrono::seconds(10)));

    QProcess second;
    second.start(TestSupport::builtProgram(QStringLiteral("kelvora")), {});
    ASSERT_TRUE(second.waitForFinished(20000));
    EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().constData();
    EXPECT_TRUE(
        TestSupport::waitUntil([] { return !shownWelcomeWindow().isEmpty(); }, std::chrono::seconds(20)))
        << "the running Kelvora shows its window again; its log:\n"
        << first.readAll().constData() << "\nwindows:\n"
        << qPrintable(TestSupport::runProgram(QStringLiteral("xdotool"),
               {QStringLiteral("search"), QStringLiteral("--name"), QStringLiteral("Kelvora")}));
    EXPECT_EQ(first.state(), QProcess::Running);

    first.terminate();
    EXPECT_TRUE(first.waitForFinished(10000));
}
