// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QProcess>
#include <QStringList>

/// The application the user works in while the shelf is tested: a window of another
/// process (the project's test window program), shown and made the active window. The
/// process is killed with the object.
class FocusedTestWindow
{
public:
    FocusedTestWindow() = default;
    FocusedTestWindow(const FocusedTestWindow &) = delete;
    FocusedTestWindow &operator=(const FocusedTestWindow &) = delete;
    ~FocusedTestWindow();

    /// Starts `program` with `arguments`, reads the X window id it prints once its window
    /// is shown, and activates that window; true once the window manager calls it active.
    bool start(const QString &program, const QStringList &arguments);
    qulonglong window() const { return m_window; }

private:
    QProcess m_process;
    qulonglong m_window = 0;
};
