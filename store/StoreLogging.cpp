// SPDX-License-Identifier: GPL-3.0-or-later
#include "StoreLogging.h"

// Defines the category declared in the header, so every file that includes it logs under one name.
Q_LOGGING_CATEGORY(lcStore, "kelvora.store")
