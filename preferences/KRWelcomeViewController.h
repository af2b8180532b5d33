// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "NVModuleViewController.h"

#include <memory>

/// The first pane: greets the user and says how the shelf is used, and how to get a hidden
/// shelf back; its button asks for the global shortcut field. Its text is all in its
/// interface file.
class KRWelcomeViewController : public NVModuleViewController
{
    Q_OBJECT

public:
    using NVModuleViewController::NVModuleViewController;

    static std::unique_ptr<KRWelcomeViewController> controller()
    {
        return NVViewController::controller<KRWelcomeViewController>();
    }

    QString moduleTitle() const override { return QStringLiteral("Welcome"); }
    QString moduleWindowTitle() const override { return QStringLiteral("Welcome to Kelvora"); }

    void nv_viewDidLoad() override;

Q_SIGNALS:
    /// The user asked to set the global shortcut (the pane's button).
    void shortcutFieldRequested();
};
