// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QWindow>

#include <unistd.h>

/// For the start-up benchmark, installed on the application when either variable is set. At
/// the first exposed window it writes one byte to the descriptor KELVORA_SHOWN_FD names (the
/// benchmark then measures the process at rest) and ends the process when
/// KELVORA_EXIT_WHEN_SHOWN is set. Header-only so that the bare window the benchmark
/// compares with runs the very same probe without linking the program.
class HBFirstExposureProbe final : public QObject
{
public:
    /// Whether the environment asks for the probe.
    static bool isWanted()
    {
        return qEnvironmentVariableIsSet("KELVORA_EXIT_WHEN_SHOWN")
            || qEnvironmentVariableIsSet("KELVORA_SHOWN_FD");
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *window = qobject_cast<QWindow *>(watched);
        if (event->type() != QEvent::Expose || !window || !window->isExposed())
            return false;
        bool ok = false;
        const int fd = qEnvironmentVariableIntValue("KELVORA_SHOWN_FD", &ok);
        if (ok && !m_told) {
            m_told = true;
            [[maybe_unused]] const ssize_t written = ::write(fd, "1", 1);
        }
        if (qEnvironmentVariableIsSet("KELVORA_EXIT_WHEN_SHOWN"))
            QCoreApplication::exit(0);
        return false;
    }

private:
    bool m_told = false;
};
