// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLoggingCategory>

/// "kelvora.settings": what the settings report about their file, the login item and folder bookmarks.
Q_DECLARE_LOGGING_CATEGORY(lcSettings)
