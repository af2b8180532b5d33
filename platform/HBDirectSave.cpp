// SPDX-License-Identifier: GPL-3.0-or-later
#include "HBDirectSave.h"

#include "HBNullDirectSave.h"

#include <QPointer>

namespace {

// A QPointer: a destroyed installed service reads as null here, and the null one answers instead.
QPointer<HBDirectSave> &installedDirectSave()
{
    static QPointer<HBDirectSave> directSave;
    return directSave;
}

} // namespace

HBDirectSave::HBDirectSave(QObject *parent)
    : QObject(parent)
{ }

HBDirectSave::~HBDirectSave() = default;

HBDirectSave *HBDirectSave::sharedDirectSave()
{
    if (HBDirectSave *directSave = installedDirectSave())
        return directSave;
    // Built on first need and kept until exit, so the returned pointer never dangles.
    static HBNullDirectSave nullDirectSave;
    return &nullDirectSave;
}

void HBDirectSave::setSharedDirectSave(HBDirectSave *directSave)
{
    installedDirectSave() = directSave;
}
