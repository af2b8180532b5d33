// SPDX-License-Identifier: GPL-3.0-or-later
#include "HBRegularFile.h"

#include <QFile>

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Opens `path` for reading without waiting for a writer (a FIFO) or a device; -1 with errno
// set when it can't be opened. The descriptor is the caller's to close.
int openNonBlocking(const QString &path)
{
    return ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
}

} // namespace

namespace HBRegularFile {

Kind kindOf(const QString &path)
{
    struct stat info = {};
    const int fd = openNonBlocking(path);
    if (fd < 0) {
        if (errno == ENOENT)
            return Kind::Missing;
        // Not readable by us: what it is still decides.
        if (::stat(QFile::encodeName(path).constData(), &info) == 0 && S_ISREG(info.st_mode))
            return Kind::Regular;
        return Kind::Other;
    }
    const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    ::close(fd);
    return regular ? Kind::Regular : Kind::Other;
}

std::optional<QByteArray> read(const QString &path, qint64 maxBytes)
{
    const int fd = openNonBlocking(path);
    if (fd < 0)
        return std::nullopt;
    struct stat info = {};
    std::optional<QByteArray> result;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        QByteArray bytes(qsizetype(std::min<qint64>(maxBytes, info.st_size)), Qt::Uninitialized);
        qsizetype filled = 0;
        while (filled < bytes.size()) {
            const ssize_t got = ::read(fd, bytes.data() + filled, size_t(bytes.size() - filled));
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                break;
            filled += qsizetype(got);
        }
        bytes.truncate(filled);
        result = std::move(bytes);
    }
    ::close(fd);
    return result;
}

} // namespace HBRegularFile
