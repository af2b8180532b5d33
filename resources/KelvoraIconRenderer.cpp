// SPDX-License-Identifier: GPL-3.0-or-later
// Build tool: draws SVG artwork as PNG files.
// - kelvora_icon_renderer ICON.svg OUT-DIR NAME SIZE...: the application icon as the PNG
//   sizes of the hicolor icon theme, <out>/<n>x<n>/apps/<name>.png for each size given;
// - kelvora_icon_renderer --image IMAGE.svg OUT-DIR: an image at its own size and at twice
//   it, <out>/<image>.rgba and <out>/<image>@2x.rgba, as raw pixels (KelvoraResources.h
//   describes the layout) that the program reads without an image decoder;
// - kelvora_icon_renderer --raw-sizes ICON.svg OUT-DIR NAME SIZE...: the icon as raw pixels
//   at each size given, <out>/<name>-<n>.rgba.
#include "KelvoraResources.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>
#include <cstring>
#include <optional>

namespace {

// Renders the whole SVG scaled to size onto a transparent image and saves it as PNG after creating
// the folders in the path; prints to stderr and returns false if either step fails.
bool drawInto(QSvgRenderer &renderer, const QSize &size, const QString &file)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter);
    }
    if (!QDir().mkpath(QFileInfo(file).absolutePath()) || !image.save(file, "PNG")) {
        std::fprintf(stderr, "kelvora_icon_renderer: cannot write %s\n", qPrintable(file));
        return false;
    }
    return true;
}

// The drawing as KelvoraResources' raw pixel file.
bool drawRawInto(QSvgRenderer &renderer, const QSize &size, const QString &file)
{
    // RGBA8888 keeps bytes R, G, B, A in memory order on every host, which is the layout the raw
    // file needs.
    QImage image(size, QImage::Format_RGBA8888_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter);
    }
    // strlen leaves out the terminating NUL, so exactly the 8 magic bytes are written.
    QByteArray bytes(KelvoraResources::rawImageMagic, int(std::strlen(KelvoraResources::rawImageMagic)));
    // Width, then height, each as 4 bytes least significant first; e.g. 48 becomes 30 00 00 00.
    for (const int dimension : {size.width(), size.height()}) {
        for (int shift = 0; shift < 32; shift += 8)
            bytes.append(char((quint32(dimension) >> shift) & 0xff));
    }
    // Copies width×4 bytes per row, not the whole scan line, so any row padding stays out; a 48×48
    // image gives 8 + 8 + 9216 bytes.
    for (int y = 0; y < image.height(); ++y)
        bytes.append(reinterpret_cast<const char *>(image.constScanLine(y)), image.width() * 4);
    QFile out(file);
    // A write shorter than the buffer counts as failure.
    if (!QDir().mkpath(QFileInfo(file).absolutePath()) || !out.open(QIODevice::WriteOnly)
        || out.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "kelvora_icon_renderer: cannot write %s\n", qPrintable(file));
        return false;
    }
    return true;
}

int drawImage(const QStringList &arguments)
{
    // Program, --image, the SVG and the output folder: exactly four.
    if (arguments.size() != 4) {
        std::fprintf(stderr, "usage: kelvora_icon_renderer --image IMAGE.svg OUT-DIR\n");
        return 2;
    }
    QSvgRenderer renderer(arguments.at(2));
    const QSize size = renderer.defaultSize();
    // An SVG that can't be read, or that has no size of its own, exits with 1; that size is the 1×
    // size.
    if (!renderer.isValid() || size.isEmpty()) {
        std::fprintf(stderr, "kelvora_icon_renderer: cannot read %s\n", qPrintable(arguments.at(2)));
        return 1;
    }
    // completeBaseName drops only the last suffix: icons/shelf.dark.svg gives OUT-DIR/shelf.dark.
    const QString base = arguments.at(3) + u'/' + QFileInfo(arguments.at(2)).completeBaseName();
    // The @2x file is drawn only if the 1× file was written; the result is 0 only when both were.
    return drawRawInto(renderer, size, base + QStringLiteral(".rgba"))
            && drawRawInto(renderer, size * 2, base + QStringLiteral("@2x.rgba"))
        ? 0
        : 1;
}

// Accepts integers 1 to 1024; "0", "2048" or "large" print an error and give nullopt.
std::optional<int> iconSize(const QString &argument)
{
    bool ok = false;
    const int size = argument.toInt(&ok);
    if (!ok || size <= 0 || size > 1024) {
        std::fprintf(stderr, "kelvora_icon_renderer: bad size %s\n", qPrintable(argument));
        return std::nullopt;
    }
    return size;
}

int drawRawSizes(const QStringList &arguments)
{
    // Program, flag, ICON.svg, OUT-DIR, NAME and at least one size.
    if (arguments.size() < 6) {
        std::fprintf(stderr, "usage: kelvora_icon_renderer --raw-sizes ICON.svg OUT-DIR NAME SIZE...\n");
        return 2;
    }
    QSvgRenderer renderer(arguments.at(2));
    if (!renderer.isValid()) {
        std::fprintf(stderr, "kelvora_icon_renderer: cannot read %s\n", qPrintable(arguments.at(2)));
        return 1;
    }
    // Sizes go in order; the first bad size exits with 2 and the first failed write with 1, and
    // files already written stay.
    for (const QString &argument : arguments.mid(5)) {
        const std::optional<int> size = iconSize(argument);
        if (!size)
            return 2;
        // The two-argument arg fills %1 and %2, then the size fills %3; out, kelvora and 32 give
        // out/kelvora-32.rgba.
        const QString file = QStringLiteral("%1/%2-%3.rgba").arg(arguments.at(3), arguments.at(4)).arg(*size);
        if (!drawRawInto(renderer, QSize(*size, *size), file))
            return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // Drawing into images needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Made after the platform variable is set, since the application reads it when it starts.
    QGuiApplication app(argc, argv);
    const QStringList arguments = QGuiApplication::arguments();
    // The mode flags count only as the first argument; anything else selects the PNG icon mode.
    if (arguments.size() > 1 && arguments.at(1) == QLatin1String("--image"))
        return drawImage(arguments);
    if (arguments.size() > 1 && arguments.at(1) == QLatin1String("--raw-sizes"))
        return drawRawSizes(arguments);
    // Exit code 2 means bad usage or a bad size, and 1 an unreadable SVG or a failed write.
    if (arguments.size() < 5) {
        std::fprintf(stderr, "usage: kelvora_icon_renderer ICON.svg OUT-DIR NAME SIZE...\n");
        return 2;
    }
    QSvgRenderer renderer(arguments.at(1));
    if (!renderer.isValid()) {
        std::fprintf(stderr, "kelvora_icon_renderer: cannot read %s\n", qPrintable(arguments.at(1)));
        return 1;
    }
    for (const QString &argument : arguments.mid(4)) {
        const std::optional<int> size = iconSize(argument);
        if (!size)
            return 2;
        const QString file
            = QStringLiteral("%1/%2x%2/apps/%3.png").arg(arguments.at(2)).arg(*size).arg(arguments.at(3));
        if (!drawInto(renderer, QSize(*size, *size), file))
            return 1;
    }
    return 0;
}
