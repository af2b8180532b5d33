// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "NVView.h"

#include <QColor>
#include <QPainterPath>

class NVWindowShape;

/// The shelf's content view: filled with the window colour (the setting windowColor, which
/// its controller hands in and keeps up to date) and
/// shaped with curved corners on the side that faces the screen's interior.
class HBWindowBackgroundView : public NVView
{
    Q_OBJECT
    Q_PROPERTY(int curvedCorners READ curvedCorners WRITE setCurvedCorners)
    Q_PROPERTY(bool shapesWindow READ shapesWindow WRITE setShapesWindow)

public:
    /// Corner shapes: the right-hand corners curved (shelf at the left edge), the
    /// left-hand ones (shelf at the right edge); any other value curves all four.
    enum CornerShape { CurveRightHandCorners = 0, CurveLeftHandCorners = 1, CurveAllCorners = 2 };

    explicit HBWindowBackgroundView(QWidget *parent = nullptr);

    int curvedCorners() const { return m_curvedCorners; }
    /// Sets the shape and redraws.
    void setCurvedCorners(int curvedCorners);
    /// Whether the view is set up to fill with the window colour.
    bool didAdd() const { return m_didAdd; }

    /// Whether the view's outline is also its window's: without a compositing manager the
    /// window is then cut to it (NVWindowShape), so the corners are never black. For the
    /// view that covers its whole window; set once, from the interface file.
    bool shapesWindow() const { return m_windowShape != nullptr; }
    void setShapesWindow(bool shapes);
    NVWindowShape *windowShape() const { return m_windowShape; }

    QColor windowColor() const { return m_windowColor; }
    /// Takes a new window colour and fills with it.
    void setWindowColor(const QColor &color);
    /// Sets the background colour to the window colour.
    void updateBackgroundColor();

    /// The outline of `bounds` with corners of radius `radius` curved by `curvedCorners`.
    static QPainterPath cornerPath(const QRectF &bounds, double radius, int curvedCorners);
    /// Appends the outline whose two right-hand corners are curved (shape 0).
    static void curveLeftCorners(QPainterPath &path, const QRectF &bounds, double radius);
    /// Appends the outline whose two left-hand corners are curved (shape 1).
    static void curveRightCorners(QPainterPath &path, const QRectF &bounds, double radius);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    int m_curvedCorners = CurveRightHandCorners;
    /// Until the controller hands one in: the setting's default.
    QColor m_windowColor;
    bool m_didAdd = false;
    NVWindowShape *m_windowShape = nullptr;
};
