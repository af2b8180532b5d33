// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QStyledItemDelegate>

/// Draws the rows of the preferences sidebar: the pane's title in the style's font and
/// text colour; a selected row is filled with the text colour at 0.2 opacity (black on
/// light themes, white on dark ones), an unselected row draws no background.
class HBSidebarRowView : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit HBSidebarRowView(QObject *parent = nullptr);

    /// The row's height without the spacing below it.
    int rowHeight() const { return m_rowHeight; }
    void setRowHeight(int height) { m_rowHeight = height; }
    /// The space between two rows.
    int intercellSpacing() const { return m_intercellSpacing; }
    void setIntercellSpacing(int spacing) { m_intercellSpacing = spacing; }

    /// The selection fill over a palette.
    static QColor selectionColor(const QPalette &palette);

    void paint(
        QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    int m_rowHeight = 30;
    int m_intercellSpacing = 2;
};
