// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <optional>

class HBSqliteConnection;

/// How file records name the files Kelvora wrote: by their place in the data folder (the
/// folder of the store file), not by absolute path, so that a data folder that is moved,
/// restored from a backup elsewhere or copied to a new disk keeps every item whole.
///
/// A path inside "<data folder>/Kelvora Files/" is stored relative to the data folder
/// ("Kelvora Files/<UUID>/name"); every other path (the user's own files) is stored as it
/// is. In memory, and in everything handed out, every path is absolute.
namespace HBStoredPath {

/// The name of the storage folder inside the data folder.
inline constexpr QLatin1StringView StorageFolderName{"Kelvora Files"};

/// The stored form of an absolute `path` for a store whose data folder is `dataFolder`.
QString toStored(const QString &path, const QString &dataFolder);
/// The absolute path of a stored one (a relative one is inside `dataFolder`).
QString toAbsolute(const QString &stored, const QString &dataFolder);
/// For an absolute path that lies in a storage folder of Kelvora, this one's or another's
/// ("…/Kelvora Files/<UUID>[/…]", the UUID folder in Kelvora's own upper-case form): its
/// place relative to that data folder ("Kelvora Files/<UUID>[/…]"). nullopt otherwise.
std::optional<QString> ownPlace(const QString &path);

/// Brings a store up to date with where its data folder is now, in one transaction, and
/// writes nothing when nothing needs it: records of written files still named by absolute
/// path (by this data folder, or by the one it was moved or copied from) become relative,
/// and the file lists, URL lists and file URLs of their items that still name the files
/// where they were are rewritten to name them here. False, with `error`, when the store
/// could not be read or written; the store is then unchanged.
bool relocate(HBSqliteConnection &connection, const QString &dataFolder, QString *error);

} // namespace HBStoredPath
