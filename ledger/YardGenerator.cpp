/*
 * Fills an empty data file with a demo yard: company and system settings, colour and gender
 * look-ups, a price list, owners with aged opening balances, horses with arrivals and departures,
 * partnerships, and then one month of ledger rows, all inside one transaction. Every random choice
 * comes from one seeded Random, drawn in a fixed order, so a given seed and size always give the
 * same yard. The ledger rows pass through a LedgerSink: EngineSink posts each row through the
 * ledger engine, while BulkSink batches the rows and moves the owners' balances in memory, writing
 * those balances in finish(). Owners must be handed to the sink before any row is posted, and the
 * partnerships before the rows that split over them.
 */
#include "ledger/YardGenerator.h"

#include <QStringList>
#include <QVariant>
#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <stdexcept>
#include <unordered_map>
#include <vector>

#include "common/Money.h"
#include "common/SystemFunctions.h"
#include "db/BatchWrite.h"
#include "db/Database.h"
#include "db/Seed.h"
#include "ledger/Aging.h"
#include "ledger/Ledger.h"

namespace kelvo {

namespace {

// SplitMix64: small, fast and the same on every platform (the standard
// library's distributions are not).
class Random {
  public:
    // The seed becomes the state unchanged, so two generators with the same seed give the same
    // sequence of numbers.
    explicit Random(quint64 seed) : m_state(seed) {}
    // Each call moves the state on by a fixed step and then mixes it. The arithmetic is unsigned,
    // so it wraps modulo 2^64 and never overflows into undefined behaviour. below() and chance()
    // build on this, and below(n) for n <= 1 returns 0 without drawing.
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
        // The span is counted in whole cents and rounded, so the draw covers 0 to span inclusive
        // and hi itself can come out. For example, lo 100 and hi 20000 give a span of 1,990,000,
        // and the result is 100 plus a whole number of cents.
        const qint64 span = qint64(std::llround((hi - lo) * 100));
        return lo + double(qint64(next() % quint64(span + 1))) / 100.0;
    }
    template <typename T>
    const T& pick(const std::vector<T>& items) {
        // The index comes from below(size). A one-element vector therefore returns its only item
        // without drawing, which leaves the rest of the sequence unchanged.
        return items[size_t(below(int(items.size())))];
    }

