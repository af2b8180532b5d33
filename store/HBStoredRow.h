// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QVariant>

#include <bit>

struct sqlite3_stmt;

/// The current row of a SELECT, read as one object's stored fields: the row id at column
/// `first`, field n at the column after it, except fields the query leaves out (`absent`
/// bits: the bytes of a representation a list does not need), which do not take a column.
/// Values are read straight from SQLite in the type of the field, without a QVariant.
class HBStoredRow
{
public:
    HBStoredRow(sqlite3_stmt *statement, int first, quint32 absent = 0)
        : m_statement(statement)
        , m_first(first)
        , m_absent(absent)
    { }

    qint64 rowId() const;
    /// Whether the query read the field.
    bool has(int field) const { return !(m_absent & (1u << field)); }
    bool isNull(int field) const;
    /// An integer field; 0 for NULL.
    qint64 integer(int field) const;
    /// A text field; a null string for NULL.
    QString text(int field) const;
    /// A text field's UTF-8 bytes, valid until the statement moves on; null for NULL.
    QByteArrayView utf8(int field) const;
    /// A blob field; null for NULL, empty (not null) for an empty blob.
    QByteArray bytes(int field) const;
    /// Any field as the store's generic code handles values (integers as qint64).
    QVariant value(int field) const;

private:
    int column(int field) const
    {
        return m_first + 1 + field - (m_absent ? std::popcount(m_absent & ((1u << field) - 1)) : 0);
    }

    sqlite3_stmt *m_statement;
    int m_first;
    quint32 m_absent;
};
