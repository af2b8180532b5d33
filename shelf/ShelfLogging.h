// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLoggingCategory>

/// "kelvora.shelf": what the shelf and the drop-only window report about their windows,
/// drops and saves.
Q_DECLARE_LOGGING_CATEGORY(lcShelf)
