#pragma once
#include <QString>
#include <QStringList>

namespace kelvo {
// The data folder: "--data-dir DIR" (or "--data-dir=DIR") among the arguments,
// else the KELVO_DATA_DIR environment variable, else the per-user application
// data folder.
QString ResolveDataDir(const QStringList& arguments);
}  // namespace kelvo
