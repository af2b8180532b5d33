// SPDX-License-Identifier: GPL-3.0-or-later
#include "HBFileListener.h"

#include "HBFolderWatcher.h"
#include "IntakeLogging.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTimer>

#include <algorithm>
#include <vector>

namespace {

/// The listening listeners: their registration is what keeps them alive.
std::vector<std::shared_ptr<HBFileListener>> &registeredListeners()
{
    static std::vector<std::shared_ptr<HBFileListener>> listeners;
    return listeners;
}

} // namespace

std::shared_ptr<HBFileListener> HBFileListener::create()
{
    return std::shared_ptr<HBFileListener>(new HBFileListener());
}

HBFileListener::HBFileListener() = default;

HBFileListener::~HBFileListener() = default;

int HBFileListener::listeningCount()
{
    return int(registeredListeners().size());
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
    m_fileNames = QSet<QString>(names.cbegin(), names.cend());
    m_completedFileNames.clear();
    registeredListeners().push_back(shared_from_this());

    // Watching starts before the folder is read, so a file finished in between is seen
    // by one or the other.
    m_watcher = std::make_unique<HBFolderWatcher>(m_directory);
    connect(m_watcher.get(), &HBFolderWatcher::fileCompleted, this,
        [this](const QString &path) { addCompletedFile(QFileInfo(path).fileName()); });
    connect(m_watcher.get(), &HBFolderWatcher::entryCreated, this,
        [this](const QString &path) { addCompletedFile(QFileInfo(path).fileName()); });
    if (!m_watcher->start())
        qCWarning(lcIntake).noquote() << "DEBUG: cannot watch" << m_directory << "for promised files";
    // Folders count too: an archive's entry may be promised as a folder.
    const QStringList present
        = QDir(m_directory).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QString &name : present)
        addCompletedFile(name);
}

void HBFileListener::addCompletedFile(const QString &name)
{
    if (!m_fileNames.contains(name) || m_completing)
        return;
    m_completedFileNames.insert(name);
    if (m_completedFileNames != m_fileNames || !isListening())
        return;
    m_completing = true;
    // Reported once: nothing more is counted from here on.
    if (m_watcher)
        m_watcher->stop();
    QTimer::singleShot(0, QCoreApplication::instance(), [self = shared_from_this()] { self->complete(); });
}

void HBFileListener::complete()
{
    // Unregistered first: the completion may start a new listener, or drop the last
    // reference other than this call's.
    auto &listeners = registeredListeners();
    const std::shared_ptr<HBFileListener> self = shared_from_this();
    listeners.erase(std::remove(listeners.begin(), listeners.end(), self), listeners.end());
    m_watcher.reset();
    if (m_completionBlock)
        std::exchange(m_completionBlock, {})(true);
}
