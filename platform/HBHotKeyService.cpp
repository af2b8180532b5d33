// SPDX-License-Identifier: GPL-3.0-or-later
#include "HBHotKeyService.h"

// Holds no state of its own; grab() and ungrab() are pure virtual, for subclasses.
HBHotKeyService::HBHotKeyService(QObject *parent)
    : QObject(parent)
{ }

HBHotKeyService::~HBHotKeyService() = default;
