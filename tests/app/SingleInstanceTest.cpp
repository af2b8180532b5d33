// SPDX-License-Identifier: GPL-3.0-or-later
// A second `kelvora` hands its files to the one that holds the bus name: this test plays
// the running instance with HBDBusService and starts the real program as the second one.
#include "HBDBusClient.h"
#include "HBDBusService.h"
#include "HBObjectContext.h"
#include "HBObjectStore.h"
#include "PasteboardItem.h"
#include "TestSupport.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDir>
#include <QProcess>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

struct ProcessRun
{
    int exitCode = -1;
    QString standardError;
};

// The second instance blocks on its D-Bus call, so this process must keep serving the
// bus while it waits: QProcess::waitForFinished would deadlock.
ProcessRun runKelvora(const QStringList &arguments)
{
    QProcess process;
    process.setWorkingDirectory(TestSupport::home());
    process.start(TestSupport::builtProgram(QStringLiteral("kelvora")), arguments);
    ProcessRun run;
    if (!process.waitForStarted(5000))
        return run;
    if (!TestSupport::waitUntil(
            [&] { return process.state() == QProcess::NotRunning; }, std::chrono::seconds(30)))
        return run;
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.standardError = QString::fromLocal8Bit(process.readAllStandardError());
    return run;
}

// Calls AddFiles over the bus from a connection of its own, without blocking: the service
// answers on this thread, so a blocking call would wait for itself.
QDBusMessage callAddFiles(const QStringList &entries)
{
    QDBusConnection caller
        = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("caller"));
    QDBusMessage message = QDBusMessage::createMethodCall(QString::fromLatin1(HBDBusService::ServiceName),
        QString::fromLatin1(HBDBusService::ObjectPath), QString::fromLatin1(HBDBusService::ServiceName),
        QStringLiteral("AddFiles"));
    message.setArguments({entries});
    QDBusPendingCall call = caller.asyncCall(message, 10000);
    TestSupport::waitUntil([&] { return call.isFinished(); }, std::chrono::seconds(15));
    return call.reply();
}

class SingleInstance : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!TestSupport::startPrivateSessionBus())
            GTEST_SKIP() << "dbus-daemon is not available";
        HBDBusService::Handlers handlers;
        handlers.addFiles = [this](const QStringList &paths, const HBDBusService::Answer &answer) {
            received.append(paths);
            answer(accept);
        };
        handlers.reopen = [this] { ++reopens; };
        handlers.toggle = [this] { ++toggles; };
        service = std::make_unique<HBDBusService>(std::move(handlers));
        ASSERT_TRUE(service->registerOnSessionBus());
        ASSERT_TRUE(TestSupport::writeFile(TestSupport::home() + QStringLiteral("/a.txt"), "a"));
        ASSERT_TRUE(TestSupport::writeFile(TestSupport::home() + QStringLiteral("/b c.txt"), "b"));
    }

    std::unique_ptr<HBDBusService> service;
    QList<QStringList> received;
    int reopens = 0;
    int toggles = 0;
    bool accept = true;
};

} // namespace

TEST_F(SingleInstance, SecondLaunchHandsAbsolutePathsToTheRunningOne)
{
    const ProcessRun run = runKelvora({QStringLiteral("a.txt"), QStringLiteral("b c.txt")});
    EXPECT_EQ(run.exitCode, 0) << qPrintable(run.standardError);
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(received.first(),
        (QStringList{TestSupport::home() + QStringLiteral("/a.txt"),
            TestSupport::home() + QStringLiteral("/b c.txt")}));
}

