// SPDX-License-Identifier: GPL-3.0-or-later
#include "HBPreferencesOpener.h"

#include "AppLogging.h"

HBPreferencesOpener::HBPreferencesOpener(QObject *parent)
    : QObject(parent)
{ }

HBPreferencesOpener::~HBPreferencesOpener() = default;

void HBPreferencesOpener::openWelcome()
{
    qCDebug(lcApp) << "The preferences window is not built yet: welcome pane requested";
}

void HBPreferencesOpener::openPreferences()
{
    qCDebug(lcApp) << "The preferences window is not built yet: general pane requested";
}

void HBPreferencesOpener::openAbout()
{
    qCDebug(lcApp) << "The preferences window is not built yet: about pane requested";
}

bool HBPreferencesOpener::hasController() const
{
    return false;
}
