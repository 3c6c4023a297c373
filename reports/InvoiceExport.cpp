/*
 * Renders the invoices in the scratch tables tmpInvoice and tmpInvoiceItem into PDFs and, for
 * owners with an address, MIME e-mail files, then writes them with a CSV index into a new
 * owner-only folder. renderScratch reads the company, the owners' addresses and the sorted invoice
 * keys. It fetches the statement rows a hundred invoices at a time, splits them by InvoiceKey into
 * jobs, and feeds an OrderedWorkers pool that runs renderInvoice on several threads. Finished
 * invoices come back through take() to a callback on the calling thread, in invoice order.
 * ExportInvoiceScratch's callback writes the files, while RenderInvoiceScratch's passes each
 * invoice on.
 */
#include "reports/InvoiceExport.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <QThread>
#include <QUuid>
#include <algorithm>
#include <memory>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "common/SafeFile.h"
#include "common/SystemFunctions.h"
#include "common/YardSettings.h"
#include "db/Database.h"
#include "reports/CsvWriter.h"
#include "reports/InvoiceStatements.h"
#include "reports/OrderedWorkers.h"
#include "reports/ReportCatalogue.h"
#include "reports/ReportDefinition.h"
#include "reports/ReportDocument.h"

namespace kelvo {

namespace {

// Letters, digits, blanks, '-' and '_' only: a name from the data can never
// leave the folder or make an odd file name.
QString safeFileName(const QString& text) {
    // Each character outside the allowed set becomes '_', so "O'Brien" gives "O_Brien".
    // simplified() then trims the ends and collapses runs of blanks, and left(60) caps the length.
    // An empty or all-blank input gives an empty result.
    QString out;
    for (const QChar c : text) {
        out += c.isLetterOrNumber() || c == QLatin1Char(' ') || c == QLatin1Char('-') ||
                       c == QLatin1Char('_')
                   ? c
                   : QLatin1Char('_');
    }
    out = out.simplified();
    return out.left(60);
}

// A header value on one line.
QString headerText(const QString& text) {
    QString out;
    for (const QChar c : text) {
        // Drops C0 control characters (CR and LF among them) and DEL, so a value can never start a
        // new header line. simplified() then closes up the blanks that are left.
        if (c.unicode() >= 0x20 && c.unicode() != 0x7f) {
            out += c;
        }
    }
    return out.simplified();
}

// RFC 2047 encoded word when the text is not plain ASCII.
QByteArray encodedWord(const QString& text) {
    const QString clean = headerText(text);
    bool ascii = true;
    // A single character above 0x7e makes the whole value one UTF-8 base64 encoded word; otherwise
    // the cleaned text is returned as Latin-1 bytes unchanged.
    for (const QChar c : clean) {
        if (c.unicode() > 0x7e) {
            ascii = false;
        }
    }
    if (ascii) {
        return clean.toLatin1();
    }
    return "=?UTF-8?B?" + clean.toUtf8().toBase64() + "?=";
}

QByteArray mailbox(const QString& name, const QString& address) {
    const QString a = headerText(address);
    // With no name, the header holds only the bare address.
    if (name.trimmed().isEmpty()) {
        return a.toLatin1();
    }
    QString n = headerText(name);
    QByteArray quoted = encodedWord(n);
    // encodedWord returns the plain bytes only for ASCII text, so equality means no encoding was
    // needed. Such a name is written as a quoted string with backslash and double quote escaped,
    // for example Smith "Jr" becomes "Smith \"Jr\"". An encoded word stays unquoted.
    if (quoted == n.toLatin1()) {
        n.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
            .replace(QLatin1Char('"'), QStringLiteral("\\\""));
        quoted = '"' + n.toLatin1() + '"';
    }
    return quoted + " <" + a.toLatin1() + ">";
}

QByteArray base64Lines(const QByteArray& data) {
    const QByteArray b = data.toBase64();
    QByteArray out;
    // Breaks the base64 text into CRLF-ended lines of at most 76 characters. For example, 200
    // bytes give 268 characters, written as lines of 76, 76, 76 and 40.
    for (int i = 0; i < b.size(); i += 76) {
        out += b.mid(i, 76) + "\r\n";
    }
    return out;
}

// A new file of the export folder, owner-only, never over anything already
// there nor through a link (see WriteOwnerOnlyFile). A file that cannot be
// written whole is not left behind and the export stops; the files are not
// synced to disk one by one (thousands of syncs would take most of an
// export's time).
void writeFile(const QString& path, const QByteArray& data) {
    QString error;
    // Any failure becomes a ReportError carrying the helper's message, and that error ends the
    // caller's export.
    if (!WriteOwnerOnlyFile(path, data, ExistingFile::Refuse, &error, false)) {
        throw ReportError(error);
    }
}

}  // namespace

QStringList EmailAddresses(const QString& field) {
    // Compiled once. It accepts a local part of allowed characters, '@', and a domain of at least
    // two dot-separated labels.
    static const QRegularExpression address(
        QStringLiteral("^[A-Za-z0-9.!#$%&'*+/=?^_`{|}~-]+@[A-Za-z0-9-]+(\\.[A-Za-z0-9-]+)+$"));
    QStringList out;
    for (const QString& part :
         field.split(QRegularExpression(QStringLiteral("[;,\\s]+")), Qt::SkipEmptyParts)) {
        if (address.match(part).hasMatch()) {
            out << part;
        }
    }
    return out;
}

QByteArray MimeMessage(const InvoiceEmail& email, const QDateTime& date) {
    // Base64 text never holds '_', and its '=' only pads the end, so the "=_" start keeps the
    // boundary out of both parts. The UUID makes each message's boundary different.
    const QByteArray boundary = "=_kelvo_" + QUuid::createUuid().toByteArray(QUuid::Id128);
    // To and Cc addresses are written bare and joined by ", ".
    auto list = [](const QStringList& addresses) {
        QByteArray out;
        for (const QString& a : addresses) {
            out += (out.isEmpty() ? "" : ", ") + mailbox({}, a);
        }
        return out;
    };
    QByteArray m;
    m += "From: " + mailbox(email.fromName, email.from) + "\r\n";
    m += "To: " + list(email.to) + "\r\n";
    if (!email.cc.isEmpty()) {
        m += "Cc: " + list(email.cc) + "\r\n";
    }
    // Reply-To is written only when something remains after cleaning.
    if (!headerText(email.replyTo).isEmpty()) {
        m += "Reply-To: " + mailbox({}, email.replyTo) + "\r\n";
    }
    m += "Subject: " + encodedWord(email.subject) + "\r\n";
    // The time is converted to UTC and formatted with the C locale, so day and month names are
    // English whatever the system language. The zone is therefore fixed at +0000.
    m += "Date: " +
         QLocale::c()
             .toString(date.toUTC(), QStringLiteral("ddd, dd MMM yyyy HH:mm:ss"))
             .toLatin1() +
         " +0000\r\n";
    // A supplied id is cleaned of control characters; when nothing is left, a new id is made from
    // the sender's domain.
    QByteArray id = headerText(QString::fromLatin1(email.messageId)).toLatin1();
    if (id.isEmpty()) {
        id = NewMessageId(email.from);
    }
    m += "Message-ID: " + id + "\r\n";
    m += "MIME-Version: 1.0\r\n";
    if (email.unsent) {
        m += "X-Unsent: 1\r\n";
    }
    m += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n";
    m += "This is a multi-part message in MIME format.\r\n\r\n";
    m += "--" + boundary + "\r\n";
    m += "Content-Type: text/plain; charset=UTF-8\r\n";
    m += "Content-Transfer-Encoding: base64\r\n\r\n";
    // First every CRLF becomes LF so that existing pairs are not doubled, then every LF becomes
    // CRLF.
    QString body = email.body;
    body.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
        .replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    m += base64Lines(body.toUtf8());
    // Without an attachment name the message has only the text part. The name is encoded like a
    // header value and used for both the type's name and the disposition's filename.
    if (!email.attachmentName.isEmpty()) {
        m += "\r\n--" + boundary + "\r\n";
        const QByteArray file = encodedWord(email.attachmentName);
        m += "Content-Type: application/pdf; name=\"" + file + "\"\r\n";
        m += "Content-Disposition: attachment; filename=\"" + file + "\"\r\n";
        m += "Content-Transfer-Encoding: base64\r\n\r\n";
        m += base64Lines(email.attachment);
    }
    // The closing delimiter, with trailing "--", ends the multipart body.
    m += "\r\n--" + boundary + "--\r\n";
    return m;
}

QByteArray NewMessageId(const QString& from) {
    QString domain = from.contains(QLatin1Char('@')) ? headerText(from.section(QLatin1Char('@'), 1))
                                                     : QString();
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9.-]+$"));
    // An empty domain, or one with any character other than letters, digits, '.' or '-', falls
    // back to kelvo.invalid.
    if (!plain.match(domain).hasMatch()) {
        domain = QStringLiteral("kelvo.invalid");
    }
    return "<" + QUuid::createUuid().toByteArray(QUuid::WithoutBraces) + "@" + domain.toLatin1() +
           ">";
}

