// SPDX-License-Identifier: GPL-3.0-or-later
#include "ShelfLogging.h"

// Defines the category declared in ShelfLogging.h; Qt's logging rules enable or filter it by that
// name.
Q_LOGGING_CATEGORY(lcShelf, "kelvora.shelf")
