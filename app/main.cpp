// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppDelegate.h"
#include "HBCompositor.h"
#include "HBDBusClient.h"
#include "HBDBusService.h"
#include "HBDirectSave.h"
#include "HBDragSelection.h"
#include "HBFileManager.h"
#include "HBFirstExposureProbe.h"
#include "HBInputMonitor.h"
#include "HBLocalPaths.h"
#include "HBObjectStore.h"
#include "HBThumbnailRenderer.h"
#include "HBWorkspace.h"
#include "NVImages.h"
#include "x11/HBCompositorFactory.h"
#include "x11/HBDirectSaveFactory.h"
#include "x11/HBDragSelectionFactory.h"
#include "x11/HBInputMonitorFactory.h"
#include "x11/HBWindowHintsFactory.h"
#include "x11/HBWorkspaceFactory.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QSocketNotifier>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string_view>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

namespace {

void printError(const QString &message)
{
    std::fprintf(stderr, "kelvora: %s\n", qPrintable(message));
}

// Absolute paths of the arguments that name existing local files; the others are
// reported. A relative path is taken from this process's working directory, which the
// running instance cannot know, so it is made absolute here.
QStringList existingPaths(const QStringList &arguments)
{
    QStringList absolute;
    for (const QString &argument : arguments) {
        const bool uri = argument.startsWith(QLatin1StringView("file:"), Qt::CaseInsensitive);
        absolute.append(uri ? argument : QFileInfo(argument).absoluteFilePath());
    }
    const HBLocalPaths::Sorted sorted = HBLocalPaths::sort(absolute);
    for (const QString &refused : sorted.refused)
        printError(QStringLiteral("cannot add \"%1\": no such local file or folder").arg(refused));
    return sorted.accepted;
}

int exitStatus(const HBDBusClient::Result &result)
{
    if (result.added)
        return 0;
    printError(
        result.message.isEmpty() ? QStringLiteral("the running Kelvora did not answer") : result.message);
    return 1;
}

// SIGTERM and SIGINT end the program through its event loop, like a quit: the handler
// only writes a byte to a pipe (all a signal handler may safely do), which the loop reads.
int g_signalPipe[2] = {-1, -1};

void onTerminationSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_signalPipe[1], &byte, 1);
}

void quitOnTerminationSignals(QCoreApplication &app)
{
    if (::pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto *notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [] {
        char byte = 0;
        while (::read(g_signalPipe[0], &byte, 1) > 0) { }
        QCoreApplication::quit();
    });
    struct sigaction action = {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

struct Options
{
    QCommandLineOption toggle{
        QStringLiteral("toggle"), QStringLiteral("Show or hide the shelf, as the global hot key does.")};
    QCommandLineOption clipboard{
        QStringLiteral("add-clipboard"), QStringLiteral("Add what the clipboard holds to the shelf.")};
    QCommandLineOption selection{QStringLiteral("add-selection"),
        QStringLiteral("Add the text or files just selected anywhere (the primary selection).")};

    void describe(QCommandLineParser &parser) const
    {
        parser.setApplicationDescription(
            QStringLiteral("A shelf at the screen edge that keeps what you drag onto it."));
        parser.addHelpOption();
        parser.addVersionOption();
        parser.addOptions({toggle, clipboard, selection});
        parser.addPositionalArgument(
            QStringLiteral("files"), QStringLiteral("Files to add to the shelf."), QStringLiteral("[FILE…]"));
    }
};

void setIdentity()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Kelvora"));
    QCoreApplication::setApplicationName(QStringLiteral("Kelvora"));
    QCoreApplication::setApplicationVersion(QStringLiteral(KELVORA_VERSION));
}

// --help and --version need no display: they answer also over ssh or in a package check,
// where creating the widget application would end the program for want of one.
bool asksForInformationOnly(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "-h" || argument == "--help" || argument == "--help-all" || argument == "-v"
            || argument == "--version")
            return true;
        if (argument == "--")
            break;
    }
    return false;
}

} // namespace

