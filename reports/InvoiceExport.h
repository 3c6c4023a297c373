#pragma once
// Writing the invoices of the last current-month build for sending: one PDF
// per invoice (the crInvoice layout), an e-mail file (.eml, MIME with the PDF
// attached) for every owner with an e-mail address, and an index (CSV) of
// what was written that names the owners who need a paper copy.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>

namespace kelvo {

class Database;

// The fixed argument kelvo starts the exporter program with.
inline constexpr const char* kInvoiceExporterToken = "KVIX";
// The exporter program's file name, beside kelvo.
inline constexpr const char* kInvoiceExporterName = "kelvo-invoice-exporter";

struct InvoiceExportResult {
    QString folder;
    int invoices = 0;
    int emails = 0;
    QStringList paperOnly;  // owners without any e-mail address
    QString indexPath;
};

// A folder for an export under root that did not exist before:
// root/Invoices/yyyy-mm-dd, else ...-2, -3 and so on. Created; throws
// ReportError when it cannot be.
QString NewInvoiceExportFolder(const QString& root, const QString& invoiceDate);

// Writes every invoice of the scratch tables into folder (which must exist),
// in invoice order. The invoices render on `threads` worker threads (0: one
// per processor); the files are written and progress(done, total) is called
// on the calling thread after each invoice. Throws DbError or ReportError (an
// invoice that cannot be rendered or a file that cannot be written), and the
// export stops there.
InvoiceExportResult ExportInvoiceScratch(Database& db, const QString& folder,
                                         const std::function<void(int, int)>& progress = {},
                                         int threads = 0);

// The e-mail of one invoice as RFC 5322 / MIME text: a plain-text body and
// the PDF attached. Line breaks and other control characters in the header
// values are removed; texts outside ASCII are encoded.
struct InvoiceEmail {
    QString from;  // company e-mail
    QString fromName;
    QStringList to;
    QStringList cc;   // none: no Cc header
    QString replyTo;  // empty: no Reply-To header
    // "<id@domain>"; empty: a new one is made (see NewMessageId).
    QByteArray messageId;
    // A file for someone to open and send (X-Unsent), rather than a message
    // sent by the program itself.
    bool unsent = true;
    QString subject;
    QString body;
    QString attachmentName;
    QByteArray attachment;
};
QByteArray MimeMessage(const InvoiceEmail& email, const QDateTime& date);

// A new unique Message-ID ("<uuid@domain>") in the domain of the address from.
QByteArray NewMessageId(const QString& from);

// One invoice of the scratch tables rendered for sending: its PDF and, when
// the owner has an e-mail address, its e-mail (not yet made into MIME).
struct RenderedInvoice {
    qint64 number = 0;
    qint64 ownerId = 0;
    QString name;  // the owner, as addressed
    QString pdfName;
    QByteArray pdf;
    QStringList to;  // empty: no e-mail address
    InvoiceEmail email;
};

// Renders every invoice of the scratch tables in invoice order, as the export
// does, and hands each to each on the calling thread. Throws DbError or
// ReportError.
void RenderInvoiceScratch(Database& db, const std::function<void(RenderedInvoice&&)>& each,
                          int threads = 0);

// The addresses in an e-mail field ("a@x.com; b@y.com"); texts that are no
// address are left out.
QStringList EmailAddresses(const QString& field);

}  // namespace kelvo
