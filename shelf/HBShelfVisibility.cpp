// SPDX-License-Identifier: GPL-3.0-or-later
#include "HBShelfVisibility.h"

#include "HBDropHideGate.h"

HBShelfVisibility::HBShelfVisibility(std::function<void()> reevaluate, QObject *parent)
    : QObject(parent)
    , m_hideGate(new HBDropHideGate(std::move(reevaluate), this))
{ }

HBShelfVisibility::Step HBShelfVisibility::reevaluation(
    bool hasItems, bool frontmostExcluded, bool animated, bool forceAnimation) const
{
    if (m_windowState == HiddenByUser)
        return {Step::Hide, true, animated};
    if (m_windowState != Automatic)
        return {Step::Show, false, false};
    // Kelvora itself in front excludes nothing here (it only keeps a drag from showing the
    // shelf): the exception list's verdict says so.
    if (frontmostExcluded)
        return {Step::Hide, true, animated};
    if (hasItems)
        return {Step::Show, false, forceAnimation};
    return {Step::Hide, false, animated};
}

bool HBShelfVisibility::allowsHide(bool force, bool hasItems)
{
    if (!force && (hasItems || m_isDragging))
        return false;
    // A drop may still land (another program sends it after its button release): every
    // hide, a forced one too, waits for the drag to leave or drop.
    return !m_hideGate->holdHide();
}

bool HBShelfVisibility::hotKeyPressed(bool visible, bool hasItems)
{
    // An empty shelf in the automatic mode hides at once: the press would show nothing.
    if (visible)
        m_windowState = HiddenByUser;
    else
        m_windowState = hasItems ? Automatic : ShownByUser;
    return visible;
}

void HBShelfVisibility::itemsArrived()
{
    if (m_windowState == ShownByUser)
        m_windowState = Automatic;
    if (m_previousWindowState == ShownByUser)
        m_previousWindowState = Automatic;
}

void HBShelfVisibility::forceShow()
{
    if (m_windowState != ForcedVisible)
        m_previousWindowState = m_windowState;
    m_windowState = ForcedVisible;
}

bool HBShelfVisibility::resetForceShow()
{
    if (m_windowState != ForcedVisible)
        return false;
    m_windowState = m_previousWindowState;
    return true;
}
