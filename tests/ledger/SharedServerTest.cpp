// Several computers on one yard: two connections to one database server at
// the same time. Only on the server run (the data file lets one program in).
#include <QElapsedTimer>
#include <QSet>
#include <atomic>
#include <chrono>
#include <thread>

#include "db/YardLock.h"
#include "ledger/LedgerFixture.h"
#include "support/TestServer.h"

namespace kelvo::test {
namespace {

class SharedServerTest : public LedgerFixture {
  protected:
    void SetUp() override {
        if (!OnServer()) {
            GTEST_SKIP() << "two computers share a database server only";
        }
        LedgerFixture::SetUp();
    }

    // Runs work on a connection of its own in another thread ("another computer").
    std::thread otherComputer(std::function<void(Database&)> work) {
        const QString dir = dataDir();
        return std::thread([dir, work = std::move(work)] {
            Database other;
            QString error;
            if (!other.open(dir, &error)) {
                ADD_FAILURE() << error.toStdString();
                return;
            }
            work(other);
            other.close();
        });
    }
};

TEST_F(SharedServerTest, TwoComputersPostingToOneOwnerEndWithTheExactSum) {
    const qint64 owner = addOwner(false);
    const qint64 horse = addHorse();
    addPartner(horse, owner, 100);
    constexpr int kEach = 1000;
    // One posts horse charges (a share of the horse), the other owner charges.
    std::thread a = otherComputer([&](Database& d) {
        for (int i = 0; i < kEach; ++i) {
            PostHorseCharge(d, horseEntry(horse, 1.25));
        }
    });
    std::thread b = otherComputer([&](Database& d) {
        for (int i = 0; i < kEach; ++i) {
            PostOwnerCharge(d, ownerEntry(owner, 0.75));
        }
    });
    a.join();
    b.join();
    EXPECT_EQ(countRows(db, "tGLHorseCharge"), kEach);
    EXPECT_EQ(countRows(db, "tGLOwnerCharge"), kEach);
    EXPECT_BALANCES(balances(owner), 2000.0, 0, 0, 0, 2000.0);
    RecalcOwnerBalance(db, owner, GetVatRate(db));
    EXPECT_BALANCES(balances(owner), 2000.0, 0, 0, 0, 2000.0);
}

TEST_F(SharedServerTest, TwoComputersCreditingAndReversingOneOwnerLoseNothing) {
    const qint64 owner = addOwner(false);
    const qint64 horse = addHorse();
    addPartner(horse, owner, 100);
    constexpr int kEach = 400;
    // One takes receipts (read, worked out and written back) and deletes every
    // other one; the other charges the horse and deletes every other charge
    // (balances moved in the statement).
    std::thread a = otherComputer([&](Database& d) {
        for (int i = 0; i < kEach; ++i) {
            const qint64 row = PostOwnerCredit(d, ownerEntry(owner, 0.5)).rowId;
            if (i % 2 == 0) {
                EXPECT_TRUE(DeleteOwnerCreditRow(d, row));
            }
        }
    });
    std::thread b = otherComputer([&](Database& d) {
        for (int i = 0; i < kEach; ++i) {
            const qint64 row = PostHorseCharge(d, horseEntry(horse, 2.0));
            if (i % 2 == 0) {
                EXPECT_TRUE(DeleteHorseChargeRow(d, row));
            }
        }
    });
    a.join();
    b.join();
    EXPECT_EQ(countRows(db, "tGLOwnerCredit"), kEach / 2);
    EXPECT_EQ(countRows(db, "tGLHorseCharge"), kEach / 2);
    const double expected = kEach / 2 * 2.0 - kEach / 2 * 0.5;
    EXPECT_BALANCES(balances(owner), expected, 0, 0, 0, expected);
    RecalcOwnerBalance(db, owner, GetVatRate(db));
    EXPECT_BALANCES(balances(owner), expected, 0, 0, 0, expected);
}

TEST_F(SharedServerTest, TwoComputersNumberingInvoicesAtOnceNeverShareANumber) {
    constexpr int kOwners = 60;
    std::vector<qint64> owners;
    for (int i = 0; i < kOwners; ++i) {
        owners.push_back(addOwner(false));
    }
    // One numbers the owners first to last, the other last to first.
    std::thread a = otherComputer([&](Database& d) {
        for (qint64 o : owners) {
            GetOwnerInvoiceNo(d, o);
        }
    });
    std::thread b = otherComputer([&](Database& d) {
        for (auto it = owners.rbegin(); it != owners.rend(); ++it) {
            GetOwnerInvoiceNo(d, *it);
        }
    });
    a.join();
    b.join();
    QSet<qint64> numbers;
    for (qint64 o : owners) {
        const qint64 n =
            scalar(db, "SELECT lngMonthInvNo FROM tOwner WHERE OwnerIR = ?", {o}).toLongLong();
        EXPECT_GE(n, 1);
        EXPECT_LE(n, kOwners);
        numbers.insert(n);
    }
    EXPECT_EQ(numbers.size(), kOwners);
    EXPECT_EQ(scalar(db, "SELECT lngNextInvoiceNo FROM tSystem").toLongLong(), kOwners + 1);
}

TEST_F(SharedServerTest, APostingDuringTheMonthEndWaitsAndIsKept) {
    const qint64 owner = addOwner(false);
    std::optional<YardActionLock> monthEnd;
    monthEnd.emplace(db, QStringLiteral("month end"));
    ASSERT_TRUE(monthEnd->acquired());

    // A second month end elsewhere is refused with a clear message.
    std::thread second = otherComputer([](Database& d) {
        const YardActionLock again(d, QStringLiteral("month end"));
        EXPECT_FALSE(again.acquired());
        EXPECT_EQ(again.refusal().toStdString(),
                  "The month end is running on another computer right now. Nothing has been "
                  "changed: try again when it has finished.");
    });
    second.join();

    std::atomic<bool> posted = false;
    std::thread posting = otherComputer([&](Database& d) {
        PostOwnerCharge(d, ownerEntry(owner, 40.0));
        posted = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    EXPECT_FALSE(posted.load()) << "the posting went ahead during the month end";
    EXPECT_EQ(countRows(db, "tGLOwnerCharge"), 0);
    monthEnd.reset();  // the month end has finished
    posting.join();
    EXPECT_TRUE(posted.load());
    EXPECT_EQ(countRows(db, "tGLOwnerCharge"), 1);
    EXPECT_BALANCES(balances(owner), 40.0, 0, 0, 0, 40.0);
}

}  // namespace
}  // namespace kelvo::test
