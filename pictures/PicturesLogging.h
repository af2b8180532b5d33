// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLoggingCategory>

/// "kelvora.pictures": thumbnails that could not be made or kept, and the PDF module.
Q_DECLARE_LOGGING_CATEGORY(lcPictures)
