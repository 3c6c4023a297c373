/*
 * Keeps the Debtors right in one process-wide atomic flag, true until the login sets it, along
 * with the refusal text for charges.
 */
#include "ledger/PostingRights.h"

#include <atomic>

namespace kelvo {

namespace {
std::atomic<bool> g_mayPostMoney{true};
}  // namespace

bool MayPostMoney() {
    return g_mayPostMoney.load();
}

void SetMayPostMoney(bool may) {
    g_mayPostMoney.store(may);
}

QString NoDebtorsRightMessage() {
    return QStringLiteral(
        "Only a user with the Debtors right can charge owners. The charge was not saved.");
}

}  // namespace kelvo