int main(int argc, char **argv)
{
    const Options options;
    if (asksForInformationOnly(argc, argv)) {
        QCoreApplication information(argc, argv);
        setIdentity();
        QCommandLineParser parser;
        options.describe(parser);
        parser.process(information); // prints and exits
        return 0;
    }

    // The store's integrity check reads the whole file, at every start; begun now, it
    // overlaps the start of the widget application instead of delaying the first frame, and
    // a check that outlasts it holds up the store's writes rather than the shelf.
    HBObjectStore::beginIntegrityCheck();
    QApplication app(argc, argv);
    setIdentity();
    // No display name of its own: Qt would append it to every window title ("Kelvora Shelf —
    // Kelvora"), and window-manager rules match the titles as they are. Without one, the
    // application's name above ("Kelvora") stands in wherever a display name is asked for.
    QApplication::setDesktopFileName(QStringLiteral("com.norvale.Kelvora"));
    QApplication::setWindowIcon(NVImages::applicationIcon());
    // The shelf and its helpers live on without a normal window.
    QApplication::setQuitOnLastWindowClosed(false);

    QCommandLineParser parser;
    options.describe(parser);
    parser.process(app);
    const QCommandLineOption &toggleOption = options.toggle;
    const QCommandLineOption &clipboardOption = options.clipboard;
    const QCommandLineOption &selectionOption = options.selection;

    const QStringList arguments = parser.positionalArguments();
    const QStringList paths = existingPaths(arguments);
    if (!arguments.isEmpty() && paths.isEmpty())
        return 1;

    AppDelegate delegate;
    if (!delegate.claimSingleInstance() && HBDBusClient::instanceIsRunning()) {
        int status = 0;
        if (parser.isSet(toggleOption))
            status = HBDBusClient::toggle().delivered ? 0 : exitStatus({});
        if (!paths.isEmpty())
            status = std::max(status, exitStatus(HBDBusClient::addFiles(paths)));
        if (parser.isSet(clipboardOption))
            status = std::max(status, exitStatus(HBDBusClient::addClipboard()));
        if (parser.isSet(selectionOption))
            status = std::max(status, exitStatus(HBDBusClient::addSelection()));
        // Started again with nothing to do: the running one shows itself, as at launch.
        const bool plain = arguments.isEmpty() && !parser.isSet(toggleOption)
            && !parser.isSet(clipboardOption) && !parser.isSet(selectionOption);
        if (plain)
            status = HBDBusClient::reopen().delivered ? 0 : exitStatus({});
        return status;
    }

    quitOnTerminationSignals(app);
    const std::unique_ptr<HBWorkspace> workspace = HBWorkspaceFactory::create();
    HBWorkspace::setSharedWorkspace(workspace.get());
    // The shelf follows drags anywhere on the screen through these two.
    const std::unique_ptr<HBInputMonitor> monitor = HBInputMonitorFactory::create();
    HBInputMonitor::setSharedMonitor(monitor.get());
    const std::unique_ptr<HBDragSelection> selection = HBDragSelectionFactory::create();
    HBDragSelection::setSharedSelection(selection.get());
    // Files another program promises in a drop (X Direct Save) are asked for through it.
    const std::unique_ptr<HBDirectSave> directSave = HBDirectSaveFactory::create();
    HBDirectSave::setSharedDirectSave(directSave.get());
    const std::unique_ptr<HBWindowHints> windowHints = HBWindowHintsFactory::create();
    HBWindowHints::setSharedHints(windowHints.get());
    // Rounded windows cut themselves to shape while no compositing manager runs.
    const std::unique_ptr<HBCompositor> compositor = HBCompositorFactory::create();
    HBCompositor::setSharedCompositor(compositor.get());

    // Item pictures: thumbnails and type icons, for the store to draw with. Nothing is read
    // until the first picture is made.
    HBThumbnailRenderer::install();

    HBFirstExposureProbe probe;
    if (HBFirstExposureProbe::isWanted())
        app.installEventFilter(&probe);

    delegate.applicationDidFinishLaunching();
    // The answer may come later, when another program holds the store locked.
    const auto reportRefusal = [](bool added) {
        if (added)
            return;
        const QString why = AppDelegate::refusalReason();
        printError(why.isEmpty() ? HBDBusService::couldNotAddText()
                                 : HBDBusService::couldNotAddText() + QStringLiteral(": ") + why);
    };
    if (!paths.isEmpty())
        delegate.openFiles(paths, reportRefusal);
    if (parser.isSet(clipboardOption))
        delegate.addFromPasteboard(QClipboard::Clipboard, reportRefusal);
    if (parser.isSet(selectionOption))
        delegate.addFromPasteboard(QClipboard::Selection, reportRefusal);
    if (parser.isSet(toggleOption))
        delegate.toggleShelf();
    const int status = QApplication::exec();
    // An add still waiting for a locked store (its own 5 seconds), or for its files to be
    // recorded, answers its caller before the program ends.
    delegate.waitForUnansweredAdds(std::chrono::seconds(10));
    // A file being written is finished and recorded before the program ends; then every
    // change is written into the store file itself, its log emptied.
    HBFileManager::sharedManager().shutdown();
    HBObjectStore::shared()->seal();
    return status;
}
