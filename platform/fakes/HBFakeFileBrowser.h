// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "HBFileBrowser.h"

#include <QList>

/// A file browser that records what it is asked to show and answers at once.
class HBFakeFileBrowser final : public HBFileBrowser
{
    Q_OBJECT
public:
    using HBFileBrowser::HBFileBrowser;

    void revealFiles(const QList<QUrl> &files, Completion completion = {}) override
    {
        reveals.append(files);
        if (completion)
            completion(shows);
    }

    QList<QList<QUrl>> reveals;
    /// What the completion is told.
    bool shows = true;
};
