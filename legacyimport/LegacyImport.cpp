/*
 * Imports the old program's four dBASE tables (horses, owners, partnerships and charge items) into
 * the yard's database as one transaction, then builds a text summary of what came in.
 * MatchLegacyFiles picks the known file names out of a folder listing, and ImportLegacyData opens
 * every chosen table through Source before anything is written. It then drives Importer in a fixed
 * order: horses and owners fill the legacy-number maps that partnerships resolve against, and the
 * share check runs last. Read errors and database errors both surface as LegacyImportError, whose
 * text ends with " Nothing was imported.".
 */
#include "legacyimport/LegacyImport.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QHash>
#include <cmath>
#include <optional>

#include "common/SystemFunctions.h"
#include "common/Audit.h"
#include "db/Database.h"
#include "db/Seed.h"
#include "legacyimport/DbfReader.h"
#include "masterdata/Partnerships.h"

namespace kelvo {

namespace {

// These names are compared with the folder's files without regard to case, so "aphor100.DBF"
// matches as well.
constexpr const char* kHorseFile = "APHOR100.dbf";
constexpr const char* kOwnerFile = "APOWN100.dbf";
constexpr const char* kPartnershipFile = "APPCN100.dbf";
constexpr const char* kChargeItemFile = "APCHG100.dbf";

// The classic numbers of a missing column and of a value of the wrong kind.
constexpr int kItemNotFound = 3265;
// Used by badValue for a text that fails the number or date check.
constexpr int kTypeMismatch = 13;

// Appended to every failure description; all files are read and checked before the transaction
// opens, and all writes sit inside it.
const QString& nothingImported() {
    static const QString text = QStringLiteral(" Nothing was imported.");
    return text;
}

// LegacyImportError carries its number as text, so the dBASE or classic number is turned into a
// string here.
LegacyImportError failure(int number, const QString& description) {
    return LegacyImportError(QString::number(number), description + nothingImported());
}

// One legacy table with the fields the import reads, found by name without
// regard to case, and the checked conversions of their values.
class Source {
  public:
    // Each wanted field is looked up once, and the first missing one throws 3265 with the file and
    // field name in capitals. m_index is keyed by the capitalised name, and column() looks names
    // up exactly as given, so every later text(), number(), yes() or date() call must pass a field
    // listed here, in capitals.
    Source(DbfTable table, std::initializer_list<const char*> fields) : m_table(std::move(table)) {
        for (const char* name : fields) {
            const QString field = QString::fromLatin1(name);
            const int index = m_table.fieldIndex(field);
            if (index < 0) {
                throw failure(
                    kItemNotFound,
                    QStringLiteral("%1 has no field %2.").arg(m_table.fileName, field.toUpper()));
            }
            m_index.insert(field.toUpper(), index);
        }
    }

    // Counts only the kept records: the reader has already dropped deleted ones, and their count
    // is in deleted().
    int size() const { return int(m_table.records.size()); }
    int deleted() const { return m_table.deletedRecords; }

    // row indexes the kept records (0 to size()-1), not the file's record number; nothing here
    // checks the range.
    QString text(int row, const char* field) const {
        return m_table.records[size_t(row)][column(field)];
    }

    // A number; blank reads as 0.
    double number(int row, const char* field) const {
        const QString t = text(row, field);
        if (t.isEmpty()) {
            return 0.0;
        }
        // A text such as "12 50" or "1e3" gets no 0 fallback and throws error 13 instead.
        if (const std::optional<double> value = parseNumber(t)) {
            return *value;
        }
        throw badValue(row, field, t, QStringLiteral("is not a number"));
    }

    // True when the value is exactly "Y" (a logical field: true or yes).
    bool yes(int row, const char* field) const {
        const QString t = text(row, field);
        // A logical field takes T or Y in either case, so "t" and "y" count as true as well.
        if (fieldType(field) == 'L') {
            return t.compare(QLatin1String("T"), Qt::CaseInsensitive) == 0 ||
                   t.compare(QLatin1String("Y"), Qt::CaseInsensitive) == 0;
        }
        return t == QLatin1String("Y");
    }

