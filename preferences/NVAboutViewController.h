// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "NVModuleViewController.h"

#include <QLabel>
#include <QPointer>
#include <QUrl>

#include <functional>
#include <memory>

/// The about pane: the application's logo, name, version and copyright line, and buttons
/// that open the project's help page and the maker's website in the default browser.
class NVAboutViewController : public NVModuleViewController
{
    Q_OBJECT

public:
    /// The pages the buttons open.
    static const QString faqPage;
    static const QString norvalePage;

    using NVModuleViewController::NVModuleViewController;

    static std::unique_ptr<NVAboutViewController> controller()
    {
        return NVViewController::controller<NVAboutViewController>();
    }

    QString moduleTitle() const override { return QStringLiteral("About"); }

    /// Fills the name and version labels from the application's name and version.
    void setAppNameAndVersion();
    /// Replaces every "CURRENT_YEAR" in the copyright label's text with the current year.
    void setCopyright();
    /// The current year (Gregorian).
    static qint64 year();
    /// "Version %1" with the version.
    static QString versionText(const QString &version);
    /// The template with every "CURRENT_YEAR" replaced by the year in plain decimal.
    static QString copyrightText(QString text, qint64 year);

    /// Opens an address with the desktop's default handler; failures are only logged.
    void openURL(const QString &address);
    /// Where openURL() hands addresses; the desktop's handler by default.
    void setUrlOpener(std::function<bool(const QUrl &)> opener) { m_urlOpener = std::move(opener); }

    void faqButtonPressed() { openURL(faqPage); }
    void norvaleButtonPressed() { openURL(norvalePage); }

    void nv_viewDidLoad() override;

    QLabel *appIconView() const { return m_logoLabel; }
    QLabel *appNameLabel() const { return m_appNameLabel; }
    QLabel *appVersionLabel() const { return m_appVersionLabel; }
    QLabel *copyrightLabel() const { return m_copyrightLabel; }

private:
    /// Puts the application's icon above the name.
    void addLogo();

    QLabel *m_logoLabel = nullptr;
    QLabel *m_appNameLabel = nullptr;
    QLabel *m_appVersionLabel = nullptr;
    QLabel *m_copyrightLabel = nullptr;
    std::function<bool(const QUrl &)> m_urlOpener;
};
