// SPDX-License-Identifier: GPL-3.0-or-later
#include "HBDirectSaveFactory.h"

#include "HBNullDirectSave.h"
#include "X11Connection.h"
#include "X11DirectSave.h"

namespace HBDirectSaveFactory {

// An X11 direct-save service that could not intern its atoms is destroyed here and replaced by the
// null one; the result is never null.
std::unique_ptr<HBDirectSave> create()
{
    if (X11Connection::isAvailable()) {
        auto directSave = std::make_unique<X11DirectSave>();
        if (directSave->isConnected())
            return directSave;
    }
    return std::make_unique<HBNullDirectSave>();
}

} // namespace HBDirectSaveFactory
