// SPDX-License-Identifier: GPL-3.0-or-later
// The yardstick for Kelvora's start-up: a bare Qt Widgets program that shows one small
// window. Like Kelvora, it exits as soon as the window is exposed when
// KELVORA_EXIT_WHEN_SHOWN is set, and writes one byte to the descriptor KELVORA_SHOWN_FD
// names at that moment (and runs on) when that is set.
#include <QApplication>
#include <QWidget>
#include <QWindow>

#include <unistd.h>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Bare window"));
    window.resize(100, 600);
    window.show();
    struct Probe : QObject
    {
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (event->type() == QEvent::Expose && qobject_cast<QWindow *>(watched)
                && static_cast<QWindow *>(watched)->isExposed()) {
                bool ok = false;
                const int fd = qEnvironmentVariableIntValue("KELVORA_SHOWN_FD", &ok);
                if (ok && !m_told) {
                    m_told = true;
                    [[maybe_unused]] const ssize_t written = ::write(fd, "1", 1);
                }
                if (qEnvironmentVariableIsSet("KELVORA_EXIT_WHEN_SHOWN"))
                    QCoreApplication::exit(0);
            }
            return false;
        }
        bool m_told = false;
    } probe;
    app.installEventFilter(&probe);
    return QApplication::exec();
}
