// SPDX-License-Identifier: GPL-3.0-or-later
#include "HBStoredRow.h"

#include <sqlite3.h>

qint64 HBStoredRow::rowId() const
{
    return sqlite3_column_int64(m_statement, m_first);
}

// column() maps a field to its column. For example, with the row id at column 0 and field 1
// absent, field 2 is read from column 2, not 3.
bool HBStoredRow::isNull(int field) const
{
    return sqlite3_column_type(m_statement, column(field)) == SQLITE_NULL;
}

qint64 HBStoredRow::integer(int field) const
{
    return sqlite3_column_int64(m_statement, column(field));
}

QString HBStoredRow::text(int field) const
{
    const int index = column(field);
    // The text pointer first (null only for NULL, or when out of memory), then its size:
    // the order SQLite documents for conversions.
    const auto *utf8 = reinterpret_cast<const char *>(sqlite3_column_text(m_statement, index));
    if (!utf8)
        return {};
    return QString::fromUtf8(utf8, sqlite3_column_bytes(m_statement, index));
}

// Returns a view straight into SQLite's buffer without copying, so it costs no allocation but
// lives only as long as that buffer.
QByteArrayView HBStoredRow::utf8(int field) const
{
    const int index = column(field);
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_statement, index));
    if (!text)
        return {};
    return QByteArrayView(text, sqlite3_column_bytes(m_statement, index));
}

QByteArray HBStoredRow::bytes(int field) const
{
    const int index = column(field);
    // The type is checked first because sqlite3_column_blob returns a null pointer both for NULL
    // and for a zero-length blob, so the pointer alone cannot tell them apart.
    if (sqlite3_column_type(m_statement, index) == SQLITE_NULL)
        return {};
    const void *data = sqlite3_column_blob(m_statement, index);
    const int size = sqlite3_column_bytes(m_statement, index);
    // An empty blob is still data, not a missing value.
    return size ? QByteArray(static_cast<const char *>(data), size) : QByteArray("");
}

QVariant HBStoredRow::value(int field) const
{
    const int index = column(field);
    // Text and blobs go through text() and bytes() so their NULL and empty handling matches.
    // Integers are wrapped as qint64 so they never come back as int. The default case covers
    // SQLITE_NULL.
    switch (sqlite3_column_type(m_statement, index)) {
    case SQLITE_INTEGER:
        return QVariant::fromValue<qint64>(sqlite3_column_int64(m_statement, index));
    case SQLITE_FLOAT:
        return sqlite3_column_double(m_statement, index);
    case SQLITE_TEXT:
        return text(field);
    case SQLITE_BLOB:
        return bytes(field);
    default:
        return {};
    }
}
