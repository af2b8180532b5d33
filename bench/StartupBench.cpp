// SPDX-License-Identifier: GPL-3.0-or-later
// Whole-process start-up and idle memory, each against a bare Qt window program doing the
// same, the programs alternated in one run:
// - start-up: from fork until the first window is exposed, wall time and peak resident
//   memory until then, Kelvora with 1,000 stored items against the bare window;
// - growth: Kelvora with 10,000 items against Kelvora with 1, per 1,000 items;
// - idle: resident memory once the program has shown its window and gone quiet, Kelvora
//   with 10,000 items against the bare window, and against the same window showing one
//   line of text (kelvora_text_window beside the bare window, when it is there), which
//   adds the fonts and text shaping that any program showing words carries.
// Beside it, the same 10,000 items with the setting that leaves out the welcome window at
// launch: the shelf alone, as after the welcome window has closed (it closes itself once it
// stops being the active window, and its controller goes 0.2 s later).
// The stores are as a clean exit leaves them (the log emptied into the file); the same
// 10,000 items as a crash leaves them, with their log, go beside them. Every start checks
// every page of the store, on a thread of its own begun before the application object.
// Needs an X display (eval "$(scripts/display.sh)") and, for Kelvora's single-instance
// check, a session bus (dbus-run-session).
#include "BenchHome.h"
#include "HBObjectContext.h"
#include "HBObjectStore.h"
#include "HBPaths.h"
#include "HBUserDefaults.h"
#include "PasteboardItem.h"
#include "ProcStatus.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct Sample
{
    double milliseconds = 0;
    double peakMiB = 0;
    bool ok = false;
};

double now()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// The environment a child gets: its own XDG folders, so that each program sees the store
// made for it.
void enterHome(const QString &home)
{
    useXdgFoldersIn(home);
}

pid_t launch(const QByteArray &program, const QString &home, const char *variable, const char *value)
{
    const pid_t pid = fork();
    if (pid == 0) {
        enterHome(home);
        setenv(variable, value, 1);
        alarm(60);
        execl(program.constData(), program.constData(), static_cast<char *>(nullptr));
        _exit(127);
    }
    return pid;
}

// A started program that reports its first exposed window on a pipe.
struct Launched
{
    pid_t pid = -1;
    int shown = -1;
};

Launched launchReporting(const QByteArray &program, const QString &home)
{
    int shown[2];
    if (pipe2(shown, O_CLOEXEC) != 0)
        return {};
    // The child keeps a copy of the write end across exec: it writes a byte there when its
    // first window is exposed.
    const int childEnd = fcntl(shown[1], F_DUPFD, 10);
    const std::string fd = std::to_string(childEnd);
    const pid_t pid = launch(program, home, "KELVORA_SHOWN_FD", fd.c_str());
    close(childEnd);
    close(shown[1]);
    return {pid, shown[0]};
}

bool waitUntilShown(const Launched &launched)
{
    pollfd wait{launched.shown, POLLIN, 0};
    char byte = 0;
    return launched.pid > 0 && poll(&wait, 1, 30000) == 1 && read(launched.shown, &byte, 1) == 1;
}

// Time until the first window is exposed, and the peak resident set until then. The
// program is ended there: what it does afterwards, and its exit, are not start-up.
Sample startUp(const QByteArray &program, const QString &home)
{
    const double start = now();
    const Launched launched = launchReporting(program, home);
    Sample sample;
    sample.ok = waitUntilShown(launched);
    sample.milliseconds = now() - start;
    close(launched.shown);
    if (launched.pid <= 0)
        return {};
    // Read while the program lives: the peak that wait4() would report includes this
    // benchmark's own size, which the child had until its exec.
    sample.peakMiB = peakResidentMiB(launched.pid);
    sample.ok = sample.ok && sample.peakMiB > 0;
    kill(launched.pid, SIGKILL);
    if (waitpid(launched.pid, nullptr, 0) != launched.pid)
        return {};
    return sample;
}

// The CPU time a process has used so far, in clock ticks; -1 when it is gone.
long long cpuTicks(pid_t pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.readAll();
    // The fields after the command name, which may itself hold spaces and parentheses.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    return fields.at(11).toLongLong() + fields.at(12).toLongLong();
}

