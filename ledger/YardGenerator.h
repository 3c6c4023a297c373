#pragma once
// A synthetic yard for demonstrations, tests and benchmarks: owners with aged
// opening balances, horses with their arrivals, partnerships totalling 100
// (some shares not charged), VAT and non-VAT charge items, monthly items and
// one month of current ledger rows with the owners' balances moved exactly as
// the ledger engine moves them. The same seed always gives the same yard, on
// every machine.

#include <QDate>
#include <QString>
#include <QtGlobal>

namespace kelvo {

class Database;

enum class YardSize {
    Small,  // 20 owners, 50 horses, about 120 partnerships, 1,000 ledger rows
    Large,  // 2,000 owners, 5,000 horses, about 12,000 partnerships, 100,000 ledger rows
};

struct YardOptions {
    YardSize size = YardSize::Small;
    quint64 seed = 1;
    // The open month the ledger rows are dated in (any day of it).
    QDate month = QDate(2011, 5, 1);
    // Post every ledger row through the ledger engine, one by one, as the
    // windows do. The yard is the same either way; the default writes the rows
    // in bulk and keeps the balances in memory, many times faster.
    bool throughEngine = false;
};

struct YardSummary {
    int owners = 0;
    int horses = 0;
    int partnerships = 0;
    int items = 0;  // charge items added to the price list
    int horseCharges = 0;
    int horseCredits = 0;
    int ownerCharges = 0;
    int ownerCredits = 0;
    int ledgerRows() const { return horseCharges + horseCredits + ownerCharges + ownerCredits; }
};

// True when the data file holds no owners, horses, partnerships and no
// current ledger rows, so a yard can be generated into it.
bool YardIsEmpty(Database& db);

// Writes the yard in one transaction. Adds the company and system rows when
// they are missing (VAT 15, interest 2 per run), the reserved price-list items
// when the list is empty, and a few colours and genders when those lists are
// empty. Throws std::logic_error when the data file is not empty (YardIsEmpty)
// and DbError on a database failure (nothing is then written).
YardSummary GenerateYard(Database& db, const YardOptions& options);

}  // namespace kelvo
