#pragma once
#include <QString>
#include <QStringList>

namespace kelvo {
// The data folder: "--data-dir DIR" (or "--data-dir=DIR") among the arguments,
// else the KELVO_DATA_DIR environment variable, else the per-user application
// data folder.
QString ResolveDataDir(const QStringList& arguments);

// Whether path is the data file of dataDir or another of the folder's own
// files (the engine's journal files, the folder lock, the compaction file,
// anything under Backup), also by another name (a link) or in other letter
// case. Nothing the program makes for the user may be written there.
bool IsDataFolderOwnFile(const QString& path, const QString& dataDir);

// Whether path is the data folder itself or anything inside it (Backup
// included), also by another name (a link) or in other letter case, or the
// data file by another name. Files the program exports for the user never go
// there.
bool IsInDataFolder(const QString& path, const QString& dataDir);
}  // namespace kelvo
