// SPDX-License-Identifier: GPL-3.0-or-later
#include "ExceptionsLogging.h"

// Defines the "kelvora.exceptions" logging category that ExceptionsLogging.h declares.
Q_LOGGING_CATEGORY(lcExceptions, "kelvora.exceptions")
