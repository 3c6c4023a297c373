/*
 * Builds the SQL of the reports run on a chosen set of owners, horses or charge accounts, and
 * lists the accounts that a charge selection can offer. Each public function is one of a pair: one
 * passes the chosen keys, the "Every" variant passes null. The shared builder turns that pointer
 * into an IN list or an always-true condition through keyFilter. Only the charge statements carry
 * bound values, the two date bounds. ChargeAccounts is the only function here that runs a query
 * itself, against the Database it is given.
 */
#include "reports/SelectionStatements.h"

#include "db/Database.h"
#include "reports/JetSql.h"
#include "reports/ReportStatements.h"

namespace kelvo {

namespace {

// Surname, a comma and space, title, a space, then first name. It serves as OwnerName and, in
// partnershipOwner, as the first sort key.
QString ownerFullName() {
    return JetConcat({QStringLiteral("tOwner.strSurname"), QStringLiteral("', '"),
                      QStringLiteral("tOwner.strTitle"), QStringLiteral("' '"),
                      QStringLiteral("tOwner.strFName")});
}

// The percentage as text from JetNumberText with a percent sign appended, so the report prints it
// ready-made.
QString percentText() {
    return JetConcat(
        {JetNumberText(QStringLiteral("tHorseOwner.dblPercentage")), QStringLiteral("'%'")});
}

// "column IN (keys)" for a chosen set, or a condition every row meets.
QString keyFilter(const QString& column, const std::vector<qint64>* keys) {
    // Null means every row. The keys are written into the SQL text by KeyList rather than bound,
    // so the statement grows with the selection.
    return keys ? QStringLiteral("%1 IN (%2)").arg(column, KeyList(*keys))
                : QStringLiteral("1 = 1");
}

// The same columns as OwnerListStatement plus the five postal address lines, limited by keyFilter
// to the chosen owners.
ReportQuery mailingList(const std::vector<qint64>* owners) {
    return ReportQuery(
        QStringLiteral("SELECT ") + CompanyColumnsSql() +
        QStringLiteral(", tOwner.OwnerIR, tOwner.strTitle, tOwner.strInitials, tOwner.strFName, "
                       "tOwner.strSurname, tOwner.strPhone1, tOwner.strCell, tOwner.strFax, "
                       "tOwner.strEmail, tOwner.strPostAddress1, tOwner.strPostAddress2, "
                       "tOwner.strPostAddress3, tOwner.strPostAddress4, tOwner.strPostAddress5 "
                       "FROM tOwner WHERE %1 "
                       "ORDER BY tOwner.strSurname, tOwner.strFName, tOwner.OwnerIR")
            .arg(keyFilter(QStringLiteral("tOwner.OwnerIR"), owners)));
}

// Left joins keep owners that have no horse links. Sorting by OwnerName and then OwnerIR keeps
// each owner's horses together even when two owners share a name.
ReportQuery partnershipOwner(const std::vector<qint64>* owners, PartnershipHorses horses) {
    // Empty for PartnershipHorses::All, otherwise an AND clause placed after the key filter. That
    // is why the filter is always present, as 1 = 1 when no owners are chosen.
    QString status;
    if (horses == PartnershipHorses::Active) {
        status = QStringLiteral(" AND ") + JetTrue(QStringLiteral("tHorse.bStatus"));
    } else if (horses == PartnershipHorses::Inactive) {
        status = QStringLiteral(" AND ") + JetFalse(QStringLiteral("tHorse.bStatus"));
    }
    return ReportQuery(QStringLiteral("SELECT ") + CompanyColumnsSql() +
                       QStringLiteral(", tOwner.OwnerIR, tHorseOwner.bCharge, ") + ownerFullName() +
                       QStringLiteral(" AS OwnerName, ") + percentText() +
                       QStringLiteral(" AS \"Percent\", tHorse.strName AS HorseName "
                                      "FROM tOwner LEFT JOIN tHorseOwner ON tOwner.OwnerIR = "
                                      "tHorseOwner.refOwnerID LEFT JOIN tHorse ON tHorse.HorseIR = "
                                      "tHorseOwner.refHorseID WHERE %1%2 "
                                      "ORDER BY OwnerName, tOwner.OwnerIR, tHorse.strName")
                           .arg(keyFilter(QStringLiteral("tOwner.OwnerIR"), owners), status));
}

// Mirrors partnershipOwner but starts from tHorse, so horses without owners still appear. It
// offers no active or inactive choice.
ReportQuery partnershipHorse(const std::vector<qint64>* horses) {
    return ReportQuery(QStringLiteral("SELECT ") + CompanyColumnsSql() +
                       QStringLiteral(", tHorse.strName AS HorseName, tHorseOwner.bCharge, ") +
                       ownerFullName() + QStringLiteral(" AS OwnerName, ") + percentText() +
                       QStringLiteral(" AS \"Percent\", tHorse.HorseIR "
                                      "FROM tHorse LEFT JOIN tHorseOwner ON tHorse.HorseIR = "
                                      "tHorseOwner.refHorseID LEFT JOIN tOwner ON tOwner.OwnerIR = "
                                      "tHorseOwner.refOwnerID WHERE %1 "
                                      "ORDER BY tHorse.strName, tHorse.HorseIR, OwnerName")
                           .arg(keyFilter(QStringLiteral("tHorse.HorseIR"), horses)));
}

// The from and to values are never put into the text. They are bound to the BETWEEN placeholders
// on dteDate.
ReportQuery selectedCharges(ChargeKind kind, const std::vector<qint64>* accounts,
                            const QString& from, const QString& to) {
    const bool owner = kind == ChargeKind::Owner;
    // Builds one SELECT over a single charge table. It is called for both tables, so the two
    // halves have identical columns, as UNION ALL requires.
    auto part = [&](const QString& table) {
        // The name column is aliased Owner or Horse depending on kind, so reports for the two
        // kinds read different field names.
        const QString who =
            owner ? JetConcat({QStringLiteral("tOwner.strSurname"), QStringLiteral("', '"),
                               QStringLiteral("tOwner.strTitle"), QStringLiteral("' '"),
                               QStringLiteral("tOwner.strInitials")}) +
                        QStringLiteral(" AS Owner")
                  : QStringLiteral("tHorse.strName AS Horse");
        // Inner joins leave out charges whose owner, horse or account record is not found.
        const QString join =
            owner
                ? QStringLiteral("INNER JOIN tOwner ON %1.refOwnerID = tOwner.OwnerIR").arg(table)
                : QStringLiteral("INNER JOIN tHorse ON %1.refHorseID = tHorse.HorseIR").arg(table);
        return QStringLiteral("SELECT ") + CompanyColumnsSql() +
               QStringLiteral(
                   ", tGLAccountName.strDescription AS Charge, %1.refGLAccountNameID, "
                   "%1.dteDate, ")
                   .arg(table) +
               who +
               QStringLiteral(
                   ", %1.strDescription, %1.dblAmount FROM %1 %2 INNER JOIN "
                   "tGLAccountName ON %1.refGLAccountNameID = "
                   "tGLAccountName.GLAccountNameIR WHERE %3 "
                   "AND %1.dteDate BETWEEN ? AND ?")
                   .arg(table, join,
                        keyFilter(table + QStringLiteral(".refGLAccountNameID"), accounts));
    };
    // Charges come from the monthly table and from the GL table of the same kind. UNION ALL keeps
    // every row of both without removing duplicates.
    const QString closed =
        owner ? QStringLiteral("tMonthOwnerCharge") : QStringLiteral("tMonthHorseCharge");
    const QString open =
        owner ? QStringLiteral("tGLOwnerCharge") : QStringLiteral("tGLHorseCharge");
    // Each half has its own BETWEEN ? AND ?, so the values are the range twice, in placeholder
    // order. The ORDER BY applies to the whole union through the output column names.
    return ReportQuery(part(closed) + QStringLiteral(" UNION ALL ") + part(open) +
                           QStringLiteral(" ORDER BY Charge, refGLAccountNameID, dteDate"),
                       {from, to, from, to});
}

}  // namespace

// The caller's vector is only read through the pointer while the SQL string is built.
ReportQuery OwnerMailingListStatement(const std::vector<qint64>& owners) {
    return mailingList(&owners);
}
ReportQuery EveryOwnerMailingListStatement() {
    return mailingList(nullptr);
}
ReportQuery PartnershipOwnerStatement(const std::vector<qint64>& owners, PartnershipHorses horses) {
    return partnershipOwner(&owners, horses);
}
ReportQuery EveryOwnerPartnershipStatement(PartnershipHorses horses) {
    return partnershipOwner(nullptr, horses);
}
ReportQuery PartnershipHorseStatement(const std::vector<qint64>& horses) {
    return partnershipHorse(&horses);
}
ReportQuery EveryHorsePartnershipStatement() {
    return partnershipHorse(nullptr);
}
ReportQuery SelectedChargesStatement(ChargeKind kind, const std::vector<qint64>& accounts,
                                     const QString& from, const QString& to) {
    return selectedCharges(kind, &accounts, from, to);
}
ReportQuery EveryAccountChargesStatement(ChargeKind kind, const QString& from, const QString& to) {
    return selectedCharges(kind, nullptr, from, to);
}

// Returns (key, description) pairs of the distinct accounts used in tGL for the kind, ordered by
// description and then key. A true bOwnerCharge marks owner charges, and a false one marks horse
// charges.
std::vector<std::pair<qint64, QString>> ChargeAccounts(Database& db, ChargeKind kind) {
    const QString ownerCharge = kind == ChargeKind::Owner
                                    ? JetTrue(QStringLiteral("tGL.bOwnerCharge"))
                                    : JetFalse(QStringLiteral("tGL.bOwnerCharge"));
    Query q(db, QStringLiteral("SELECT DISTINCT tGLAccountName.GLAccountNameIR, "
                               "tGLAccountName.strDescription FROM tGL INNER JOIN tGLAccountName "
                               "ON tGL.refGLAccountNameID = tGLAccountName.GLAccountNameIR "
                               "WHERE %1 ORDER BY tGLAccountName.strDescription, "
                               "tGLAccountName.GLAccountNameIR")
                    .arg(ownerCharge));
    q.exec();
    std::vector<std::pair<qint64, QString>> accounts;
    // Column 0 is read as a 64-bit key with lng and column 1 as text with str, matching the SELECT
    // order.
    while (q.next()) {
        accounts.emplace_back(q.lng(0), q.str(1));
    }
    return accounts;
}

}  // namespace kelvo