QString NewInvoiceExportFolder(const QString& root, const QString& invoiceDate) {
    QString day = invoiceDate;
    // Slashes become dashes and other odd characters are cleaned. An invoice date that leaves
    // nothing falls back to today's date.
    day.replace(QLatin1Char('/'), QLatin1Char('-'));
    day = safeFileName(day);
    if (day.isEmpty()) {
        day = DateText(Today()).replace(QLatin1Char('/'), QLatin1Char('-'));
    }
    const QDir base(QDir(root).filePath(QStringLiteral("Invoices")));
    // Tries day, day-2 and so on up to day-999. A name that exists, or is a link even when
    // dangling, is skipped; for example, if day and day-2 exist, day-3 is created.
    for (int n = 1; n < 1000; ++n) {
        const QString name = n == 1 ? day : QStringLiteral("%1-%2").arg(day).arg(n);
        const QString path = base.filePath(name);
        if (QFileInfo::exists(path) || QFileInfo(path).isSymLink()) {
            continue;
        }
        QString error;
        if (!MakeOwnerOnlyFolder(path, &error)) {
            throw ReportError(error);
        }
        return path;
    }
    throw ReportError(QStringLiteral("No folder for the invoices could be made under %1.")
                          .arg(QDir::toNativeSeparators(base.path())));
}

