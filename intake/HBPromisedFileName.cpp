// SPDX-License-Identifier: GPL-3.0-or-later
#include "HBPromisedFileName.h"

#include <QRegularExpression>
#include <QSysInfo>
#include <QUrl>

namespace HBPromisedFileName {

namespace {

// What the common Linux file systems allow in one name.
constexpr qsizetype maximumNameBytes = 255;
// An extension longer than this is not worth keeping whole when the name must be cut.
constexpr qsizetype maximumExtensionBytes = 32;

/// The longest start of `text` (whole code points) that fits in `budget` bytes of UTF-8.
QString cutToBytes(const QString &text, qsizetype budget)
{
    QString cut;
    qsizetype bytes = 0;
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype length = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const qsizetype size = text.mid(i, length).toUtf8().size();
        if (bytes + size > budget)
            break;
        cut += text.mid(i, length);
        bytes += size;
        i += length;
    }
    return cut;
}

bool isControl(QChar c)
{
    return c.category() == QChar::Other_Control;
}

} // namespace

QString safeFileName(const QByteArray &suggested)
{
    // Some sources write the name as a C string, terminator included.
    const qsizetype terminator = suggested.indexOf('\0');
    QString name = QString::fromUtf8(terminator < 0 ? suggested : suggested.left(terminator));
    // Only the last component of a path: "../../x" and "/etc/x" both become "x". A
    // backslash counts as a separator too, since such names come from Windows paths.
    const qsizetype separator = std::max(name.lastIndexOf(u'/'), name.lastIndexOf(u'\\'));
    if (separator >= 0)
        name = name.mid(separator + 1);
    name = name.trimmed();
    for (QChar &c : name) {
        if (isControl(c))
            c = u'_';
    }
    // No hidden file, and neither "." nor "..".
    qsizetype start = 0;
    while (start < name.size() && (name.at(start) == u'.' || name.at(start).isSpace()))
        ++start;
    name = name.mid(start);
    if (name.isEmpty())
        return QStringLiteral("Untitled");

    if (name.toUtf8().size() <= maximumNameBytes)
        return name;
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString extension = dot > 0 ? name.mid(dot) : QString();
    const qsizetype extensionBytes = extension.toUtf8().size();
    if (extension.isEmpty() || extensionBytes > maximumExtensionBytes)
        return cutToBytes(name, maximumNameBytes);
    return cutToBytes(name.left(dot), maximumNameBytes - extensionBytes) + extension;
}

QByteArray destinationUri(const QString &path)
{
    // XDS asks for "file://hostname/path". A host name that is not a plain DNS name is left
    // out (file:///path), which every reader of file URIs takes as this machine.
    static const QRegularExpression dnsName(QStringLiteral("^[A-Za-z0-9]([A-Za-z0-9.-]*[A-Za-z0-9])?$"));
    const QString host = QSysInfo::machineHostName();
    const QByteArray hostPart = dnsName.match(host).hasMatch() ? host.toLatin1() : QByteArray();
    return "file://" + hostPart + QUrl::toPercentEncoding(path, "/");
}

} // namespace HBPromisedFileName
