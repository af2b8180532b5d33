// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLoggingCategory>

/// "kelvora.preferences": what the preferences window and its panes report.
Q_DECLARE_LOGGING_CATEGORY(lcPreferences)