namespace {

// What every invoice of one export shares; read only while they render.
struct InvoiceExportContext {
    QString folder;
    ReportDefinition layout;
    ReportInputs inputs;
    QString company;
    QString companyEmail;
    QString message;
};

// One invoice to render: its rows of the statement and where it is mailed.
struct InvoiceJob {
    ReportData rows;
    QStringList to;
};

// One invoice rendered: its files and its line of the index.
struct InvoiceFiles {
    QString pdfName;
    QByteArray pdf;
    QString emlName;  // empty: no e-mail address
    QByteArray eml;
    QString name;  // the owner, as addressed
    QStringList indexCells;
    qint64 number = 0;
    qint64 owner = 0;
    QStringList to;
    InvoiceEmail email;
};

InvoiceFiles renderInvoice(const InvoiceExportContext& c, const InvoiceJob& job) {
    const ReportData& one = job.rows;
    // renderScratch only makes jobs of one or more rows, all of one invoice, so the invoice-wide
    // values come from the first row.
    const QVariantList& row = one.rows.front();
    const qint64 number = row.value(one.column(QStringLiteral("lngInvoiceNo"))).toLongLong();
    const qint64 owner = row.value(one.column(QStringLiteral("refOwnerID"))).toLongLong();
    InvoiceFiles files;
    files.number = number;
    files.owner = owner;
    files.to = job.to;
    files.name = row.value(one.column(QStringLiteral("AddressName"))).toString();
    // The number is zero-padded to five digits and followed by the cleaned surname. For example,
    // invoice 42 for O'Brien gives "Invoice 00042 O_Brien".
    const QString base =
        QStringLiteral("Invoice %1 %2")
            .arg(number, 5, 10, QLatin1Char('0'))
            .arg(safeFileName(row.value(one.column(QStringLiteral("strSurname"))).toString()));
    files.pdfName = base + QStringLiteral(".pdf");
    QString error;
    // An empty PDF counts as failure, and the error names the file that would have been written
    // (the folder is empty for RenderInvoiceScratch).
    files.pdf = ReportPdfData(LayoutReport(c.layout, one, c.inputs), &error);
    if (files.pdf.isEmpty()) {
        throw ReportError(
            QStringLiteral("%1 could not be written: %2")
                .arg(QDir::toNativeSeparators(QDir(c.folder).filePath(files.pdfName)), error));
    }
    QString note;
    if (!job.to.isEmpty()) {
        // The invoice month, in English, goes in the subject and body. A date text that cannot be
        // parsed uses today's month.
        const QDate date =
            ParseDateText(row.value(one.column(QStringLiteral("dteInvoiceDate"))).toString())
                .value_or(Today());
        const QString month = QLocale(QLocale::English).toString(date, QStringLiteral("MMMM yyyy"));
        InvoiceEmail email;
        email.from = c.companyEmail;
        email.fromName = c.company;
        email.to = job.to;
        email.subject =
            QStringLiteral("%1 - Invoice %2 - %3").arg(c.company).arg(number).arg(month);
        // Falls back to "Sir or Madam" when the owner has no name. The company message appears
        // trimmed, as its own paragraph, only when it is not blank.
        email.body =
            QStringLiteral("Dear %1\n\nPlease find attached invoice %2 for %3.\n\n")
                .arg(files.name.isEmpty() ? QStringLiteral("Sir or Madam") : files.name)
                .arg(number)
                .arg(month) +
            (c.message.trimmed().isEmpty() ? QString()
                                           : c.message.trimmed() + QStringLiteral("\n\n")) +
            QStringLiteral("Kind regards\n%1\n").arg(c.company);
        email.attachmentName = files.pdfName;
        email.attachment = files.pdf;
        files.emlName = base + QStringLiteral(".eml");
        // The MIME text is built here on the worker thread, dated now. The unencoded email is also
        // kept for RenderInvoiceScratch's callers.
        files.eml = MimeMessage(email, QDateTime::currentDateTime());
        files.email = std::move(email);
    } else {
        note = QStringLiteral("No e-mail address: post the paper copy");
    }
    // PrintClosing exists because the batch loop runs AddInvoicePrintColumns before it makes the
    // jobs.
    const double due = row.value(one.column(QStringLiteral("PrintClosing"))).toDouble();
    // The cells follow the index headings set in ExportInvoiceScratch, in the same order.
    files.indexCells = QStringList{CsvInteger(number),
                                   CsvText(ZeroPad5(owner)),
                                   CsvText(files.name),
                                   CsvNumber(due, 2),
                                   CsvText(job.to.join(QStringLiteral("; "))),
                                   CsvText(files.pdfName),
                                   CsvText(files.emlName),
                                   CsvText(note)};
    return files;
}

}  // namespace

