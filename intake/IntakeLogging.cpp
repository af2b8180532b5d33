// SPDX-License-Identifier: GPL-3.0-or-later
#include "IntakeLogging.h"

// No level is given, so debug messages show unless logging rules disable them.
Q_LOGGING_CATEGORY(lcIntake, "kelvora.intake")
