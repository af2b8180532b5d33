// SPDX-License-Identifier: GPL-3.0-or-later
#include "HBStoreUpgradeWindow.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

HBStoreUpgradeWindow::HBStoreUpgradeWindow()
    : QWidget(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setWindowTitle(QStringLiteral("Kelvora"));
    auto *layout = new QVBoxLayout(this);
    auto *label = new QLabel(
        tr("Kelvora is updating its item store for this version. This happens once and may take a moment."),
        this);
    label->setWordWrap(true);
    layout->addWidget(label);
    m_bar = new QProgressBar(this);
    m_bar->setRange(0, 100);
    m_bar->setTextVisible(false);
    layout->addWidget(m_bar);
    setFixedWidth(360);
}

HBStoreUpgradeWindow::~HBStoreUpgradeWindow() = default;

void HBStoreUpgradeWindow::setProgress(double done)
{
    if (done >= 1.0) {
        hide();
        return;
    }
    m_bar->setValue(int(done * 100));
    if (!isVisible())
        show();
    // Paints the window (its first exposure included) without taking the user's input,
    // which could reach the store being set up.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