namespace {

// Renders every invoice of the scratch tables in invoice order and hands each
// to write on the calling thread; total is the number of invoices.
void renderScratch(Database& db, const QString& folder, int threads,
                   const std::function<void(InvoiceFiles&&, int total)>& write) {
#ifdef __GLIBC__
    // Every PDF builds and frees buffers of a few megabytes: keeping them for
    // the next one, rather than handing them back to the system and taking
    // them again, saves a good part of the time.
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    // 64 << 20 is 64 MiB and 256 << 20 is 256 MiB. Buffers below the mmap threshold come from the
    // heap, where the trim threshold lets freed memory stay.
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
#endif
    // Shared so that every worker's function holds the same context for as long as the pool needs
    // it.
    auto context = std::make_shared<InvoiceExportContext>();
    context->folder = folder;
    context->layout = LoadReportDefinition(QStringLiteral("crInvoice"));
    context->message = GetInvoiceMessage(db);
    // The invoice message is also the layout's first formula input.
    context->inputs.formulas = {context->message};
    {
        // Only the first company by key is used. With no company row, the name and sender address
        // stay empty.
        Query q(db, QStringLiteral(
                        "SELECT strName, strEmail FROM tCompany ORDER BY CompanyIR LIMIT 1"));
        q.exec();
        if (q.next()) {
            context->company = q.str(0);
            context->companyEmail = q.str(1);
        }
    }
    // Each invoice's owner's addresses: accounts e-mail, else his own.
    QHash<qint64, QStringList> addresses;
    {
        Query q(db,
                QStringLiteral("SELECT tOwner.OwnerIR, tOwner.strAccountsEmail, tOwner.strEmail "
                               "FROM tOwner INNER JOIN tmpInvoice "
                               "ON tmpInvoice.refOwnerID = tOwner.OwnerIR"));
        q.exec();
        while (q.next()) {
            QStringList a = EmailAddresses(q.str(1));
            // When the accounts field has no valid address, the owner's own e-mail is used. An
            // owner with neither gets an empty list, which means a paper copy.
            addresses.insert(q.lng(0), a.isEmpty() ? EmailAddresses(q.str(2)) : a);
        }
    }
    // The invoices are read a batch at a time and written one by one in their
    // order, so that memory stays small however many owners there are.
    std::vector<qint64> keys;
    {
        Query q(db, QStringLiteral("SELECT InvoiceIR FROM tmpInvoice ORDER BY InvoiceIR"));
        q.exec();
        while (q.next()) {
            keys.push_back(q.lng(0));
        }
    }
    const int total = int(keys.size());
    constexpr size_t kInvoicesPerBatch = 100;
    // The invoices render on every processor; a few wait ready at a time. Each
    // worker measures the texts of its invoices once (see ReportLayoutReuse).
    const int workers = threads > 0 ? threads : std::max(1, QThread::idealThreadCount());
    using Renderers = OrderedWorkers<InvoiceJob, InvoiceFiles>;
    Renderers renderers(workers, size_t(workers) * 4, [context]() -> Renderers::Work {
        auto reuse = std::make_shared<ReportLayoutReuse>();
        return [context, reuse](const InvoiceJob& job) { return renderInvoice(*context, job); };
    });
    for (size_t batch = 0; batch < keys.size(); batch += kInvoicesPerBatch) {
        // last indexes the batch's final key. For example, 250 keys give batches 0-99, 100-199 and
        // 200-249, and each is fetched as a BETWEEN from its first to its last InvoiceIR. Because
        // the keys are sorted, that range holds exactly those invoices.
        const size_t last = std::min(keys.size(), batch + kInvoicesPerBatch) - 1;
        ReportData data = FetchReportData(db, CurrentInvoiceStatement(keys[batch], keys[last]));
        AddInvoicePrintColumns(data);
        const int cKey = data.column(QStringLiteral("InvoiceKey"));
        const int cOwner = data.column(QStringLiteral("refOwnerID"));
        size_t start = 0;
        // Rows come ordered by invoice, so each run of equal InvoiceKey is one invoice. Each run
        // is moved into its own job.
        while (start < data.rows.size()) {
            size_t end = start;
            while (end < data.rows.size() &&
                   data.rows[end].value(cKey) == data.rows[start].value(cKey)) {
                ++end;
            }
            InvoiceJob job;
            job.rows.columns = data.columns;
            job.rows.rows.assign(std::make_move_iterator(data.rows.begin() + qsizetype(start)),
                                 std::make_move_iterator(data.rows.begin() + qsizetype(end)));
            // An owner missing from the hash gets an empty list from value(), so that invoice has
            // no e-mail.
            job.to = addresses.value(job.rows.rows.front().value(cOwner).toLongLong());
            // While the pool is full, finished invoices are taken and written first. This keeps
            // memory bounded and keeps writing on this thread in order.
            while (renderers.full()) {
                write(renderers.take(), total);
            }
            renderers.add(std::move(job));
            start = end;
        }
    }
    // Drains the invoices still in the pool after the last batch.
    while (!renderers.empty()) {
        write(renderers.take(), total);
    }
}

}  // namespace

