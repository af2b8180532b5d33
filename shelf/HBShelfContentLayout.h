// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "HBShelfViews.h"

#include <QObject>

enum class HBWindowPosition : qint64;

/// The shelf window's inside: the list above the options bar (or over it while content may
/// be dropped), the overlay over both, the corners curved towards the screen's interior and
/// the buttons placed for the side the shelf is on. Main thread only.
class HBShelfContentLayout : public QObject
{
    Q_OBJECT

public:
    /// Distance of the buttons from the options bar's ends.
    static constexpr int buttonMargin = 5;

    using QObject::QObject;

    void setViews(const HBShelfViews &views) { m_views = views; }

    /// Fits the options bar, the list and the overlay to the content view; the list covers
    /// the options bar when `listCoversOptions`.
    void layout(bool listCoversOptions);
    /// Corner shape and button places for `position`; the clear button only `withItems`.
    void update(HBWindowPosition position, bool withItems);

private:
    HBShelfViews m_views;
};
