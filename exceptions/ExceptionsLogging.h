// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLoggingCategory>

/// "kelvora.exceptions": what the exception list reports about its stored records.
Q_DECLARE_LOGGING_CATEGORY(lcExceptions)
