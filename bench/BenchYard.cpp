/*
 * Generates the large yard once per run in a temporary folder and gives each benchmark that
 * changes data its own copy of the data file, so every run starts from the same seeded yard;
 * opening failures become exceptions.
 */
#include "bench/BenchYard.h"

#include <QFile>
#include <stdexcept>

#include "db/Database.h"
#include "ledger/YardGenerator.h"

namespace kelvo {

void openOrThrow(Database& db, const QString& dir) {
    QString error;
    if (!db.open(dir, &error)) {
        throw std::runtime_error(error.toStdString());
    }
}

// The large yard, generated once per run and copied for each benchmark that
// changes it.
const QString& largeYardDir() {
    // Static, so the folder and its generated yard last for the whole run and are made only on the
    // first call.
    static std::unique_ptr<QTemporaryDir> dir;
    if (!dir) {
        dir = std::make_unique<QTemporaryDir>();
        Database db;
        openOrThrow(db, dir->path());
        YardOptions options;
        options.size = YardSize::Large;
        options.seed = 1;
        GenerateYard(db, options);
    }
    // Held in a static so the returned reference stays valid after this call.
    static const QString path = dir->path();
    return path;
}

std::unique_ptr<QTemporaryDir> copyOfLargeYard() {
    auto copy = std::make_unique<QTemporaryDir>();
    const QString name = QString::fromLatin1(Database::kFileName);
    // Only the data file is copied; a failed copy throws rather than leaving an empty folder.
    if (!QFile::copy(largeYardDir() + QLatin1Char('/') + name,
                     copy->path() + QLatin1Char('/') + name)) {
        throw std::runtime_error("cannot copy the large yard");
    }
    return copy;
}

}  // namespace kelvo
