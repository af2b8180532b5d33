// SPDX-License-Identifier: GPL-3.0-or-later
// The yardstick for Kelvora's start-up: a bare Qt Widgets program that shows one small
// window, with the same first-exposure probe as Kelvora.
#include "HBFirstExposureProbe.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Bare window"));
    window.resize(100, 600);
    window.show();
    HBFirstExposureProbe probe;
    app.installEventFilter(&probe);
    return QApplication::exec();
}
