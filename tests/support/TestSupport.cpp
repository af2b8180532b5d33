// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace TestSupport {

// Helpers for tests: waiting while the Qt event loop turns, reading and writing files, a private
// D-Bus session bus, and wrappers that inspect and drive the X display by running xwininfo and
// xdotool as child processes. Helpers that poll for a state go through waitUntil, so this
// process's own events, such as drops, keep being delivered meanwhile. The fatal message handler
// passes every message on to the handler it replaced. ExclusiveStoreLock keeps a python3 child
// inside an SQLite exclusive transaction until a newline arrives on that child's standard input.
QString home()
{
    return qEnvironmentVariable("KELVORA_TEST_HOME");
}

bool waitUntil(const std::function<bool()> &condition, std::chrono::milliseconds timeout)
{
    // The timeout is cut to int milliseconds; QTest::qWaitFor processes events between checks and
    // returns true as soon as the condition holds.
    return QTest::qWaitFor(condition, int(timeout.count()));
}

namespace {

// The handler replaced at installation; when it is null, messages are formatted and printed to
// stderr here instead.
QtMessageHandler previousHandler = nullptr;

void failOnFatalMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtFatalMsg) {
        // A fatal message does not return: the test is marked failed here, with what went
        // wrong, rather than leaving a bare abort.
        const QString where = context.file
            ? QStringLiteral(" (%1:%2)").arg(QString::fromUtf8(context.file)).arg(context.line)
            : QString();
        ADD_FAILURE() << "fatal Qt message" << (context.category ? " in " : "")
                      << (context.category ? context.category : "") << ": " << message.toStdString()
                      << where.toStdString();
        // Flushed so that the failure text gtest printed is written out before the fatal message
        // is handled further.
        std::fflush(stdout);
    }
    // Every message, fatal or not, is passed on; without a previous handler it is printed in Qt's
    // configured log format.
    if (previousHandler)
        previousHandler(type, context, message);
    else
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

} // namespace

void installFatalMessageHandler()
{
    previousHandler = qInstallMessageHandler(failOnFatalMessage);
}

bool onDisplay()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    // Parent folders are made first; a failure there shows up as a failed open.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // True only when every byte was written; Truncate drops any longer old content.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // A missing or unreadable file gives a default-constructed QByteArray.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

bool startPrivateSessionBus()
{
    // Owned by the process: the daemon is killed when the test program exits.
    static QProcess *daemon = nullptr;
    // A second call reuses the bus started by the first.
    if (daemon)
        return true;
    // Parented to the application object; daemon is set only after an address was read, so a
    // failed start leaves it null and a later call tries again.
    auto *process = new QProcess(QCoreApplication::instance());
    process->start(QStringLiteral("dbus-daemon"),
        {QStringLiteral("--config-file=" KELVORA_TEST_BUS_CONFIG), QStringLiteral("--nofork"),
            QStringLiteral("--print-address=1")});
    if (!process->waitForStarted(5000))
        return false;
    QByteArray address;
    // --print-address=1 writes the bus address and a newline to standard output; reading goes on
    // until the newline arrives or five seconds pass without output.
    while (!address.contains('\n') && process->waitForReadyRead(5000))
        address += process->readAllStandardOutput();
    address = address.trimmed();
    if (address.isEmpty())
        return false;
    // Later session-bus connections of this process and the programs it starts use this address.
    qputenv("DBUS_SESSION_BUS_ADDRESS", address);
    daemon = process;
    return true;
}

QString runProgram(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(10000))
        return {};
    return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
}

bool xMapped(qulonglong window)
{
    return runProgram(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(window)})
        .contains(QLatin1String("IsViewable"));
}

QRect xGeometry(qulonglong window)
{
    const QString text
        = runProgram(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(window)});
    // Gives the integer after the first colon of the first line starting with name, or -1 when
    // xwininfo printed no such line; "Width: 300" gives 300.
    const auto field = [&](const char *name) {
        for (const QString &line : text.split(u'\n')) {
            const QString trimmed = line.trimmed();
            if (trimmed.startsWith(QLatin1String(name)))
                return trimmed.section(u':', 1).trimmed().toInt();
        }
        return -1;
    };
    return {field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"), field("Height")};
}

qulonglong activeWindow()
{
    // Empty or non-numeric output parses as 0.
    return runProgram(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")}).toULongLong();
}

bool ensureDesktops(int count)
{
    const auto desktops
        = [] { return runProgram(QStringLiteral("xdotool"), {QStringLiteral("get_num_desktops")}).toInt(); };
    // The count is only ever raised here, then polled until the window manager reports it.
    if (desktops() < count)
        runProgram(QStringLiteral("xdotool"), {QStringLiteral("set_num_desktops"), QString::number(count)});
    return waitUntil([&] { return desktops() >= count; });
}

bool switchToDesktop(int index)
{
    runProgram(QStringLiteral("xdotool"), {QStringLiteral("set_desktop"), QString::number(index)});
    // Compared as trimmed text, so the output must be exactly the decimal index.
    return waitUntil([index] {
        return runProgram(QStringLiteral("xdotool"), {QStringLiteral("get_desktop")})
            == QString::number(index);
    });
}

QString builtProgram(const QString &name)
{
    return QStringLiteral(KELVORA_BIN_DIR) + u'/' + name;
}

} // namespace TestSupport

