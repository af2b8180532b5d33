// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "HBDirectSave.h"

/// A drag source whose suggested name the test sets, and which records the destination
/// it is given.
class HBFakeDirectSave final : public HBDirectSave
{
    Q_OBJECT
public:
    using HBDirectSave::HBDirectSave;

    std::optional<QByteArray> suggestedFileName() const override { return m_suggested; }
    bool setFileDestination(const QByteArray &uri) override
    {
        if (!m_suggested)
            return false;
        m_destination = uri;
        return true;
    }

    void setSuggestedFileName(std::optional<QByteArray> name) { m_suggested = std::move(name); }
    /// The last destination given; empty when none was.
    QByteArray destination() const { return m_destination; }

private:
    std::optional<QByteArray> m_suggested;
    QByteArray m_destination;
};
