// SPDX-License-Identifier: GPL-3.0-or-later
#include "HBWindowHints.h"

#include "HBNullWindowHints.h"

#include <QPointer>

namespace {

// The QPointer becomes null on its own when the installed hints object is destroyed, which is how
// sharedHints() notices that it must fall back.
QPointer<HBWindowHints> &installedHints()
{
    static QPointer<HBWindowHints> hints;
    return hints;
}

} // namespace

HBWindowHints::HBWindowHints(QObject *parent)
    : QObject(parent)
{ }

HBWindowHints::~HBWindowHints() = default;

HBWindowHints *HBWindowHints::sharedHints()
{
    if (HBWindowHints *hints = installedHints())
        return hints;
    // Built on the first fallback and kept until exit; it is never stored in installedHints(), so
    // hints installed later still take over.
    static HBNullWindowHints nullHints;
    return &nullHints;
}

void HBWindowHints::setSharedHints(HBWindowHints *hints)
{
    // Replaces any earlier hints without deleting them; passing nullptr returns to the null hints.
    installedHints() = hints;
}
