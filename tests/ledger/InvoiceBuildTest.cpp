// Building the owners' invoices from the open month, invoice numbers, and
// the pro-rata reduction of horse rows with the owners' balances following.

#include <QRegularExpression>
#include <QVariant>
#include <functional>

#include "ledger/Invoices.h"
#include "ledger/LedgerFixture.h"

namespace kelvo::test {
namespace {

// One invoice item as read back. debit and credit stay QVariant so that a null column can be told
// apart from 0, and mark holds the VAT indicator, which is * on VAT-bearing lines.
struct Line {
    QString horse;
    QString description;
    QVariant debit;
    QVariant credit;
    QString mark;
};

// Every test starts with the rates set to 15, so VAT is 15% of the marked amounts, for example 500
// gives 75.
class InvoiceBuildTest : public LedgerFixture {
  protected:
    void SetUp() override {
        LedgerFixture::SetUp();
        setRates(15);
    }

    // Reads the items of the owner's invoice in the order they were inserted. The table name is
    // spliced in both as the header and as the header plus Item, so one query serves both
    // tmpInvoice/tmpInvoiceItem and tInvoice/tInvoiceItem.
    std::vector<Line> lines(qint64 owner, const QString& table = QStringLiteral("tmpInvoice")) {
        Query q(db,
                QStringLiteral("SELECT l.strHorseName, l.strDescription, l.dblDebit, l.dblCredit, "
                               "l.strVatIndicator FROM %1Item l INNER JOIN %1 i "
                               "ON l.refInvoiceID = i.InvoiceIR WHERE i.refOwnerID = ? "
                               "ORDER BY l.InvoiceItemIR")
                    .arg(table),
                {owner});
        q.exec();
        std::vector<Line> out;
        while (q.next()) {
            out.push_back({q.str(0), q.str(1), q.value(2), q.value(3), q.str(4)});
        }
        return out;
    }

    // Reads one header column of the owner's scratch invoice. The column name goes into the SQL
    // text, so it must only be given fixed names.
    QVariant invoiceValue(qint64 owner, const QString& column) {
        return scalar(db,
                      QStringLiteral("SELECT %1 FROM tmpInvoice WHERE refOwnerID = ?").arg(column),
                      {owner});
    }

    // The counter from which the builder hands out invoice numbers and to which it gives them
    // back.
    qint64 nextNumber() {
        return scalar(db, QStringLiteral("SELECT lngNextInvoiceNo FROM tSystem")).toLongLong();
    }

    // Surnames decide the order in which owners are numbered, so tests rename owners to fix that
    // order.
    void rename(qint64 owner, const QString& surname) {
        execSql(db, QStringLiteral("UPDATE tOwner SET strSurname = ? WHERE OwnerIR = ?"),
                {surname, owner});
    }

