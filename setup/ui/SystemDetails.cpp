/*
 * Edits the interest and VAT rates. Beside each field, a label shows while typing the percentage
 * the ledger would read from it. Leaving a field rewrites a parseable entry as a plain number.
 * Accept checks in order that both fields are filled, that both parse, and then asks about any
 * rate above kHighRatePercent. Only then does it save, with the stamp and none-stored flag that
 * InitForm captured, so InitForm must run before Accept.
 */
#include "setup/ui/SystemDetails.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/SystemFunctions.h"
#include "common/ui/EnterNavigation.h"
#include "common/ui/Prompter.h"
#include "ledger/Aging.h"
#include "setup/Settings.h"

namespace kelvo {

SystemDetails::SystemDetails(Database& db, QWidget* parent) : QDialog(parent), m_db(db) {
    setObjectName(QStringLiteral("SystemDetails"));
    setWindowTitle(QStringLiteral("System Details"));

    m_interest = new QLineEdit(this);
    m_interest->setObjectName(QStringLiteral("txtdblInterestRate"));
    m_interest->setMaxLength(20);
    m_vat = new QLineEdit(this);
    m_vat->setObjectName(QStringLiteral("txtdblVAT"));
    m_vat->setMaxLength(20);
    auto* accept = new QPushButton(QStringLiteral("&Accept"), this);
    accept->setObjectName(QStringLiteral("btnAccept"));
    auto* cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));

    // Beside each rate what the ledger makes of it (15 and 0.15 both mean 15 %).
    m_interestMeaning = new QLabel(this);
    m_interestMeaning->setObjectName(QStringLiteral("lblInterestMeaning"));
    m_vatMeaning = new QLabel(this);
    m_vatMeaning->setObjectName(QStringLiteral("lblVATMeaning"));
    auto row = [this](QLineEdit* field, QLabel* meaning) {
        auto* r = new QHBoxLayout;
        r->addWidget(field);
        r->addWidget(meaning);
        // Sizing the label for the widest expected meaning keeps the fields from shifting as the
        // text beside them grows and shrinks.
        meaning->setMinimumWidth(
            meaning->fontMetrics().horizontalAdvance(QStringLiteral("= 100,000.00 % per run")));
        return r;
    };
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Interest Rate"), row(m_interest, m_interestMeaning));
    form->addRow(QStringLiteral("VAT Rate"), row(m_vat, m_vatMeaning));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(accept);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);

    InstallEnterToTab(this);
    for (QLineEdit* field : {m_interest, m_vat}) {
        // The field is captured by value, so each connection normalises only its own field.
        connect(field, &QLineEdit::editingFinished, this, [field] { keepLeadingNumber(field); });
    }
    connect(m_interest, &QLineEdit::textChanged, this,
            [this] { m_interestMeaning->setText(RateMeaning(m_interest->text(), true)); });
    connect(m_vat, &QLineEdit::textChanged, this,
            [this] { m_vatMeaning->setText(RateMeaning(m_vat->text(), false)); });
    connect(accept, &QPushButton::clicked, this, &SystemDetails::onAccept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    m_interest->setFocus();
}

void SystemDetails::keepLeadingNumber(QLineEdit* field) {
    // A number is shown plainly ("2%" as 2); anything else stays as typed,
    // for the save to refuse.
    if (const std::optional<double> value = ParseRate(field->text())) {
        field->setText(PlainNumber(*value));
    }
}

double SystemDetails::RatePercent(const QString& typed) {
    // An unparseable entry counts as 0 %, so callers that must tell an invalid entry apart check
    // ParseRate first, as RateMeaning and onAccept do.
    return RateAsFraction(ParseRate(typed).value_or(0.0)) * 100;
}

namespace {
// "15.00 % per run" or "15.00 %".
QString percentText(double percent, bool perRun) {
    return FormatAmount(percent) + (perRun ? QStringLiteral(" % per run") : QStringLiteral(" %"));
}
}  // namespace

QString SystemDetails::RateMeaning(const QString& typed, bool perRun) {
    // A blank field shows nothing rather than "not a number", so an emptied field leaves the label
    // empty.
    if (typed.trimmed().isEmpty()) {
        return {};
    }
    if (!ParseRate(typed)) {
        return QStringLiteral("not a number");
    }
    return QStringLiteral("= ") + percentText(RatePercent(typed), perRun);
}

QString SystemDetails::HighRateQuestion(const QString& caption, const QString& typed, bool perRun) {
    // For example, caption "VAT Rate" with " 45 " typed gives "VAT Rate 45 means " followed by the
    // formatted percentage and the question; the typed text is trimmed but otherwise shown as
    // entered.
    return caption + QLatin1Char(' ') + typed.trimmed() + QStringLiteral(" means ") +
           percentText(RatePercent(typed), perRun) + QStringLiteral(", more than 30 %. Save it?");
}

void SystemDetails::InitForm() {
    std::optional<SystemRates> rates;
    // Reset before reading, so a read that throws leaves the flag false rather than whatever an
    // earlier InitForm set.
    m_noneStored = false;
    try {
        rates = ReadSystemRates(m_db);
        m_noneStored = !rates;
    } catch (const std::exception& e) {
        ShowError(this, e);
    }
    // When there is no row, or the read failed, the default SystemRates fills both fields and
    // m_loaded takes its default stamp.
    const SystemRates r = rates.value_or(SystemRates{});
    m_loaded = r.loaded;
    m_interest->setText(PlainNumber(r.interestRate));
    m_vat->setText(PlainNumber(r.vat));
}

void SystemDetails::onAccept() {
    if (m_interest->text().trimmed().isEmpty()) {
        prompter().info(this, InterestRequiredText());
        m_interest->setFocus();
        return;
    }
    if (m_vat->text().trimmed().isEmpty()) {
        prompter().info(this, VatRequiredText());
        m_vat->setFocus();
        return;
    }
    // This one table drives both the parse check and the high-rate question, so in each pass the
    // interest rate is checked before VAT, and the first failure moves focus to that field.
    const struct {
        QLineEdit* field;
        QString caption;
        bool perRun;
    } rates[] = {{m_interest, QStringLiteral("Interest Rate"), true},
                 {m_vat, QStringLiteral("VAT Rate"), false}};
    for (const auto& r : rates) {
        if (!ParseRate(r.field->text())) {
            prompter().info(this, RateNotANumberText(r.caption, r.field->text()));
            r.field->setFocus();
            return;
        }
    }
    // Normalising before the high-rate check makes the question, and the values saved, use the
    // plain numbers.
    keepLeadingNumber(m_interest);
    keepLeadingNumber(m_vat);
    for (const auto& r : rates) {
        // (0.3 is 30.000000000000004 % in binary: not above 30 %.)
        if (RatePercent(r.field->text()) > kHighRatePercent + 1e-9 &&
            !prompter().yesNo(this, HighRateQuestion(r.caption, r.field->text(), r.perRun),
                              QStringLiteral("Check Rate"), PromptIcon::Warning)) {
            r.field->setFocus();
            return;
        }
    }
    try {
        SystemRates rates(ParseRate(m_interest->text()).value_or(0.0),
                          ParseRate(m_vat->text()).value_or(0.0), m_loaded);
        // Passes on what InitForm saw, together with m_loaded, for SaveSystemRates to judge
        // against the stored row.
        rates.noneStored = m_noneStored;
        SaveSystemRates(m_db, rates);
    } catch (const std::exception& e) {
        // On a save error the dialog stays open with the typed values, so the user can retry or
        // cancel.
        ShowError(this, e);
        return;
    }
    accept();
}

}  // namespace kelvo
