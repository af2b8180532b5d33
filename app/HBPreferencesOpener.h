// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "HBHotKeyAvailability.h"

#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>

class HBHotKeyService;
class NVHotKeyHelper;
class NVPreferencesWindowController;

/// Opens the preferences window at one of its panes and owns the window's controller for
/// as long as it is open (and a short while after, so that a quick reopen reuses it).
/// The application's open actions, the tray menu and the "KR.openPreferences"
/// notification all come here. Main thread only.
class HBPreferencesOpener final : public QObject
{
    Q_OBJECT

public:
    /// How long the controller outlives its closed window, in milliseconds.
    static constexpr int releaseDelayMs = 200;
    using HotKeyServiceMaker = std::function<std::unique_ptr<HBHotKeyService>()>;

    /// `makeHotKeyService` gives the service that tries recorded hot keys; by default the
    /// session's (X11, else none).
    explicit HBPreferencesOpener(QObject *parent = nullptr, HotKeyServiceMaker makeHotKeyService = {});
    ~HBPreferencesOpener() override;

    /// The welcome pane.
    void openWelcome();
    /// The General pane.
    void openPreferences();
    /// The About pane.
    void openAbout();

    /// Whether a preferences window controller exists now.
    bool hasController() const;
    /// The controller; null when there is none.
    NVPreferencesWindowController *preferencesController() const { return m_controller.get(); }

    /// Tries a combination as the global hot key without keeping it. The combination
    /// Kelvora holds now counts as available.
    HBHotKeyAvailability checkHotKey(const HBKeyCombo &combo);

private:
    NVPreferencesWindowController *controller();
    void open(int row);
    void releaseControllerIfClosed();

    std::unique_ptr<NVPreferencesWindowController> m_controller;
    HotKeyServiceMaker m_makeHotKeyService;
    std::unique_ptr<NVHotKeyHelper> m_hotKeyProbe;
    QTimer m_releaseTimer;
};
