#pragma once
// Horses with partners, tracks, activities and price-list items for the
// training tests, and the owners' balances worked out from the ledger rows
// without the ledger engine.

#include <cmath>

#include "tests/ledger/DebtorsFixture.h"
#include "training/Training.h"

namespace kelvo::test {

class TrainingTest : public DebtorsTest {
  protected:
    qint64 addTrack(const QString& name) {
        return insertRow(db, "tTrack", {{"strDescription", name}, {"strCode", name.left(1)}});
    }
    qint64 addActivity(const QString& name, qint64 gl = 0) {
        return insertRow(db, "tTrainingActivities", {{"strDescription", name}, {"refGLID", gl}});
    }

    // An owner's current balance from the rows: last month's current bucket
    // plus his percentage of every current horse charge and credit of each
    // horse he is charged for (VAT where both the row and the owner bear it).
    double currentFromRows(qint64 ownerId) {
        const double rate =
            scalar(db, "SELECT dblVAT FROM tSystem ORDER BY SystemIR LIMIT 1").toDouble();
        double vatRate = rate;
        while (vatRate > 1) {
            vatRate /= 100;
        }
        const bool ownerVat = owner(ownerId, "bChargeVAT") != 0;
        double total = owner(ownerId, "dblPrevCurrent");
        Query q(db,
                "SELECT c.dblAmount, c.bVATCharge, p.dblPercentage, 1 FROM tGLHorseCharge c "
                "JOIN tHorseOwner p ON p.refHorseID = c.refHorseID "
                "WHERE p.bCharge <> 0 AND p.refOwnerID = ? "
                "UNION ALL SELECT c.dblAmount, c.bVATCharge, p.dblPercentage, -1 "
                "FROM tGLHorseCredit c JOIN tHorseOwner p ON p.refHorseID = c.refHorseID "
                "WHERE p.bCharge <> 0 AND p.refOwnerID = ?",
                {ownerId, ownerId});
        q.exec();
        while (q.next()) {
            double share = q.dbl(0) * q.dbl(2) / 100;
            if (q.lng(1) != 0 && ownerVat) {
                share *= 1 + vatRate;
            }
            total += q.lng(3) * share;
        }
        return total;
    }
    // The stored current and closing balances both equal the rows' figure.
    void expectBalancesFromRows(qint64 ownerId, double expected) {
        const double fromRows = currentFromRows(ownerId);
        EXPECT_NEAR(fromRows, expected, 1e-9) << "owner " << ownerId;
        EXPECT_NEAR(owner(ownerId, "dblCurrent"), fromRows, 1e-9) << "owner " << ownerId;
        EXPECT_NEAR(owner(ownerId, "dblClosingBalance"),
                    fromRows + owner(ownerId, "dblThirty") + owner(ownerId, "dblSixty") +
                        owner(ownerId, "dblNinety"),
                    1e-9)
            << "owner " << ownerId;
    }
};

}  // namespace kelvo::test
