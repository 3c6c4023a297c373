/*
 * Rewrites the program's SQLite-style statements and schema into forms a PostgreSQL server
 * accepts, and defines server functions that mimic SQLite behaviour the statements rely on.
 * TranslateForServer applies a fixed chain of rewrites that skip quoted text through maskQuoted.
 * For inserts into tables with an autoincrement key, it appends RETURNING and records whether the
 * key counter must catch up. TableKeys, parsed once from the embedded schema, supplies each
 * table's key column. ServerSchemaScript maps column types, ServerSupportStatements creates the
 * helper functions, and FollowKeysStatement calls the counter helper.
 */
#include "db/Dialect.h"

#include <QFile>
#include <QRegularExpression>
#include <functional>

namespace kelvo {

namespace {

// The SQL outside quoted texts and quoted names: quoted parts are blanked
// (same length), so patterns never match inside a value.
QString maskQuoted(const QString& sql) {
    // The quote characters themselves stay and everything between them turns to spaces, so offsets
    // match the input. Example: a = 'x?y' becomes a = '   '. A doubled quote closes and reopens,
    // which blanks the same span. An unclosed quote blanks the rest of the text.
    QString masked = sql;
    QChar quote;
    for (int i = 0; i < masked.size(); ++i) {
        const QChar c = masked[i];
        if (quote.isNull()) {
            if (c == '\'' || c == '"') {
                quote = c;
            }
        } else if (c == quote) {
            quote = QChar();
        } else {
            masked[i] = ' ';
        }
    }
    return masked;
}

// Replaces every match of pattern in the unquoted parts of sql.
void replaceUnquoted(QString& sql, const QRegularExpression& pattern,
                     const std::function<QString(const QRegularExpressionMatch&)>& with) {
    // Matches are found on the masked copy, but the unchanged stretches are copied from the real
    // sql; this works only because masking keeps every position the same.
    const QString masked = maskQuoted(sql);
    QString out;
    int from = 0;
    auto it = pattern.globalMatch(masked);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out += sql.mid(from, m.capturedStart() - from);
        out += with(m);
        from = m.capturedEnd();
    }
    out += sql.mid(from);
    sql = out;
}

const QRegularExpression& insertPattern() {
    // Anchored at the start. Group 1 is the table, group 2 the parenthesised column list, group 3
    // its contents, and group 4 VALUES, SELECT or DEFAULT. INSERT OR ... and WITH ... INSERT do
    // not match.
    static const QRegularExpression re(
        QStringLiteral(
            "^\\s*INSERT\\s+INTO\\s+(\\w+)\\s*(\\(([^)]*)\\))?\\s*(VALUES|SELECT|DEFAULT)"),
        QRegularExpression::CaseInsensitiveOption);
    return re;
}

// Gives every derived table a name (the server requires one).
void nameDerivedTables(QString& sql) {
    static const QRegularExpression opening(QStringLiteral("\\b(FROM|JOIN)\\s*\\(\\s*SELECT\\b"),
                                            QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression nextWord(QStringLiteral("^\\s*([A-Za-z_]\\w*)"));
    static const QStringList notAnAlias = {"WHERE", "GROUP",   "ORDER",  "LIMIT",     "UNION",
                                           "JOIN",  "INNER",   "LEFT",   "RIGHT",     "CROSS",
                                           "ON",    "HAVING",  "EXCEPT", "INTERSECT", "OFFSET",
                                           "FULL",  "NATURAL", "WINDOW", "FOR"};
    int from = 0;
    int named = 0;
    while (true) {
        // Masked again on each pass because an inserted alias lengthens sql.
        const QString masked = maskQuoted(sql);
        const QRegularExpressionMatch m = opening.match(masked, from);
        if (!m.hasMatch()) {
            return;
        }
        int depth = 0;
        int close = -1;
        // Counts parentheses from the one opening the subquery to find its matching close;
        // parentheses inside quoted text are blanked, so they do not count.
        for (int i = int(masked.indexOf('(', m.capturedStart())); i < masked.size(); ++i) {
            if (masked[i] == '(') {
                ++depth;
            } else if (masked[i] == ')' && --depth == 0) {
                close = i;
                break;
            }
        }
        if (close < 0) {
            return;
        }
        // An identifier right after the close is an alias unless it is a keyword. "AS x" counts as
        // aliased because AS is not listed. Example: FROM (SELECT a FROM t) WHERE ... gets " AS
        // kelvo_derived1" before WHERE.
        const QRegularExpressionMatch word = nextWord.match(masked.mid(close + 1));
        const bool hasAlias =
            word.hasMatch() && !notAnAlias.contains(word.captured(1), Qt::CaseInsensitive);
        if (!hasAlias) {
            sql.insert(close + 1, QStringLiteral(" AS kelvo_derived%1").arg(++named));
        }
        // The search resumes just inside the opening parenthesis, so derived tables nested in this
        // one are named next. The alias goes after the close, so offsets up to there are
        // unchanged.
        from = int(masked.indexOf('(', m.capturedStart())) + 1;
    }
}

}  // namespace

const QHash<QString, KeyColumn>& TableKeys() {
    // Built once. A missing resource gives an empty map, and then no RETURNING is added and no
    // rowid is rewritten. Only tables whose first column is written exactly as INTEGER PRIMARY KEY
    // AUTOINCREMENT, with single spaces, are found. Keys are lower-cased table names; values keep
    // the schema's case.
    static const QHash<QString, KeyColumn> keys = [] {
        QHash<QString, KeyColumn> found;
        QFile f(QStringLiteral(":/db/schema.sql"));
        if (!f.open(QIODevice::ReadOnly)) {
            return found;
        }
        const QString schema = QString::fromUtf8(f.readAll());
        static const QRegularExpression table(
            QStringLiteral("CREATE TABLE (\\w+) \\(\\s*(\\w+) INTEGER PRIMARY KEY AUTOINCREMENT"));
        auto it = table.globalMatch(schema);
        while (it.hasNext()) {
            const auto m = it.next();
            found.insert(m.captured(1).toLower(), {m.captured(1), m.captured(2)});
        }
        return found;
    }();
    return keys;
}

ServerStatement TranslateForServer(const QString& sql) {
    ServerStatement out;
    QString text = sql;

    // Commits need not wait for the disk (tests, generated yards).
    static const QRegularExpression noSync(
        QStringLiteral("^\\s*PRAGMA\\s+synchronous\\s*=\\s*OFF\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    if (noSync.match(text).hasMatch()) {
        out.sql = QStringLiteral("SET synchronous_commit = off");
        return out;
    }
    // A value in arithmetic is a number with a fraction, as on the file; the
    // server would otherwise take the type of the literal beside it (1 + ?
    // would drop the fraction of a rate).
    static const QRegularExpression after(QStringLiteral("([-+*/]\\s*)\\?"));
    replaceUnquoted(text, after, [](const QRegularExpressionMatch& m) {
        return m.captured(1) + QStringLiteral("CAST(? AS DOUBLE PRECISION)");
    });
    // Catches a value before an operator, as in ? * qty. A placeholder already wrapped by the
    // previous step is followed by AS, so it is not wrapped twice.
    static const QRegularExpression before(
        QStringLiteral("(?<!AS DOUBLE PRECISION\\))\\?(?=\\s*[-+*/])"));
    replaceUnquoted(text, before,
                    [](const auto&) { return QStringLiteral("CAST(? AS DOUBLE PRECISION)"); });
    static const QRegularExpression immediate(QStringLiteral("^\\s*BEGIN\\s+IMMEDIATE\\b"),
                                              QRegularExpression::CaseInsensitiveOption);
    replaceUnquoted(text, immediate, [](const auto&) { return QStringLiteral("BEGIN"); });
    // Text columns compare without regard to case on the server by their type.
    static const QRegularExpression nocase(QStringLiteral("\\s+COLLATE\\s+NOCASE\\b"),
                                           QRegularExpression::CaseInsensitiveOption);
    // Removed rather than translated: the server's text columns are CITEXT (see
    // ServerSchemaScript), which already compare without case.
    replaceUnquoted(text, nocase, [](const auto&) { return QString(); });
    // LIKE ignores case on the file for every text.
    static const QRegularExpression like(QStringLiteral("\\bLIKE\\b"),
                                         QRegularExpression::CaseInsensitiveOption);
    replaceUnquoted(text, like, [](const auto&) { return QStringLiteral("ILIKE"); });
    // A row's own number on the file is its key on the server.
    static const QRegularExpression rowid(QStringLiteral("\\b(\\w+)\\.rowid\\b"),
                                          QRegularExpression::CaseInsensitiveOption);
    // Only table-qualified rowid is rewritten, to that table's key column; an unknown table keeps
    // its text.
    replaceUnquoted(text, rowid, [](const QRegularExpressionMatch& m) {
        const auto key = TableKeys().constFind(m.captured(1).toLower());
        return key == TableKeys().constEnd() ? m.captured(0) : m.captured(1) + '.' + key->column;
    });

    // Runs after the word rewrites so its offsets come from the final text.
    nameDerivedTables(text);

    const QRegularExpressionMatch insert = insertPattern().match(maskQuoted(text));
    if (insert.hasMatch()) {
        const QString table = insert.captured(1).toLower();
        const auto key = TableKeys().constFind(table);
        if (key != TableKeys().constEnd()) {
            // Without a column list the values fill every column, key included; with a list, the
            // key counts as written only when named. Either way the program supplied keys, so the
            // caller must move the server's counter past them (FollowKeysStatement).
            bool writesKey = !insert.hasCaptured(2) || insert.captured(2).isEmpty();
            if (!writesKey) {
                for (const QString& column : insert.captured(3).split(',')) {
                    if (column.trimmed().compare(key->column, Qt::CaseInsensitive) == 0) {
                        writesKey = true;
                    }
                }
            }
            if (writesKey) {
                out.followKeysOf = table;
            }
            const QString kind = insert.captured(4).toUpper();
            // Only single-row forms get RETURNING. INSERT ... SELECT and a statement that already
            // returns are left alone.
            if ((kind == QLatin1String("VALUES") || kind == QLatin1String("DEFAULT")) &&
                !maskQuoted(text).contains(QLatin1String("RETURNING"), Qt::CaseInsensitive)) {
                // Trailing semicolons, spaces and newlines are cut so RETURNING lands inside the
                // statement. Example: INSERT INTO t VALUES (?);\n ends as INSERT INTO t VALUES (?)
                // RETURNING plus the key column.
                while (text.endsWith(';') || text.endsWith(' ') || text.endsWith('\n')) {
                    text.chop(1);
                }
                text += QStringLiteral(" RETURNING ") + key->column;
                out.returnsKey = true;
                out.keyOf = table;
            }
        }
    }
    out.sql = text;
    return out;
}

QString ServerSchemaScript(const QString& sqliteSchema) {
    QString s = sqliteSchema;
    // Must run before the bare INTEGER rule, which would otherwise turn this phrase into BIGINT
    // PRIMARY KEY AUTOINCREMENT first. Its replacement contains no INTEGER, so the later rule
    // leaves it alone.
    s.replace(QRegularExpression(QStringLiteral("\\bINTEGER PRIMARY KEY AUTOINCREMENT\\b")),
              QStringLiteral("BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY"));
    s.replace(QRegularExpression(QStringLiteral("\\bTEXT COLLATE NOCASE\\b")),
              QStringLiteral("CITEXT"));
    s.replace(QRegularExpression(QStringLiteral("\\bREAL\\b")), QStringLiteral("DOUBLE PRECISION"));
    s.replace(QRegularExpression(QStringLiteral("\\bINTEGER\\b")), QStringLiteral("BIGINT"));
    // A server may run a migration twice: a column it added stays.
    s.replace(QRegularExpression(QStringLiteral("\\bADD COLUMN (?!IF NOT EXISTS)")),
              QStringLiteral("ADD COLUMN IF NOT EXISTS "));
    return s;
}

QStringList ServerSupportStatements() {
    QStringList s;
    // Case-blind text, as the file's text columns are.
    s << QStringLiteral("CREATE EXTENSION IF NOT EXISTS citext");
    s << QStringLiteral("CREATE TABLE kelvo_schema (version INTEGER NOT NULL)");
    // ifnull(a, b): a unless Null; a number joined to a text becomes text.
    const char* same[] = {"double precision", "bigint", "text", "citext"};
    for (const char* type : same) {
        s << QStringLiteral(
                 "CREATE FUNCTION ifnull(a %1, b %1) RETURNS %1 LANGUAGE sql IMMUTABLE "
                 "AS 'SELECT COALESCE(a, b)'")
                 .arg(QLatin1String(type));
    }
    for (const char* type : {"double precision", "bigint"}) {
        s << QStringLiteral(
                 "CREATE FUNCTION ifnull(a %1, b text) RETURNS text LANGUAGE sql IMMUTABLE "
                 "AS 'SELECT COALESCE(CAST(a AS text), b)'")
                 .arg(QLatin1String(type));
    }
    // date('yyyy-mm-dd', '+n days'): the day as yyyy-mm-dd text; Null for no date.
    s << QStringLiteral(
        "CREATE FUNCTION date(d text, modifier text) RETURNS text LANGUAGE plpgsql IMMUTABLE "
        "AS $$ BEGIN RETURN to_char(CAST(d AS date) + CAST(modifier AS interval), "
        "'YYYY-MM-DD'); EXCEPTION WHEN others THEN RETURN NULL; END $$");
    // round(x, places) on a double, halves away from zero.
    s << QStringLiteral(
        "CREATE FUNCTION round(x double precision, places integer) RETURNS double precision "
        "LANGUAGE sql IMMUTABLE AS 'SELECT CAST(round(CAST(x AS numeric), places) AS double "
        "precision)'");
    s << QStringLiteral(
        "CREATE FUNCTION round(x double precision, places bigint) RETURNS double precision "
        "LANGUAGE sql IMMUTABLE AS 'SELECT CAST(round(CAST(x AS numeric), "
        "CAST(places AS integer)) AS double precision)'");
    // A table's key counter catches up with keys written by the program itself.
    s << QStringLiteral(
        "CREATE FUNCTION kelvo_follow_keys(tab text, col text) RETURNS void LANGUAGE plpgsql "
        "AS $$ DECLARE seq text := pg_get_serial_sequence(tab, col); top bigint; cur bigint; "
        "called boolean; BEGIN "
        "EXECUTE format('SELECT max(%I) FROM %I', col, tab) INTO top; "
        "EXECUTE format('SELECT last_value, is_called FROM %s', seq) INTO cur, called; "
        "IF top IS NOT NULL AND (top > cur OR (top = cur AND NOT called)) THEN "
        "PERFORM setval(seq, top, true); END IF; END $$");
    return s;
}

QString FollowKeysStatement(const QString& table) {
    // Names are lower-cased to match the server's folding of unquoted names. A table not in
    // TableKeys gets an empty column.
    const auto key = TableKeys().constFind(table.toLower());
    const QString column = key == TableKeys().constEnd() ? QString() : key->column.toLower();
    return QStringLiteral("SELECT kelvo_follow_keys('%1', '%2')").arg(table.toLower(), column);
}

// Rows read under this suffix stay locked on the server until the transaction ends; on the file it
// adds nothing.
QString ForUpdate(Backend backend) {
    return backend == Backend::PostgreSQL ? QStringLiteral(" FOR UPDATE") : QString();
}

}  // namespace kelvo
