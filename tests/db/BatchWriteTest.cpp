// Rows written and changed many to a statement: across full batches and the
// rest, every row lands in the order added with the key read back for it,
// every change reaches its own row only, and nothing is written unflushed.

#include "db/BatchWrite.h"
#include "support/TestDb.h"

namespace kelvo::test {
namespace {

class BatchWriteTest : public DbTest {};

TEST_F(BatchWriteTest, RowsKeepTheOrderAddedAndTheirKeysAcrossBatches) {
    // Keys already used before the batch.
    insertRow(db, "tOwner", {{"strSurname", QStringLiteral("Before 1")}});
    insertRow(db, "tOwner", {{"strSurname", QStringLiteral("Before 2")}});
    constexpr int kRows = 150;  // two full batches of 64 and 22 more
    Transaction tx(db);
    BatchInsert owners(db, QStringLiteral("tOwner"), {"strSurname", "dblCurrent"},
                       BatchInsert::Keys::Collect);
    for (int i = 0; i < kRows; ++i) {
        owners.add({QStringLiteral("Owner %1").arg(i, 3, 10, QLatin1Char('0')), i * 0.25});
    }
    EXPECT_EQ(countRows(db, "tOwner"), 2 + 128) << "only full batches before the flush";
    owners.flush();
    tx.commit();

    ASSERT_EQ(owners.keys().size(), size_t(kRows));
    EXPECT_EQ(countRows(db, "tOwner"), 2 + kRows);
    for (int i = 0; i < kRows; ++i) {
        const qint64 key = owners.keys()[size_t(i)];
        if (i > 0) {
            EXPECT_GT(key, owners.keys()[size_t(i - 1)]);
        }
        Query q(db, "SELECT strSurname, dblCurrent FROM tOwner WHERE OwnerIR = ?", {key});
        q.exec();
        ASSERT_TRUE(q.next()) << "no row for key " << key;
        EXPECT_EQ(q.str(0), QStringLiteral("Owner %1").arg(i, 3, 10, QLatin1Char('0')));
        EXPECT_EQ(q.dbl(1), i * 0.25);
    }
}

TEST_F(BatchWriteTest, EachChangeReachesItsOwnRowOnly) {
    std::vector<qint64> keys;
    for (int i = 0; i < 140; ++i) {
        keys.push_back(insertRow(db, "tOwner",
                                 {{"strSurname", QStringLiteral("Owner %1").arg(i)},
                                  {"dblCurrent", -1.0},
                                  {"lngMonthInvNo", -1}}));
    }
    Transaction tx(db);
    BatchUpdate update(
        db, QStringLiteral("tOwner"), QStringLiteral("OwnerIR"),
        {{"dblCurrent", BatchUpdate::Type::Real}, {"lngMonthInvNo", BatchUpdate::Type::Integer}});
    for (size_t i = 0; i < keys.size(); ++i) {
        if (i % 7 != 3) {  // every seventh owner is left as he was
            update.add(keys[i], {double(i) + 0.1, qint64(i) * 1000000007LL});
        }
    }
    update.flush();
    tx.commit();

    for (size_t i = 0; i < keys.size(); ++i) {
        Query q(db, "SELECT dblCurrent, lngMonthInvNo FROM tOwner WHERE OwnerIR = ?", {keys[i]});
        q.exec();
        ASSERT_TRUE(q.next());
        if (i % 7 == 3) {
            EXPECT_EQ(q.dbl(0), -1.0) << "owner " << i;
            EXPECT_EQ(q.lng(1), -1) << "owner " << i;
        } else {
            EXPECT_EQ(q.dbl(0), double(i) + 0.1) << "owner " << i;
            EXPECT_EQ(q.lng(1), qint64(i) * 1000000007LL) << "owner " << i;
        }
    }
}

// Typed columns: on a server the rows of a statement go as one array per
// column, whose texts need quoting of their own; every value comes back as
// it was added, a null as a null, across more rows than one statement takes.
TEST_F(BatchWriteTest, TypedColumnsKeepEveryValueAndTheOrderAdded) {
    const std::vector<std::pair<QVariant, QVariant>> hard = {
        {QStringLiteral("O'Brien \"Jr\""), 0.1 + 0.2},
        {QStringLiteral("back\\slash {braces}, commas"), -1e-300},
        {QStringLiteral("NULL"), 1.0 / 3.0},
        {QString(), 123456789.125},
        {QStringLiteral(""), QVariant()},
        {QStringLiteral("  spaced  "), -0.5},
        {QStringLiteral("Müller – Çelik ß"), 4503599627370497.0},
    };
    constexpr int kRows = BatchInsert::kServerRows + 5;
    auto row = [&](int i) {
        const auto& [text, number] = hard[size_t(i) % hard.size()];
        return std::pair{text, i < int(hard.size()) ? number : QVariant(i * 0.01)};
    };
    const BatchColumn columns[] = {{"refInvoiceID", BatchType::Integer},
                                   {"strDescription", BatchType::Text},
                                   {"dblDebit", BatchType::Real}};
    Transaction tx(db);
    BatchInsert items(db, QStringLiteral("tInvoiceItem"), columns, BatchInsert::Keys::Collect);
    for (int i = 0; i < kRows; ++i) {
        const auto [text, number] = row(i);
        items.add({qint64(i) * 1000000007LL, text, number});
    }
    items.flush();
    tx.commit();

    ASSERT_EQ(items.keys().size(), size_t(kRows));
    Query q(db, "SELECT InvoiceItemIR, refInvoiceID, strDescription, dblDebit FROM tInvoiceItem "
                "ORDER BY InvoiceItemIR");
    q.exec();
    for (int i = 0; i < kRows; ++i) {
        ASSERT_TRUE(q.next()) << "row " << i;
        const auto [text, number] = row(i);
        EXPECT_EQ(q.lng(0), items.keys()[size_t(i)]) << "row " << i;
        EXPECT_EQ(q.lng(1), qint64(i) * 1000000007LL) << "row " << i;
        const QString textBack = q.value(2).isNull() ? QString() : q.value(2).toString();
        EXPECT_EQ(q.value(2).isNull(), text.toString().isNull()) << "row " << i;
        EXPECT_EQ(textBack, text.toString()) << "row " << i;
        EXPECT_EQ(q.value(3).isNull(), number.isNull()) << "row " << i;
        if (!number.isNull()) {
            EXPECT_EQ(q.dbl(3), number.toDouble()) << "row " << i;
        }
    }
    EXPECT_FALSE(q.next());
}

}  // namespace
}  // namespace kelvo::test
