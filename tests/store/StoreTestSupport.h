// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QVariant>

#include <gtest/gtest.h>

/// Opens the shared store on this test's own store file and closes it afterwards.
class StoreTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
};

namespace StoreTestSupport {

/// One value read straight from the store file with SQLite, as the sqlite3 tool would.
QVariant queryFile(const QString &path, const QString &sql);

/// Runs `sql` on the store file at `path` as the sqlite3 tool would; false when it fails.
bool execFile(const QString &path, const QString &sql);

/// Writes the store's journal into the file itself, so that the file alone is the store.
void checkpoint(const QString &path);

/// Damages the store file at `path` as a bad disk would: its journal is checkpointed into
/// it, then the root page of the index or table `name` is overwritten with random bytes
/// (seeded, so every run writes the same ones).
void overwriteRootPage(const QString &path, const QString &name);

} // namespace StoreTestSupport
