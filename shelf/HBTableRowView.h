// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QPointer>
#include <QStyledItemDelegate>

class HBRowAnimator;

/// Draws each row of the shelf list: the item's picture (faded to 0.8 while it is pending)
/// above its title, in white on dark shelf colours and black on light ones. A selected row
/// is filled with the shelf's colour moved towards white or black until it stands out by
/// 3:1 (nv_selectionColor), its title in whichever of white and black reads better on the
/// fill; an unselected row draws no background, so the shelf's colour shows through.
class HBTableRowView : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit HBTableRowView(QObject *parent = nullptr);

    /// The row's height without the spacing below it.
    int rowHeight() const { return m_rowHeight; }
    void setRowHeight(int height) { m_rowHeight = height; }
    /// The space between two rows.
    int intercellSpacing() const { return m_intercellSpacing; }
    void setIntercellSpacing(int spacing) { m_intercellSpacing = spacing; }

    /// The colour of the shelf behind the rows (the setting windowColor, handed in by the
    /// list's controller); the list repaints after a change.
    QColor windowColor() const { return m_windowColor; }
    void setWindowColor(const QColor &color) { m_windowColor = color; }
    /// The title's colour on the window colour.
    QColor titleColor() const;
    /// The fill of a selected row on the window colour, and its title's colour.
    QColor selectionColor() const;
    QColor selectedTitleColor() const;

    /// The row animations drawn over the rows (none: rows are drawn as they are).
    void setRowAnimator(HBRowAnimator *animator);
    HBRowAnimator *rowAnimator() const;

    void paint(
        QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    int m_rowHeight = 64;
    int m_intercellSpacing = 2;
    QColor m_windowColor;
    QPointer<HBRowAnimator> m_animator;
};
