// SPDX-License-Identifier: GPL-3.0-or-later
#include "HBWindowHintsFactory.h"

#include "HBNullWindowHints.h"
#include "X11Connection.h"
#include "X11WindowHints.h"

namespace HBWindowHintsFactory {

std::unique_ptr<HBWindowHints> create()
{
    // The hints go through Qt's own connection, so they need nothing more than xcb.
    if (X11Connection::isAvailable())
        return std::make_unique<X11WindowHints>();
    return std::make_unique<HBNullWindowHints>();
}

} // namespace HBWindowHintsFactory
