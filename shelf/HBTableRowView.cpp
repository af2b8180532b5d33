// SPDX-License-Identifier: GPL-3.0-or-later
#include "HBTableRowView.h"

#include "HBRowAnimator.h"
#include "HBShelfItemModel.h"
#include "HBUserDefaults.h"
#include "NSColorHelpers.h"
#include "NVContrast.h"

#include <QFontMetrics>
#include <QIcon>
#include <QImage>
#include <QPainter>

namespace {

// The picture is a 36-pixel square placed 6 pixels below the row's top; titles keep 4 pixels from
// each side.
constexpr int pictureExtent = 36;
constexpr int pictureTop = 6;
constexpr int titleMargin = 4;

} // namespace

HBTableRowView::HBTableRowView(QObject *parent)
    : QStyledItemDelegate(parent)
    , m_windowColor(HBUserDefaults::defaultWindowColor())
{ }

QColor HBTableRowView::titleColor() const
{
    // Black at 0.9 opacity on light shelf colours, white on dark ones; the selection fill and the
    // selected title's colour are derived from this one.
    return nv_isLightColor(m_windowColor) ? QColor::fromRgbF(0, 0, 0, 0.9f) : QColor(Qt::white);
}

QColor HBTableRowView::selectionColor() const
{
    return nv_selectionColor(m_windowColor, titleColor());
}

QColor HBTableRowView::selectedTitleColor() const
{
    return nv_readableTextColor(selectionColor());
}

void HBTableRowView::setRowAnimator(HBRowAnimator *animator)
{
    m_animator = animator;
}

HBRowAnimator *HBTableRowView::rowAnimator() const
{
    return m_animator;
}

QSize HBTableRowView::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The height includes the spacing below the row, 64 + 2 = 66 by default, while paint draws
    // only in the first rowHeight pixels, so the gap stays empty.
    Q_UNUSED(index)
    return {option.rect.width() > 0 ? option.rect.width() : 1, m_rowHeight + m_intercellSpacing};
}

void HBTableRowView::paint(
    QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QRect row(option.rect.x(), option.rect.y(), option.rect.width(), m_rowHeight);
    const HBRowAnimator::Effect effect = m_animator ? m_animator->rowEffect(index) : HBRowAnimator::Effect{};
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    // The animator's offset and opacity move and fade the whole row, its highlight included; save
    // and restore keep them from reaching the next row.
    painter->translate(0, effect.offset);
    painter->setOpacity(effect.opacity);
    const bool selected = option.state & QStyle::State_Selected;
    if (selected) {
        // Rounded a little and inset from the shelf's edges, as a highlight rather than a band.
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(selectionColor());
        painter->drawRoundedRect(QRectF(row).adjusted(3, 1, -3, -1), 6, 6);
    }

    // Centred by QRect's integer centre plus one: a row at x 0, 100 wide, has centre 49, so the
    // picture spans 32 to 67.
    const QRect picture(
        row.center().x() - pictureExtent / 2 + 1, row.y() + pictureTop, pictureExtent, pictureExtent);
    // The picture alone is further faded by the model's PictureAlphaRole, multiplied into the
    // effect's opacity.
    painter->setOpacity(effect.opacity * index.data(HBShelfItemModel::PictureAlphaRole).toDouble());
    const QVariant shown = index.data(HBShelfItemModel::PictureRole);
    if (shown.userType() == QMetaType::QImage) {
        const QImage image = shown.value<QImage>();
        // Scaled to fit, keeping its proportions.
        const QSize fitted = image.size().scaled(picture.size(), Qt::KeepAspectRatio);
        // For example, a 200×100 image fits as 36×18 and sits 9 pixels below the square's top.
        const QRect target(picture.x() + (picture.width() - fitted.width()) / 2,
            picture.y() + (picture.height() - fitted.height()) / 2, fitted.width(), fitted.height());
        painter->drawImage(target, image);
    } else {
        shown.value<QIcon>().paint(painter, picture);
    }
    // A row whose file is gone is dimmed as a whole, its title too.
    painter->setOpacity(effect.opacity
        * (index.data(HBShelfItemModel::FileMissingRole).toBool()
                ? index.data(HBShelfItemModel::PictureAlphaRole).toDouble()
                : 1.0));

    QFont font = option.font;
    // A font sized in pixels reports a point size of -1, so it falls back to 8 points; others
    // shrink to 85%.
    font.setPointSizeF(font.pointSizeF() > 0 ? font.pointSizeF() * 0.85 : 8);
    painter->setFont(font);
    painter->setPen(selected ? selectedTitleColor() : titleColor());
    const QFontMetrics metrics(font);
    // With the row at y 0, the picture ends at 41, so the title starts at 44 and is 63 − 41 − 3 =
    // 19 pixels tall.
    const QRect titleRect(row.x() + titleMargin, picture.bottom() + 3, row.width() - 2 * titleMargin,
        row.bottom() - picture.bottom() - 3);
    // Elided in the middle, so both the start and the end of a long name stay visible.
    const QString title
        = metrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideMiddle, titleRect.width());
    painter->drawText(titleRect, Qt::AlignHCenter | Qt::AlignTop, title);
    painter->restore();
}
