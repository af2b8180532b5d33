// SPDX-License-Identifier: GPL-3.0-or-later
#include "HBPromiseFolder.h"

#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Turns an errno value into the system's message, decoded from the local 8-bit encoding, for the
// error text writeFile hands back.
QString systemError(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

// True only for a single path component: not empty, not "." or "..", with no slash and no NUL
// byte, so "a/b" or "../x" is refused and a write cannot leave the folder.
bool isOneComponent(const QByteArray &name)
{
    return !name.isEmpty() && name != "." && name != ".." && !name.contains('/') && !name.contains('\0');
}

} // namespace

HBPromiseFolder::HBPromiseFolder(const QString &path)
    : m_path(path)
{
    // Opened once; every later call works relative to this descriptor. With O_NOFOLLOW a path that
    // is itself a symbolic link fails to open, m_fd stays negative and writeFile refuses.
    m_fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

HBPromiseFolder::~HBPromiseFolder()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool HBPromiseFolder::isSymbolicLink(const QString &name) const
{
    struct stat status
    {
    };
    // False when the folder is not open or the name does not exist; the entry itself is examined,
    // not what it points to.
    return m_fd >= 0
        && ::fstatat(m_fd, QFile::encodeName(name).constData(), &status, AT_SYMLINK_NOFOLLOW) == 0
        && S_ISLNK(status.st_mode);
}

// The bytes go to a temporary file that is flushed to disk and then renamed to the name, so the
// name holds either nothing new or all of the bytes; on any failure after the open the temporary
// is removed.
bool HBPromiseFolder::writeFile(const QString &name, const QByteArray &bytes, QString *error) const
{
    const auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    const QByteArray encoded = QFile::encodeName(name);
    if (m_fd < 0)
        return fail(QStringLiteral("the folder is not open"));
    if (!isOneComponent(encoded))
        return fail(QStringLiteral("not a file name"));
    if (isSymbolicLink(name))
        return fail(QStringLiteral("the name is a symbolic link"));

    // A name of our own that nobody else picks: O_EXCL refuses one that exists, O_NOFOLLOW a
    // link planted under it.
    QByteArray temporary;
    int fd = -1;
    // Up to 16 random names are tried; only EEXIST moves on to the next, any other error ends the
    // call.
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        temporary = ".kelvora-" + QByteArray::number(QRandomGenerator::global()->generate64(), 36) + ".part";
        fd = ::openat(
            m_fd, temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST)
            return fail(systemError(errno));
    }
    if (fd < 0)
        return fail(QStringLiteral("no temporary name is free"));
    const auto discard = [&](int code) {
        ::close(fd);
        ::unlinkat(m_fd, temporary.constData(), 0);
        return fail(systemError(code));
    };
    for (qsizetype written = 0; written < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        // A write that returns zero is reported as a full disk (ENOSPC).
        if (n <= 0)
            return discard(n < 0 ? errno : ENOSPC);
        written += n;
    }
    if (::fsync(fd) != 0)
        return discard(errno);
    // The descriptor is gone after close even when it fails, so only the temporary name is removed
    // here.
    if (::close(fd) != 0) {
        const int code = errno;
        ::unlinkat(m_fd, temporary.constData(), 0);
        return fail(systemError(code));
    }
    // A rename replaces a link put there meanwhile instead of writing through it; one that
    // was there before is refused above.
    if (::renameat(m_fd, temporary.constData(), m_fd, encoded.constData()) != 0) {
        const int code = errno;
        ::unlinkat(m_fd, temporary.constData(), 0);
        return fail(systemError(code));
    }
    return true;
}
