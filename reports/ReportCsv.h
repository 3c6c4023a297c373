#pragma once
// A report's rows as comma-separated text, for accountants who want the
// figures rather than the paper: the columns the layout shows (group
// headings first, then the detail line), headed as the layout heads them,
// in the layout's order; amounts unformatted with a dot decimal; UTF-8;
// texts guarded against formulas (see CsvWriter.h).

#include <QByteArray>
#include <QString>

namespace kelvo {

struct ReportDefinition;
struct ReportData;

QByteArray ReportCsv(const ReportDefinition& definition, const ReportData& data);

// Writes the CSV file, owner-only, replacing a file there only when the whole
// file is written and never through a link (see WriteOwnerOnlyFile); false
// with a message naming the file in error when it cannot be written.
bool WriteReportCsv(const ReportDefinition& definition, const ReportData& data, const QString& path,
                    QString* error = nullptr);

}  // namespace kelvo