    // A date as "yyyy/mm/dd" (empty when blank): a date field, a "yyyymmdd"
    // text, or a bare year (the year's first day).
    QString date(int row, const char* field) const {
        const QString t = text(row, field);
        // "0" counts as blank, which lets a numeric field holding zero stand for "no date".
        if (t.isEmpty() || t == QLatin1String("0")) {
            return {};
        }
        QDate d;
        // Eight characters are read as yyyyMMdd, so "19980315" becomes 15 March 1998; "19981315"
        // gives an invalid date and throws.
        if (t.size() == 8) {
            d = QDate::fromString(t, QStringLiteral("yyyyMMdd"));
        } else if (t.size() == 4 && fieldType(field) != 'D') {
            d = QDate::fromString(t, QStringLiteral("yyyy"));
        }
        if (!d.isValid()) {
            throw badValue(row, field, t, QStringLiteral("is not a date"));
        }
        return DateText(d);
    }

  private:
    // An unlisted name reads as column 0, because QHash::value returns 0 for a missing key.
    int column(const char* field) const { return m_index.value(QString::fromLatin1(field)); }
    char fieldType(const char* field) const { return m_table.fields[size_t(column(field))].type; }

    // Accepts texts such as "-12.50", "+3", ".5" and "5.", and refuses "1,000", "1e5", "-" and
    // ".". Because of the code-point check, a non-ASCII digit such as an Arabic-Indic one fails
    // even though isDigit() accepts it. The isfinite test refuses a value too large for a double.
    static std::optional<double> parseNumber(const QString& t) {
        // Digits with an optional sign and decimal point, as dBASE writes them.
        int i = 0;
        const int n = int(t.size());
        if (i < n && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+'))) {
            ++i;
        }
        int digits = 0;
        bool point = false;
        for (; i < n; ++i) {
            if (t[i].isDigit() && t[i].unicode() < 0x80) {
                ++digits;
            } else if (t[i] == QLatin1Char('.') && !point) {
                point = true;
            } else {
                return std::nullopt;
            }
        }
        if (digits == 0) {
            return std::nullopt;
        }
        bool ok = false;
        const double value = t.toDouble(&ok);
        if (!ok || !std::isfinite(value)) {
            return std::nullopt;
        }
        return value;
    }

    // The record shown comes from recordNumbers, so it is the 1-based position in the file with
    // deleted records counted. For example, the third kept row after one deleted record reads
    // "record 4".
    LegacyImportError badValue(int row, const char* field, const QString& value,
                               const QString& what) const {
        return failure(kTypeMismatch, QStringLiteral("%1, record %2: %3 holds \"%4\", which %5.")
                                          .arg(m_table.fileName)
                                          .arg(m_table.recordNumbers[size_t(row)])
                                          .arg(QString::fromLatin1(field), value, what));
    }

    DbfTable m_table;
    // Capitalised field name mapped to its column in m_table.fields and in each record.
    QHash<QString, int> m_index;
};

// An empty name means the file was not chosen, so the result is nullopt and the caller skips that
// table. A DbfError keeps its number and gains the nothing-imported suffix; a missing-field
// failure from Source passes through as it is.
std::optional<Source> openSource(const LegacyFiles& files, const QString& name,
                                 std::initializer_list<const char*> fields) {
    if (name.isEmpty()) {
        return std::nullopt;
    }
    try {
        return Source(ReadDbf(QDir(files.folder).filePath(name)), fields);
    } catch (const DbfError& e) {
        throw failure(e.number(), e.message());
    }
}

// The key a legacy horse or owner number links by: the trimmed text, with
// numbers compared by value ("012" and "12" are the same owner).
QString linkKey(const QString& number) {
    // Examples: " 012 " and "12" both give "12", "A12" stays "A12", and a blank number gives "",
    // which the callers never link.
    const QString t = number.trimmed();
    bool ok = false;
    const qint64 n = t.toLongLong(&ok);
    return ok ? QString::number(n) : t;
}

// A statement prepared once and run for each row with positional values.
class PreparedStatement {
  public:
    // run() binds its values to the ? marks in list order on every call, so each list must have as
    // many values as insertSql made marks, in the same order as the columns. The Query is returned
    // so the caller can read lastInsertId().
    PreparedStatement(Database& db, const QString& sql) : m_query(db, sql) {}
    Query& run(std::initializer_list<QVariant> values) {
        int i = 0;
        for (const QVariant& v : values) {
            m_query.raw().bindValue(i++, v);
        }
        return m_query.exec();
    }

