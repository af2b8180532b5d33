// SPDX-License-Identifier: GPL-3.0-or-later
#include "NVAboutViewController.h"

#include "NVContrast.h"
#include "NVImages.h"
#include "NVInterfaceFiles.h"
#include "PreferencesLogging.h"
#include "ui_NVAboutViewController.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QDate>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>

NV_INTERFACE_FILE(NVAboutViewController);

const QString NVAboutViewController::faqPage = QStringLiteral("https://www.norvale.com/kelvora/support");
const QString NVAboutViewController::norvalePage = QStringLiteral("https://www.norvale.com");

namespace {

const QString yearToken = QStringLiteral("CURRENT_YEAR");

} // namespace

void NVAboutViewController::nv_viewDidLoad()
{
    NVModuleViewController::nv_viewDidLoad();
    m_appNameLabel = outlet<QLabel>(QStringLiteral("appNameLabel"));
    m_appVersionLabel = outlet<QLabel>(QStringLiteral("appVersionLabel"));
    m_copyrightLabel = outlet<QLabel>(QStringLiteral("copyrightLabel"));
    // Called before the null check; the label may be null here if the outlet is missing.
    nv_makeSecondaryText(m_copyrightLabel);
    if (m_appNameLabel) {
        QFont font = m_appNameLabel->font();
        // Scaled from the desktop font instead of set to a fixed size, so it follows the user's
        // font settings.
        font.setPointSizeF(font.pointSizeF() * 1.8);
        font.setBold(true);
        m_appNameLabel->setFont(font);
    }
    // Pairs outlet names with slots; a button missing from the interface file is skipped.
    const struct
    {
        const char *name;
        void (NVAboutViewController::*action)();
    } buttons[] = {
        {"faqButton", &NVAboutViewController::faqButtonPressed},
        {"norvaleButton", &NVAboutViewController::norvaleButtonPressed},
    };
    for (const auto &button : buttons) {
        if (auto *widget = outlet<QPushButton>(QString::fromLatin1(button.name)))
            connect(widget, &QPushButton::clicked, this, button.action);
    }
    addLogo();
    setAppNameAndVersion();
    setCopyright();
}

void NVAboutViewController::addLogo()
{
    auto *layout = qobject_cast<QBoxLayout *>(view()->layout());
    // A second call is a no-op, and without a box layout there is nowhere to insert the logo.
    if (!layout || m_logoLabel)
        return;
    m_logoLabel = new QLabel(view());
    m_logoLabel->setObjectName(QStringLiteral("appIconView"));
    m_logoLabel->setAlignment(Qt::AlignCenter);
    // The icon's drawings are made for whole pixel sizes: the one for the screen's density is
    // picked, so the logo stays sharp at a scale factor of 2.
    const int side = 96;
    // At a device pixel ratio of 2 this requests a 192 by 192 pixel drawing shown at 96 logical
    // pixels.
    m_logoLabel->setPixmap(
        NVImages::applicationIcon().pixmap(QSize(side, side), view()->devicePixelRatioF()));
    m_logoLabel->setMinimumHeight(side);
    // Index 0 places the logo above everything else in the layout.
    layout->insertWidget(0, m_logoLabel);
}

void NVAboutViewController::setAppNameAndVersion()
{
    // The display name and version fall back to fixed values when the application does not set
    // them.
    QString name = QGuiApplication::applicationDisplayName();
    if (name.isEmpty())
        name = QStringLiteral("Kelvora");
    QString version = QCoreApplication::applicationVersion();
    if (version.isEmpty())
        version = QStringLiteral(KELVORA_VERSION);
    if (m_appNameLabel)
        m_appNameLabel->setText(name);
    if (m_appVersionLabel)
        m_appVersionLabel->setText(versionText(version));
}

QString NVAboutViewController::versionText(const QString &version)
{
    // Goes through tr so that the surrounding words can be translated.
    return tr("Version %1").arg(version);
}

qint64 NVAboutViewController::year()
{
    // Uses the local calendar date.
    return QDate::currentDate().year();
}

QString NVAboutViewController::copyrightText(QString text, qint64 year)
{
    // text is taken by value, so only the copy is changed; text without the token is returned as
    // it is.
    return text.replace(yearToken, QString::number(year));
}

void NVAboutViewController::setCopyright()
{
    if (m_copyrightLabel)
        m_copyrightLabel->setText(copyrightText(m_copyrightLabel->text(), year()));
}

void NVAboutViewController::openURL(const QString &address)
{
    const QUrl url(address);
    // m_urlOpener, when set, is used instead of the desktop handler; a failure is only logged, not
    // shown to the user.
    const bool opened = m_urlOpener ? m_urlOpener(url) : QDesktopServices::openUrl(url);
    if (!opened)
        qCInfo(lcPreferences) << "No handler opened" << address;
}
