// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QPushButton>

class QColorDialog;

/// A colour well: a button that shows its colour as a rounded swatch. Pressing it opens the
/// shared colour chooser, whose choices change the well's colour and are reported by
/// colorChanged() as the user makes them.
class ZRColorWell : public QPushButton
{
    Q_OBJECT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged USER true)

public:
    explicit ZRColorWell(QWidget *parent = nullptr);
    ~ZRColorWell() override;

    QColor color() const { return m_color; }
    /// Shows a colour without reporting it.
    void setColor(const QColor &color);

    /// Opens the shared colour chooser for this well.
    void activate();
    /// The user chose a colour in the chooser (or a test plays that).
    void takeColorFromPanel(const QColor &color);

    /// The shared colour chooser; null until a well first opens it.
    static QColorDialog *sharedColorPanel();
    /// Closes the shared colour chooser if it is open.
    static void closeSharedColorPanel();

    QSize sizeHint() const override;

Q_SIGNALS:
    /// The user chose a colour.
    void colorChanged(const QColor &color);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_color = Qt::black;
};
