#include <QFile>

#include "ReportTestSupport.h"
#include "reports/ReportStatements.h"

namespace kelvo::test {
namespace {

class DeliveredReports : public ReportTest {};

TEST_F(DeliveredReports, Smoke) {
    addCompany(QStringLiteral("Highveld Racing Stables"));
    const qint64 a = addHorse(QStringLiteral("Bay Lady"), true, QStringLiteral("ZA-1234"));
    addHorse(QStringLiteral("Dancing \"Queen\""), false);
    addMovement(a, QStringLiteral("2011/01/05"), true);
    const QString text = render(QStringLiteral("crHorseList"), HorseListStatement(HorseStatus::All));
    EXPECT_TRUE(text.contains(QStringLiteral("Dancing \"Queen\""))) << text.toStdString();
}

}  // namespace
}  // namespace kelvo::test
