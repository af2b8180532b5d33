// SPDX-License-Identifier: GPL-3.0-or-later
#include "HBTypeIcons.h"

#include <QCache>
#include <QFileInfo>
#include <QHash>
#include <QIconEngine>
#include <QMimeDatabase>
#include <QMutex>
#include <QPainter>
#include <QPainterPath>

namespace HBTypeIcons {

namespace {

// What the pictures of file types may keep in memory, in KiB: a few of the largest size.
constexpr qsizetype kImageCacheKiB = 2048;

// Qt's icon theme lookup keeps global state without a lock of its own: every lookup made
// here, from whichever thread, goes through this one.
QMutex &themeMutex()
{
    // Function-local, so it is built on first use, safely from whichever thread calls first.
    static QMutex mutex;
    return mutex;
}

QMimeType typeForExtension(const QString &extension)
{
    static const QMimeDatabase database;
    // With no extension there is nothing to match, so the generic binary type stands in.
    if (extension.isEmpty())
        return database.mimeTypeForName(QStringLiteral("application/octet-stream"));
    // The made-up name lets the database match on the extension alone, without opening any file.
    return database.mimeTypeForFile(QStringLiteral("x.") + extension, QMimeDatabase::MatchExtension);
}

// The theme's icon; null when the theme has none for the type. Called with themeMutex held.
QIcon themeIcon(const QMimeType &type)
{
    QIcon icon = QIcon::fromTheme(type.iconName());
    // The generic name covers a family of types, for themes that lack the exact one.
    if (icon.isNull())
        icon = QIcon::fromTheme(type.genericIconName());
    return icon;
}

QRectF pageRect(const QRectF &box)
{
    // A portrait sheet in the middle of the box.
    const qreal height = box.height() * 0.92;
    const qreal width = height * 0.78;
    return {box.center().x() - width / 2, box.center().y() - height / 2, width, height};
}

void drawPage(QPainter &painter, const QRectF &page)
{
    // The folded corner is a square of 28% of the page width: the outline cuts it diagonally, and
    // the darker triangle is then drawn over the cut.
    const qreal fold = page.width() * 0.28;
    QPainterPath sheet;
    sheet.moveTo(page.topLeft());
    sheet.lineTo(page.right() - fold, page.top());
    sheet.lineTo(page.right(), page.top() + fold);
    sheet.lineTo(page.bottomRight());
    sheet.lineTo(page.bottomLeft());
    sheet.closeSubpath();
    // The outline thickens with the page (a sixtieth of its width) but stays at least one pixel.
    painter.setPen(QPen(QColor(120, 120, 120), qMax<qreal>(1, page.width() / 60)));
    painter.setBrush(QColor(250, 250, 250));
    painter.drawPath(sheet);
    QPainterPath corner;
    corner.moveTo(page.right() - fold, page.top());
    corner.lineTo(page.right() - fold, page.top() + fold);
    corner.lineTo(page.right(), page.top() + fold);
    corner.closeSubpath();
    painter.setBrush(QColor(215, 215, 215));
    painter.drawPath(corner);
}

void drawKind(QPainter &painter, const QRectF &box, Kind kind)
{
    // The hint and the pens set here stay on the painter; FallbackEngine::paint saves and restores
    // around this call.
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF page = pageRect(box);
    // Every inner measure is in tenths of the page width, so the drawing keeps its proportions at
    // any size.
    const qreal unit = page.width() / 10;
    switch (kind) {
    // Folder, Link and Color draw no sheet and return here; the other kinds fall through to the
    // page below.
    case Kind::Folder: {
        const QRectF body(box.left() + box.width() * 0.06, box.top() + box.height() * 0.26,
            box.width() * 0.88, box.height() * 0.6);
        QPainterPath tab;
        // The tab rises 0.08 of the box above the body and is 0.16 tall; it is drawn first, so the
        // body covers its lower half.
        tab.addRoundedRect(
            QRectF(body.left(), body.top() - box.height() * 0.08, body.width() * 0.4, box.height() * 0.16),
            unit / 2, unit / 2);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(70, 130, 200));
        painter.drawPath(tab);
        painter.setBrush(QColor(100, 160, 225));
        painter.drawRoundedRect(body, unit / 2, unit / 2);
        return;
    }
    case Kind::Link: {
        const qreal radius = box.width() * 0.42;
        const QPointF centre = box.center();
        painter.setPen(QPen(QColor(255, 255, 255), radius / 14));
        painter.setBrush(QColor(40, 120, 220));
        painter.drawEllipse(centre, radius, radius);
        painter.setBrush(Qt::NoBrush);
        // In the white pen, the narrow ellipse and the two lines form a meridian, an axis and an
        // equator over the disc.
        painter.drawEllipse(centre, radius * 0.45, radius);
        painter.drawLine(QPointF(centre.x(), centre.y() - radius), QPointF(centre.x(), centre.y() + radius));
        painter.drawLine(QPointF(centre.x() - radius, centre.y()), QPointF(centre.x() + radius, centre.y()));
        return;
    }
    case Kind::Color: {
        const qreal radius = box.width() * 0.42;
        const QRectF circle(box.center().x() - radius, box.center().y() - radius, 2 * radius, 2 * radius);
        painter.setPen(Qt::NoPen);
        for (int i = 0; i < 6; ++i) {
            painter.setBrush(QColor::fromHsv(i * 60, 200, 240));
            // drawPie takes angles in sixteenths of a degree: six 60° slices with hues 0, 60, …
            // 300.
            painter.drawPie(circle, i * 60 * 16, 60 * 16);
        }
        return;
    }
    default:
        break;
    }
    drawPage(painter, page);
    // The content area lies below the fold, 3.2 units from the top, with one-unit margins on the
    // other sides.
    const QRectF inner = page.adjusted(unit, unit * 3.2, -unit, -unit);
    painter.setPen(Qt::NoPen);
    switch (kind) {
    case Kind::Text:
        painter.setBrush(QColor(130, 130, 130));
        for (int line = 0; line < 6; ++line) {
            const qreal width = line % 3 == 2 ? inner.width() * 0.6 : inner.width();
            painter.drawRect(QRectF(inner.left(), inner.top() + line * unit * 1.1, width, unit * 0.45));
        }
        break;
    case Kind::Picture: {
        // The picture's frame is as wide as the content area and 0.8 of that width tall.
        const QRectF frame(inner.left(), inner.top(), inner.width(), inner.width() * 0.8);
        painter.setBrush(QColor(120, 190, 240));
        painter.drawRect(frame);
        painter.setBrush(QColor(250, 200, 40));
        painter.drawEllipse(QPointF(frame.right() - unit * 1.6, frame.top() + unit * 1.6), unit, unit);
        painter.setBrush(QColor(60, 160, 70));
        painter.drawPolygon(QPolygonF({frame.bottomLeft(),
            QPointF(frame.left() + frame.width() * 0.4, frame.top() + frame.height() * 0.35),
            QPointF(frame.left() + frame.width() * 0.7, frame.bottom() - frame.height() * 0.3),
            frame.bottomRight()}));
        break;
    }
    case Kind::Pdf: {
        // The band starts 32% of the page height above the bottom and is 20% tall, leaving 12% of
        // sheet below it.
        const QRectF band(
            page.left(), page.bottom() - page.height() * 0.32, page.width(), page.height() * 0.2);
        painter.setBrush(QColor(200, 30, 30));
        painter.drawRect(band);
        QFont font;
        font.setBold(true);
        font.setPixelSize(qMax(6, int(band.height() * 0.7)));
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(band, Qt::AlignCenter, QStringLiteral("PDF"));
        break;
    }
    default:
        break;
    }
}

// The drawn set as an icon: drawn at whatever size it is asked for.
class FallbackEngine final : public QIconEngine
{
public:
    explicit FallbackEngine(Kind kind)
        : m_kind(kind)
    { }
    // QIcon calls paint to draw straight onto a painter; pixmap reuses it on a transparent pixmap
    // of the asked size.
    void paint(QPainter *painter, const QRect &rect, QIcon::Mode, QIcon::State) override
    {
        painter->save();
        drawKind(*painter, rect, m_kind);
        painter->restore();
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        QPixmap pixmap(size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return pixmap;
    }
    // Copies of a QIcon clone the engine, and the clone has to keep the kind.
    QIconEngine *clone() const override { return new FallbackEngine(m_kind); }
    QString key() const override { return QStringLiteral("KelvoraFallbackIcon"); }

private:
    Kind m_kind;
};

QImage themeImage(const QMimeType &type, const QString &extension, const QSize &size)
{
    {
        // The lock covers only the theme lookup and its rendering; the fallback below is drawn
        // after the lock is released.
        QMutexLocker lock(&themeMutex());
        const QIcon icon = themeIcon(type);
        if (!icon.isNull()) {
            QImage image = icon.pixmap(size).toImage();
            // A theme icon that yields no pixmap at this size also falls back to the drawn
            // picture.
            if (!image.isNull())
                return image;
        }
    }
    return fallbackImage(kindOf(type, extension), size);
}

} // namespace

Kind kindOf(const QMimeType &type, const QString &extension)
{
    // The order matters: the link and colour suffixes are tested before text/plain, so such a file
    // still gets its own kind when its type inherits text/plain.
    const QString name = type.name();
    const QString suffix = extension.toLower();
    if (name == u"inode/directory")
        return Kind::Folder;
    if (name == u"application/pdf" || type.inherits(QStringLiteral("application/pdf")))
        return Kind::Pdf;
    if (name.startsWith(u"image/"))
        return Kind::Picture;
    if (suffix == u"webloc" || suffix == u"url" || name == u"application/x-mswinurl")
        return Kind::Link;
    if (suffix == u"color" || suffix == u"colour" || suffix == u"clr" || suffix == u"gpl")
        return Kind::Color;
    if (type.inherits(QStringLiteral("text/plain")))
        return Kind::Text;
    return Kind::Document;
}

QIcon iconForExtension(const QString &extension)
{
    static QHash<QString, QIcon> cache;
    // Lowercased, so "PDF" and "pdf" share one entry; entries are never removed.
    const QString key = extension.toLower();
    if (const auto cached = cache.constFind(key); cached != cache.constEnd())
        return *cached;
    const QMimeType type = typeForExtension(key);
    QIcon icon;
    {
        QMutexLocker lock(&themeMutex());
        icon = themeIcon(type);
    }
    if (icon.isNull())
        icon = QIcon(new FallbackEngine(kindOf(type, key)));
    cache.insert(key, icon);
    return icon;
}

QImage imageForExtension(const QString &extension, const QSize &size)
{
    // An item's picture asks for 256-pixel icons, 256 KiB each: the cache keeps the ones used
    // last, so that a store holding many kinds of file does not keep one per kind for good.
    static QMutex cacheMutex;
    static QCache<QString, QImage> cache(kImageCacheKiB);
    const QString lower = extension.toLower();
    // For example "pdf@256x256": the same extension at another size is a separate entry.
    const QString key = lower + u'@' + QString::number(size.width()) + u'x' + QString::number(size.height());
    {
        QMutexLocker lock(&cacheMutex);
        if (const QImage *cached = cache.object(key))
            return *cached;
    }
    // Rendered outside cacheMutex so that other lookups are not held up; two threads missing the
    // same key both render, and the later insert replaces the earlier one.
    const QImage image = themeImage(typeForExtension(lower), lower, size);
    QMutexLocker lock(&cacheMutex);
    // The cost is in KiB and at least 1: a 256 × 256 image of four bytes a pixel costs 256, so
    // 2048 KiB keeps eight of those.
    cache.insert(key, new QImage(image), qMax<qsizetype>(1, image.sizeInBytes() / 1024));
    return image;
}

QImage imageForFile(const QString &path, const QSize &size)
{
    static const QMimeDatabase database;
    const QFileInfo info(path);
    // A path that does not exist gets a null image rather than an icon.
    if (!info.exists())
        return {};
    // Files go by their suffix alone, with no look at their content; folders take the theme's
    // directory icon, or the drawn Folder when the theme has none.
    if (!info.isDir())
        return imageForExtension(info.suffix(), size);
    return themeImage(database.mimeTypeForName(QStringLiteral("inode/directory")), {}, size);
}

QImage fallbackImage(Kind kind, const QSize &size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // Transparent, so that only the drawn shapes show: the folder, globe and wheel leave the box's
    // corners empty.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    drawKind(painter, QRectF(QPointF(0, 0), QSizeF(size)), kind);
    return image;
}

} // namespace HBTypeIcons
