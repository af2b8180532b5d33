// SPDX-License-Identifier: GPL-3.0-or-later
#include "KRWelcomeViewController.h"

#include "NVInterfaceFiles.h"
#include "ui_KRWelcomeViewController.h"

#include <QLabel>
#include <QPushButton>

NV_INTERFACE_FILE(KRWelcomeViewController);

void KRWelcomeViewController::nv_viewDidLoad()
{
    // The heading takes the desktop's font, larger, rather than a fixed one.
    if (auto *heading = outlet<QLabel>(QStringLiteral("titleLabel"))) {
        QFont font = heading->font();
        font.setPointSizeF(font.pointSizeF() * 1.6);
        font.setBold(true);
        heading->setFont(font);
    }
    if (auto *button = outlet<QPushButton>(QStringLiteral("setShortcutButton")))
        connect(button, &QPushButton::clicked, this, &KRWelcomeViewController::shortcutFieldRequested);
}
