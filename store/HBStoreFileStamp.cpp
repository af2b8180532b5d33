// SPDX-License-Identifier: GPL-3.0-or-later
#include "HBStoreFileStamp.h"

#include <QFile>

HBStoreFileStamp HBStoreFileStamp::of(const QString &path)
{
    HBStoreFileStamp stamp;
    struct stat info = {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return stamp;
    stamp.valid = true;
    stamp.device = info.st_dev;
    stamp.inode = info.st_ino;
    stamp.size = info.st_size;
    stamp.modified = info.st_mtim;
    stamp.changed = info.st_ctim;
    // A write-ahead log or rollback journal with content means the file alone is not the
    // database (a crash left committed or half-made changes there).
    for (const char *suffix : {"-wal", "-journal"}) {
        struct stat journal = {};
        if (::stat(QFile::encodeName(path + QLatin1StringView(suffix)).constData(), &journal) == 0
            && journal.st_size > 0)
            stamp.pendingJournal = true;
    }
    return stamp;
}

bool HBStoreFileStamp::operator==(const HBStoreFileStamp &other) const
{
    const auto same
        = [](const timespec &a, const timespec &b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; };
    return valid && other.valid && device == other.device && inode == other.inode && size == other.size
        && same(modified, other.modified) && same(changed, other.changed)
        && pendingJournal == other.pendingJournal;
}