  private:
    Query m_query;
};

// For example, insertSql("tX", {"a", "b"}) gives "INSERT INTO tX (a, b) VALUES (?, ?)". The names
// are pasted into the SQL, and the callers pass only literal names.
QString insertSql(const char* table, std::initializer_list<const char*> columns) {
    QStringList names;
    QStringList marks;
    for (const char* c : columns) {
        names << QString::fromLatin1(c);
        marks << QStringLiteral("?");
    }
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(QString::fromLatin1(table), names.join(QStringLiteral(", ")),
             marks.join(QStringLiteral(", ")));
}

// Keeps the state the table methods share: the legacy-number maps, the horse order and the share
// totals. horses() must run before owners(), owners() before partnerships(), and shareProblems()
// after partnerships(). chargeItems() uses none of this state.
class Importer {
  public:
    Importer(Database& db, const ImportProgress& progress, int total)
        : m_db(db), m_progress(progress), m_total(total) {}

    void horses(const Source& src, LegacyImportResult& result) {
        // Genders in key order: the first whose name starts with TYPE's first letter.
        std::vector<std::pair<qint64, QString>> genders;
        Query g(m_db,
                QStringLiteral("SELECT GenderIR, strDescription FROM tGender ORDER BY GenderIR"));
        g.exec();
        while (g.next()) {
            genders.emplace_back(g.lng(0), g.str(1));
        }
        // Key 1 is used only when tGender holds a row with that key, otherwise 0; colour follows
        // the same rule with tColour.
        const qint64 defaultGender = lookUpExists(QStringLiteral("tGender"), 1) ? 1 : 0;
        const qint64 colour = lookUpExists(QStringLiteral("tColour"), 1) ? 1 : 0;

        PreparedStatement insert(m_db, insertSql("tHorse", {"strPassportNumber",
                                                            "strBarcodeNumber",
                                                            "strName",
                                                            "dteDOB",
                                                            "refColourID",
                                                            "refGenderID",
                                                            "strSire",
                                                            "strDam",
                                                            "strDamSire",
                                                            "strStudBookRef",
                                                            "strDistrictFoaling",
                                                            "strPicturePath",
                                                            "strBreeder",
                                                            "strHorseIDPath",
                                                            "strLocation",
                                                            "lngRacesWon",
                                                            "lngMeritRating",
                                                            "strPurchasePrice",
                                                            "strSellingPrice",
                                                            "strInsuredPrice",
                                                            "bStatus",
                                                            "memNotes"}));
        for (int r = 0; r < src.size(); ++r) {
            const QString type = src.text(r, "TYPE");
            // TYPE "Mare" looks for the first gender, in key order, whose description starts with
            // "M" in either case. With no match, or with a blank TYPE, the horse keeps
            // defaultGender.
            qint64 gender = defaultGender;
            if (!type.isEmpty()) {
                for (const auto& [key, description] : genders) {
                    if (description.startsWith(type.left(1), Qt::CaseInsensitive)) {
                        gender = key;
                        break;
                    }
                }
            }
            // Kept to 26 characters; a longer name is cut and listed in result.cutNames.
            const QString name = fit(src.text(r, "NAME"), 26, QStringLiteral("Horse name"),
                                     result);
            const QString zero = QStringLiteral("0");
            // The values follow the column list above one for one. Passport number and the three
            // prices get the text "0", races won and merit rating get 0, and bStatus gets 1.
            // lastInsertId() is the new horse's key.
            const qint64 horseIR = insert
                                       .run({zero,
                                             QString(),
                                             name,
                                             src.date(r, "YOB"),
                                             colour,
                                             gender,
                                             src.text(r, "SIRE"),
                                             src.text(r, "DAM"),
                                             src.text(r, "DAMSIRE"),
                                             QString(),
                                             QString(),
                                             QString(),
                                             src.text(r, "REG_BREED"),
                                             QString(),
                                             src.text(r, "LOCATION"),
                                             0,
                                             0,
                                             zero,
                                             zero,
                                             zero,
                                             1,
                                             src.text(r, "REMARKS")})
                                       .lastInsertId();
            const QString key = linkKey(src.text(r, "H_NO"));
            // With a repeated legacy horse number, the first horse keeps the link; later horses
            // are still inserted, but no partnership can reach them.
            if (!key.isEmpty() && !m_horses.contains(key)) {
                m_horses.insert(key, horseIR);
            }
            // The label is the new key padded by ZeroPad5 plus the name, kept in insert order for
            // the share report.
            m_horseOrder.emplace_back(horseIR, ZeroPad5(horseIR) + QLatin1Char(' ') + name);
            ++result.horses;
            step();
        }
    }

