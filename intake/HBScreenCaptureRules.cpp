// SPDX-License-Identifier: GPL-3.0-or-later
#include "HBScreenCaptureRules.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QRegularExpression>

#include <array>
#include <vector>

namespace HBScreenCaptureRules {

namespace {

// The picture formats the tools save in.
#define HB_PICTURE_SUFFIX "\\.(png|jpe?g|webp|bmp|gif|tiff?|avif|jxl)$"

constexpr std::array toolTable{
    // "Screenshot from 2024-01-31 10-20-30.png"; " (2)" or "-1" when the name is taken.
    Tool{"GNOME Screenshot",
        "^Screenshot from \\d{4}-\\d{2}-\\d{2} \\d{2}-\\d{2}-\\d{2}( ?[-(]\\d+\\)?)?\\.png$",
        "gnome-screenshot"},
    // "Screenshot_20240131_102030.png", "Screenshot_20240131_102030-1.png".
    Tool{"KDE Spectacle", "^Screenshot_\\d{8}_\\d{6}(-\\d+)?" HB_PICTURE_SUFFIX, "spectacle"},
    // "Screenshot_2024-01-31_10-20-30.png", "Screenshot_2024-01-31_10-20-30-1.png".
    Tool{"Xfce Screenshooter",
        "^Screenshot_\\d{4}-\\d{2}-\\d{2}_\\d{2}-\\d{2}-\\d{2}(-\\d+)?" HB_PICTURE_SUFFIX,
        "xfce4-screenshooter"},
    // "2024-01-31_10-20.png" (older releases), "2024-01-31_10-20-30.png", "…_1.png".
    Tool{"flameshot", "^\\d{4}-\\d{2}-\\d{2}_\\d{2}-\\d{2}(-\\d{2})?(_\\d+)?" HB_PICTURE_SUFFIX, "flameshot"},
    // "2024-01-31-102030_1920x1080_scrot.png", "…_scrot_000.png".
    Tool{"scrot", "^\\d{4}-\\d{2}-\\d{2}-\\d{6}_\\d+x\\d+_scrot(_\\d+)?" HB_PICTURE_SUFFIX, "scrot"},
    // maim writes where it is told; "maim-<time>.png" is how it is usually called.
    Tool{"maim", "^maim[-_][^/]*" HB_PICTURE_SUFFIX, "maim"},
};

#undef HB_PICTURE_SUFFIX

struct CompiledTool
{
    const Tool *tool;
    QRegularExpression fileName;
};

const std::vector<CompiledTool> &compiledTools()
{
    static const std::vector<CompiledTool> compiled = [] {
        std::vector<CompiledTool> list;
        for (const Tool &tool : toolTable) {
            QRegularExpression pattern;
            if (tool.fileNamePattern && *tool.fileNamePattern)
                pattern = QRegularExpression(QString::fromLatin1(tool.fileNamePattern),
                    QRegularExpression::CaseInsensitiveOption | QRegularExpression::DontCaptureOption);
            list.push_back({&tool, pattern});
        }
        return list;
    }();
    return compiled;
}

// Whether a PNG or JPEG file holds its end marker: a tool that closed the file before
// writing all of it (or writes it in several goes) has not saved a screenshot yet.
bool endsComplete(const QString &path, const QByteArray &format)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    if (format == "png") {
        // The IEND chunk: length 0, type, CRC.
        static const QByteArray iend = QByteArray::fromHex("0000000049454e44ae426082");
        return file.size() >= iend.size() && file.seek(file.size() - iend.size())
            && file.read(iend.size()) == iend;
    }
    if (format == "jpeg") {
        static const QByteArray eoi = QByteArray::fromHex("ffd9");
        return file.size() >= eoi.size() && file.seek(file.size() - eoi.size())
            && file.read(eoi.size()) == eoi;
    }
    return true;
}

} // namespace

std::span<const Tool> tools()
{
    return toolTable;
}

const Tool *captureTool(const QString &path)
{
    const QString fileName = QFileInfo(path).fileName();
    // Hidden names are where tools write before renaming into place (".goutputstream-…"):
    // the picture is not saved until it has its own name.
    if (fileName.startsWith(QLatin1Char('.')))
        return nullptr;
    QImageReader reader(path);
    // Not a picture Qt can read (or not complete enough to show its header): no capture.
    if (!reader.canRead() || !endsComplete(path, reader.format()))
        return nullptr;
    for (const CompiledTool &compiled : compiledTools()) {
        if (!compiled.fileName.pattern().isEmpty() && compiled.fileName.match(fileName).hasMatch())
            return compiled.tool;
    }
    // A PNG under another name ("….png.Ab12Cd") is a temporary copy on its way into place.
    if (reader.format() != "png" || !fileName.endsWith(QLatin1String(".png"), Qt::CaseInsensitive))
        return nullptr;
    // The text chunks that come before the picture data; the tools write theirs there.
    const QString software = reader.text(QStringLiteral("Software")).trimmed();
    const QString firstWord = software.section(QLatin1Char(' '), 0, 0);
    if (firstWord.isEmpty())
        return nullptr;
    for (const CompiledTool &compiled : compiledTools()) {
        const char *marker = compiled.tool->pngSoftware;
        if (marker && *marker && firstWord.compare(QLatin1String(marker), Qt::CaseInsensitive) == 0)
            return compiled.tool;
    }
    return nullptr;
}

} // namespace HBScreenCaptureRules
