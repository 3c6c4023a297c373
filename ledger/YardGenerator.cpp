#include "ledger/YardGenerator.h"

#include <QStringList>
#include <QVariant>
#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "common/SystemFunctions.h"
#include "db/Database.h"
#include "db/Seed.h"
#include "ledger/Ledger.h"

namespace kelvo {

namespace {

// SplitMix64: small, fast and the same on every platform (the standard
// library's distributions are not).
class Random {
  public:
    explicit Random(quint64 seed) : m_state(seed) {}
    quint64 next() {
        quint64 z = (m_state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // 0 <= value < n
    int below(int n) { return n <= 1 ? 0 : int(next() % quint64(n)); }
    // true with the given chance in percent
    bool chance(int percent) { return below(100) < percent; }
    // A money amount between lo and hi with whole cents.
    double cents(double lo, double hi) {
        const qint64 span = qint64(std::llround((hi - lo) * 100));
        return lo + double(qint64(next() % quint64(span + 1))) / 100.0;
    }
    template <typename T>
    const T& pick(const std::vector<T>& items) {
        return items[size_t(below(int(items.size())))];
    }

  private:
    quint64 m_state;
};

struct Counts {
    int owners;
    int horses;
    int ledgerRows;
};

Counts countsFor(YardSize size) {
    return size == YardSize::Large ? Counts{2000, 5000, 100000} : Counts{20, 50, 1000};
}

const QStringList kSurnames = {
    "Abrahams",  "Bailey",        "Botha",    "Cameron",  "Carter",   "Daniels",   "De Villiers",
    "Dlamini",   "Du Plessis",    "Edwards",  "Erasmus",  "Ferreira", "Fisher",    "Fourie",
    "Gordon",    "Graham",        "Green",    "Hall",     "Harris",   "Hendricks", "Hughes",
    "Jacobs",    "James",         "Jansen",   "Jones",    "Joubert",  "Kelly",     "Khumalo",
    "Kruger",    "Lambert",       "Le Roux",  "Lewis",    "Louw",     "Mahlangu",  "Marais",
    "Martin",    "Meyer",         "Mitchell", "Mokoena",  "Moore",    "Morgan",    "Naidoo",
    "Nel",       "Nkosi",         "O'Brien",  "O'Connor", "Parker",   "Pillay",    "Potgieter",
    "Pretorius", "Reddy",         "Roberts",  "Robinson", "Scott",    "Smit",      "Smith",
    "Steyn",     "Stewart",       "Swart",    "Taylor",   "Thomas",   "Thompson",  "Turner",
    "Van Wyk",   "Van der Merwe", "Venter",   "Visser",   "Walker",   "Ward",      "Watson",
    "White",     "Williams",      "Wilson",   "Wood",     "Wright",   "Young",     "Zulu",
    "Adams",     "Baker",         "Brown"};
const QStringList kFirstNames = {
    "Alan",    "Anne",   "Bongani", "Brian", "Catherine", "Charles", "David", "Elaine", "Frank",
    "Grace",   "Hannes", "Helen",   "Ian",   "Jacques",   "Jane",    "Johan", "John",   "Karen",
    "Lerato",  "Linda",  "Mark",    "Mary",  "Michael",   "Nomsa",   "Paul",  "Pieter", "Rachel",
    "Richard", "Ruth",   "Sam",     "Sarah", "Sipho",     "Susan",   "Thabo", "Tom",    "Willem"};
const QStringList kTitles = {"Mr", "Mrs", "Ms", "Dr", "Mr", "Mrs", "Prof", "Adv"};
const QStringList kTowns = {"Durbanville", "Robertson",   "Summerveld", "Randjesfontein",
                            "Philippi",    "Ashburton",   "Kenilworth", "Greyville",
                            "Sandown",     "Stellenbosch"};
const QStringList kStreets = {"Main Road",   "Church Street", "Oak Avenue",    "Paddock Lane",
                              "Stable Road", "Kloof Street",  "Vineyard Road", "Long Street"};

const QStringList kNameFirst = {
    "SILVER",   "GOLDEN",  "RED",     "BLUE",      "BLACK",   "WHITE",    "ROYAL",   "NOBLE",
    "WILD",     "LUCKY",   "SWIFT",   "BRAVE",     "DARK",    "BRIGHT",   "QUIET",   "MIGHTY",
    "GRAND",    "LITTLE",  "FLYING",  "DANCING",   "RISING",  "SHINING",  "SECRET",  "HIDDEN",
    "CAPE",     "DESERT",  "OCEAN",   "WINTER",    "SUMMER",  "AUTUMN",   "SPRING",  "NORTHERN",
    "SOUTHERN", "EASTERN", "WESTERN", "MIDNIGHT",  "MORNING", "EVENING",  "STORMY",  "SUNNY",
    "COSMIC",   "MAGIC",   "IRISH",   "SCOTCH",    "VELVET",  "IRON",     "STEEL",   "COPPER",
    "AMBER",    "IVORY",   "CRIMSON", "SCARLET",   "JADE",    "RUBY",     "EMERALD", "SAPPHIRE",
    "DIAMOND",  "CRYSTAL", "THUNDER", "LIGHTNING", "FIRE",    "ICE",      "SNOW",    "RAIN",
    "WIND",     "STAR",    "MOON",    "SUN",       "RIVER",   "MOUNTAIN", "VALLEY",  "KINGS",
    "QUEENS",   "PRINCE",  "LADY",    "CAPTAIN",   "MASTER",  "SIR"};
const QStringList kNameSecond = {
    "ARROW",   "BULLET",   "COMET",   "DANCER",   "DREAM",   "EAGLE",   "EMPIRE",   "FALCON",
    "FLAME",   "FORTUNE",  "GLORY",   "HAWK",     "HERO",    "HUNTER",  "JEWEL",    "KNIGHT",
    "LEGEND",  "LION",     "MAJESTY", "MELODY",   "MIRACLE", "MISSION", "MYSTERY",  "NIGHT",
    "OPAL",    "PHOENIX",  "PILOT",   "PIRATE",   "PROMISE", "QUEST",   "RAIDER",   "RANGER",
    "REBEL",   "RHYTHM",   "ROCKET",  "ROMANCE",  "RUNNER",  "SABRE",   "SAILOR",   "SHADOW",
    "SPIRIT",  "SPLASH",   "STORM",   "STRIKER",  "SUNSET",  "SWALLOW", "TALISMAN", "TEMPEST",
    "TIGER",   "TITAN",    "TORNADO", "TREASURE", "TRIUMPH", "VALOUR",  "VELOCITY", "VICTORY",
    "VOYAGER", "WANDERER", "WARRIOR", "WHISPER",  "WIZARD",  "WONDER",  "ZEPHYR",   "BEAUTY",
    "BELLE",   "BOY",      "CHARM",   "CHIEF",    "CROWN",   "DUKE",    "EXPRESS",  "FLIGHT",
    "GIFT",    "HARBOUR",  "HORIZON", "LAD",      "MAGIC",   "PRIDE",   "SONG"};
const QStringList kSires = {
    "Jet Master",     "Captain Al",         "Silvano",        "Dynasty",   "Var", "Trippi",
    "Western Winter", "Gimmethegreenlight", "Philanthropist", "Visionaire"};
const QStringList kLocations = {"Main Yard",       "Top Barn",  "Paddock A", "Paddock B",
                                "Training Centre", "Stud Barn", "Quarantine"};

struct Item {
    const char* description;
    const char* account;
    bool vat;
    bool monthly;
    bool ownerItem;
    double amount;
    bool credit;  // used for credits rather than charges
};
const Item kItems[] = {
    {"Livery - full board", "Livery", true, true, false, 4500.00, false},
    {"Livery - grass", "Livery", true, true, false, 1800.00, false},
    {"Training fee", "Training", true, true, false, 6000.00, false},
    {"Insurance premium", "Sundry", false, true, false, 400.00, false},
    {"Shoeing - full set", "Farrier", true, false, false, 480.00, false},
    {"Trimming", "Farrier", true, false, false, 150.00, false},
    {"Veterinary visit", "Veterinary", true, false, false, 650.00, false},
    {"Vaccination", "Veterinary", true, false, false, 320.00, false},
    {"Deworming", "Veterinary", true, false, false, 85.00, false},
    {"Dental check", "Veterinary", true, false, false, 540.00, false},
    {"Feed supplement", "Feed", true, false, false, 240.00, false},
    {"Transport to races", "Transport", false, false, false, 900.00, false},
    {"Race entry fee", "Racing", false, false, false, 750.00, false},
    {"Jockey fee", "Racing", false, false, false, 550.00, false},
    {"Livery discount", "Livery", true, false, false, 300.00, true},
    {"Transport refund", "Transport", false, false, false, 450.00, true},
    {"Administration fee", "Admin", true, false, true, 150.00, false},
    {"Statement copy", "Admin", false, false, true, 25.00, false},
    {"Settlement discount", "Admin", true, false, true, 200.00, true},
};

QString dateIn(const QDate& month, Random& r) {
    return DateText(QDate(month.year(), month.month(), 1 + r.below(month.daysInMonth())));
}

// The percentages of k partners, totalling exactly 100: multiples of 5, or
// thirds written 33.33 / 33.33 / 33.34.
std::vector<double> shares(int k, Random& r) {
    if (k == 1) {
        return {100};
    }
    if (k == 3 && r.chance(30)) {
        return {33.33, 33.33, 33.34};
    }
    std::vector<int> fives(size_t(k), 1);  // each at least 5 %
    for (int left = 20 - k; left > 0; --left) {
        ++fives[size_t(r.below(k))];
    }
    std::vector<double> result;
    for (int f : fives) {
        result.push_back(f * 5.0);
    }
    return result;
}

// "WHISPER" -> "Whisper Mare"
QString damName(const QString& word) {
    return word.left(1) + word.mid(1).toLower() + QStringLiteral(" Mare");
}

struct ItemRow {
    qint64 glIR;
    qint64 accountId;
    Item item;
};

}  // namespace

bool YardIsEmpty(Database& db) {
    for (const char* table : {"tOwner", "tHorse", "tHorseOwner", "tGLHorseCharge", "tGLHorseCredit",
                              "tGLOwnerCharge", "tGLOwnerCredit"}) {
        if (scalar(db, QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(table)))
                .toLongLong() > 0) {
            return false;
        }
    }
    return true;
}

YardSummary GenerateYard(Database& db, const YardOptions& options) {
    if (!YardIsEmpty(db)) {
        throw std::logic_error("The data file already holds owners, horses or ledger rows.");
    }
    const Counts counts = countsFor(options.size);
    const QDate month(options.month.year(), options.month.month(), 1);
    Random r(options.seed);
    YardSummary summary;

    Transaction tx(db);

    // Settings and look-up lists.
    if (scalar(db, QStringLiteral("SELECT count(*) FROM tCompany")).toLongLong() == 0) {
        insertRow(db, QStringLiteral("tCompany"),
                  {{"strName", QStringLiteral("Kelvo Demo Yard")},
                   {"strPhone1", QStringLiteral("021 555 0101")},
                   {"strEmail", QStringLiteral("office@demoyard.example")},
                   {"strVATNo", QStringLiteral("4120199876")},
                   {"strPostAddress1", QStringLiteral("PO Box 101")},
                   {"strPostAddress2", QStringLiteral("Durbanville")},
                   {"strPostAddress3", QStringLiteral("7550")},
                   {"strPhysAddress1", QStringLiteral("Demo Yard Stables")},
                   {"strPhysAddress2", QStringLiteral("Racecourse Road")},
                   {"strPhysAddress3", QStringLiteral("Durbanville")},
                   {"strLogoPath", QString()},
                   {"dblStakes", 10.0}});
    }
    if (scalar(db, QStringLiteral("SELECT count(*) FROM tSystem")).toLongLong() == 0) {
        insertRow(db, QStringLiteral("tSystem"),
                  {{"dblInterestRate", 2.0},
                   {"dblVAT", 15.0},
                   {"lngNextInvoiceNo", 1},
                   {"strInvoiceMessage",
                    QStringLiteral("Accounts are payable within 30 days. Thank you.")}});
    }
    SeedGeneralLedger(db);
    if (scalar(db, QStringLiteral("SELECT count(*) FROM tColour")).toLongLong() == 0) {
        for (const char* c : {"Bay", "Chestnut", "Grey", "Black", "Brown", "Roan"}) {
            insertRow(db, QStringLiteral("tColour"), {{"strDescription", QString::fromLatin1(c)}});
        }
    }
    if (scalar(db, QStringLiteral("SELECT count(*) FROM tGender")).toLongLong() == 0) {
        // Key 3 is the mare and key 4 the stallion.
        const char* genders[] = {"Colt", "Gelding", "Mare", "Stallion", "Filly"};
        for (int i = 0; i < 5; ++i) {
            insertRow(db, QStringLiteral("tGender"),
                      {{"GenderIR", i + 1}, {"strDescription", QString::fromLatin1(genders[i])}});
        }
    }
    const int colours =
        int(scalar(db, QStringLiteral("SELECT count(*) FROM tColour")).toLongLong());

    // Price list.
    std::vector<ItemRow> horseCharges, horseCredits, ownerCharges, ownerCredits, livery,
        monthlyOther;
    for (const Item& item : kItems) {
        const QString account = QString::fromLatin1(item.account);
        QVariant accountId = scalar(
            db,
            QStringLiteral("SELECT GLAccountNameIR FROM tGLAccountName WHERE strDescription = ?"),
            {account});
        if (!accountId.isValid()) {
            accountId =
                insertRow(db, QStringLiteral("tGLAccountName"), {{"strDescription", account}});
        }
        const qint64 glIR = insertRow(db, QStringLiteral("tGL"),
                                      {{"refGLAccountNameID", accountId},
                                       {"strDescription", QString::fromLatin1(item.description)},
                                       {"bVATCharge", yesNo(item.vat)},
                                       {"bDiscountable", yesNo(!item.ownerItem && !item.credit)},
                                       {"bMonthly", yesNo(item.monthly)},
                                       {"dblAmount", item.amount},
                                       {"dblTrial", 0.0},
                                       {"dblTrialTotal", 0.0},
                                       {"bOwnerCharge", yesNo(item.ownerItem)}});
        ++summary.items;
        const ItemRow row{glIR, accountId.toLongLong(), item};
        if (item.monthly) {
            (QString::fromLatin1(item.account) == QLatin1String("Livery") ? livery : monthlyOther)
                .push_back(row);
        } else if (item.ownerItem) {
            (item.credit ? ownerCredits : ownerCharges).push_back(row);
        } else {
            (item.credit ? horseCredits : horseCharges).push_back(row);
        }
    }
    const qint64 receiptsAccount = NullToZero(scalar(
        db, QStringLiteral("SELECT refGLAccountNameID FROM tGL ORDER BY GLIR LIMIT 1 OFFSET 2")));

    // Owners with aged opening balances (buckets and last month's buckets).
    std::vector<qint64> owners;
    for (int i = 0; i < counts.owners; ++i) {
        AgedBalances open;
        if (r.chance(5)) {
            open.current = -r.cents(50, 2000);
        } else {
            open.current = r.chance(70) ? r.cents(100, 20000) : 0.0;
            open.thirty = r.chance(50) ? r.cents(100, 10000) : 0.0;
            open.sixty = r.chance(25) ? r.cents(100, 5000) : 0.0;
            open.ninety = r.chance(12) ? r.cents(100, 3000) : 0.0;
        }
        const QString surname = kSurnames[r.below(int(kSurnames.size()))];
        const QString first = kFirstNames[r.below(int(kFirstNames.size()))];
        const int days[] = {0, 30, 30, 30, 60, 90};
        const qint64 id = insertRow(
            db, QStringLiteral("tOwner"),
            {{"strTitle", kTitles[r.below(int(kTitles.size()))]},
             {"strInitials", first.left(1)},
             {"strFName", first},
             {"strSurname", surname},
             {"strSalutation", first},
             {"strPhone1", QStringLiteral("021 %1").arg(1000000 + r.below(8999999))},
             {"strCell", QStringLiteral("082 %1").arg(1000000 + r.below(8999999))},
             {"strEmail",
              QStringLiteral("%1.%2@example.com").arg(first.toLower(), QString::number(i + 1))},
             {"lngJockeyClubNumber", r.chance(40) ? 10000 + r.below(90000) : 0},
             {"strVATNo",
              r.chance(30) ? QString::number(4000000000LL + r.below(99999999)) : QString()},
             {"strPostAddress1", QStringLiteral("%1 %2")
                                     .arg(1 + r.below(200))
                                     .arg(kStreets[r.below(int(kStreets.size()))])},
             {"strPostAddress2", kTowns[r.below(int(kTowns.size()))]},
             {"strPostAddress3", QString::number(7000 + r.below(900))},
             {"lngDaysCredit", days[r.below(6)]},
             {"dblDiscount", 0.0},
             {"bChargeInterest", yesNo(r.chance(70))},
             {"bChargeVAT", yesNo(r.chance(85))},
             {"bPayPresents", 1},
             {"bPayStakes", 1},
             {"dblCurrent", open.current},
             {"dblThirty", open.thirty},
             {"dblSixty", open.sixty},
             {"dblNinety", open.ninety},
             {"dblPrevCurrent", open.current},
             {"dblPrevThirty", open.thirty},
             {"dblPrevSixty", open.sixty},
             {"dblPrevNinety", open.ninety},
             {"dblOpeningBalance", open.total()},
             {"dblClosingBalance", open.total()},
             {"lngMonthInvNo", 0}});
        owners.push_back(id);
    }
    summary.owners = int(owners.size());

    // Horses with unique names and their arrivals; a few have left again.
    std::vector<int> nameOrder(size_t(kNameFirst.size() * kNameSecond.size()));
    for (size_t i = 0; i < nameOrder.size(); ++i) {
        nameOrder[i] = int(i);
    }
    for (size_t i = nameOrder.size() - 1; i > 0; --i) {
        std::swap(nameOrder[i], nameOrder[size_t(r.below(int(i) + 1))]);
    }
    struct HorseRow {
        qint64 id;
        bool active;
    };
    std::vector<HorseRow> horses;
    std::vector<qint64> activeHorses;
    for (int i = 0; i < counts.horses; ++i) {
        const int n = nameOrder[size_t(i) % nameOrder.size()];
        QString name = kNameFirst[n / int(kNameSecond.size())] + QLatin1Char(' ') +
                       kNameSecond[n % int(kNameSecond.size())];
        if (size_t(i) >= nameOrder.size()) {
            name += QStringLiteral(" %1").arg(i / int(nameOrder.size()) + 1);
        }
        const bool departed = r.chance(6);
        const int foaledYear = month.year() - 2 - r.below(8);
        const int foaledMonth = 1 + r.below(12);
        const QDate foaled(foaledYear, foaledMonth, 1 + r.below(28));
        const qint64 id =
            insertRow(db, QStringLiteral("tHorse"),
                      {{"strName", name},
                       {"strPassportNumber", r.chance(80) ? QStringLiteral("ZA%1").arg(100000 + i)
                                                          : QStringLiteral("0")},
                       {"dteDOB", DateText(foaled)},
                       {"refColourID", colours > 0 ? 1 + r.below(colours) : 0},
                       {"refGenderID", 1 + r.below(5)},
                       {"strSire", kSires[r.below(int(kSires.size()))]},
                       {"strDam", damName(kNameSecond[r.below(int(kNameSecond.size()))])},
                       {"strLocation", kLocations[r.below(int(kLocations.size()))]},
                       {"lngRacesWon", r.below(8)},
                       {"lngMeritRating", 40 + r.below(80)},
                       {"bStatus", yesNo(!departed)}});
        const QDate arrived = month.addDays(-30 - r.below(3 * 365));
        insertRow(db, QStringLiteral("tHorseArrival"),
                  {{"refHorseID", id}, {"dteDate", DateText(arrived)}, {"bArrival", 1}});
        if (departed) {
            const QDate left =
                arrived.addDays(1 + r.below(int(std::max<qint64>(1, arrived.daysTo(month)))));
            insertRow(db, QStringLiteral("tHorseArrival"),
                      {{"refHorseID", id},
                       {"dteDate", DateText(std::min(left, month.addDays(-1)))},
                       {"bArrival", 0}});
        } else {
            activeHorses.push_back(id);
        }
        horses.push_back({id, !departed});
    }
    summary.horses = int(horses.size());

    // Partnerships: one to four owners per horse, about 2.4 on average.
    for (const HorseRow& h : horses) {
        const int roll = r.below(100);
        const int k = std::min(int(owners.size()), roll < 25   ? 1
                                                   : roll < 55 ? 2
                                                   : roll < 75 ? 3
                                                               : 4);
        std::vector<qint64> chosen;
        while (int(chosen.size()) < k) {
            const qint64 o = r.pick(owners);
            if (std::find(chosen.begin(), chosen.end(), o) == chosen.end()) {
                chosen.push_back(o);
            }
        }
        const std::vector<double> pct = shares(k, r);
        for (int j = 0; j < k; ++j) {
            insertRow(db, QStringLiteral("tHorseOwner"),
                      {{"refHorseID", h.id},
                       {"refOwnerID", chosen[size_t(j)]},
                       {"dblPercentage", pct[size_t(j)]},
                       {"bCharge", yesNo(k == 1 || r.chance(92))}});
            ++summary.partnerships;
        }
    }

    // The month's ledger rows. First the monthly charges of the horses in the
    // yard on the first of the month...
    const QString first = DateText(month);
    auto postHorse = [&](const ItemRow& it, qint64 horse, double amount, const QString& date,
                         bool credit) {
        HorseEntry e;
        e.horseId = horse;
        e.accountNameId = it.accountId;
        e.description = QString::fromLatin1(it.item.description);
        e.amount = amount;
        e.date = date;
        e.vat = it.item.vat;
        e.discountable = !it.item.credit;
        e.monthly = it.item.monthly;
        if (credit) {
            PostHorseCredit(db, e);
            ++summary.horseCredits;
        } else {
            PostHorseCharge(db, e);
            ++summary.horseCharges;
        }
    };
    for (qint64 horse : activeHorses) {
        if (summary.ledgerRows() >= counts.ledgerRows) {
            break;
        }
        // (Each draw in its own statement: the order of function arguments is
        // not fixed, and the same seed must give the same yard everywhere.)
        const ItemRow& board = livery[r.chance(80) ? 0 : 1];
        const double fee = r.chance(90) ? board.item.amount : r.cents(1000, 5000);
        postHorse(board, horse, fee, first, false);
        for (const ItemRow& it : monthlyOther) {
            if (summary.ledgerRows() < counts.ledgerRows && r.chance(35)) {
                postHorse(it, horse, it.item.amount, first, false);
            }
        }
    }
    // ...then the month's charges, credits and receipts.
    while (summary.ledgerRows() < counts.ledgerRows) {
        const int kind = r.below(100);
        const QString date = dateIn(month, r);
        if (kind < 62) {
            const ItemRow& it = r.pick(horseCharges);
            // Now and then a horse that has left is still charged.
            const bool anyHorse = activeHorses.empty() || r.chance(3);
            const qint64 horse = anyHorse ? r.pick(horses).id : r.pick(activeHorses);
            const double amount = std::round(it.item.amount * (80 + r.below(41))) / 100.0;
            postHorse(it, horse, amount, date, false);
        } else if (kind < 67) {
            const ItemRow& it = r.pick(horseCredits);
            const qint64 horse = r.pick(horses).id;
            const double amount = r.cents(50, it.item.amount);
            postHorse(it, horse, amount, date, true);
        } else if (kind < 80) {
            const ItemRow& it = r.pick(ownerCharges);
            OwnerEntry e;
            e.ownerId = r.pick(owners);
            e.accountNameId = it.accountId;
            e.description = QString::fromLatin1(it.item.description);
            e.amount = it.item.amount;
            e.date = date;
            e.vat = it.item.vat;
            e.discountable = false;
            e.bucket = r.chance(90) ? Bucket::Current : Bucket::Thirty;
            PostOwnerCharge(db, e);
            ++summary.ownerCharges;
        } else {
            OwnerEntry e;
            e.ownerId = r.pick(owners);
            e.date = date;
            if (r.chance(85)) {
                // A receipt: paid against the oldest debt first.
                OwnerBalances b;
                ReadOwnerBalances(db, e.ownerId, &b);
                e.accountNameId = receiptsAccount;
                e.description = QStringLiteral("Payment - Thank You");
                e.amount = b.closing > 100 ? std::round(b.closing * (30 + r.below(71))) / 100.0
                                           : r.cents(100, 1000);
                e.bucket = b.buckets.ninety > 0   ? Bucket::Ninety
                           : b.buckets.sixty > 0  ? Bucket::Sixty
                           : b.buckets.thirty > 0 ? Bucket::Thirty
                                                  : Bucket::Current;
            } else {
                const ItemRow& it = r.pick(ownerCredits);
                e.accountNameId = it.accountId;
                e.description = QString::fromLatin1(it.item.description);
                e.amount = r.cents(20, it.item.amount);
                e.vat = it.item.vat;
            }
            PostOwnerCredit(db, e);
            ++summary.ownerCredits;
        }
    }
    tx.commit();
    return summary;
}

}  // namespace kelvo
