// SPDX-License-Identifier: GPL-3.0-or-later
#include "HBFileListener.h"

#include "HBFolderWatcher.h"
#include "IntakeLogging.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <algorithm>
#include <vector>

namespace {

/// The listening listeners: their registration is what keeps them alive.
std::vector<std::shared_ptr<HBFileListener>> &registeredListeners()
{
    static std::vector<std::shared_ptr<HBFileListener>> listeners;
    return listeners;
}

std::chrono::milliseconds g_defaultTimeout = HBFileListener::DefaultTimeout;

/// Names Kelvora itself gives a file it is writing into a promise folder (HBPromiseFolder).
bool isOwnTemporaryName(const QString &name)
{
    return name.startsWith(QLatin1StringView(".kelvora-")) && name.endsWith(QLatin1StringView(".part"));
}

bool exists(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

} // namespace

std::shared_ptr<HBFileListener> HBFileListener::create()
{
    return std::shared_ptr<HBFileListener>(new HBFileListener());
}

HBFileListener::HBFileListener()
    : m_timeout(g_defaultTimeout)
{
    m_settleTimer.setSingleShot(true);
    m_settleTimer.setInterval(SettleInterval);
    connect(&m_settleTimer, &QTimer::timeout, this, &HBFileListener::settle);
    m_timeoutTimer.setSingleShot(true);
    connect(&m_timeoutTimer, &QTimer::timeout, this, [this] {
        const QStringList files = arrivedFiles();
        if (files.isEmpty())
            qCWarning(lcIntake).noquote() << "DEBUG: no promised file arrived in" << m_directory << "in time";
        finish(!files.isEmpty());
    });
}

HBFileListener::~HBFileListener() = default;

int HBFileListener::listeningCount()
{
    return int(registeredListeners().size());
}

void HBFileListener::setDefaultTimeout(std::chrono::milliseconds timeout)
{
    g_defaultTimeout = timeout.count() > 0 ? timeout : DefaultTimeout;
}

bool HBFileListener::isListening() const
{
    const auto &listeners = registeredListeners();
    return std::any_of(listeners.cbegin(), listeners.cend(),
        [this](const std::shared_ptr<HBFileListener> &listener) { return listener.get() == this; });
}

void HBFileListener::listenForFileCreationInFolder(const QString &folder, const QStringList &names)
{
    if (isListening() || m_completing)
        return;
    m_directory = QDir::cleanPath(folder);
    m_names.clear();
    for (const QString &name : names) {
        if (!m_names.contains(name))
            m_names.append(name);
    }
    m_completedFileNames.clear();
    m_arrived.clear();
    registeredListeners().push_back(shared_from_this());
    m_timeoutTimer.start(m_timeout);

    // Watching starts before the folder is read, so a file finished in between is seen
    // by one or the other.
    m_watcher = std::make_unique<HBFolderWatcher>(m_directory, HBFolderWatcher::Depth::WithSubfolders);
    connect(m_watcher.get(), &HBFolderWatcher::fileCompleted, this, &HBFileListener::arrived);
    connect(m_watcher.get(), &HBFolderWatcher::entryCreated, this, &HBFileListener::arrived);
    if (!m_watcher->start())
        qCWarning(lcIntake).noquote() << "DEBUG: cannot watch" << m_directory << "for promised files";
    // Folders count too: an archive's entry may be promised as a folder. The source may
    // have written everything already, under names of its own and in subfolders.
    QDirIterator present(m_directory, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
        QDirIterator::Subdirectories);
    while (present.hasNext() && !m_completing)
        arrived(present.next());
}

void HBFileListener::arrived(const QString &path)
{
    if (m_completing || !path.startsWith(m_directory + u'/'))
        return;
    const QString relative = path.mid(m_directory.size() + 1);
    const QFileInfo info(path);
    if (isOwnTemporaryName(info.fileName()))
        return;
    const bool topLevel = !relative.contains(u'/');
    // A folder counts only under an expected name: the files in it count for themselves.
    if (info.isDir() && !info.isSymLink()) {
        if (topLevel)
            addCompletedFile(relative);
        return;
    }
    if (!m_arrived.contains(relative))
        m_arrived.append(relative);
    addCompletedFile(info.fileName());
    if (!m_completing)
        m_settleTimer.start();
}

void HBFileListener::addCompletedFile(const QString &name)
{
    if (!m_names.contains(name) || m_completing)
        return;
    m_completedFileNames.insert(name);
    if (m_completedFileNames.size() != m_names.size() || !isListening())
        return;
    finish(true);
}

void HBFileListener::settle()
{
    if (m_completing || !isListening())
        return;
    if (arrivedFiles().size() >= m_names.size())
        finish(true);
}

QStringList HBFileListener::arrivedFiles() const
{
    QStringList files;
    for (const QString &name : m_names) {
        const QString path = m_directory + u'/' + name;
        if (exists(path))
            files.append(path);
    }
    if (files.size() == m_names.size())
        return files;
    for (const QString &relative : m_arrived) {
        const QString path = m_directory + u'/' + relative;
        if (!files.contains(path) && exists(path) && !QFileInfo(path).isDir())
            files.append(path);
    }
    return files;
}

void HBFileListener::finish(bool filesArrived)
{
    if (m_completing)
        return;
    m_completing = true;
    // Reported once: nothing more is counted from here on.
    m_settleTimer.stop();
    m_timeoutTimer.stop();
    if (m_watcher)
        m_watcher->stop();
    QTimer::singleShot(0, QCoreApplication::instance(),
        [self = shared_from_this(), filesArrived] { self->complete(filesArrived); });
}

void HBFileListener::complete(bool filesArrived)
{
    // Unregistered first: the completion may start a new listener, or drop the last
    // reference other than this call's.
    auto &listeners = registeredListeners();
    const std::shared_ptr<HBFileListener> self = shared_from_this();
    listeners.erase(std::remove(listeners.begin(), listeners.end(), self), listeners.end());
    m_watcher.reset();
    if (m_completionBlock)
        std::exchange(m_completionBlock, {})(filesArrived);
}
