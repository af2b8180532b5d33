// SPDX-License-Identifier: GPL-3.0-or-later
#include "SettingsLogging.h"

// Defines the category the header declares, so its messages can be filtered by name.
Q_LOGGING_CATEGORY(lcSettings, "kelvora.settings")