    // Each owner is written with its aged balances, and a legacy BALANCE that differs from their
    // sum is noted in the result.
    void owners(const Source& src, LegacyImportResult& result) {
        PreparedStatement insert(
            m_db,
            insertSql("tOwner", {"strTitle",        "strInitials",       "strFName",
                                 "strSurname",      "strPhone1",         "strPhone2",
                                 "strFax",          "strSalutation",     "strCell",
                                 "strEmail",        "strVATNo",          "lngJockeyClubNumber",
                                 "strPostAddress1", "strPostAddress2",   "strPostAddress3",
                                 "strPostAddress4", "strPostAddress5",   "strPhysAddress1",
                                 "strPhysAddress2", "strPhysAddress3",   "strPhysAddress4",
                                 "strPhysAddress5", "strAccounts",       "strAccountsPhone",
                                 "strAccountsCell", "strAccountsFax",    "strAccountsEmail",
                                 "lngDaysCredit",   "dblOpeningBalance", "dblClosingBalance",
                                 "dblCurrent",      "dblThirty",         "dblSixty",
                                 "dblNinety",       "dblPrevCurrent",    "dblPrevThirty",
                                 "dblPrevSixty",    "dblPrevNinety",     "dblDiscount",
                                 "bChargeInterest", "bChargeVAT",        "bPayPresents",
                                 "bPayStakes",      "memOwnerColours",   "memNotes"}));
        // Stands for the target columns that have no legacy field.
        const QString e;
        for (int r = 0; r < src.size(); ++r) {
            const double current = src.number(r, "CURRENT");
            const double thirty = src.number(r, "THIRTY");
            const double sixty = src.number(r, "SIXTY");
            const double ninety = src.number(r, "NINETY");
            // The account opens with its aged balances; their sum is its balance.
            const double total = current + thirty + sixty + ninety;
            const double legacyBalance = src.number(r, "BALANCE");
            const QString surname =
                fit(src.text(r, "NAME"), 30, QStringLiteral("Owner surname"), result);
            const QString firstName =
                fit(src.text(r, "FIRST_NM"), 20, QStringLiteral("Owner first name"), result);
            // The total goes in as the closing balance. The four aged amounts fill both the
            // current and the previous columns, days of credit is 30, discount is 0, and pay
            // presents and pay stakes are both 1.
            const qint64 ownerIR = insert
                                       .run({src.text(r, "TITLE"),
                                             src.text(r, "INITIAL"),
                                             firstName,
                                             surname,
                                             src.text(r, "TEL"),
                                             src.text(r, "TEL1"),
                                             src.text(r, "FAX"),
                                             e,
                                             e,
                                             e,
                                             e,
                                             0,
                                             src.text(r, "ADDRESS1"),
                                             src.text(r, "ADDRESS2"),
                                             src.text(r, "ADDRESS3"),
                                             src.text(r, "CODE"),
                                             e,
                                             e,
                                             e,
                                             e,
                                             e,
                                             e,
                                             e,
                                             e,
                                             e,
                                             e,
                                             e,
                                             30,
                                             src.number(r, "OPENING"),
                                             total,
                                             current,
                                             thirty,
                                             sixty,
                                             ninety,
                                             current,
                                             thirty,
                                             sixty,
                                             ninety,
                                             0.0,
                                             yesNo(src.yes(r, "INTEREST")),
                                             yesNo(src.yes(r, "GST")),
                                             1,
                                             1,
                                             src.text(r, "COLOURS"),
                                             e})
                                       .lastInsertId();
            // Differences under half a cent are ignored: a BALANCE of 175.004 against 175 gives no
            // note, but 174.99 does.
            if (std::abs(legacyBalance - total) >= 0.005) {
                result.balanceNotes.push_back(
                    {firstName.isEmpty() ? surname : surname + QStringLiteral(", ") + firstName,
                     legacyBalance, total});
            }
            const QString key = linkKey(src.text(r, "O_NO"));
            // As with horses, the first owner with a given legacy number is the one partnerships
            // link to.
            if (!key.isEmpty() && !m_owners.contains(key)) {
                m_owners.insert(key, ownerIR);
            }
            ++result.owners;
            step();
        }
    }

