// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <span>

/// How the desktop's screenshot tools mark the pictures they save. There is no shared
/// "this is a screen capture" attribute on Linux: each tool names its files after a
/// pattern of its own, and some write their name into the PNG "Software" text chunk.
namespace HBScreenCaptureRules {

/// One screenshot tool: the default name of the files it saves, and the first word of
/// the "Software" text it writes into a PNG (compared without case). Either may be empty.
struct Tool
{
    const char *name;
    const char *fileNamePattern;
    const char *pngSoftware;
};

/// The tools whose captures are recognised. Adding a tool is adding a row.
std::span<const Tool> tools();

/// The tool that `path` names or marks as its capture, or null when the file is not a
/// complete picture a screenshot tool saved (a picture merely saved there is not). Reads
/// the file's header and, for PNG and JPEG, its end marker, never the whole picture.
const Tool *captureTool(const QString &path);

} // namespace HBScreenCaptureRules