void RenderInvoiceScratch(Database& db, const std::function<void(RenderedInvoice&&)>& each,
                          int threads) {
    // An empty folder affects only the path named in a render error.
    renderScratch(db, QString(), threads, [&](InvoiceFiles&& files, int) {
        RenderedInvoice r;
        r.number = files.number;
        r.ownerId = files.owner;
        r.name = files.name;
        r.pdfName = files.pdfName;
        r.pdf = std::move(files.pdf);
        r.to = files.to;
        r.email = std::move(files.email);
        each(std::move(r));
    });
}

// The index is kept in memory and written last, so it lists exactly the invoices whose files were
// written. An exception that stops the export leaves no index.
InvoiceExportResult ExportInvoiceScratch(Database& db, const QString& folder,
                                         const std::function<void(int, int)>& progress,
                                         int threads) {
    InvoiceExportResult result;
    result.folder = folder;
    CsvWriter index;
    index.addHeadings({QStringLiteral("Invoice No"), QStringLiteral("Owner Code"),
                       QStringLiteral("Owner"), QStringLiteral("Balance"),
                       QStringLiteral("E-mail To"), QStringLiteral("PDF"),
                       QStringLiteral("E-mail File"), QStringLiteral("Note")});
    renderScratch(db, folder, threads, [&](InvoiceFiles&& files, int total) {
        writeFile(QDir(folder).filePath(files.pdfName), files.pdf);
        ++result.invoices;
        // Owners without an address get no .eml file; their names are collected in paperOnly
        // instead.
        if (!files.emlName.isEmpty()) {
            writeFile(QDir(folder).filePath(files.emlName), files.eml);
            ++result.emails;
        } else {
            result.paperOnly << files.name;
        }
        index.addRow(files.indexCells);
        if (progress) {
            progress(result.invoices, total);
        }
    });
    result.indexPath = QDir(folder).filePath(QStringLiteral("index.csv"));
    writeFile(result.indexPath, index.data());
    return result;
}

}  // namespace kelvo
