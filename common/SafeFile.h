#pragma once
// Files the program writes for the user (reports, CSV files, exported
// invoices and their index): each is written under a new temporary name in
// the target folder, made exclusively and without following links, readable
// and writable by its owner only (as the yard is), and renamed into place
// only when it is whole. A link at the target name is never written through;
// another user who can write the folder can neither plant a file for it nor
// read it.

#include <QByteArray>
#include <QString>

namespace kelvo {

// What may stand at the target name already.
enum class ExistingFile {
    Replace,  // a file there is replaced whole (a link or a folder is not)
    Refuse,   // nothing at all: the file is new
};

// Writes data to path; false with a message naming the file in error when it
// cannot be (nothing is left behind then, and what was there is untouched).
// syncToDisk makes the data durable before the rename; an export of many
// files leaves it to the system.
bool WriteOwnerOnlyFile(const QString& path, const QByteArray& data, ExistingFile existing,
                        QString* error, bool syncToDisk = true);

// The message for a file that could not be written for the system error
// errnum: "The disk is full: PATH could not be written.", "No permission to
// write PATH.", else "PATH could not be written: reason".
QString FileWriteErrorText(const QString& path, int errnum);

// Makes the folder and any missing folders above it, each new one owner-only;
// false with a message naming the folder in error when it cannot.
bool MakeOwnerOnlyFolder(const QString& path, QString* error);

// Tests only: the next write of a file fails with the system error errnum
// (0: none), as a full disk or a refused permission would.
void FailNextFileWriteForTesting(int errnum);

}  // namespace kelvo