    void partnerships(const Source& src, LegacyImportResult& result) {
        PreparedStatement insert(m_db, insertSql("tHorseOwner", {"refHorseID", "refOwnerID",
                                                                 "dblPercentage", "bCharge"}));
        for (int r = 0; r < src.size(); ++r) {
            // A horse or owner number that no imported row carried reads as 0 here.
            const qint64 horseIR = m_horses.value(linkKey(src.text(r, "H_NO")), 0);
            const qint64 ownerIR = m_owners.value(linkKey(src.text(r, "O_NO")), 0);
            const double percentage = src.number(r, "PERCENT");
            // A row is inserted only when both ends were found; the others are only counted, never
            // written.
            if (horseIR > 0 && ownerIR > 0) {
                insert.run({horseIR, ownerIR, percentage, yesNo(src.yes(r, "CHG"))});
                // Only written shares are summed, so a dropped row does not count toward its
                // horse's 100%.
                m_shareTotals[horseIR] += percentage;
                ++result.partnerships;
            } else {
                ++result.partnershipsDropped;
            }
            // Runs for dropped rows too, so progress still reaches the total.
            step();
        }
    }

    // Every imported horse is checked, in insert order; a horse with no partnership rows is
    // checked with a total of 0.
    void shareProblems(LegacyImportResult& result) const {
        for (const auto& [horseIR, label] : m_horseOrder) {
            const double total = m_shareTotals.value(horseIR, 0.0);
            if (!TotalIsHundred(PlainNumber(total))) {
                result.shareProblems.push_back({label, total});
            }
        }
    }

    void chargeItems(const Source& src, LegacyImportResult& result) {
        // The reserved items and account names come first, as on every new file.
        SeedGeneralLedger(m_db);
        // Among rows with the same description, ORDER BY returns the lowest key first, and only
        // that first row is read.
        Query find(m_db, QStringLiteral("SELECT GLAccountNameIR FROM tGLAccountName "
                                        "WHERE strDescription = ? ORDER BY GLAccountNameIR"));
        PreparedStatement addName(m_db, insertSql("tGLAccountName", {"strDescription"}));
        PreparedStatement insert(
            m_db, insertSql("tGL", {"refGLAccountNameID", "strDescription", "bVATCharge",
                                    "bDiscountable", "bMonthly", "dblAmount", "dblTrial",
                                    "dblTrialTotal", "bOwnerCharge"}));
        // Caches each account name's key by its capitalised text, so "Feed" and "FEED" share the
        // key found for whichever comes first in this run.
        QHash<QString, qint64> names;  // by description in capitals
        for (int r = 0; r < src.size(); ++r) {
            QString account = src.text(r, "ACCT_NO");
            // The price list shows and charges only items with an account name.
            if (account.isEmpty()) {
                // A blank account is replaced by the name NoAccountName() gives, and the item is
                // counted for the summary.
                account = NoAccountName();
                ++result.itemsWithoutAccount;
            }
            qint64 nameIR = 0;
            const QString key = account.toUpper();
            if (names.contains(key)) {
                nameIR = names.value(key);
            } else {
                // The lookup runs only on a cache miss; a name not found is inserted once and
                // counted in accountNamesAdded.
                find.raw().bindValue(0, account);
                find.exec();
                if (find.next()) {
                    nameIR = find.lng(0);
                } else {
                    nameIR = addName.run({account}).lastInsertId();
                    ++result.accountNamesAdded;
                }
                names.insert(key, nameIR);
            }
            // The price comes from AMT (blank reads as 0); the flag and trial columns are written
            // as 0.
            insert.run({nameIR, src.text(r, "DESCR"), 0, 0, 0, src.number(r, "AMT"), 0.0, 0.0, 0});
            ++result.chargeItems;
            step();
        }
    }

