// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLoggingCategory>

/// "kelvora.app": what the application's start-up and wiring report.
Q_DECLARE_LOGGING_CATEGORY(lcApp)