// Resident memory once the program has shown its window and then used no CPU for a
// quarter of a second (deferred start-up work done), within a deadline.
Sample idle(const QByteArray &program, const QString &home)
{
    const Launched launched = launchReporting(program, home);
    const pid_t pid = launched.pid;
    Sample sample;
    if (waitUntilShown(launched)) {
        const double deadline = now() + 10000;
        long long ticks = cpuTicks(pid);
        double quietSince = now();
        while (now() < deadline && now() - quietSince < 250) {
            timespec step{0, 25 * 1000 * 1000};
            nanosleep(&step, nullptr);
            const long long current = cpuTicks(pid);
            if (current != ticks) {
                ticks = current;
                quietSince = now();
            }
        }
        sample.peakMiB = residentMiB(pid);
        sample.ok = ticks >= 0 && now() < deadline;
    }
    close(launched.shown);
    if (pid > 0) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
    return sample;
}

struct Series
{
    std::vector<double> values;
    double median() const
    {
        std::vector<double> sorted = values;
        std::sort(sorted.begin(), sorted.end());
        return sorted.empty() ? 0 : sorted[sorted.size() / 2];
    }
    double spread() const
    {
        if (values.empty())
            return 0;
        const auto [low, high] = std::minmax_element(values.begin(), values.end());
        return *high - *low;
    }
};

enum class Exit {
    Clean,
    Interrupted,
};

void fill(const QString &home, int count, Exit exit = Exit::Clean)
{
    enterHome(home);
    HBObjectStore *store = HBObjectStore::shared();
    if (!store->setup())
        std::exit(1);
    const QDateTime date = QDateTime::currentDateTimeUtc();
    for (int i = 0; i < count; ++i) {
        PasteboardItem *item = PasteboardItem::pasteboardItemWithFilePaths(
            {QStringLiteral("/home/user/Documents/report %1.pdf").arg(i)});
        item->setOrder(i);
        item->setDate(date);
    }
    store->defaultContext()->saveAndWait();
    if (exit == Exit::Clean && !store->seal())
        std::exit(1);
    store->close();
}

// The setting that leaves out the welcome window at launch, as the preferences write it.
void withoutWelcome(const QString &home)
{
    enterHome(home);
    QSettings settings(HBPaths::settingsFile(), QSettings::IniFormat);
    settings.setValue(HBSettingsKeys::hideAtStartup, true);
    settings.sync();
    if (settings.status() != QSettings::NoError)
        std::exit(1);
}

