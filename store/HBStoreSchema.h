// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <functional>

class HBSqliteConnection;

/// The store's tables and their history. PRAGMA user_version holds the version of the
/// schema a file was written with; opening an older file runs each step up to
/// currentVersion in one transaction, so a failed migration leaves the file as it was.
namespace HBStoreSchema {

inline constexpr int currentVersion = 3;

/// How far an upgrade has come, from 0 to 1 (an estimate: the share of the file's pages read).
using UpgradeProgress = std::function<void(double done)>;

/// An upgrade that takes longer than this reports its progress.
inline constexpr int upgradeReportDelayMs = 500;

/// Creates or migrates the tables on a writable connection. False (with `error`) when the
/// file comes from a newer Kelvora or does not hold the tables this version expects; the
/// transaction is then rolled back. An upgrade of an existing file that is still running
/// after upgradeReportDelayMs calls `progress` (when given) every few tens of milliseconds
/// from inside SQLite, on the calling thread, and once more with 1 when it is over, whether
/// it succeeded or not; `progress` must not use this connection.
bool migrate(HBSqliteConnection &connection, QString *error, const UpgradeProgress &progress = {});

/// The schema version recorded in the file; -1 with `error` when the file can't be read
/// as a database.
int readVersion(HBSqliteConnection &connection, QString *error);

/// Runs SQLite's quick check of the file's structure (pages, b-trees, records); false with
/// `error` (SQLite's first complaint) when it finds damage or cannot run. Only reads.
bool checkIntegrity(HBSqliteConnection &connection, QString *error);

} // namespace HBStoreSchema
