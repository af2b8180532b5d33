// SPDX-License-Identifier: GPL-3.0-or-later
// The yardsticks for Kelvora's start-up: a bare Qt Widgets program that shows one small
// window, with the same first-exposure probe as Kelvora. Built twice: without any text, and
// (KELVORA_BARE_WINDOW_TEXT) with one line of text, which brings in fonts and text shaping
// as any program that shows words has them.
#include "HBFirstExposureProbe.h"

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Bare window"));
#ifdef KELVORA_BARE_WINDOW_TEXT
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(new QLabel(QStringLiteral("A line of text")));
#endif
    window.resize(100, 600);
    window.show();
    HBFirstExposureProbe probe;
    app.installEventFilter(&probe);
    return QApplication::exec();
}
