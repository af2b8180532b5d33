// SPDX-License-Identifier: GPL-3.0-or-later
#include "HBCompositor.h"

#include "HBNullCompositor.h"

#include <QPointer>

namespace {

// A QPointer: when the installed compositor is destroyed, this reads as null and
// sharedCompositor() answers with the null one again.
QPointer<HBCompositor> &installedCompositor()
{
    static QPointer<HBCompositor> compositor;
    return compositor;
}

} // namespace

HBCompositor::HBCompositor(QObject *parent)
    : QObject(parent)
{ }

HBCompositor::~HBCompositor() = default;

HBCompositor *HBCompositor::sharedCompositor()
{
    if (HBCompositor *compositor = installedCompositor())
        return compositor;
    // Built on first need, then kept until exit, so callers may hold the pointer.
    static HBNullCompositor nullCompositor;
    return &nullCompositor;
}

void HBCompositor::setSharedCompositor(HBCompositor *compositor)
{
    installedCompositor() = compositor;
}