bool TestSupport::playXdotool(const QStringList &arguments, std::chrono::milliseconds timeout)
{
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"), arguments);
    // Polling the state instead of blocking in waitForFinished keeps this process's event loop
    // turning while xdotool plays; on timeout the QProcess is destroyed on return, which kills
    // xdotool.
    return waitUntil([&xdotool] { return xdotool.state() == QProcess::NotRunning; }, timeout)
        && xdotool.exitStatus() == QProcess::NormalExit && xdotool.exitCode() == 0;
}

QStringList TestSupport::relativeMoves(
    const QPoint &offset, double stepLength, int minimumSteps, const QString &pause)
{
    // The distance divided by stepLength, rounded up, but at least minimumSteps: offset (100, 0)
    // with stepLength 30 gives ceil(3.33) = 4 steps.
    const int steps = std::max(minimumSteps, int(std::ceil(std::hypot(offset.x(), offset.y()) / stepLength)));
    QStringList arguments;
    QPoint moved;
    for (int i = 1; i <= steps; ++i) {
        // Each point is an integer fraction of the whole offset and each step the difference from
        // the last, so rounding never accumulates: (10, 0) over 4 steps gives points 2, 5, 7, 10
        // and moves 2, 3, 2, 3.
        const QPoint next(offset.x() * i / steps, offset.y() * i / steps);
        const QPoint step = next - moved;
        moved = next;
        // The "--" stops xdotool from reading a negative delta as an option.
        arguments << QStringLiteral("mousemove_relative") << QStringLiteral("--") << QString::number(step.x())
                  << QString::number(step.y()) << QStringLiteral("sleep") << pause;
    }
    return arguments;
}

QStringList TestSupport::dragGesture(const QPoint &from, const QPoint &to, bool escape)
{
    QStringList arguments = {QStringLiteral("mousemove"), QString::number(from.x()),
        QString::number(from.y()), QStringLiteral("sleep"), QStringLiteral("0.2"),
        QStringLiteral("mousedown"), QStringLiteral("1"), QStringLiteral("sleep"), QStringLiteral("0.1")};
    arguments << relativeMoves(to - from, 25, 4, QStringLiteral("0.04"));
    arguments << QStringLiteral("mousemove_relative") << QStringLiteral("--") << QStringLiteral("1")
              << QStringLiteral("0") << QStringLiteral("sleep") << QStringLiteral("0.6");
    if (escape)
        arguments << QStringLiteral("key") << QStringLiteral("Escape") << QStringLiteral("sleep")
                  << QStringLiteral("0.3");
    arguments << QStringLiteral("mouseup") << QStringLiteral("1");
    return arguments;
}

TestSupport::ExclusiveStoreLock::ExclusiveStoreLock() = default;

TestSupport::ExclusiveStoreLock::~ExclusiveStoreLock()
{
    // Kill ends the holder without its COMMIT; its locks go with the process.
    if (m_process && m_process->state() != QProcess::NotRunning) {
        m_process->kill();
        m_process->waitForFinished();
    }
}

bool TestSupport::ExclusiveStoreLock::hold(const QString &path)
{
    // A second hold replaces the earlier process, and destroying that QProcess kills it.
    m_process = std::make_unique<QProcess>();
    // isolation_level=None puts Python's sqlite3 in autocommit mode, so BEGIN EXCLUSIVE and COMMIT
    // run as written; the script then blocks reading one line from standard input.
    m_process->start(QStringLiteral("python3"),
        {QStringLiteral("-c"),
            QStringLiteral("import sqlite3, sys\n"
                           "c = sqlite3.connect(sys.argv[1], isolation_level=None)\n"
                           "c.execute('BEGIN EXCLUSIVE')\n"
                           "print('locked', flush=True)\n"
                           "sys.stdin.readline()\n"
                           "c.execute('COMMIT')\n"),
            path});
    QProcess *process = m_process.get();
    // "locked" is printed only after BEGIN EXCLUSIVE returned, and the process must still be
    // running.
    return waitUntil([process] { return process->readAllStandardOutput().contains("locked"); })
        && process->state() == QProcess::Running;
}

void TestSupport::ExclusiveStoreLock::release()
{
    if (!m_process || m_process->state() == QProcess::NotRunning)
        return;
    // The newline ends the script's readline, so it commits and exits; closing the write channel
    // sends end of input as well.
    m_process->write("\n");
    m_process->closeWriteChannel();
    m_process->waitForFinished();
}
