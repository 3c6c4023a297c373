#pragma once
// The legacy dBASE files the import tests read (made by fixtures/make-fixtures.pl
// with Perl's XBase module) and helpers to copy and damage them.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace kelvo::test {

// __FILE__ may be relative to the folder the test was compiled in, which is
// the folder the test program is built into.
inline QString LegacyFixtureDir() {
    QFileInfo source(QStringLiteral(__FILE__));
    if (source.isRelative()) {
        source = QFileInfo(QDir(QCoreApplication::applicationDirPath()), source.filePath());
    }
    return QDir::cleanPath(source.dir().filePath(QStringLiteral("fixtures/yard")));
}

inline QByteArray ReadBytes(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        return {};
    }
    return f.readAll();
}

inline void WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        f.write(bytes);
    }
}

inline QByteArray FixtureBytes(const QString& name) {
    return ReadBytes(QDir(LegacyFixtureDir()).filePath(name));
}

// Copies the named fixture files (all when the list is empty) into folder.
inline void CopyLegacyFixtures(const QString& folder, QStringList names = {}) {
    QDir source(LegacyFixtureDir());
    if (names.isEmpty()) {
        names = source.entryList(QDir::Files);
    }
    for (const QString& name : names) {
        QFile::copy(source.filePath(name), QDir(folder).filePath(name));
    }
}

}  // namespace kelvo::test