TEST_F(SingleInstance, RefusalExitsWithStatusOneAndTheMessage)
{
    accept = false;
    const ProcessRun run = runKelvora({QStringLiteral("a.txt")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.standardError.contains(QLatin1String("Could not add file")))
        << qPrintable(run.standardError);
}

TEST_F(SingleInstance, MissingFilesAreReportedAndNeverSent)
{
    ProcessRun run = runKelvora({QStringLiteral("nowhere.txt")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.standardError.contains(QLatin1String("nowhere.txt")));
    EXPECT_TRUE(received.isEmpty());

    // Existing files still go when some are missing.
    run = runKelvora({QStringLiteral("nowhere.txt"), QStringLiteral("a.txt")});
    EXPECT_EQ(run.exitCode, 0);
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(received.first(), QStringList{TestSupport::home() + QStringLiteral("/a.txt")});
}

// Callers on the bus share neither this process's working directory nor its host: only
// absolute local paths of existing files are taken, and one bad entry refuses the call.
TEST_F(SingleInstance, AddFilesTakesExistingAbsoluteLocalPathsOnly)
{
    const QString a = TestSupport::home() + QStringLiteral("/a.txt");
    const QString bc = TestSupport::home() + QStringLiteral("/b c.txt");
    const QString missing = TestSupport::home() + QStringLiteral("/nowhere.txt");
    const QString remote = QStringLiteral("file://elsewhere") + a;
    const QString web = QStringLiteral("https://example.com/a.txt");
    struct Case
    {
        const char *name;
        QStringList sent;
        QStringList refused;
    };
    const Case refusals[] = {
        {"relative path", {QStringLiteral("a.txt")}, {QStringLiteral("a.txt")}},
        {"missing file", {missing}, {missing}},
        {"file URI with a host", {remote}, {remote}},
        {"web URI", {web}, {web}},
        {"one bad entry among good ones", {a, QStringLiteral("b c.txt"), bc}, {QStringLiteral("b c.txt")}},
    };
    for (const Case &c : refusals) {
        SCOPED_TRACE(c.name);
        const QDBusMessage reply = callAddFiles(c.sent);
        const QString text = reply.errorMessage();
        EXPECT_EQ(reply.errorName(), QLatin1String(HBDBusService::ErrorName));
        EXPECT_TRUE(text.startsWith(HBDBusService::couldNotAddText())) << qPrintable(text);
        for (const QString &entry : c.refused)
            EXPECT_TRUE(text.contains(u'"' + entry + u'"')) << qPrintable(text);
        EXPECT_TRUE(received.isEmpty());
    }

    // A "file:///" URI stands for its local path.
    const QDBusMessage reply = callAddFiles({a, QUrl::fromLocalFile(bc).toString()});
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << qPrintable(reply.errorMessage());
    EXPECT_EQ(reply.arguments(), QVariantList{true});
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(received.first(), (QStringList{a, bc}));
}

// Started again with nothing to hand over, Kelvora asks the running one to show itself;
// with work to hand over, it only hands that over.
TEST_F(SingleInstance, APlainSecondLaunchReopensTheRunningOne)
{
    ProcessRun run = runKelvora({});
    EXPECT_EQ(run.exitCode, 0) << qPrintable(run.standardError);
    EXPECT_EQ(reopens, 1);
    EXPECT_TRUE(received.isEmpty());

    run = runKelvora({QStringLiteral("a.txt")});
    EXPECT_EQ(run.exitCode, 0) << qPrintable(run.standardError);
    run = runKelvora({QStringLiteral("--toggle")});
    EXPECT_EQ(run.exitCode, 0) << qPrintable(run.standardError);
    EXPECT_EQ(reopens, 1);
    EXPECT_EQ(toggles, 1);
    EXPECT_EQ(received.size(), 1);
}

TEST_F(SingleInstance, TheNameIsHeldByOneInstanceOnly)
{
    EXPECT_TRUE(HBDBusClient::instanceIsRunning());
    HBDBusService other(HBDBusService::Handlers{});
    EXPECT_FALSE(other.registerOnSessionBus());
}

// The whole road with real processes: a running Kelvora, and a second launch with two
// files, which become one stored item.
TEST(SingleInstanceProcesses, FilesFromASecondLaunchBecomeOneStoredItem)
{
    if (!TestSupport::startPrivateSessionBus())
        GTEST_SKIP() << "dbus-daemon is not available";
    ASSERT_TRUE(TestSupport::writeFile(TestSupport::home() + QStringLiteral("/a.txt"), "a"));
    ASSERT_TRUE(TestSupport::writeFile(TestSupport::home() + QStringLiteral("/b.txt"), "b"));

    QProcess first;
    first.start(TestSupport::builtProgram(QStringLiteral("kelvora")), {});
    ASSERT_TRUE(first.waitForStarted(5000));
    ASSERT_TRUE(
        TestSupport::waitUntil([] { return HBDBusClient::instanceIsRunning(); }, std::chrono::seconds(20)));

    const ProcessRun second = runKelvora({QStringLiteral("a.txt"), QStringLiteral("b.txt")});
    EXPECT_EQ(second.exitCode, 0) << qPrintable(second.standardError);
    first.terminate();
    ASSERT_TRUE(first.waitForFinished(10000));

    HBObjectStore store;
    ASSERT_TRUE(store.setup());
    const QList<PasteboardItem *> items = store.defaultContext()->fetchItems();
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items.first()->title(), QStringLiteral("2 files"));
}
