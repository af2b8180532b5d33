// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <sys/stat.h>

#include <ctime>
#include <optional>

/// What identifies the state of a store file: the file itself, its size and times, and
/// whether journals beside it hold anything. Equal stamps mean nobody wrote in between: a
/// write changes the modification or the change time, and no program can set the change
/// time back.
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

/// The seal Kelvora leaves beside its store file ("<file>-sealed") when it ends cleanly: the
/// file's stamp as it was left, every change written into the file itself, and when SQLite
/// last checked all of its pages. A file still exactly as it was sealed has not been touched
/// since by anyone, so a launch may take the last check's verdict instead of reading every
/// page again, as long as that check is recent.
namespace HBStoreSeal {

/// How long the verdict of a check of every page holds for a sealed file: after a week the
/// next launch checks again, for damage that no write made (a failing disk).
constexpr qint64 kCheckHoldsSeconds = 7 * 24 * 60 * 60;

/// Seals the file at `path` as it is now, with the time (seconds since the epoch) of its
/// last full check. False, and no seal, when a journal beside it holds changes the file
/// lacks, or the seal could not be written.
bool seal(const QString &path, qint64 checkedAt);

/// The time of the last full check when `path` is sealed, still exactly as it was sealed,
/// and that check was no more than kCheckHoldsSeconds before `now`; nullopt otherwise.
std::optional<qint64> intactCheck(const QString &path, qint64 now);

} // namespace HBStoreSeal
