#pragma once
// Statements of the reports run for a chosen set of owners, horses or charge
// accounts: the mailing list, the partnership listings and the selected
// charges of the open and the closed months. The keys become IN lists of
// integers; dates are bound values.

#include <QString>
#include <utility>
#include <vector>

#include "reports/ReportData.h"

namespace kelvo {

class Database;

enum class PartnershipHorses { Active, Inactive, All };
enum class ChargeKind { Owner, Horse };

// crOwnerMailingList: the chosen owners with their postal addresses, by surname.
ReportQuery OwnerMailingListStatement(const std::vector<qint64>& owners);
// crPartnershipOwner: the chosen owners' partnerships (OwnerName, HorseName,
// Percent, bCharge), by owner and horse.
ReportQuery PartnershipOwnerStatement(const std::vector<qint64>& owners, PartnershipHorses horses);
// crPartnershipHorse: the chosen horses' partners, by horse and owner.
ReportQuery PartnershipHorseStatement(const std::vector<qint64>& horses);
// crSelectedOwnerCharges / crSelectedHorseCharges: the charges of the chosen
// accounts dated from..to, closed months and the open month together
// (Charge, refGLAccountNameID, dteDate, Owner or Horse, strDescription, dblAmount).
ReportQuery SelectedChargesStatement(ChargeKind kind, const std::vector<qint64>& accounts,
                                     const QString& from, const QString& to);

// The same reports over every owner, horse or account, for running them on
// their own (the command line).
ReportQuery EveryOwnerMailingListStatement();
ReportQuery EveryOwnerPartnershipStatement(PartnershipHorses horses);
ReportQuery EveryHorsePartnershipStatement();
ReportQuery EveryAccountChargesStatement(ChargeKind kind, const QString& from, const QString& to);

// The charge accounts a selected-charges report can choose from: the account
// names used by price-list items of that kind (owner or horse charges), each
// once, by name: (GLAccountNameIR, strDescription).
std::vector<std::pair<qint64, QString>> ChargeAccounts(Database& db, ChargeKind kind);

}  // namespace kelvo
