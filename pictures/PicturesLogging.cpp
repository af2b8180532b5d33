// SPDX-License-Identifier: GPL-3.0-or-later
#include "PicturesLogging.h"

// The one definition of the category the header declares, filtered by this name.
Q_LOGGING_CATEGORY(lcPictures, "kelvora.pictures")
