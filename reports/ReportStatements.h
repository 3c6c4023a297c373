#pragma once
// Statements of the master-data lists and the age analysis. Each delivers the
// company's strName and strLogoPath columns with its rows, as every report
// expects.

#include "reports/ReportData.h"

namespace kelvo {

enum class HorseStatus { All, Active, Inactive };

// "(SELECT strName ...) AS strName, (SELECT strLogoPath ...) AS strLogoPath":
// the company columns, read from the first company record.
QString CompanyColumnsSql();

// crHorseList, crHorseListActive, crHorseListInactive: horses by name with
// passport number and the dates of the last arrival and the last departure.
ReportQuery HorseListStatement(HorseStatus status);
// crOwnerList: owners by surname with their contact details.
ReportQuery OwnerListStatement();
// crOwnerWorksheet: one line per owner.
ReportQuery OwnerWorksheetStatement();
// crHorseWorksheet: one line per active horse.
ReportQuery HorseWorksheetStatement();
// crAgeAnalysis: every owner whose four ages, in whole cents as printed, do
// not add up to 0, with their sum as the balance.
ReportQuery AgeAnalysisStatement();

}  // namespace kelvo
