// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppLogging.h"

// Debug messages only when asked for (QT_LOGGING_RULES="kelvora.app.debug=true").
Q_LOGGING_CATEGORY(lcApp, "kelvora.app", QtInfoMsg)