double ratio(double a, double b)
{
    return b > 0 ? a / b : 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s KELVORA BARE_WINDOW [RUNS]\n", argv[0]);
        return 2;
    }
    const QByteArray kelvora = argv[1];
    const QByteArray bare = argv[2];
    // Built beside the bare window.
    const QByteArray textWindow = QFileInfo(QString::fromLocal8Bit(bare))
                                      .dir()
                                      .filePath(QStringLiteral("kelvora_text_window"))
                                      .toLocal8Bit();
    const bool withTextWindow = QFileInfo(QString::fromLocal8Bit(textWindow)).isExecutable();
    const int runs = argc > 3 ? std::max(1, atoi(argv[3])) : 20;
    QTemporaryDir temporary;
    // Kept on request, to profile one program against the same stores afterwards.
    if (qEnvironmentVariableIsSet("KELVORA_BENCH_KEEP_HOMES")) {
        temporary.setAutoRemove(false);
        std::printf("homes kept in %s\n", qPrintable(temporary.path()));
    }
    const QString one = temporary.path() + QStringLiteral("/one");
    const QString thousand = temporary.path() + QStringLiteral("/thousand");
    const QString tenThousand = temporary.path() + QStringLiteral("/ten-thousand");
    const QString unsealed = temporary.path() + QStringLiteral("/ten-thousand-unsealed");
    const QString noWelcome = temporary.path() + QStringLiteral("/ten-thousand-no-welcome");
    const QString empty = temporary.path() + QStringLiteral("/bare");
    {
        QCoreApplication app(argc, argv);
        fill(one, 1);
        fill(thousand, 1000);
        fill(tenThousand, 10000);
        fill(unsealed, 10000, Exit::Interrupted);
        fill(noWelcome, 10000);
        withoutWelcome(noWelcome);
    }

    Series bareMs, bareMiB, k1000Ms, k1000MiB, k1Ms, k1MiB, k10000Ms, k10000MiB, bareIdle, k10000Idle;
    Series uncheckedMs, uncheckedMiB, textIdle, textIdleRatio, noWelcomeIdle, noWelcomeIdleRatio;
    Series timeRatio, memoryRatio, idleRatio;
    int failures = 0;
    const auto record = [&failures](const Sample &sample, Series &ms, Series &mib) {
        failures += !sample.ok;
        if (sample.ok) {
            ms.values.push_back(sample.milliseconds);
            mib.values.push_back(sample.peakMiB);
        }
        return sample.ok;
    };
    // Idle samples carry no time.
    Series unused;
    for (int i = 0; i < runs; ++i) {
        // A and B side by side, so that a slower moment of the machine hits both.
        const Sample b = startUp(bare, empty);
        const Sample k = startUp(kelvora, thousand);
        const bool bareOk = record(b, bareMs, bareMiB);
        if (record(k, k1000Ms, k1000MiB) && bareOk) {
            timeRatio.values.push_back(ratio(k.milliseconds, b.milliseconds));
            memoryRatio.values.push_back(ratio(k.peakMiB, b.peakMiB));
        }
        record(startUp(kelvora, one), k1Ms, k1MiB);
        record(startUp(kelvora, tenThousand), k10000Ms, k10000MiB);
        // Ended by a signal that can't be caught, it leaves its log beside the store.
        record(startUp(kelvora, unsealed), uncheckedMs, uncheckedMiB);
        const Sample bi = idle(bare, empty);
        const Sample ki = idle(kelvora, tenThousand);
        const bool bareIdleOk = record(bi, unused, bareIdle);
        if (record(ki, unused, k10000Idle) && bareIdleOk)
            idleRatio.values.push_back(ratio(ki.peakMiB, bi.peakMiB));
        const Sample nw = idle(kelvora, noWelcome);
        if (record(nw, unused, noWelcomeIdle) && bi.ok)
            noWelcomeIdleRatio.values.push_back(ratio(nw.peakMiB, bi.peakMiB));
        if (withTextWindow) {
            const Sample ti = idle(textWindow, empty);
            if (record(ti, unused, textIdle) && ki.ok)
                textIdleRatio.values.push_back(ratio(ki.peakMiB, ti.peakMiB));
        }
    }

    const auto line = [](const char *what, const Series &series, const char *unit) {
        std::printf("  %-34s %8.1f %s  (spread %.1f)\n", what, series.median(), unit, series.spread());
    };
    std::printf("runs: %d (failed samples: %d); medians, spread = max - min\n", runs, failures);
    std::printf("start-up until the first window is exposed:\n");
    line("bare window", bareMs, "ms ");
    line("kelvora, 1,000 items", k1000Ms, "ms ");
    line("bare window peak", bareMiB, "MiB");
    line("kelvora, 1,000 items peak", k1000MiB, "MiB");
    std::printf("  ratio (median of pairs)            time %.2f (spread %.2f)  memory %.2f (spread %.2f)"
                "  [goal <= 1.3 each]\n",
        timeRatio.median(), timeRatio.spread(), memoryRatio.median(), memoryRatio.spread());
    std::printf("growth, 10,000 against 1 item:\n");
    line("kelvora, 1 item", k1Ms, "ms ");
    line("kelvora, 10,000 items", k10000Ms, "ms ");
    line("kelvora, 1 item peak", k1MiB, "MiB");
    line("kelvora, 10,000 items peak", k10000MiB, "MiB");
    std::printf("  per 1,000 items                    %.2f ms  %.2f MiB  [goal <= 0.5 ms, 0.3 MiB]\n",
        (k10000Ms.median() - k1Ms.median()) / 9.999, (k10000MiB.median() - k1MiB.median()) / 9.999);
    line("kelvora, 10,000 items, log left", uncheckedMs, "ms ");
    std::printf("idle resident memory:\n");
    line("bare window", bareIdle, "MiB");
    line("kelvora, 10,000 items", k10000Idle, "MiB");
    std::printf("  ratio (median of pairs)            %.2f (spread %.2f)  [goal <= 1.4]\n",
        idleRatio.median(), idleRatio.spread());
    line("kelvora, 10,000 items, no welcome", noWelcomeIdle, "MiB");
    std::printf("  ratio (median of pairs)            %.2f (spread %.2f)\n", noWelcomeIdleRatio.median(),
        noWelcomeIdleRatio.spread());
    if (withTextWindow) {
        line("window with one line of text", textIdle, "MiB");
        std::printf("  ratio to it (median of pairs)      %.2f (spread %.2f)\n", textIdleRatio.median(),
            textIdleRatio.spread());
    }
    return failures ? 1 : 0;
}