    void nameHorse(qint64 horse, const QString& name) {
        execSql(db, QStringLiteral("UPDATE tHorse SET strName = ? WHERE HorseIR = ?"),
                {name, horse});
    }
};

TEST_F(InvoiceBuildTest, OwnerWithTwoHorsesVatReceiptAndAgedBalancesGetsEveryLine) {
    // The owner pays VAT and has 100, 50 and 20 in thirty, sixty and ninety. BAY LADY's 1000 at
    // 50% gives 500 + VAT 75, GREY DAWN's 400 at 25% gives 100, then vet fees 200 + VAT 30, stamps
    // 10 and a receipt of 150.
    const qint64 owner = addOwner(true, {0, 100, 50, 20});
    const qint64 bay = addHorse();
    nameHorse(bay, QStringLiteral("Bay Lady"));
    const qint64 grey = addHorse();
    nameHorse(grey, QStringLiteral("Grey Dawn"));
    addPartner(bay, owner, 50);
    addPartner(grey, owner, 25);
    PostHorseCharge(db, horseEntry(bay, 1000, true));   // 500 + VAT 75
    PostHorseCharge(db, horseEntry(grey, 400, false));  // 100
    OwnerEntry vetFee = ownerEntry(owner, 200, Bucket::Current, true);
    vetFee.accountNameId = 4;
    vetFee.description = QStringLiteral("Vet fees");
    PostOwnerCharge(db, vetFee);  // 200 + VAT 30
    OwnerEntry stamps = ownerEntry(owner, 10);
    stamps.accountNameId = 4;
    stamps.description = QStringLiteral("Stamps");
    PostOwnerCharge(db, stamps);
    PostOwnerCredit(db, ownerEntry(owner, 150, Bucket::Ninety));  // receipt
    // The closing balance is taken after posting but before building, and the build must agree
    // with it, so building leaves the closing balance where posting put it.
    const double postedClosing = balances(owner).closing;

    const InvoiceBuildResult r = BuildInvoiceScratch(db, {owner}, QStringLiteral("2011/05/31"));
    EXPECT_EQ(r.invoices, 1);

    const std::vector<Line> got = lines(owner);
    // There are four owner lines (vet fees, its VAT, stamps, payment), three for BAY LADY (share,
    // VAT, total) and two for GREY DAWN, which has no VAT line.
    ASSERT_EQ(got.size(), 9u);
    // Owner lines in date order (charges before the credit of the same day).
    EXPECT_EQ(got[0].description, QStringLiteral("Vet fees"));
    EXPECT_DOUBLE_EQ(got[0].debit.toDouble(), 200);
    EXPECT_EQ(got[0].mark, QStringLiteral("*"));
    EXPECT_EQ(got[1].description, QStringLiteral("VAT"));
    EXPECT_DOUBLE_EQ(got[1].debit.toDouble(), 30);
    // A VAT owner line carries the running sum of the charge and its VAT in the credit column, 200
    // + 30 = 230.
    EXPECT_DOUBLE_EQ(got[1].credit.toDouble(), 230);
    EXPECT_EQ(got[2].description, QStringLiteral("Stamps"));
    // An owner charge without VAT shows its amount in the credit column and leaves the debit null.
    EXPECT_DOUBLE_EQ(got[2].credit.toDouble(), 10);
    EXPECT_TRUE(got[2].debit.isNull());
    EXPECT_EQ(got[3].description, QStringLiteral("Payment - Thank You"));
    EXPECT_DOUBLE_EQ(got[3].credit.toDouble(), -150);
    // Horse blocks: share, VAT on the marked items, total.
    EXPECT_EQ(got[4].horse, QStringLiteral("50%   BAY LADY"));
    EXPECT_DOUBLE_EQ(got[4].debit.toDouble(), 500);
    EXPECT_EQ(got[4].mark, QStringLiteral("*"));
    EXPECT_EQ(got[5].description, QStringLiteral("VAT on items marked *"));
    EXPECT_DOUBLE_EQ(got[5].debit.toDouble(), 75);
    EXPECT_EQ(got[6].description, QStringLiteral("Total for BAY LADY  50%"));
    EXPECT_DOUBLE_EQ(got[6].credit.toDouble(), 575);
    EXPECT_EQ(got[7].horse, QStringLiteral("25%   GREY DAWN"));
    EXPECT_DOUBLE_EQ(got[7].debit.toDouble(), 100);
    EXPECT_TRUE(got[7].mark.isEmpty());
    EXPECT_EQ(got[8].description, QStringLiteral("Total for GREY DAWN  25%"));
    EXPECT_DOUBLE_EQ(got[8].credit.toDouble(), 100);

    // Worked totals: VAT-able excluding VAT 500 + 200 = 700, VAT 75 + 30 = 105, non-VAT 100 + 10 =
    // 110, giving a total of 700 + 105 + 110 = 915.
    EXPECT_DOUBLE_EQ(invoiceValue(owner, QStringLiteral("dblVExcl")).toDouble(), 700);
    EXPECT_DOUBLE_EQ(invoiceValue(owner, QStringLiteral("dblVVat")).toDouble(), 105);
    EXPECT_DOUBLE_EQ(invoiceValue(owner, QStringLiteral("dblVAT")).toDouble(), 105);
    EXPECT_DOUBLE_EQ(invoiceValue(owner, QStringLiteral("dblNV")).toDouble(), 110);
    EXPECT_DOUBLE_EQ(invoiceValue(owner, QStringLiteral("dblTotal")).toDouble(), 915);
    // Receipt of 150 against ninety 20, sixty 50, thirty 100: settled ages.
    // Previous 170 + charges 915 - receipt 150 = 935.
    EXPECT_BALANCES(balances(owner), 915, 20, 0, 0, 935);
    EXPECT_NEAR(invoiceValue(owner, QStringLiteral("dblClosingBalance")).toDouble(), 935, 1e-9);
    EXPECT_NEAR(postedClosing, 935, 1e-9);
}

// Lines follow the rows' dates, whatever order they were posted in; on one
// day charges come before credits, and rows of one kind in the order posted.
TEST_F(InvoiceBuildTest, LinesFollowTheDatesNotThePostingOrder) {
    const qint64 owner = addOwner(false);
    const qint64 horse = addHorse();
    nameHorse(horse, QStringLiteral("Late Post"));
    addPartner(horse, owner, 100);
    struct Row {
        bool horseRow;
        bool credit;
        const char* date;
        const char* description;
    };
    // The rows are posted out of date order, with the 30 April owner row last and horse charges
    // and credits of 10 sharing days. The owner pays no VAT, so no VAT lines come between them.
    const Row posted[] = {
        {false, true, "2011/05/20", "owner credit 20"},
        {false, false, "2011/05/20", "owner 20 a"},
        {false, false, "2011/05/03", "owner 03"},
        {false, false, "2011/05/20", "owner 20 b"},
        {false, false, "2011/04/30", "owner 30 April"},
        {true, true, "2011/05/09", "horse credit 09"},
        {true, false, "2011/05/31", "horse 31"},
        {true, false, "2011/05/09", "horse 09"},
        {true, false, "2011/05/01", "horse 01"},
        {true, true, "2011/05/01", "horse credit 01"},
    };
    for (const Row& r : posted) {
        if (r.horseRow) {
            HorseEntry e = horseEntry(horse, 10);
            e.date = QLatin1String(r.date);
            e.description = QLatin1String(r.description);
            if (r.credit) {
                PostHorseCredit(db, e);
            } else {
                PostHorseCharge(db, e);
            }
        } else {
            OwnerEntry e = ownerEntry(owner, 10);
            e.accountNameId = 4;
            e.date = QLatin1String(r.date);
            e.description = QLatin1String(r.description);
            if (r.credit) {
                PostOwnerCredit(db, e);
            } else {
                PostOwnerCharge(db, e);
            }
        }
    }
    BuildInvoiceScratch(db, {owner}, QStringLiteral("2011/05/31"));
    QStringList got;
    for (const Line& l : lines(owner)) {
        got << l.description;
    }
    // Inside the horse block the lines sort the same way, and the block's total closes the list.
    EXPECT_EQ(got, (QStringList{"owner 30 April", "owner 03", "owner 20 a", "owner 20 b",
                                "owner credit 20", "horse 01", "horse credit 01", "horse 09",
                                "horse credit 09", "horse 31", "Total for LATE POST  100%"}));
}

TEST_F(InvoiceBuildTest, EmptyOwnerGetsNoInvoiceAndTheNextOwnerHisNumber) {
    const qint64 empty = addOwner(true);
    rename(empty, QStringLiteral("Aardvark"));
    const qint64 busy = addOwner(false);
    rename(busy, QStringLiteral("Zulu"));
    PostOwnerCharge(db, ownerEntry(busy, 40));
    const qint64 first = nextNumber();

    // The owners are passed busy first, yet numbering follows surnames, not the list order;
    // released counts the number that was given back.
    const InvoiceBuildResult r =
        BuildInvoiceScratch(db, {busy, empty}, QStringLiteral("2011/05/31"));
    EXPECT_EQ(r.invoices, 1);
    EXPECT_EQ(r.released, 1);
    EXPECT_EQ(countRows(db, QStringLiteral("tmpInvoice")), 1);
    // Aardvark was numbered first by surname, gave the number back and holds none.
    EXPECT_EQ(
        scalar(db, QStringLiteral("SELECT lngMonthInvNo FROM tOwner WHERE OwnerIR = ?"), {empty})
            .toLongLong(),
        0);
    EXPECT_EQ(invoiceValue(busy, QStringLiteral("lngInvoiceNo")).toLongLong(), first);
    EXPECT_EQ(nextNumber(), first + 1);
}

// The first build gives the owner held and moves the counter to held + 1; the second gives other
// held + 1 and the counter held + 2. The owner's rebuild then makes no invoice, and because held
// is not the newest number it is not given back, so the counter stays at held + 2.
TEST_F(InvoiceBuildTest, NumberThatIsNotTheLastStaysUsed) {
    const qint64 owner = addOwner(false);
    PostOwnerCharge(db, ownerEntry(owner, 40));
    BuildInvoiceScratch(db, {owner}, QStringLiteral("2011/05/31"));
    const qint64 held = invoiceValue(owner, QStringLiteral("lngInvoiceNo")).toLongLong();
    const qint64 other = addOwner(false);
    PostOwnerCharge(db, ownerEntry(other, 1));
    BuildInvoiceScratch(db, {other}, QStringLiteral("2011/05/31"));
    // The first owner's only row goes: his invoice is empty, his number not the last.
    execSql(db, QStringLiteral("DELETE FROM tGLOwnerCharge WHERE refOwnerID = ?"), {owner});
    // His balances are zeroed as well, so no aged amount can keep an invoice alive.
    execSql(db,
            QStringLiteral("UPDATE tOwner SET dblCurrent = 0, dblClosingBalance = 0 "
                           "WHERE OwnerIR = ?"),
            {owner});
    BuildInvoiceScratch(db, {owner}, QStringLiteral("2011/05/31"));
    EXPECT_EQ(countRows(db, QStringLiteral("tmpInvoice")), 0);
    EXPECT_EQ(nextNumber(), held + 2);
}

// Here the empty owner sorts last, so his number first + 1 is the newest issued. Giving it back
// lowers the counter, and the next owner built receives first + 1.
TEST_F(InvoiceBuildTest, EmptyOwnerNumberedLastIsGivenBack) {
    const qint64 busy = addOwner(false);
    rename(busy, QStringLiteral("Abbot"));
    const qint64 empty = addOwner(true);
    rename(empty, QStringLiteral("Zulu"));
    PostOwnerCharge(db, ownerEntry(busy, 40));
    const qint64 first = nextNumber();
    BuildInvoiceScratch(db, {busy, empty}, QStringLiteral("2011/05/31"));
    EXPECT_EQ(invoiceValue(busy, QStringLiteral("lngInvoiceNo")).toLongLong(), first);
    EXPECT_EQ(nextNumber(), first + 1);
    const qint64 later = addOwner(false);
    PostOwnerCharge(db, ownerEntry(later, 5));
    BuildInvoiceScratch(db, {later}, QStringLiteral("2011/05/31"));
    EXPECT_EQ(invoiceValue(later, QStringLiteral("lngInvoiceNo")).toLongLong(), first + 1);
}

// Two builds with the owners passed in opposite orders must leave identical snapshots, so a build
// replaces the scratch tables, the owners' ages and the numbers rather than adding to them.
TEST_F(InvoiceBuildTest, RaisingTwiceGivesTheSameTablesBalancesAndNumbers) {
    const qint64 a = addOwner(true, {10, 20, 0, 0});
    const qint64 b = addOwner(false, {0, 0, 0, 35});
    const qint64 horse = addHorse();
    addPartner(horse, a, 33.33);
    addPartner(horse, b, 66.67);
    PostHorseCharge(db, horseEntry(horse, 123.45, true));
    PostOwnerCredit(db, ownerEntry(b, 50));

    // The snapshot holds every invoice header joined to its items, every owner's ages, closing
    // balance and held number at 17 significant digits so that any floating drift shows, and
    // finally the counter.
    auto snapshot = [&] {
        QStringList out;
        Query q(db, QStringLiteral("SELECT i.lngInvoiceNo, i.refOwnerID, i.dblTotal, "
                                   "i.dblClosingBalance, l.strHorseName, l.strDescription, "
                                   "l.dblDebit, l.dblCredit FROM tmpInvoice i LEFT JOIN "
                                   "tmpInvoiceItem l ON l.refInvoiceID = i.InvoiceIR "
                                   "ORDER BY i.InvoiceIR, l.InvoiceItemIR"));
        q.exec();
        while (q.next()) {
            QStringList row;
            for (int i = 0; i < 8; ++i) {
                row << q.value(i).toString();
            }
            out << row.join(QLatin1Char('|'));
        }
        Query o(db,
                QStringLiteral("SELECT dblCurrent, dblThirty, dblSixty, dblNinety, "
                               "dblClosingBalance, lngMonthInvNo FROM tOwner ORDER BY OwnerIR"));
        o.exec();
        while (o.next()) {
            out << QStringLiteral("%1|%2|%3|%4|%5|%6")
                       .arg(o.dbl(0), 0, 'g', 17)
                       .arg(o.dbl(1), 0, 'g', 17)
                       .arg(o.dbl(2), 0, 'g', 17)
                       .arg(o.dbl(3), 0, 'g', 17)
                       .arg(o.dbl(4), 0, 'g', 17)
                       .arg(o.lng(5));
        }
        out << QString::number(nextNumber());
        return out;
    };
    BuildInvoiceScratch(db, {a, b}, QStringLiteral("2011/05/31"));
    const QStringList once = snapshot();
    BuildInvoiceScratch(db, {b, a}, QStringLiteral("2011/05/31"));
    EXPECT_EQ(snapshot(), once);
    // A later build for one owner keeps his number.
    BuildInvoiceScratch(db, {b}, QStringLiteral("2011/05/31"));
    EXPECT_EQ(countRows(db, QStringLiteral("tmpInvoice")), 1);
    // once ends with the counter, and before that comes b's row, the last owner by OwnerIR, whose
    // final field is lngMonthInvNo. So b's rebuilt invoice reuses the number he already holds, and
    // it is the only invoice left in the scratch table.
    EXPECT_EQ(invoiceValue(b, QStringLiteral("lngInvoiceNo")).toString(),
              once[once.size() - 2].split('|').last());
}

// Cases of one owner's invoice: lines expected (horse | description | debit |
// credit | mark) and the four ages.
TEST_F(InvoiceBuildTest, CasesOfOneOwner) {
    // Each case creates its own owner and returns his id. lines holds the expected items as
    // horse|description|debit|credit|mark, ages the four balances after the build, and vvat and nv
    // the expected VAT-able and non-VAT header totals.
    struct Case {
        const char* name;
        std::function<qint64()> setUp;
        QStringList lines;
        AgedBalances ages;
        double vvat;
        double nv;
    };
    // A null amount is shown as - and any other amount to two decimals, so a null column differs
    // from 0.00 in the expected strings.
    auto text = [](const QVariant& v) {
        return v.isNull() ? QStringLiteral("-") : QString::number(v.toDouble(), 'f', 2);
    };
    const std::vector<Case> cases = {
        {"owner not charged VAT: no marks, no VAT lines",
         [this] {
             // For an owner without VAT, the horse row's VAT flag gives neither a mark nor a VAT
             // line, and the whole 50 + 200 = 250 counts as non-VAT.
             const qint64 o = addOwner(false);
             const qint64 h = addHorse();
             addPartner(h, o, 50);
             PostHorseCharge(db, horseEntry(h, 100, true));
             PostOwnerCharge(db, ownerEntry(o, 200, Bucket::Current, true));
             return o;
         },
         {" |Payment - Thank You|-|200.00|", "50%   HORSE 1|Livery|50.00|-|",
          "50%   HORSE 1|Total for HORSE 1  50%|-|50.00|"},
         {250, 0, 0, 0},
         0,
         250},
        {"partnership not charged: lines at zero, total zero",
         [this] {
             // A partnership flagged as not charged still lists the horse's lines, but at 0.00,
             // and adds nothing to the ages.
             const qint64 o = addOwner(true);
             const qint64 h = addHorse();
             addPartner(h, o, 40, false);
             PostHorseCharge(db, horseEntry(h, 100, true));
             return o;
         },
         {"40%   HORSE 1|Livery|0.00|-|", "40%   HORSE 1|Total for HORSE 1  40%|-|0.00|"},
         {0, 0, 0, 0},
         0,
         0},
        {"balance in credit ends as a negative current",
         [this] {
             // Ages of 30 + 20 = 50 against a receipt of 100 leave 50 over, which is carried as
             // current −50 with the other ages cleared.
             const qint64 o = addOwner(false, {0, 30, 0, 20});
             PostOwnerCredit(db, ownerEntry(o, 100, Bucket::Ninety));
             return o;
         },
         {" |Payment - Thank You|-|-100.00|"},
         {-50, 0, 0, 0},
         0,
         0},
        {"negligible previous ages count as nothing",
         [this] {
             // Both previous ages are less than a cent in size, so they count as zero, and with no
             // lines either no invoice is written.
             return addOwner(false, {0.004, -0.009, 0, 0});
         },
         {},
         {0, 0, 0, 0},
         0,
         0},
        {"balance without transactions keeps an invoice without lines",
         [this] {
             // Sixty holds 75 and nothing was posted, yet an invoice is still written without
             // lines, and the 75 stays in sixty.
             return addOwner(false, {0, 0, 75, 0});
         },
         {},
         {0, 0, 75, 0},
         0,
         0},
        {"VAT-bearing charge and credit of a horse cancel",
         [this] {
             // A VAT charge and an equal VAT credit: the credit shows as a negative debit with its
             // mark, the VAT nets to zero so no VAT line appears, and the total is 0.00.
             const qint64 o = addOwner(true);
             const qint64 h = addHorse();
             addPartner(h, o, 50);
             PostHorseCharge(db, horseEntry(h, 100, true));
             PostHorseCredit(db, horseEntry(h, 100, true));
             return o;
         },
         {"50%   HORSE 1|Livery|50.00|-|*", "50%   HORSE 1|Livery|-50.00|-|*",
          "50%   HORSE 1|Total for HORSE 1  50%|-|0.00|"},
         {0, 0, 0, 0},
         0,
         0},
        {"two shares of one owner in one horse",
         [this] {
             // Shares of 30% and 20% held by one owner merge into one 50% block, so 10 × 50% = 5.
             const qint64 o = addOwner(false);
             const qint64 h = addHorse();
             addPartner(h, o, 30);
             addPartner(h, o, 20);
             PostHorseCharge(db, horseEntry(h, 10, false));
             return o;
         },
         // One share: the two lines' percentages added.
         {"50%   HORSE 1|Livery|5.00|-|", "50%   HORSE 1|Total for HORSE 1  50%|-|5.00|"},
         {5, 0, 0, 0},
         0,
         5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh database, so the ids, balances and counter of one case cannot
        // reach the next.
        TearDown();
        SetUp();
        const qint64 owner = c.setUp();
        BuildInvoiceScratch(db, {owner}, QStringLiteral("2011/05/31"));
        QStringList got;
        static const QRegularExpression horseNumber(QStringLiteral("HORSE \\d+"));
        for (const Line& l : lines(owner)) {
            // The fixture numbers horses across the cases: every case has one.
            got << QStringList{l.horse, l.description, text(l.debit), text(l.credit), l.mark}
                       .join(QLatin1Char('|'))
                       .replace(horseNumber, QStringLiteral("HORSE 1"));
        }
        EXPECT_EQ(got, c.lines);
        const AgedBalances& a = c.ages;
        EXPECT_BALANCES(balances(owner), a.current, a.thirty, a.sixty, a.ninety, a.total());
        // No lines and zero ages mean no invoice row; otherwise there is exactly one, whose
        // VAT-able and non-VAT totals are checked.
        if (c.lines.isEmpty() && a.total() == 0) {
            EXPECT_EQ(countRows(db, QStringLiteral("tmpInvoice")), 0);
        } else {
            EXPECT_EQ(countRows(db, QStringLiteral("tmpInvoice")), 1);
            EXPECT_NEAR(invoiceValue(owner, QStringLiteral("dblVVat")).toDouble(), c.vvat, 1e-9);
            EXPECT_NEAR(invoiceValue(owner, QStringLiteral("dblNV")).toDouble(), c.nv, 1e-9);
        }
    }
}

TEST_F(InvoiceBuildTest, MonthEndBuildWritesStoredInvoicesOfEveryOwner) {
    // One cent of current is enough for an invoice, unlike the ages of less than a cent in the
    // cases above.
    const qint64 a = addOwner(false, {0.01, 0, 0, 0});
    const qint64 b = addOwner(false);
    PostOwnerCharge(db, ownerEntry(b, 12));
    const InvoiceBuildResult r =
        BuildInvoices(db, MonthEndInvoiceBuild(QStringLiteral("2011/05/31")));
    EXPECT_EQ(r.invoices, 2);  // a's one-cent age is taken as stored
    // The month-end build stores its invoices in tInvoice and leaves the scratch table empty.
    EXPECT_EQ(countRows(db, QStringLiteral("tInvoice")), 2);
    EXPECT_EQ(countRows(db, QStringLiteral("tmpInvoice")), 0);
    // firstInvoiceIR reports the lowest invoice id written by this build.
    EXPECT_EQ(scalar(db, QStringLiteral("SELECT min(InvoiceIR) FROM tInvoice")).toLongLong(),
              r.firstInvoiceIR);
    EXPECT_EQ(lines(b, QStringLiteral("tInvoice")).size(), 1u);
    (void)a;
}

TEST_F(InvoiceBuildTest, DeletedHorseAndQuotedNamesDoNotBreakTheBuild) {
    const qint64 o = addOwner(false);
    // The surname and the description contain quotes, a percent sign and underscores, which the
    // build must copy unchanged. The horse is deleted after its charge was posted, so only the 10
    // fee reaches current.
    rename(o, QStringLiteral("O'Brien %_ \"test\""));
    const qint64 h = addHorse();
    addPartner(h, o, 50);
    PostHorseCharge(db, horseEntry(h, 100));
    OwnerEntry fee = ownerEntry(o, 10);
    fee.accountNameId = 4;
    fee.description = QStringLiteral("50% off \"fees\" _today_");
    PostOwnerCharge(db, fee);
    execSql(db, QStringLiteral("DELETE FROM tHorse WHERE HorseIR = ?"), {h});
    BuildInvoiceScratch(db, {o}, QStringLiteral("2011/05/31"));
    // The deleted horse's rows add nothing; the texts are copied as they are.
    ASSERT_EQ(lines(o).size(), 1u);
    EXPECT_EQ(lines(o)[0].description, fee.description);
    EXPECT_BALANCES(balances(o), 10, 0, 0, 0, 10);
    EXPECT_EQ(scalar(db, QStringLiteral("SELECT strSurname FROM tmpInvoice")).toString(),
              QStringLiteral("O'Brien %_ \"test\""));
}

// The expected values fit (in − away) / in as a percentage, rounded half to even (87.5 gives 88,
// 62.5 gives 62) and kept within 0..100, for example (28 − 7) / 28 = 75 and 21 / 31 ≈ 67.7 gives
// 68.
TEST(ProRataPercentTest, Cases) {
    struct Case {
        int in, away, expected;
    } cases[] = {{28, 7, 75},   {30, 40, 0}, {30, 0, 100}, {0, 15, 50},
                 {30, -3, 100}, {8, 1, 88},  {8, 3, 62},   {31, 10, 68}};
    for (const Case& c : cases) {
        EXPECT_EQ(ProRataPercent(c.in, c.away), c.expected) << c.in << " " << c.away;
    }
}

// Marking, unmarking and deleting a row in any order leave no residue.
TEST_F(InvoiceBuildTest, ProRataMovesOwnersAtOnceAndLeavesNoResidue) {
    // Each case marks a horse row pro rata (75%, 28 days in, 7 away), unmarks it and deletes it in
    // a different order. Every toggle must move the owner's closing balance at once, and after the
    // delete both owners must be back where they started.
    struct Case {
        const char* name;
        HorseRowKind kind;
        bool rowVat;
        bool ownerVat;
        bool twoShares;
        std::vector<char> steps;  // 'm' toggle, 'd' delete
    };
    const std::vector<Case> cases = {
        {"charge, mark then delete", HorseRowKind::Charge, false, false, false, {'m', 'd'}},
        {"credit, mark then delete", HorseRowKind::Credit, false, false, false, {'m', 'd'}},
        {"VAT charge on VAT owner", HorseRowKind::Charge, true, true, false, {'m', 'm', 'm', 'd'}},
        {"two shares of one owner", HorseRowKind::Charge, true, true, true, {'m', 'd'}},
        {"credit unmarked then deleted", HorseRowKind::Credit, false, true, true, {'m', 'm', 'd'}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        // The owner carries earlier ages of 10 and 20, so a residue in any bucket would show, and
        // the other owner holds the remaining 50% and must also end unchanged.
        const qint64 owner = addOwner(c.ownerVat, {10, 20, 0, 0});
        const qint64 other = addOwner(false);
        const qint64 horse = addHorse();
        addPartner(horse, owner, c.twoShares ? 33.33 : 50);
        if (c.twoShares) {
            addPartner(horse, owner, 16.67);
        }
        addPartner(horse, other, 50);
        const OwnerBalances before = balances(owner);
        const OwnerBalances otherBefore = balances(other);
        const HorseEntry e = horseEntry(horse, 1000, c.rowVat);
        const qint64 row =
            c.kind == HorseRowKind::Charge ? PostHorseCharge(db, e) : PostHorseCredit(db, e);
        // This is the posting's effect on this owner's closing balance, with VAT included for a
        // VAT owner. When marked, the expected effect is 75% of it, for example 500 becomes 375
        // for a plain charge at 50%.
        const double posted = balances(owner).closing - before.closing;
        bool marked = false;
        for (char step : c.steps) {
            if (step == 'm') {
                // Each call flips the row: the first reduces it and the next restores it.
                ASSERT_TRUE(ToggleProRata(db, c.kind, row, 75, 28, 7));
                marked = !marked;
                const double expected = marked ? posted * 0.75 : posted;
                EXPECT_NEAR(balances(owner).closing - before.closing, expected, 1e-9);
            } else {
                ASSERT_TRUE(c.kind == HorseRowKind::Charge ? DeleteHorseChargeRow(db, row)
                                                           : DeleteHorseCreditRow(db, row));
            }
        }
        EXPECT_BALANCES(balances(owner), before.buckets.current, before.buckets.thirty,
                        before.buckets.sixty, before.buckets.ninety, before.closing);
        EXPECT_BALANCES(balances(other), otherBefore.buckets.current, otherBefore.buckets.thirty,
                        otherBefore.buckets.sixty, otherBefore.buckets.ninety, otherBefore.closing);
    }
}

TEST_F(InvoiceBuildTest, ProRataStoresTheOriginalAndRestoresIt) {
    const qint64 horse = addHorse();
    const qint64 credit = PostHorseCredit(db, horseEntry(horse, 200));
    // A credit of 200 at 50% is stored as 100, and the row keeps the original amount, days in,
    // days away and percent.
    ASSERT_TRUE(ToggleProRata(db, HorseRowKind::Credit, credit, 50, 30, 15));
    Query q(db,
            QStringLiteral("SELECT dblAmount, dblOriginalAmt, intDaysIn, intDaysAway, "
                           "dblperProRata FROM tGLHorseCredit WHERE GLHorseCreditIR = ?"),
            {credit});
    q.exec();
    ASSERT_TRUE(q.next());
    EXPECT_DOUBLE_EQ(q.dbl(0), 100);
    EXPECT_DOUBLE_EQ(q.dbl(1), 200);
    EXPECT_EQ(q.lng(2), 30);
    EXPECT_EQ(q.lng(3), 15);
    EXPECT_EQ(q.lng(4), 50);
    // Toggling again restores 200 and clears the stored original to 0. This test has only one
    // credit row, so the queries need no filter.
    ASSERT_TRUE(ToggleProRata(db, HorseRowKind::Credit, credit, 50, 30, 15));
    EXPECT_DOUBLE_EQ(scalar(db, QStringLiteral("SELECT dblAmount FROM tGLHorseCredit")).toDouble(),
                     200);
    EXPECT_DOUBLE_EQ(
        scalar(db, QStringLiteral("SELECT dblOriginalAmt FROM tGLHorseCredit")).toDouble(), 0);
    // A row id that does not exist makes the toggle return false.
    EXPECT_FALSE(ToggleProRata(db, HorseRowKind::Charge, 999, 50, 30, 15));
}

}  // namespace
}  // namespace kelvo::test
