// SPDX-License-Identifier: GPL-3.0-or-later
// The private row type's data and row validation.
#include "HBShelfRows.h"

#include <gtest/gtest.h>

// Rows travel as comma-separated decimal text and are decoded against a row count: with 4, only
// rows 0 to 3 pass.
TEST(ShelfRows, RowDataRoundTripsAndAnythingElseIsRefused)
{
    EXPECT_EQ(HBShelfRows::encodeRows({3, 0, 2}), QByteArray("3,0,2"));
    // Decoding sorts and drops repeats, so "3,0,2,0" gives 0, 2, 3.
    EXPECT_EQ(HBShelfRows::decodeRows("3,0,2,0", 4), (QList<int>{0, 2, 3})) << "ascending, each once";

    struct Row
    {
        const char *name;
        QByteArray data;
    };
    const Row refused[] = {
        {"empty", ""},
        {"past the end", "1,4"},
        {"negative", "-1"},
        {"not a number", "1,x"},
        {"empty part", "1,,2"},
    };
    for (const Row &row : refused)
        EXPECT_FALSE(HBShelfRows::decodeRows(row.data, 4).has_value()) << row.name;

    // With 5 rows, -1 and 5 are dropped and the second 2 merges, leaving 0, 2, 4.
    EXPECT_EQ(HBShelfRows::validRows({5, -1, 2, 2, 0, 4}, 5), (QList<int>{0, 2, 4}));
}
