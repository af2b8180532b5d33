// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

/// Opens the preferences window at one of its panes and owns the window's controller for
/// as long as it is open (and a short while after, so that a quick reopen reuses it).
/// The application's open actions, the tray menu and the "KR.openPreferences"
/// notification all come here. Main thread only.
class HBPreferencesOpener final : public QObject
{
    Q_OBJECT

public:
    explicit HBPreferencesOpener(QObject *parent = nullptr);
    ~HBPreferencesOpener() override;

    /// The welcome pane.
    void openWelcome();
    /// The General pane.
    void openPreferences();
    /// The About pane.
    void openAbout();

    /// Whether a preferences window controller exists now.
    bool hasController() const;
};
