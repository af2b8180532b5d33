// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

/// Where an item's file is now, or why it can't be found (PasteboardFile::resolveFile()).
struct HBFileResolution
{
    QString path; ///< empty when the file can't be found
    QString error; ///< a sentence for the log or the user; empty when found
    bool found() const { return !path.isEmpty(); }
};
