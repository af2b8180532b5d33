// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLoggingCategory>

/// "kelvora.intake": what the intake reports about refused content, new items and item files.
Q_DECLARE_LOGGING_CATEGORY(lcIntake)
