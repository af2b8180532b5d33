// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <sys/stat.h>

#include <ctime>

/// What identifies the state of a store file: the file itself, its size and times, and
/// whether journals beside it hold anything. A check that reads the file without locking it
/// compares the stamps taken before and after: a write in between changes the modification
/// or the change time. Equal stamps never prove that the content is what it was, since
/// damage written below the file system changes neither.
struct HBStoreFileStamp
{
    bool valid = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified = {};
    timespec changed = {};
    bool pendingJournal = false;

    static HBStoreFileStamp of(const QString &path);
    bool operator==(const HBStoreFileStamp &other) const;
};
