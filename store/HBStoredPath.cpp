// SPDX-License-Identifier: GPL-3.0-or-later
#include "HBStoredPath.h"

#include "HBSqliteConnection.h"
#include "PasteboardTypes.h"
#include "PropertyList.h"
#include "StoreLogging.h"

#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>

#include <sqlite3.h>

namespace T = PasteboardTypes;

namespace HBStoredPath {

namespace {

QString ownPrefix(const QString &dataFolder)
{
    return dataFolder + u'/' + StorageFolderName + u'/';
}

bool existsHere(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

QString textColumn(sqlite3_stmt *statement, int column)
{
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, column));
    return QString::fromUtf8(text, sqlite3_column_bytes(statement, column));
}

void bindText(sqlite3_stmt *statement, int index, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    sqlite3_bind_text64(
        statement, index, utf8.constData(), sqlite3_uint64(utf8.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
}

/// A file's entry (a path or a file URL) rewritten to name it in this data folder, when it
/// names one of `places` in another one; nullopt when it stays.
std::optional<QString> entryHere(const QString &entry, const QSet<QString> &places, const QString &dataFolder)
{
    const bool isPath = entry.startsWith(u'/');
    const QUrl url(entry);
    if (!isPath && !url.isLocalFile())
        return std::nullopt;
    const QString path = isPath ? entry : url.toLocalFile();
    const std::optional<QString> place = ownPlace(path);
    if (!place || !places.contains(*place))
        return std::nullopt;
    const QString here = toAbsolute(*place, dataFolder);
    if (here == path)
        return std::nullopt;
    return isPath ? here : QUrl::fromLocalFile(here).toString(QUrl::FullyEncoded);
}

/// A representation's bytes rewritten to name the files of `places` in this data folder;
/// nullopt when nothing in them changes.
std::optional<QByteArray> representationHere(
    const QString &type, const QByteArray &data, const QSet<QString> &places, const QString &dataFolder)
{
    if (type == T::PublicFileURL) {
        const std::optional<QString> here = entryHere(QString::fromUtf8(data), places, dataFolder);
        return here ? std::optional<QByteArray>(here->toUtf8()) : std::nullopt;
    }
    QStringList entries = PropertyList::stringArray(data);
    bool changed = false;
    for (QString &entry : entries) {
        if (const std::optional<QString> here = entryHere(entry, places, dataFolder)) {
            entry = *here;
            changed = true;
        }
    }
    return changed ? std::optional<QByteArray>(PropertyList::xmlStringArray(entries)) : std::nullopt;
}

struct Relocation
{
    qint64 id;
    QString place;
};

// The newest relative record that its item's file list names: whether that list names it
// somewhere else says whether the data folder moved since the lists were written (they are
// all rewritten at once, and every later one is written here).
bool listsNameAnotherFolder(HBSqliteConnection &connection, const QString &dataFolder, bool *failed)
{
    sqlite3_stmt *statement = connection.statement(
        QStringLiteral("SELECT f.path, t.data FROM PasteboardFile f JOIN PasteboardType t ON t.item = f.item"
                       " WHERE substr(f.path, 1, 1) <> '/' AND t.type = ?1 ORDER BY f.id DESC LIMIT 1"));
    if (!statement) {
        *failed = true;
        return false;
    }
    HBStatementReset reset(statement);
    bindText(statement, 1, T::NSFilenamesPboardType);
    const int rc = sqlite3_step(statement);
    if (rc == SQLITE_DONE)
        return false;
    if (rc != SQLITE_ROW) {
        *failed = true;
        return false;
    }
    const QString place = textColumn(statement, 0);
    const QByteArray data(
        static_cast<const char *>(sqlite3_column_blob(statement, 1)), sqlite3_column_bytes(statement, 1));
    return representationHere(T::NSFilenamesPboardType, data, {place}, dataFolder).has_value();
}

} // namespace

QString toStored(const QString &path, const QString &dataFolder)
{
    if (dataFolder.isEmpty() || !path.startsWith(ownPrefix(dataFolder)))
        return path;
    return path.mid(dataFolder.size() + 1);
}

QString toAbsolute(const QString &stored, const QString &dataFolder)
{
    if (stored.isEmpty() || stored.startsWith(u'/') || dataFolder.isEmpty())
        return stored;
    return dataFolder + u'/' + stored;
}

std::optional<QString> ownPlace(const QString &path)
{
    // The last storage folder on the path: the data folder itself may lie below a folder of
    // that name.
    static const QRegularExpression own(
        QStringLiteral(
            "^/.*/(Kelvora Files/[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}(?:/.*)?)$"),
        QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = own.match(path);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1);
}

bool relocate(HBSqliteConnection &connection, const QString &dataFolder, QString *error)
{
    QMutexLocker lock(&connection.mutex());
    const auto fail = [&] {
        if (error)
            *error = connection.errorMessage();
        return false;
    };
    const QString here = ownPrefix(dataFolder);

    // Records of written files still named by absolute path: those of stores from before
    // paths were stored by place, and those of a data folder moved or copied from elsewhere.
    QList<Relocation> relocations;
    bool fromElsewhere = false;
    {
        sqlite3_stmt *statement = connection.statement(
            QStringLiteral("SELECT id, path, isRemovable FROM PasteboardFile"
                           " WHERE substr(path, 1, 1) = '/' AND instr(path, '/Kelvora Files/') > 0"));
        if (!statement)
            return fail();
        HBStatementReset reset(statement);
        int rc;
        while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
            const qint64 id = sqlite3_column_int64(statement, 0);
            const QString path = textColumn(statement, 1);
            const bool removable
                = sqlite3_column_type(statement, 2) == SQLITE_NULL || sqlite3_column_int64(statement, 2) != 0;
            if (path.startsWith(here)) {
                relocations.append({id, path.mid(dataFolder.size() + 1)});
                continue;
            }
            // A storage folder elsewhere: this one's files as they were before a move or a
            // copy. Taken as ours when the file is here; or when it is gone from there and
            // Kelvora wrote it, so that it is looked for here (and in the holding folder).
            // A file of the user's that is still there stays theirs, where it is.
            const std::optional<QString> place = ownPlace(path);
            if (!place)
                continue;
            if (existsHere(toAbsolute(*place, dataFolder)) || (removable && !existsHere(path))) {
                relocations.append({id, *place});
                fromElsewhere = true;
            }
        }
        if (rc != SQLITE_DONE)
            return fail();
    }
    bool failed = false;
    const bool listsElsewhere = !fromElsewhere && listsNameAnotherFolder(connection, dataFolder, &failed);
    if (failed)
        return fail();
    if (relocations.isEmpty() && !listsElsewhere)
        return true;

    if (!connection.exec("BEGIN IMMEDIATE", error))
        return false;
    const auto rollBack = [&] {
        fail();
        connection.exec("ROLLBACK");
        return false;
    };
    {
        sqlite3_stmt *statement
            = connection.statement(QStringLiteral("UPDATE PasteboardFile SET path = ? WHERE id = ?"));
        if (!statement)
            return rollBack();
        for (const Relocation &relocation : std::as_const(relocations)) {
            HBStatementReset reset(statement);
            bindText(statement, 1, relocation.place);
            sqlite3_bind_int64(statement, 2, relocation.id);
            if (sqlite3_step(statement) != SQLITE_DONE)
                return rollBack();
        }
    }

    qsizetype rewritten = 0;
    if (fromElsewhere || listsElsewhere) {
        // Every file-naming representation of an item with a relative record (its types and
        // a main representation kept apart from them), with the places of its records.
        QHash<qint64, QSet<QString>> places;
        QHash<qint64, std::pair<QString, QByteArray>> rows;
        sqlite3_stmt *statement = connection.statement(QStringLiteral(
            "SELECT t.id, t.type, t.data, f.path FROM PasteboardFile f"
            " JOIN PasteboardType t ON t.item = f.item"
            " WHERE substr(f.path, 1, 1) <> '/' AND t.type IN (?1, ?2, ?3)"
            " UNION ALL"
            " SELECT t.id, t.type, t.data, f.path FROM PasteboardFile f"
            " JOIN PasteboardItem i ON i.id = f.item JOIN PasteboardType t ON t.id = i.mainType"
            " WHERE substr(f.path, 1, 1) <> '/' AND t.type IN (?1, ?2, ?3) AND t.item IS NOT i.id"));
        if (!statement)
            return rollBack();
        {
            HBStatementReset reset(statement);
            bindText(statement, 1, T::NSFilenamesPboardType);
            bindText(statement, 2, T::NSURLPboardType);
            bindText(statement, 3, T::PublicFileURL);
            int rc;
            while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
                const qint64 id = sqlite3_column_int64(statement, 0);
                places[id].insert(textColumn(statement, 3));
                if (!rows.contains(id)) {
                    rows.insert(id,
                        {textColumn(statement, 1),
                            QByteArray(static_cast<const char *>(sqlite3_column_blob(statement, 2)),
                                sqlite3_column_bytes(statement, 2))});
                }
            }
            if (rc != SQLITE_DONE)
                return rollBack();
        }
        sqlite3_stmt *update
            = connection.statement(QStringLiteral("UPDATE PasteboardType SET data = ? WHERE id = ?"));
        if (!update)
            return rollBack();
        for (auto row = rows.cbegin(); row != rows.cend(); ++row) {
            const std::optional<QByteArray> data
                = representationHere(row->first, row->second, places.value(row.key()), dataFolder);
            if (!data)
                continue;
            HBStatementReset reset(update);
            sqlite3_bind_blob64(update, 1, data->constData(), sqlite3_uint64(data->size()), SQLITE_TRANSIENT);
            sqlite3_bind_int64(update, 2, row.key());
            if (sqlite3_step(update) != SQLITE_DONE)
                return rollBack();
            ++rewritten;
        }
    }
    if (!connection.exec("COMMIT", error)) {
        connection.exec("ROLLBACK");
        return false;
    }
    qCInfo(lcStore, "File records named by their place in %s: %lld; representations rewritten: %lld",
        qUtf8Printable(dataFolder), qlonglong(relocations.size()), qlonglong(rewritten));
    return true;
}

} // namespace HBStoredPath
