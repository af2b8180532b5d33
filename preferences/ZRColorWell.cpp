// SPDX-License-Identifier: GPL-3.0-or-later
#include "ZRColorWell.h"

#include <QColorDialog>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionFocusRect>

namespace {

constexpr qreal cornerRadius = 2;
// The swatch is filled this far inside the widget's rectangle, so the outline stroked around it
// stays visible.
constexpr qreal inset = 2;
// The outline's pen width; paintEvent insets the outline path by half of it, so the whole stroke
// stays inside the widget.
constexpr qreal outlineWidth = 2;

// One chooser slot for every well. QPointer becomes null once the dialog is deleted, which
// WA_DeleteOnClose does when it closes, and activate() then makes a new one.
QPointer<QColorDialog> &panel()
{
    static QPointer<QColorDialog> shared;
    return shared;
}

} // namespace

ZRColorWell::ZRColorWell(QWidget *parent)
    : QPushButton(parent)
{
    // StrongFocus lets the well take focus by tab and by click, and paintEvent then draws the
    // style's focus frame.
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QPushButton::clicked, this, &ZRColorWell::activate);
}

ZRColorWell::~ZRColorWell() = default;

void ZRColorWell::setColor(const QColor &color)
{
    // An invalid colour is ignored and an equal one returns early, so neither repaints nor touches
    // the accessible description.
    if (!color.isValid() || color == m_color)
        return;
    m_color = color;
    // Screen readers get the colour as #rrggbb, e.g. pure red reads #ff0000.
    setAccessibleDescription(color.name(QColor::HexRgb));
    update();
}

void ZRColorWell::takeColorFromPanel(const QColor &color)
{
    if (!color.isValid())
        return;
    setColor(color);
    // Emits for every valid pick, even when setColor returned early because the colour was already
    // shown.
    Q_EMIT colorChanged(m_color);
}

QColorDialog *ZRColorWell::sharedColorPanel()
{
    return panel();
}

void ZRColorWell::closeSharedColorPanel()
{
    if (QColorDialog *dialog = panel())
        dialog->close();
}

void ZRColorWell::activate()
{
    QPointer<QColorDialog> &dialog = panel();
    if (!dialog) {
        // One chooser for the program, as the desktop's own colour panels are; it lives
        // until the program ends or it is closed.
        dialog = new QColorDialog();
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setOption(QColorDialog::NoButtons);
        dialog->setWindowTitle(tr("Select Color"));
    }
    // The chooser reports to the well that opened it last.
    QObject::disconnect(dialog, &QColorDialog::currentColorChanged, nullptr, nullptr);
    // Set while no well is connected, so any currentColorChanged this call emits reaches no well.
    dialog->setCurrentColor(m_color);
    connect(dialog, &QColorDialog::currentColorChanged, this, &ZRColorWell::takeColorFromPanel);
    // show, raise and activateWindow also bring an already open chooser to the front.
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

QSize ZRColorWell::sizeHint() const
{
    // At least 52×26; the button's own hint counts only up to 52×40, e.g. a hint of 80×30 gives
    // 52×30.
    return QSize(52, 26).expandedTo(QPushButton::sizeHint().boundedTo(QSize(52, 40)));
}

void ZRColorWell::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The outline runs half a pen width inside the edge, so on a 30×26 well the 2-pixel stroke
    // covers x 0 to 2 and 28 to 30.
    const QRectF bounds
        = QRectF(rect()).adjusted(outlineWidth / 2, outlineWidth / 2, -outlineWidth / 2, -outlineWidth / 2);
    QPainterPath swatch;
    swatch.addRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), cornerRadius, cornerRadius);
    painter.fillPath(swatch, m_color);
    // The outline uses the palette's text colour at 40% alpha, so it follows the theme.
    QColor outline = palette().color(QPalette::WindowText);
    outline.setAlphaF(0.4f);
    QPainterPath border;
    border.addRoundedRect(bounds, cornerRadius, cornerRadius);
    painter.strokePath(border, QPen(outline, outlineWidth));
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
    }
}
