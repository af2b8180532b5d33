// SPDX-License-Identifier: GPL-3.0-or-later
#include "PreferencesLogging.h"

// Defines the category the header declares; messages are filtered by this name.
Q_LOGGING_CATEGORY(lcPreferences, "kelvora.preferences")
