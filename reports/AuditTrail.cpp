/*
 * Turns audit rows into one set of cells shared by three outputs. AuditCells formats a row in
 * caption order, AuditText joins the cells with tabs under a caption line, and AuditCsv passes
 * them to CsvWriter, writing the amount as a number and every other cell as text.
 */
#include "reports/AuditTrail.h"

#include "reports/CsvWriter.h"

namespace kelvo {

namespace {
QString subject(const QString& name, qint64 key) {
    // A key of 0 gives a blank cell. A key without a name shows as "#" plus the key: for example,
    // key 17 with no name gives "#17".
    if (key == 0) {
        return {};
    }
    return name.isEmpty() ? QStringLiteral("#%1").arg(key) : name;
}
}  // namespace

const QStringList& AuditColumnCaptions() {
    static const QStringList captions = {
        QStringLiteral("Time"),   QStringLiteral("User"),   QStringLiteral("Computer"),
        QStringLiteral("What"),   QStringLiteral("Owner"),  QStringLiteral("Horse"),
        QStringLiteral("Amount"), QStringLiteral("Before"), QStringLiteral("After"),
        QStringLiteral("Description"), QStringLiteral("Record")};
    return captions;
}

QStringList AuditCells(const AuditRow& r) {
    return {r.stamp,
            r.user,
            r.computer,
            r.kind,
            subject(r.owner, r.ownerId),
            subject(r.horse, r.horseId),
            r.amount == 0.0 ? QString() : AuditMoney(r.amount),
            r.before,
            r.after,
            r.description,
            r.record == 0 ? QString() : QStringLiteral("%1 %2").arg(r.table).arg(r.record)};
}

QByteArray AuditCsv(const std::vector<AuditRow>& rows) {
    CsvWriter csv;
    csv.addHeadings(AuditColumnCaptions());
    for (const AuditRow& r : rows) {
        QStringList cells;
        const QStringList shown = AuditCells(r);
        for (int i = 0; i < shown.size(); ++i) {
            // The amount is a number; everything else text.
            cells << (i == 6 ? (r.amount == 0.0 ? QString() : CsvNumber(r.amount, 2))
                             : CsvText(shown[i]));
        }
        csv.addRow(cells);
    }
    return csv.data();
}

QString AuditText(const std::vector<AuditRow>& rows) {
    QString text = AuditColumnCaptions().join(QLatin1Char('\t')) + QLatin1Char('\n');
    for (const AuditRow& r : rows) {
        text += AuditCells(r).join(QLatin1Char('\t')) + QLatin1Char('\n');
    }
    return text;
}

}  // namespace kelvo