  private:
    // The text as its field holds it (cut to the field's size); a cut one
    // is listed for the summary with its full text.
    static QString fit(const QString& text, int size, const QString& field,
                       LegacyImportResult& result) {
        // Text that fits its size is returned unchanged. A 30-character name with size 26 keeps
        // its first 26 characters, trimmed, so the result may be shorter than 26.
        if (text.size() <= size) {
            return text;
        }
        const QString cut = text.left(size).trimmed();
        result.cutNames.push_back({field, text, cut});
        return cut;
    }

    // Derives the key column from the table name: "tGender" becomes "GenderIR". The table name is
    // pasted into the SQL, and the callers pass only literals.
    bool lookUpExists(const QString& table, qint64 key) {
        const QString keyColumn = table.mid(1) + QStringLiteral("IR");
        return scalar(m_db,
                      QStringLiteral("SELECT count(*) FROM %1 WHERE %2 = ?").arg(table, keyColumn),
                      {key})
                   .toInt() > 0;
    }

    // Counts one step per source row, kept or dropped, across all tables, so m_done ends at
    // m_total. No callback is made when progress is empty.
    void step() {
        ++m_done;
        if (m_progress) {
            m_progress(m_done, m_total);
        }
    }

    Database& m_db;
    // Held by reference, so the caller's progress object must outlive the Importer; in
    // ImportLegacyData both live in the same call.
    const ImportProgress& m_progress;
    int m_total = 0;
    int m_done = 0;
    QHash<QString, qint64> m_horses;  // legacy horse number -> new key
    QHash<QString, qint64> m_owners;  // legacy owner number -> new key
    // Pairs of the new horse key and its label, in insert order.
    std::vector<std::pair<qint64, QString>> m_horseOrder;
    // Sum of the written partnership percentages per new horse key.
    QHash<qint64, double> m_shareTotals;
};

// Rounds to two decimals, so 174.996 becomes "175.00", before FormatAmountText lays it out.
QString amount(double value) {
    return FormatAmountText(QString::number(value, 'f', 2));
}

}  // namespace

// The description also becomes what(), so a handler that reads only std::exception still sees the
// text.
LegacyImportError::LegacyImportError(QString number, const QString& description)
    : std::runtime_error(description.toStdString()),
      m_number(std::move(number)),
      m_description(description) {}

QStringList ListDbfFiles(const QString& folder) {
    QDir dir(folder);
    // Devices, pipes and sockets are listed too, so that one named as an old
    // file is refused by name rather than passed over.
    return dir.entryList(QStringList{QStringLiteral("*.dbf")}, QDir::Files | QDir::System,
                         QDir::Name | QDir::IgnoreCase);
}

// Each listed file is compared with the four known names without regard to case, and only the
// first match fills its slot. text gathers the labels in listing order: for {"aphor100.DBF",
// "APOWN100.dbf"} it becomes " Horses  Owners ". Files with other names are ignored.
LegacyFiles MatchLegacyFiles(const QString& folder, const QStringList& fileNames) {
    LegacyFiles files;
    files.folder = folder;
    struct Legacy {
        const char* name;
        QString LegacyFiles::*slot;
        const char* text;
    };
    static const Legacy legacy[] = {
        {kHorseFile, &LegacyFiles::horses, " Horses "},
        {kOwnerFile, &LegacyFiles::owners, " Owners "},
        {kPartnershipFile, &LegacyFiles::partnerships, " Partnerships "},
        {kChargeItemFile, &LegacyFiles::chargeItems, " General Ledger "},
    };
    for (const QString& file : fileNames) {
        for (const Legacy& l : legacy) {
            if (file.compare(QLatin1String(l.name), Qt::CaseInsensitive) == 0 &&
                (files.*l.slot).isEmpty()) {
                files.*l.slot = file;
                files.text += QLatin1String(l.text);
            }
        }
    }
    return files;
}

// True when tOwner or tHorse holds at least one row.
bool YardHoldsData(Database& db) {
    return scalar(db, QStringLiteral("SELECT (SELECT count(*) FROM tOwner) + (SELECT count(*) "
                                     "FROM tHorse)"))
               .toLongLong() > 0;
}

// True once any tImportLog row has the legacy import kind, whatever the counts in it.
bool LegacyImportDone(Database& db) {
    return scalar(db, QStringLiteral("SELECT count(*) FROM tImportLog WHERE strKind = ?"),
                  {QString::fromLatin1(kLegacyImportKind)})
               .toLongLong() > 0;
}

// The import is offered only to a yard that has never imported and holds no owners or horses.
bool OfferLegacyImport(Database& db) {
    return !LegacyImportDone(db) && !YardHoldsData(db);
}

// Without a horse file nothing is read or written, and an empty result comes back.
LegacyImportResult ImportLegacyData(Database& db, const LegacyFiles& files,
                                    const ImportProgress& progress,
                                    const LegacyImportOptions& options) {
    LegacyImportResult result;
    if (files.horses.isEmpty()) {
        return result;
    }
    // Into a yard that holds owners or horses, the same owners and horses
    // would come in a second time: only when asked for outright.
    try {
        // A DbError from the count query becomes a LegacyImportError with its native code, or "0"
        // when there is none.
        if (!options.addToExisting && YardHoldsData(db)) {
            throw LegacyImportError(QStringLiteral("0"), YardHoldsDataText());
        }
    } catch (const DbError& e) {
        throw LegacyImportError(e.nativeCode().isEmpty() ? QStringLiteral("0") : e.nativeCode(),
                                e.description() + nothingImported());
    }
    // Read and check every file before anything is written.
    const std::optional<Source> horses =
        openSource(files, files.horses,
                   {"H_NO", "NAME", "YOB", "TYPE", "SIRE", "DAM", "DAMSIRE", "REG_BREED",
                    "LOCATION", "REMARKS"});
    // Any read, format or missing-field error in these four calls throws before the transaction
    // starts.
    const std::optional<Source> owners = openSource(
        files, files.owners,
        {"O_NO",    "TITLE",    "INITIAL",  "FIRST_NM", "NAME",     "TEL",     "TEL1",
         "FAX",     "ADDRESS1", "ADDRESS2", "ADDRESS3", "CODE",     "OPENING", "BALANCE",
         "CURRENT", "THIRTY",   "SIXTY",    "NINETY",   "INTEREST", "GST",     "COLOURS"});
    const std::optional<Source> partnerships =
        openSource(files, files.partnerships, {"H_NO", "O_NO", "PERCENT", "CHG"});
    const std::optional<Source> chargeItems =
        openSource(files, files.chargeItems, {"ACCT_NO", "DESCR", "AMT"});

    // The total counts kept rows only, the same rows step() will count, so the progress ends
    // exactly at total.
    int total = 0;
    for (const std::optional<Source>* s : {&horses, &owners, &partnerships, &chargeItems}) {
        if (s->has_value()) {
            total += (*s)->size();
            result.deletedRecordsSkipped += (*s)->deleted();
        }
    }
    try {
        // Everything below, including the log row and the audit entry, is committed together by
        // tx.commit().
        Transaction tx(db);
        Importer importer(db, progress, total);
        // horses always holds a value here, because files.horses is not empty, so openSource
        // either returned a Source or threw.
        importer.horses(*horses, result);
        if (owners) {
            importer.owners(*owners, result);
        }
        // Without the owner file every partnership lacks its owner and is dropped.
        if (partnerships) {
            importer.partnerships(*partnerships, result);
        }
        if (chargeItems) {
            importer.chargeItems(*chargeItems, result);
        }
        // Must follow partnerships, whose writes fill m_shareTotals.
        importer.shareProblems(result);
        // The record of the import, with the rows it wrote: the start offers
        // it no more.
        insertRow(db, QStringLiteral("tImportLog"),
                  {{QStringLiteral("strKind"), QString::fromLatin1(kLegacyImportKind)},
                   {QStringLiteral("strSource"), QDir::toNativeSeparators(files.folder).left(255)},
                   {QStringLiteral("strUser"), options.user.left(15)},
                   {QStringLiteral("dteStamp"),
                    QDateTime::currentDateTime().toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"))},
                   {QStringLiteral("lngOwners"), result.owners},
                   {QStringLiteral("lngHorses"), result.horses},
                   {QStringLiteral("lngPartnerships"), result.partnerships},
                   {QStringLiteral("lngItems"), result.chargeItems}});
        AuditEntry audited;
        audited.kind = QLatin1String(audit::kImport);
        audited.table = QStringLiteral("tImportLog");
        audited.after = QStringLiteral("Owners %1; Horses %2; Partnerships %3; Items %4")
                            .arg(result.owners)
                            .arg(result.horses)
                            .arg(result.partnerships)
                            .arg(result.chargeItems);
        audited.description = QDir::toNativeSeparators(files.folder).left(255);
        WriteAudit(db, audited);
        // The commit comes only after every table, the share check, the log row and the audit
        // entry have succeeded.
        tx.commit();
    } catch (const DbError& e) {
        throw LegacyImportError(e.nativeCode().isEmpty() ? QStringLiteral("0") : e.nativeCode(),
                                e.description() + nothingImported());
    }
    return result;
}

// Always starts with the counts line; each later section appears only when it has something to
// report and is preceded by a blank line.
QString ImportSummaryText(const LegacyImportResult& r) {
    QStringList lines;
    lines << QStringLiteral("Imported: horses %1, owners %2, partnerships %3, charge items %4.")
                 .arg(r.horses)
                 .arg(r.owners)
                 .arg(r.partnerships)
                 .arg(r.chargeItems);
    if (r.partnershipsDropped > 0) {
        lines << QStringLiteral(
                     "Partnerships left out because their horse or owner is not in "
                     "the old files: %1.")
                     .arg(r.partnershipsDropped);
    }
    if (r.itemsWithoutAccount > 0) {
        lines << QStringLiteral(
                     "Charge items without an account in the old files, now under "
                     "the account name \"%1\": %2.")
                     .arg(NoAccountName())
                     .arg(r.itemsWithoutAccount);
    }
    if (!r.shareProblems.empty()) {
        lines << QString()
              << QStringLiteral(
                     "The shares of these horses do not add up to 100% (correct them "
                     "in the horse's partnerships):");
        for (const ShareProblem& p : r.shareProblems) {
            // Each line shows the horse's label and its PlainNumber total followed by "%".
            lines << QStringLiteral("  %1: %2%").arg(p.horse, PlainNumber(p.total));
        }
    }
    if (!r.cutNames.empty()) {
        lines << QString()
              << QStringLiteral(
                     "These names were longer than their field and were cut to its size "
                     "(correct them where needed):");
        for (const CutName& c : r.cutNames) {
            lines << QStringLiteral("  %1: \"%2\" became \"%3\"").arg(c.field, c.full, c.cut);
        }
    }
    if (!r.balanceNotes.empty()) {
        lines << QString()
              << QStringLiteral(
                     "The balance of these owners did not equal the sum of their aged "
                     "balances; the account opens with the sum:");
        for (const BalanceNote& n : r.balanceNotes) {
            lines << QStringLiteral("  %1: old balance %2, opens with %3")
                         .arg(n.owner, amount(n.legacyBalance), amount(n.bucketTotal));
        }
    }
    // The lines are joined with CR LF.
    return lines.join(QStringLiteral("\r\n"));
}

}  // namespace kelvo
