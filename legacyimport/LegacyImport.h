#pragma once
// The one-time import of horses, owners, partnerships and charge items from
// the dBASE files of the earlier character-mode version ("APHOR100.dbf",
// "APOWN100.dbf", "APPCN100.dbf", "APCHG100.dbf").
//
// Every file found is read and checked whole before the database is touched,
// and everything is written in one transaction: a damaged file or a failure
// part-way imports nothing. The legacy horse and owner numbers that link the
// partnerships are kept in memory for the run only.

#include <QString>
#include <QStringList>
#include <functional>
#include <stdexcept>

namespace kelvo {

class Database;

// Which of the four legacy files a folder's file list holds.
struct LegacyFiles {
    QString folder;
    QString horses;  // the file names as listed (any case); empty when absent
    QString owners;
    QString partnerships;
    QString chargeItems;
    // " Horses ", " Owners ", " Partnerships ", " General Ledger " in the
    // order the file list holds them.
    QString text;
};

// The "*.dbf" files of a folder, sorted by name without regard to case.
QStringList ListDbfFiles(const QString& folder);
// Compares each listed file name, without regard to case, with the four
// legacy names.
LegacyFiles MatchLegacyFiles(const QString& folder, const QStringList& fileNames);

// A failure of the import: the error number and its description.
class LegacyImportError : public std::runtime_error {
  public:
    LegacyImportError(QString number, const QString& description);
    const QString& number() const { return m_number; }
    const QString& description() const { return m_description; }

  private:
    QString m_number;
    QString m_description;
};

struct ShareProblem {
    QString horse;  // the horse's code and name, "00012 Silver Arrow"
    double total = 0;
};

struct BalanceNote {
    QString owner;  // "Smith, John"
    double legacyBalance = 0;
    double bucketTotal = 0;  // what the account opens with
};

// A name longer than its field, cut to the field's size.
struct CutName {
    QString field;  // "Horse name", "Owner surname", "Owner first name"
    QString full;
    QString cut;
};

struct LegacyImportResult {
    int horses = 0;
    int owners = 0;
    int partnerships = 0;
    int partnershipsDropped = 0;  // rows whose horse or owner is not in the import
    int chargeItems = 0;
    int accountNamesAdded = 0;
    int itemsWithoutAccount = 0;  // blank ACCT_NO: filed under NoAccountName()
    int deletedRecordsSkipped = 0;
    // Imported horses whose shares do not add up to 100 %.
    std::vector<ShareProblem> shareProblems;
    // Owners whose legacy balance differed from the sum of their aged balances.
    std::vector<BalanceNote> balanceNotes;
    // Names cut to their field's size, in the order imported.
    std::vector<CutName> cutNames;
};

struct LegacyImportOptions {
    // Import into a yard that already holds owners or horses (they are not
    // matched: every owner and horse of the files is added).
    bool addToExisting = false;
    // Who imported, for the yard's import record.
    QString user;
};

// The yard's import record's kind for this import (tImportLog.strKind).
inline constexpr const char* kLegacyImportKind = "Legacy";

// Whether the yard holds any owner or horse.
bool YardHoldsData(Database& db);
// Whether the yard records a finished import of the old files.
bool LegacyImportDone(Database& db);
// Whether the start offers the import: never once done, nor into a yard
// that holds owners or horses.
bool OfferLegacyImport(Database& db);

// Progress: records done so far of the total.
using ImportProgress = std::function<void(int done, int total)>;

// Imports the files found (nothing unless the horse file is among them).
// Throws LegacyImportError; the database is then as it was.
// Refuses (LegacyImportError) a yard that holds owners or horses unless
// options.addToExisting; records the import in tImportLog in its transaction.
LegacyImportResult ImportLegacyData(Database& db, const LegacyFiles& files,
                                    const ImportProgress& progress = {},
                                    const LegacyImportOptions& options = {});

// What the import did, for the user: counts, then the horses whose shares do
// not add up and the owners whose balance was taken from the aged balances.
QString ImportSummaryText(const LegacyImportResult& result);

// The account name of imported charge items that had no account.
inline QString NoAccountName() {
    return QStringLiteral("No Account");
}

inline QString NoDbfFilesText() {
    return QStringLiteral("No Database files in selected directory!");
}
inline QString ImportFilesQuestion(const QString& text) {
    return QStringLiteral("You can import ") + text +
           QStringLiteral(".  Do you want to continue? ");
}
inline QString ImportErrorText(const LegacyImportError& e) {
    return QStringLiteral("Error: ") + e.number() +
           QStringLiteral(" occured while importing your data - (") + e.description() +
           QStringLiteral(")");
}
inline QString ImportQuitQuestion() {
    return QStringLiteral(
        "You can import the data of an existing DOS version of Kelvo later (the hidden Import "
        "command, Ctrl+Alt+Shift+I) as long as the yard holds no owners or horses.  Do you "
        "want to quit the import now? ");
}
inline QString YardHoldsDataText() {
    return QStringLiteral(
        "This yard already holds owners or horses: importing the old files into it would "
        "add every owner and horse of the files a second time. The old files are imported "
        "into a new, empty yard only. Nothing was imported.");
}
inline QString ImportDialogTitle() {
    return QStringLiteral("Select the directory with old Kelvo data files to import");
}

}  // namespace kelvo
