// SPDX-License-Identifier: GPL-3.0-or-later
#include "HBSidebarRowView.h"

#include <QApplication>
#include <QPainter>

namespace {

// Left text margin; the right margin is half of it (7 with integer division), and the elide width
// below subtracts the same two amounts.
constexpr int textInset = 14;

} // namespace

HBSidebarRowView::HBSidebarRowView(QObject *parent)
    : QStyledItemDelegate(parent)
{ }

QColor HBSidebarRowView::selectionColor(const QPalette &palette)
{
    // The Active group is used so the fill does not change when the window loses focus.
    QColor color = palette.color(QPalette::Active, QPalette::WindowText);
    color.setAlphaF(0.2f);
    return color;
}

void HBSidebarRowView::paint(
    QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // Only m_rowHeight pixels are painted, while sizeHint asks for the spacing on top: with 30 and
    // 2 the item is 32 high and its bottom 2 pixels stay bare, which forms the gap between rows.
    const QRect row(option.rect.x(), option.rect.y(), option.rect.width(), m_rowHeight);
    painter->save();
    if (option.state & QStyle::State_Selected)
        painter->fillRect(row, selectionColor(option.palette));
    if (option.state & QStyle::State_HasFocus) {
        // The keyboard focus shows as the style draws it, so the sidebar can be used
        // without a mouse.
        QStyleOptionFocusRect focus;
        // Copies only the base QStyleOption fields (state, palette, widget and so on) into the
        // focus option.
        focus.QStyleOption::operator=(option);
        focus.rect = row;
        const QWidget *widget = option.widget;
        QStyle *style = widget ? widget->style() : QApplication::style();
        style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, widget);
    }
    painter->setFont(option.font);
    painter->setPen(option.palette.color(QPalette::Active, QPalette::WindowText));
    const QString title = index.data(Qt::DisplayRole).toString();
    painter->drawText(row.adjusted(textInset, 0, -textInset / 2, 0), Qt::AlignVCenter | Qt::AlignLeft,
        option.fontMetrics.elidedText(title, Qt::ElideRight, row.width() - textInset - textInset / 2));
    painter->restore();
}

QSize HBSidebarRowView::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    Q_UNUSED(index)
    return {option.rect.width(), m_rowHeight + m_intercellSpacing};
}
