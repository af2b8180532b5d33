// SPDX-License-Identifier: GPL-3.0-or-later
#include "FocusedTestWindow.h"

#include "TestSupport.h"

// Starts the test window program, activates the window whose id it prints, and kills the process
// on destruction, waiting up to three seconds for it to end.
FocusedTestWindow::~FocusedTestWindow()
{
    m_process.kill();
    m_process.waitForFinished(3000);
}

bool FocusedTestWindow::start(const QString &program, const QStringList &arguments)
{
    m_process.start(program, arguments);
    if (!m_process.waitForStarted(5000)
        || !TestSupport::waitUntil([&] { return m_process.canReadLine(); }, std::chrono::seconds(10)))
        return false;
    // The first output line is the decimal window id; a line that does not parse gives 0.
    m_window = m_process.readLine().trimmed().toULongLong();
    TestSupport::runProgram(
        QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QString::number(m_window)});
    return TestSupport::waitUntil([&] { return TestSupport::activeWindow() == m_window; });
}
