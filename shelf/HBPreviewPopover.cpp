// SPDX-License-Identifier: GPL-3.0-or-later
#include "HBPreviewPopover.h"

#include "NVWindowShape.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QVBoxLayout>

namespace {

constexpr int padding = 10;
constexpr qreal cornerRadius = 8;

} // namespace

HBPreviewPopover::HBPreviewPopover(QWidget *parent)
    // A window of its own that the window manager neither places nor focuses (nor lists in
    // task bars): it sits exactly beside its row, and the keyboard stays with the
    // application in front.
    : QWidget(parent,
        Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus
            | Qt::X11BypassWindowManagerHint)
    , m_title(new QLabel(this))
    , m_layout(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("previewPopover"));
    setWindowTitle(QStringLiteral("Kelvora Preview"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(popoverSize);
    m_layout->setContentsMargins(padding, padding, padding, padding);
    m_layout->setSpacing(6);
    m_title->setObjectName(QStringLiteral("previewTitle"));
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setTextFormat(Qt::PlainText);
    QFont font = m_title->font();
    font.setBold(true);
    m_title->setFont(font);
    m_layout->addWidget(m_title);
    m_shape = new NVWindowShape(this, [this] { return outline(QRectF(rect())); });
}

QPainterPath HBPreviewPopover::outline(const QRectF &bounds)
{
    QPainterPath path;
    path.addRoundedRect(bounds, cornerRadius, cornerRadius);
    return path;
}

HBPreviewPopover::~HBPreviewPopover() = default;

QRect HBPreviewPopover::frameBesideRow(
    const QRect &row, const QSize &size, bool shelfAtLeftEdge, const QRect &screen)
{
    QRect frame(QPoint(), size);
    if (shelfAtLeftEdge)
        frame.moveLeft(row.right() + 1 + rowGap);
    else
        frame.moveRight(row.left() - 1 - rowGap);
    frame.moveTop(row.y() + (row.height() - size.height()) / 2);
    if (!screen.isValid())
        return frame;
    // Kept on the screen: first its far side, then its near side, so that a screen too
    // small for it shows its top left corner.
    if (frame.bottom() > screen.bottom())
        frame.moveBottom(screen.bottom());
    if (frame.top() < screen.top())
        frame.moveTop(screen.top());
    if (frame.right() > screen.right())
        frame.moveRight(screen.right());
    if (frame.left() < screen.left())
        frame.moveLeft(screen.left());
    return frame;
}

void HBPreviewPopover::showForRow(
    const QString &path, const QString &title, const QRect &row, bool shelfAtLeftEdge)
{
    delete m_content;
    m_path = path;
    m_kind = HBPreviewContent::kindOf(path);
    // A long name keeps its start and its extension.
    m_title->setText(m_title->fontMetrics().elidedText(title, Qt::ElideMiddle, width() - 2 * padding));
    m_title->setToolTip(title);
    const QSize contentSize(
        width() - 2 * padding, height() - 2 * padding - m_title->sizeHint().height() - m_layout->spacing());
    m_content = HBPreviewContent::makeView(path, m_kind, contentSize, this);
    m_layout->addWidget(m_content, 1);

    const QScreen *screen = QGuiApplication::screenAt(row.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->geometry() : QRect();
    setGeometry(frameBesideRow(row, size(), shelfAtLeftEdge, area));
    if (!isVisible())
        show();
    raise();
}

void HBPreviewPopover::closePopover()
{
    if (!isVisible())
        return;
    Q_EMIT popoverWillClose();
    hide();
    // The view and what it reads go with the popover; the next preview makes its own.
    delete m_content;
    m_path.clear();
}

void HBPreviewPopover::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Cut to its outline (no compositor), the window has nothing to blend a soft edge with.
    painter.setRenderHint(QPainter::Antialiasing, !m_shape->isShaped());
    const QPainterPath shape = outline(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    painter.fillPath(shape, palette().window());
    painter.setPen(QColor(0, 0, 0, 70));
    painter.drawPath(shape);
}

void HBPreviewPopover::keyPressEvent(QKeyEvent *event)
{
    // The popover takes no focus, but a window manager may still give it the keyboard.
    if (event->key() == Qt::Key_Escape) {
        closePopover();
        return;
    }
    QWidget::keyPressEvent(event);
}
