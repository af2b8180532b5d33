// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDBusContext>
#include <QObject>
#include <QStringList>

#include <functional>

/// Kelvora's session-bus face: service and interface "com.norvale.Kelvora" at
/// "/com/norvale/Kelvora". A second `kelvora` hands its work to the first through it,
/// and desktop shortcuts or scripts can call it directly.
class HBDBusService final : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.norvale.Kelvora")

public:
    static constexpr const char *ServiceName = "com.norvale.Kelvora";
    static constexpr const char *ObjectPath = "/com/norvale/Kelvora";
    static constexpr const char *ErrorName = "com.norvale.Kelvora.Error.CouldNotAdd";
    /// The text a refused addition answers with.
    static QString couldNotAddText() { return QStringLiteral("Could not add file"); }
    /// The same text naming the entries that were refused, each in quotes.
    static QString couldNotAddText(const QStringList &refused);

    /// Gives an addition's final answer; call it exactly once, now or later (a store
    /// locked by another program delays it). The bus caller waits for it.
    using Answer = std::function<void(bool added)>;

    struct Handlers
    {
        std::function<void(const QStringList &paths, const Answer &answer)> addFiles;
        std::function<void(const Answer &answer)> addClipboard;
        std::function<void(const Answer &answer)> addSelection;
        /// Why a refused addition was refused, when that is known beyond the entries
        /// themselves (the store keeps nothing); added to the error text.
        std::function<QString()> refusalReason;
        std::function<void()> toggle;
        std::function<void()> reopen;
    };

    explicit HBDBusService(Handlers handlers, QObject *parent = nullptr);

    /// Claims the service name and exports this object; false when another process holds
    /// the name or there is no session bus.
    bool registerOnSessionBus();

public Q_SLOTS:
    /// The additions reply once the item is saved or finally refused; the bus is served
    /// meanwhile, so a Toggle is never held up by an addition that waits for the store.
    /// Adds absolute paths of existing local files and folders (a "file:///…" URI counts as
    /// its path) as one item. All or nothing: when any entry is refused, nothing is added
    /// and the error names the refused entries, so the caller can mend the list and call
    /// again without making a duplicate.
    Q_SCRIPTABLE bool AddFiles(const QStringList &paths);
    Q_SCRIPTABLE bool AddClipboard();
    Q_SCRIPTABLE bool AddSelection();
    Q_SCRIPTABLE void Toggle();
    /// Kelvora was started again without anything to add: it shows its window as at
    /// launch.
    Q_SCRIPTABLE void Reopen();

private:
    bool answer(bool added, const QString &message = couldNotAddText());
    /// Runs an addition's handler and replies with its answer, when it comes.
    bool answerLater(const std::function<void(const Answer &)> &handler);

    Handlers m_handlers;
};
