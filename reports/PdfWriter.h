#pragma once
// Writes laid-out report pages straight into a PDF file: texts in embedded
// TrueType subsets, rules, filled boxes and pictures. Needs no painter, so
// any thread may write a document.

#include <QByteArray>

namespace kelvo {

struct ReportDocument;

// The document's pages as the bytes of a PDF file. Empty when a text needs
// what this writer does not do: a font that cannot be embedded as TrueType
// outlines, a character the font does not hold, or a script whose letters
// change shape or order (the caller then paints the document through Qt).
QByteArray DirectReportPdf(const ReportDocument& document);

}  // namespace kelvo
