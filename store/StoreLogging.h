// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLoggingCategory>

/// "kelvora.store": what the item store reports about its file and its records.
Q_DECLARE_LOGGING_CATEGORY(lcStore)