  private:
    quint64 m_state;
};

// The row budgets for one yard size. ledgerRows caps the month's ledger rows.
struct Counts {
    int owners;
    int horses;
    int ledgerRows;
};

Counts countsFor(YardSize size) {
    // A large yard has 2000 owners, 5000 horses and 100,000 ledger rows. Any other size gets 20,
    // 50 and 1000.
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
// "Mr" and "Mrs" each appear twice, so each is drawn for 2 of every 8 owners.
const QStringList kTitles = {"Mr", "Mrs", "Ms", "Dr", "Mr", "Mrs", "Prof", "Adv"};
const QStringList kTowns = {"Durbanville", "Robertson",   "Summerveld", "Randjesfontein",
                            "Philippi",    "Ashburton",   "Kenilworth", "Greyville",
                            "Sandown",     "Stellenbosch"};
const QStringList kStreets = {"Main Road",   "Church Street", "Oak Avenue",    "Paddock Lane",
                              "Stable Road", "Kloof Street",  "Vineyard Road", "Long Street"};

// A horse's name is one word from this list and one from kNameSecond. There are as many distinct
// names as the product of the two list sizes before numbering starts.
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

// One price-list entry. account is the description of its GL account name. monthly items become
// livery or other monthly charges, and ownerItem items are posted to owners rather than to horses.
struct Item {
    const char* description;
    const char* account;
    bool vat;
    bool monthly;
    bool ownerItem;
    double amount;
    bool credit;  // used for credits rather than charges
};
// The entries are read in this order. The two monthly "Livery" items therefore land in livery as
// index 0 (full board) and index 1 (grass), which the monthly charges rely on.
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

// The day is drawn from 1 to the month's length, so 28 to 31 days are all valid.
QString dateIn(const QDate& month, Random& r) {
    return DateText(QDate(month.year(), month.month(), 1 + r.below(month.daysInMonth())));
}

// The percentages of k partners, totalling exactly 100: multiples of 5, or
// thirds written 33.33 / 33.33 / 33.34.
std::vector<double> shares(int k, Random& r) {
    // A sole owner holds the whole horse, and no draw is spent on it.
    if (k == 1) {
        return {100};
    }
    // The 30 % draw is made only when k is 3, because of short-circuiting. With other k no number
    // is consumed here.
    if (k == 3 && r.chance(30)) {
        return {33.33, 33.33, 33.34};
    }
    // The split works in units of 5 %, twenty units to the whole. Each partner starts with one
    // unit and the remaining 20 - k are handed out one at a time at random. For example, k = 2
    // with 6 and 12 extra units gives 7 and 13 units, that is 35 % and 65 %.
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
    // The first letter is kept as it is and the rest is lowered before " Mare" is appended.
    return word.left(1) + word.mid(1).toLower() + QStringLiteral(" Mare");
}

// A price-list entry together with its tGL key and the key of its GL account name.
struct ItemRow {
    qint64 glIR;
    qint64 accountId;
    Item item;
};

// Where the month's ledger rows go, and the owners' balances as they stand
// between the rows.
class LedgerSink {
  public:
    // The generator calls owner() once for each new owner and chargedShare() once for each charged
    // partnership line, before any row, and finish() once at the end. The defaults do nothing, for
    // a sink that reads everything back from the database.
    virtual ~LedgerSink() = default;
    // A new owner with his opening balances, and a charged partnership line.
    virtual void owner(qint64 /*id*/, const OwnerBalances& /*opening*/) {}
    virtual void chargedShare(qint64 /*horse*/, qint64 /*owner*/, double /*percentage*/) {}
    virtual void horseRow(const HorseEntry& e, bool credit) = 0;
    virtual void ownerCharge(const OwnerEntry& e) = 0;
    virtual void ownerCredit(const OwnerEntry& e) = 0;
    virtual OwnerBalances balances(qint64 owner) = 0;
    virtual void finish() {}
};

// Every row through the ledger engine, as the windows post them.
class EngineSink final : public LedgerSink {
  public:
    explicit EngineSink(Database& db) : m_db(db) {}
    void horseRow(const HorseEntry& e, bool credit) override {
        // The engine functions write the row and move the balances themselves.
        credit ? PostHorseCredit(m_db, e) : PostHorseCharge(m_db, e);
    }
    void ownerCharge(const OwnerEntry& e) override { PostOwnerCharge(m_db, e); }
    void ownerCredit(const OwnerEntry& e) override { PostOwnerCredit(m_db, e); }
    // The balances are read from the database, so they include every row posted so far.
    OwnerBalances balances(qint64 owner) override {
        OwnerBalances b;
        ReadOwnerBalances(m_db, owner, &b);
        return b;
    }

  private:
    // Held by reference, so the sink must not outlive the database object.
    Database& m_db;
};

// The rows written in batches (many rows to a statement prepared once); the
// balances kept in memory and moved with the engine's own arithmetic,
// operation for operation, so they come out the same to the last bit (a test
// compares the two sinks), then written once at the end.
class BulkSink final : public LedgerSink {
  public:
    // The VAT rate is read once, here. The generator therefore builds this sink only after tSystem
    // holds its row.
    explicit BulkSink(Database& db)
        : m_db(db),
          m_rate(RateMillionths(GetVatRate(db))),
          m_horseCharge(db, QStringLiteral("tGLHorseCharge"), horseColumns()),
          m_horseCredit(db, QStringLiteral("tGLHorseCredit"), horseColumns()),
          m_ownerCharge(db, QStringLiteral("tGLOwnerCharge"), ownerColumns()),
          m_ownerCredit(db, QStringLiteral("tGLOwnerCredit"), ownerColumns()) {}

    // m_order keeps the owners in the order they were added, so finish() updates them in that
    // order; the map alone has no order.
    void owner(qint64 id, const OwnerBalances& opening) override {
        m_order.push_back(id);
        m_owners.emplace(id, opening);
    }
    // Lines for the same horse pile up in the order the generator hands them over.
    void chargedShare(qint64 horse, qint64 owner, double percentage) override {
        m_shares[horse].push_back({owner, percentage});
    }
    // Only charges can carry the monthly flag. A credit row is always written with bMonthly off.
    void horseRow(const HorseEntry& e, bool credit) override {
        (credit ? m_horseCredit : m_horseCharge)
            .add({e.accountNameId, e.horseId, e.description, e.amount, e.date, yesNo(e.vat),
                  yesNo(e.discountable), yesNo(!credit && e.monthly)});
        // Each charged owner of the horse by his whole-cent share (his lines
        // added), VAT on it where due, as the engine moves them.
        const auto lines = m_shares.find(e.horseId);
        // A horse with no charged lines gets its row, but no owner's balance moves.
        if (lines == m_shares.end()) {
            return;
        }
        std::vector<ShareLine> split;
        for (const Share& t : lines->second) {
            split.push_back({t.owner, t.percentage});
        }
        const qint64 sign = credit ? -1 : 1;
        // The row's amount in whole cents is divided over the charged lines by SplitCents, and
        // each owner's piece is handled on its own.
        for (const OwnerShare& share : SplitCents(ToCents(e.amount), split)) {
            OwnerBalances& b = m_owners.at(share.owner);
            qint64 delta = share.cents;
            // VAT is added only when the row is VAT-able and the owner is charged VAT. It is
            // worked on the owner's own cents, not on the whole row.
            if (e.vat && b.chargeVat) {
                delta += RateOfCents(share.cents, m_rate);
            }
            // Both the current bucket and the closing balance move by the same cents: up for a
            // charge and down for a credit. Each is converted to cents and back.
            b.buckets.current = FromCents(ToCents(b.buckets.current) + sign * delta);
            b.closing = FromCents(ToCents(b.closing) + sign * delta);
        }
    }
    // The row is written even for an unknown owner or an amount of zero or less. Only a positive
    // amount to a known owner moves that owner's chosen bucket and closing balance.
    void ownerCharge(const OwnerEntry& e) override {
        ownerRow(m_ownerCharge, e, e.discountable);
        const auto found = m_owners.find(e.ownerId);
        if (e.amount > 0 && found != m_owners.end()) {
            OwnerBalances& b = found->second;
            const qint64 amount = ToCents(withVat(e, b));
            b.buckets[e.bucket] = FromCents(ToCents(b.buckets[e.bucket]) + amount);
            b.closing = FromCents(ToCents(b.closing) + amount);
        }
    }
    // The balances move before the row is written, the reverse of ownerCharge. The two do not
    // depend on each other.
    void ownerCredit(const OwnerEntry& e) override {
        const auto found = m_owners.find(e.ownerId);
        if (found != m_owners.end()) {
            OwnerBalances& b = found->second;
            const double amount = withVat(e, b);
            // The credit is taken off the buckets by the aging code, starting from the entry's
            // bucket. The closing balance drops by the whole amount including VAT.
            ApplyCreditToBuckets(b.buckets, e.bucket, amount);
            b.closing = b.closing - amount;
            // Every bucket and the closing balance are rounded back to cents after the credit, so
            // no fractions of a cent build up over many rows.
            for (Bucket k : {Bucket::Current, Bucket::Thirty, Bucket::Sixty, Bucket::Ninety}) {
                b.buckets[k] = RoundCents(b.buckets[k]);
            }
            b.closing = RoundCents(b.closing);
        }
        ownerRow(m_ownerCredit, e, false);
    }
    // An owner the sink never saw reads as default balances.
    OwnerBalances balances(qint64 owner) override {
        const auto found = m_owners.find(owner);
        return found == m_owners.end() ? OwnerBalances{} : found->second;
    }
    // The rows still waiting in each batch are written first. Then each owner's four buckets and
    // closing balance are written in one batched update. The opening and previous-month columns
    // are left as they were inserted.
    void finish() override {
        for (BatchInsert* rows : {&m_horseCharge, &m_horseCredit, &m_ownerCharge, &m_ownerCredit}) {
            rows->flush();
        }
        BatchUpdate balances(m_db, QStringLiteral("tOwner"), QStringLiteral("OwnerIR"),
                             {{"dblCurrent", BatchUpdate::Type::Real},
                              {"dblThirty", BatchUpdate::Type::Real},
                              {"dblSixty", BatchUpdate::Type::Real},
                              {"dblNinety", BatchUpdate::Type::Real},
                              {"dblClosingBalance", BatchUpdate::Type::Real}});
        for (qint64 id : m_order) {
            const OwnerBalances& b = m_owners.at(id);
            balances.add(id, {b.buckets.current, b.buckets.thirty, b.buckets.sixty,
                              b.buckets.ninety, b.closing});
        }
        balances.flush();
    }

  private:
    // One charged partnership line of a horse.
    struct Share {
        qint64 owner;
        double percentage;
    };
    static QStringList horseColumns() {
        return {"refGLAccountNameID", "refHorseID",    "strDescription", "dblAmount", "dteDate",
                "bVATCharge",         "bDiscountable", "bMonthly"};
    }
    static QStringList ownerColumns() {
        return {"refGLAccountNameID", "refOwnerID",    "strDescription", "dblAmount", "dteDate",
                "bVATCharge",         "bDiscountable", "bMonthly",       "strBalance"};
    }
    // Owner rows are never monthly. strBalance records which bucket the row was posted to.
    static void ownerRow(BatchInsert& insert, const OwnerEntry& e, bool discountable) {
        insert.add({e.accountNameId, e.ownerId, e.description, e.amount, e.date, yesNo(e.vat),
                    yesNo(discountable), 0, BucketCode(e.bucket)});
    }
    // The amount goes to cents; when the row is VAT-able and the owner pays VAT, RateOfCents of
    // those cents at m_rate is added before converting back.
    double withVat(const OwnerEntry& e, const OwnerBalances& b) const {
        const qint64 cents = ToCents(e.amount);
        return FromCents(e.vat && b.chargeVat ? cents + RateOfCents(cents, m_rate) : cents);
    }

    Database& m_db;
    // The VAT rate as an integer, so the split and VAT arithmetic can stay in whole cents.
    qint64 m_rate;  // in millionths
    BatchInsert m_horseCharge, m_horseCredit, m_ownerCharge, m_ownerCredit;
    std::vector<qint64> m_order;
    // Keyed by owner. Entries are added only through owner().
    std::unordered_map<qint64, OwnerBalances> m_owners;
    // Keyed by horse, holding only the charged lines.
    std::unordered_map<qint64, std::vector<Share>> m_shares;
};

}  // namespace

// The tables are checked one at a time, and the first one with a row ends the search. tCompany,
// tSystem and the look-ups are not checked, because the generator keeps whatever they already
// hold.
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

// Refuses before writing anything, so a data file that is in use is never mixed with demo rows.
YardSummary GenerateYard(Database& db, const YardOptions& options) {
    if (!YardIsEmpty(db)) {
        throw std::logic_error("The data file already holds owners, horses or ledger rows.");
    }
    const Counts counts = countsFor(options.size);
    // Whatever day options.month carries, the yard's month begins on its first day, and every row
    // date falls inside it.
    const QDate month(options.month.year(), options.month.month(), 1);
    Random r(options.seed);
    YardSummary summary;

    // Everything from here to commit() happens in this one transaction.
    Transaction tx(db);

    // Settings and look-up lists.
    if (scalar(db, QStringLiteral("SELECT count(*) FROM tCompany")).toLongLong() == 0) {
        // The company row is written only into an empty table, so an existing company is kept.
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
        // Also written only when empty. BulkSink reads its VAT rate later, once the row exists.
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
        // The keys are set explicitly to 1 to 5, so the horses' refGenderID of 1 + below(5) always
        // names a row.
        for (int i = 0; i < 5; ++i) {
            insertRow(db, QStringLiteral("tGender"),
                      {{"GenderIR", i + 1}, {"strDescription", QString::fromLatin1(genders[i])}});
        }
    }
    // Horses draw refColourID from 1 to this count. With no colours they get 0.
    const int colours =
        int(scalar(db, QStringLiteral("SELECT count(*) FROM tColour")).toLongLong());

    // Price list.
    std::vector<ItemRow> horseCharges, horseCredits, ownerCharges, ownerCredits, livery,
        monthlyOther;
    // For each item, its account name is looked up by description and added when missing. Then a
    // tGL row is written, and the item is sorted into one list by monthly, owner and credit.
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
    // The account for receipts is that of the third tGL row in key order. NullToZero turns a
    // missing row into 0.
    const qint64 receiptsAccount = NullToZero(scalar(
        db, QStringLiteral("SELECT refGLAccountNameID FROM tGL ORDER BY GLIR LIMIT 1 OFFSET 2")));

    // Owners with aged opening balances (buckets and last month's buckets).
    std::unique_ptr<LedgerSink> sink;
    // Both sinks are fed by the same code in the same order, so one seed gives the same draws with
    // either.
    if (options.throughEngine) {
        sink = std::make_unique<EngineSink>(db);
    } else {
        sink = std::make_unique<BulkSink>(db);
    }
    // Keys::Collect keeps the new keys, and the code below pairs keys()[i] with the i-th row
    // added.
    BatchInsert insertOwner(db, QStringLiteral("tOwner"),
                            {"strTitle",          "strInitials",       "strFName",
                             "strSurname",        "strSalutation",     "strPhone1",
                             "strCell",           "strEmail",          "lngJockeyClubNumber",
                             "strVATNo",          "strPostAddress1",   "strPostAddress2",
                             "strPostAddress3",   "lngDaysCredit",     "dblDiscount",
                             "bChargeInterest",   "bChargeVAT",        "bPayPresents",
                             "bPayStakes",        "dblCurrent",        "dblThirty",
                             "dblSixty",          "dblNinety",         "dblPrevCurrent",
                             "dblPrevThirty",     "dblPrevSixty",      "dblPrevNinety",
                             "dblOpeningBalance", "dblClosingBalance", "lngMonthInvNo"},
                            BatchInsert::Keys::Collect);
    std::vector<OwnerBalances> openings;
    for (int i = 0; i < counts.owners; ++i) {
        AgedBalances open;
        // About 5 % of owners start in credit, with only a negative current bucket. The rest draw
        // each bucket on its own: current 70 %, thirty 50 %, sixty 25 %, ninety 12 %.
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
        // 30 days appears three times out of six, so half the owners get it.
        const int days[] = {0, 30, 30, 30, 60, 90};
        // (Each draw in its own statement, in the order of the columns: the
        // order of function arguments is not fixed.)
        const QString title = kTitles[r.below(int(kTitles.size()))];
        // Seven digits, from 1000000 to 9999998.
        const QString phone = QStringLiteral("021 %1").arg(1000000 + r.below(8999999));
        const QString cell = QStringLiteral("082 %1").arg(1000000 + r.below(8999999));
        const int jockeyClub = r.chance(40) ? 10000 + r.below(90000) : 0;
        // Drawn for about 30 % of owners, always a ten-digit number starting with 4.
        const QString vatNo =
            r.chance(30) ? QString::number(4000000000LL + r.below(99999999)) : QString();
        const int streetNo = 1 + r.below(200);
        const QString street = kStreets[r.below(int(kStreets.size()))];
        const QString town = kTowns[r.below(int(kTowns.size()))];
        const QString postCode = QString::number(7000 + r.below(900));
        const int daysCredit = days[r.below(6)];
        const bool chargeInterest = r.chance(70);
        const bool chargeVat = r.chance(85);
        // The previous-month buckets repeat the opening buckets, and both the opening and closing
        // balances are their total.
        insertOwner.add(
            {title,
             first.left(1),
             first,
             surname,
             first,
             phone,
             cell,
             QStringLiteral("%1.%2@example.com").arg(first.toLower(), QString::number(i + 1)),
             jockeyClub,
             vatNo,
             QStringLiteral("%1 %2").arg(streetNo).arg(street),
             town,
             postCode,
             daysCredit,
             0.0,
             yesNo(chargeInterest),
             yesNo(chargeVat),
             1,
             1,
             open.current,
             open.thirty,
             open.sixty,
             open.ninety,
             open.current,
             open.thirty,
             open.sixty,
             open.ninety,
             open.total(),
             open.total(),
             0});
        // Kept in the same order as the rows, for pairing with the keys after the flush.
        openings.push_back(OwnerBalances{open, open.total(), chargeVat});
    }
    insertOwner.flush();
    const std::vector<qint64> owners = insertOwner.keys();
    for (size_t i = 0; i < owners.size(); ++i) {
        // Every owner reaches the sink before any ledger row, so BulkSink finds each one in
        // m_owners.
        sink->owner(owners[i], openings[i]);
    }
    summary.owners = int(owners.size());

    // Horses with unique names and their arrivals; a few have left again.
    std::vector<int> nameOrder(size_t(kNameFirst.size() * kNameSecond.size()));
    for (size_t i = 0; i < nameOrder.size(); ++i) {
        nameOrder[i] = int(i);
    }
    // A Fisher-Yates shuffle: position i swaps with a drawn position from 0 to i. This gives a
    // random order of all name pairs with no repeats.
    for (size_t i = nameOrder.size() - 1; i > 0; --i) {
        std::swap(nameOrder[i], nameOrder[size_t(r.below(int(i) + 1))]);
    }
    struct HorseRow {
        qint64 id;
        bool active;
    };
    struct Stay {
        QDate arrived;
        std::optional<QDate> left;
    };
    std::vector<HorseRow> horses;
    std::vector<qint64> activeHorses;
    std::vector<Stay> stays;
    BatchInsert insertHorse(
        db, QStringLiteral("tHorse"),
        {"strName", "strPassportNumber", "dteDOB", "refColourID", "refGenderID", "strSire",
         "strDam", "strLocation", "lngRacesWon", "lngMeritRating", "bStatus"},
        BatchInsert::Keys::Collect);
    BatchInsert insertArrival(db, QStringLiteral("tHorseArrival"),
                              {"refHorseID", "dteDate", "bArrival"});
    for (int i = 0; i < counts.horses; ++i) {
        // Past the last pair the order starts over and a number is appended. With N pairs, horse N
        // gets the first shuffled name plus " 2", and horse 2N gets it plus " 3".
        const int n = nameOrder[size_t(i) % nameOrder.size()];
        // n divided by the second list's size picks the first word, and the remainder picks the
        // second.
        QString name = kNameFirst[n / int(kNameSecond.size())] + QLatin1Char(' ') +
                       kNameSecond[n % int(kNameSecond.size())];
        if (size_t(i) >= nameOrder.size()) {
            name += QStringLiteral(" %1").arg(i / int(nameOrder.size()) + 1);
        }
        const bool departed = r.chance(6);
        // Foaled two to nine years before the month's year, on a day from 1 to 28, which is valid
        // in any month.
        const int foaledYear = month.year() - 2 - r.below(8);
        const int foaledMonth = 1 + r.below(12);
        const QDate foaled(foaledYear, foaledMonth, 1 + r.below(28));
        // (The values in braces are drawn in the order written.)
        insertHorse.add(
            {name, r.chance(80) ? QStringLiteral("ZA%1").arg(100000 + i) : QStringLiteral("0"),
             DateText(foaled), colours > 0 ? 1 + r.below(colours) : 0, 1 + r.below(5),
             kSires[r.below(int(kSires.size()))],
             damName(kNameSecond[r.below(int(kNameSecond.size()))]),
             kLocations[r.below(int(kLocations.size()))], r.below(8), 40 + r.below(80),
             yesNo(!departed)});
        Stay stay;
        // Arrived between 30 days and about three years before the first of the month.
        stay.arrived = month.addDays(-30 - r.below(3 * 365));
        if (departed) {
            // The departure is at least one day after arrival. The max() keeps the draw's range
            // positive. For example, arriving 100 days before the month gives a departure 1 to 100
            // days later, clamped below.
            const QDate left = stay.arrived.addDays(
                1 + r.below(int(std::max<qint64>(1, stay.arrived.daysTo(month)))));
            // Clamped to the day before the month, so a horse that left is never in the yard
            // during it.
            stay.left = std::min(left, month.addDays(-1));
        }
        stays.push_back(stay);
    }
    insertHorse.flush();
    // Each horse gets an arrival row (1), and a horse that left also gets a departure row (0).
    // Only horses without a departure count as active.
    for (size_t i = 0; i < stays.size(); ++i) {
        const qint64 id = insertHorse.keys()[i];
        insertArrival.add({id, DateText(stays[i].arrived), 1});
        if (stays[i].left) {
            insertArrival.add({id, DateText(*stays[i].left), 0});
        } else {
            activeHorses.push_back(id);
        }
        horses.push_back({id, !stays[i].left});
    }
    insertArrival.flush();
    summary.horses = int(horses.size());

    // Partnerships: one to four owners per horse, about 2.4 on average.
    BatchInsert insertShare(db, QStringLiteral("tHorseOwner"),
                            {"refHorseID", "refOwnerID", "dblPercentage", "bCharge"});
    for (const HorseRow& h : horses) {
        const int roll = r.below(100);
        // A roll under 25 gives 1 owner, under 55 gives 2, under 75 gives 3, and the rest give 4:
        // an average of 2.45. Capping at the number of owners lets the loop below always finish.
        const int k = std::min(int(owners.size()), roll < 25   ? 1
                                                   : roll < 55 ? 2
                                                   : roll < 75 ? 3
                                                               : 4);
        std::vector<qint64> chosen;
        // Draws again on a repeat until k different owners are chosen.
        while (int(chosen.size()) < k) {
            const qint64 o = r.pick(owners);
            if (std::find(chosen.begin(), chosen.end(), o) == chosen.end()) {
                chosen.push_back(o);
            }
        }
        const std::vector<double> pct = shares(k, r);
        for (int j = 0; j < k; ++j) {
            // A sole owner is always charged; each partner is charged 92 % of the time. Only
            // charged lines reach the sink.
            const bool charged = k == 1 || r.chance(92);
            insertShare.add({h.id, chosen[size_t(j)], pct[size_t(j)], yesNo(charged)});
            if (charged) {
                sink->chargedShare(h.id, chosen[size_t(j)], pct[size_t(j)]);
            }
            ++summary.partnerships;
        }
    }
    insertShare.flush();  // the engine's postings read the partnerships

    // The month's ledger rows. First the monthly charges of the horses in the
    // yard on the first of the month...
    const QString first = DateText(month);
    // Horse rows are discountable unless they are credits. Each call adds to the summary's counts,
    // which the row budget checks.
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
        sink->horseRow(e, credit);
        ++(credit ? summary.horseCredits : summary.horseCharges);
    };
    for (qint64 horse : activeHorses) {
        // The budget is checked before each horse and before each extra monthly item, so a small
        // budget can end partway through a horse.
        if (summary.ledgerRows() >= counts.ledgerRows) {
            break;
        }
        // (Each draw in its own statement: the order of function arguments is
        // not fixed, and the same seed must give the same yard everywhere.)
        const ItemRow& board = livery[r.chance(80) ? 0 : 1];
        // The list price 90 % of the time, otherwise a fee from 1000 to 5000.
        const double fee = r.chance(90) ? board.item.amount : r.cents(1000, 5000);
        postHorse(board, horse, fee, first, false);
        for (const ItemRow& it : monthlyOther) {
            // Each other monthly item is charged to about 35 % of the horses.
            if (summary.ledgerRows() < counts.ledgerRows && r.chance(35)) {
                postHorse(it, horse, it.item.amount, first, false);
            }
        }
    }
    // ...then the month's charges, credits and receipts.
    while (summary.ledgerRows() < counts.ledgerRows) {
        // 0 to 61 is a horse charge (62 %), 62 to 66 a horse credit, 67 to 79 an owner charge, and
        // 80 to 99 an owner credit or receipt.
        const int kind = r.below(100);
        const QString date = dateIn(month, r);
        if (kind < 62) {
            const ItemRow& it = r.pick(horseCharges);
            // Now and then a horse that has left is still charged.
            const bool anyHorse = activeHorses.empty() || r.chance(3);
            const qint64 horse = anyHorse ? r.pick(horses).id : r.pick(activeHorses);
            // 80 % to 120 % of the list price in whole cents. For example, 480.00 at 95 gives
            // 45600 / 100 = 456.00.
            const double amount = std::round(it.item.amount * (80 + r.below(41))) / 100.0;
            postHorse(it, horse, amount, date, false);
        } else if (kind < 67) {
            const ItemRow& it = r.pick(horseCredits);
            const qint64 horse = r.pick(horses).id;
            // From 50.00 up to the item's list amount.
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
            // One owner charge in ten is aged into the thirty-day bucket.
            e.bucket = r.chance(90) ? Bucket::Current : Bucket::Thirty;
            sink->ownerCharge(e);
            ++summary.ownerCharges;
        } else {
            OwnerEntry e;
            e.ownerId = r.pick(owners);
            e.date = date;
            if (r.chance(85)) {
                // A receipt: paid against the oldest debt first.
                const OwnerBalances b = sink->balances(e.ownerId);
                e.accountNameId = receiptsAccount;
                e.description = QStringLiteral("Payment - Thank You");
                // Above 100.00, the owner pays 30 % to 100 % of the closing balance; for example,
                // 1000.00 at 50 pays 500.00. A smaller or negative balance gets a payment from
                // 100.00 to 1000.00.
                e.amount = b.closing > 100 ? std::round(b.closing * (30 + r.below(71))) / 100.0
                                           : r.cents(100, 1000);
                // The payment is aimed at the oldest bucket that holds a debt, falling back to
                // current.
                e.bucket = b.buckets.ninety > 0   ? Bucket::Ninety
                           : b.buckets.sixty > 0  ? Bucket::Sixty
                           : b.buckets.thirty > 0 ? Bucket::Thirty
                                                  : Bucket::Current;
            } else {
                // Other credits keep the bucket the entry starts with, and VAT follows the item.
                const ItemRow& it = r.pick(ownerCredits);
                e.accountNameId = it.accountId;
                e.description = QString::fromLatin1(it.item.description);
                e.amount = r.cents(20, it.item.amount);
                e.vat = it.item.vat;
            }
            sink->ownerCredit(e);
            ++summary.ownerCredits;
        }
    }
    // finish() runs inside the transaction, so BulkSink's last batches and the owners' balances
    // are committed with the rest.
    sink->finish();
    const QStringList loaded = {"tOwner",         "tHorse",         "tHorseArrival",
                                "tHorseOwner",    "tGLHorseCharge", "tGLHorseCredit",
                                "tGLOwnerCharge", "tGLOwnerCredit"};
    // The planner statistics are refreshed before the commit, and the tidying runs only after it.
    RefreshPlannerStatistics(db, loaded);
    tx.commit();
    TidyAfterBulkLoad(db, loaded);
    return summary;
}

}  // namespace kelvo
