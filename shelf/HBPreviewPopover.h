// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "HBPreviewContent.h"

#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

class NVWindowShape;
class QLabel;
class QPainterPath;
class QVBoxLayout;

/// The preview popover: a window beside a shelf row that shows one file (HBPreviewContent).
/// It never takes the keyboard focus, so the application in front keeps typing; the shelf
/// closes it on outside clicks, on Escape, when the application in front changes and when
/// it hides. Main thread only.
class HBPreviewPopover : public QWidget
{
    Q_OBJECT

public:
    /// The popover's size, and its distance from the row it belongs to.
    static constexpr QSize popoverSize{460, 420};
    static constexpr int rowGap = 8;

    explicit HBPreviewPopover(QWidget *parent = nullptr);
    ~HBPreviewPopover() override;

    /// Where a popover of `size` goes beside `row` (both in screen coordinates): on the row's
    /// right when the shelf is at the left screen edge, on its left at the right edge,
    /// vertically centred on the row; moved into `screen` where it would leave it.
    static QRect frameBesideRow(
        const QRect &row, const QSize &size, bool shelfAtLeftEdge, const QRect &screen);

    /// Shows the file at `path` (empty: a file that can't be found) titled `title` beside
    /// `row`. A popover already shown moves to the new row with the new file.
    void showForRow(const QString &path, const QString &title, const QRect &row, bool shelfAtLeftEdge);
    /// Closes the popover (popoverWillClose() first); nothing when it is closed.
    void closePopover();
    /// Whether the popover is shown.
    bool isShown() const { return isVisible(); }
    /// Keeps the corners clean without a compositing manager.
    NVWindowShape *windowShape() const { return m_shape; }
    /// The popover's rounded outline for `bounds`.
    static QPainterPath outline(const QRectF &bounds);

    /// What the popover shows, and the view showing it (null while closed).
    HBPreviewContent::Kind contentKind() const { return m_kind; }
    QWidget *contentView() const { return m_content; }
    QString path() const { return m_path; }

Q_SIGNALS:
    /// The popover is about to close: whatever was opened for the file can be let go.
    void popoverWillClose();

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QLabel *m_title;
    QVBoxLayout *m_layout;
    NVWindowShape *m_shape = nullptr;
    QPointer<QWidget> m_content;
    HBPreviewContent::Kind m_kind = HBPreviewContent::Kind::Missing;
    QString m_path;
};
