// SPDX-License-Identifier: GPL-3.0-or-later
#include "HBDragSelectionFactory.h"

#include "HBNullDragSelection.h"
#include "X11Connection.h"
#include "X11DragSelection.h"

namespace HBDragSelectionFactory {

// When the X11 selection cannot connect, it is destroyed on return and the null drag selection is
// handed out instead, so callers never check for null.
std::unique_ptr<HBDragSelection> create()
{
    if (X11Connection::isAvailable()) {
        auto selection = std::make_unique<X11DragSelection>();
        if (selection->isConnected())
            return selection;
    }
    return std::make_unique<HBNullDragSelection>();
}

} // namespace HBDragSelectionFactory
