// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "HBDirectSave.h"

/// Knows no drag source: the direct-save service where Qt does not run on X11.
class HBNullDirectSave final : public HBDirectSave
{
    Q_OBJECT
public:
    using HBDirectSave::HBDirectSave;

    std::optional<QByteArray> suggestedFileName() const override { return std::nullopt; }
    bool setFileDestination(const QByteArray &) override { return false; }
};
