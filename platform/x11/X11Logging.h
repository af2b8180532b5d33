// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLoggingCategory>

/// "kelvora.x11": what the X11 services report about the X server.
Q_DECLARE_LOGGING_CATEGORY(lcX11)
