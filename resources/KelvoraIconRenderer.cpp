// SPDX-License-Identifier: GPL-3.0-or-later
// Build tool: draws the application icon (an SVG file) as the PNG sizes of the hicolor
// icon theme, <out>/<n>x<n>/apps/<name>.png for each size given.
// Usage: kelvora_icon_renderer ICON.svg OUT-DIR NAME SIZE...
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

int main(int argc, char **argv)
{
    // Drawing into images needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList arguments = QGuiApplication::arguments();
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
        bool ok = false;
        const int size = argument.toInt(&ok);
        if (!ok || size <= 0 || size > 1024) {
            std::fprintf(stderr, "kelvora_icon_renderer: bad size %s\n", qPrintable(argument));
            return 2;
        }
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            renderer.render(&painter);
        }
        const QString folder = QStringLiteral("%1/%2x%2/apps").arg(arguments.at(2)).arg(size);
        const QString file = folder + u'/' + arguments.at(3) + QStringLiteral(".png");
        if (!QDir().mkpath(folder) || !image.save(file, "PNG")) {
            std::fprintf(stderr, "kelvora_icon_renderer: cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}
