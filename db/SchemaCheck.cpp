/*
 * Checks whether a database's schema is the one Kelvo makes at a given version. For the SQLite
 * file, describeFile reads the engine's catalogue into a Schema, and SchemaDifference compares it
 * with a reference database of that version, which is described once per run. For a server, build
 * makes the reference in a scratch schema inside a transaction it never commits, and keeps the
 * parsed rows and one md5 over them. commitIfSameScript writes a psql script that commits only
 * when the target schema hashes alike, and otherwise prints its rows. difference parses those rows
 * back and names the first mismatch. Every comparison returns the first difference as a sentence
 * for the user, or empty text.
 */
#include "db/SchemaCheck.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "db/Database.h"

namespace kelvo {

namespace schemacheck {

// columnDifference compares these fields in a fixed order (type, then notNull, then default, then
// key) and reports only the first one that differs.
struct Column {
    QString name;
    QString type;
    bool notNull = false;
    QString defaultValue;
    int key = 0;  // position in the primary key, 0 when not part of it
};

// For the file, definition is the normalised CREATE text. For the server it is the relation kind
// when that is not a plain table, followed by the table's sorted constraints.
struct Table {
    QString name;
    std::vector<Column> columns;
    QString definition;  // whatever else defines it, normalised
};

// An index, view or trigger: its table and its normalised definition.
struct Object {
    QString name;
    QString table;
    QString definition;
};

// Every map is ordered by its lower-case key, so each comparison walks it alphabetically and
// reports the alphabetically first problem.
struct Schema {
    // By name in lower case (names compare without regard to case).
    std::map<QString, Table> tables;
    std::map<QString, Object> indexes;
    std::map<QString, Object> views;
    std::map<QString, Object> triggers;
    std::map<QString, Object> functions;  // servers only
};

}  // namespace schemacheck

namespace {

using schemacheck::Column;
using schemacheck::Object;
using schemacheck::Schema;
using schemacheck::Table;

// A stored definition in one form: comments dropped, names unquoted, case
// and spacing evened out.
QString normalised(QString sql) {
    // The expressions are built once and reused on every call.
    static const QRegularExpression comment(QStringLiteral("--[^\n]*"));
    static const QRegularExpression space(QStringLiteral("\\s+"));
    static const QRegularExpression aroundPunctuation(QStringLiteral("\\s*([(),;=])\\s*"));
    // Comments go first. Once line breaks collapse to spaces, a -- comment would otherwise swallow
    // the rest of the statement.
    sql.remove(comment);
    // All three quoting styles are dropped, so "Items", `Items`, [Items] and Items read the same.
    sql.remove(QLatin1Char('"'));
    sql.remove(QLatin1Char('`'));
    sql.remove(QLatin1Char('['));
    sql.remove(QLatin1Char(']'));
    sql.replace(space, QStringLiteral(" "));
    // Spaces around these characters go, so "( a INT , b )" and "(a INT,b)" become the same text.
    sql.replace(aroundPunctuation, QStringLiteral("\\1"));
    // This runs after spacing is evened out, so one space follows EXISTS. For example, "CREATE
    // TABLE IF NOT EXISTS t(a)" becomes "create table t(a)".
    sql.replace(QLatin1String("if not exists "), QString(), Qt::CaseInsensitive);
    return sql.trimmed().toLower();
}

QString quotedName(const QString& name) {
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QLatin1String("\"\"")) +
           QLatin1Char('"');
}

QSqlQuery run(Database& db, const QString& sql) {
    QSqlQuery q(db.handle());
    q.setForwardOnly(true);
    if (!q.exec(sql)) {
        // A failed statement throws DbError with the engine's message, its code and the statement
        // text. The caller never gets a failed query.
        throw DbError(q.lastError().text(), q.lastError().nativeErrorCode(), sql);
    }
    return q;
}

// The file's schema, read from the engine's own catalogue. The engine's
// tables (sqlite_sequence, sqlite_stat*) are its own business.
Schema describeFile(Database& db) {
    Schema s;
    struct Entry {
        QString type, name, table, sql;
    };
    std::vector<Entry> entries;
    {
        QSqlQuery q = run(db, QStringLiteral("SELECT type, name, tbl_name, sql FROM sqlite_master"));
        while (q.next()) {
            entries.push_back({q.value(0).toString(), q.value(1).toString(),
                               q.value(2).toString(), q.value(3).toString()});
        }
    }
    for (const Entry& e : entries) {
        const QString key = e.name.toLower();
        if (e.type == QLatin1String("table")) {
            // Names beginning sqlite_ (sqlite_sequence, sqlite_stat1 and the like) are skipped, so
            // they count as neither missing nor extra.
            if (key.startsWith(QLatin1String("sqlite_"))) {
                continue;
            }
            Table t;
            t.name = e.name;
            t.definition = normalised(e.sql);
            // table_xinfo gives cid, name, type, notnull, dflt_value, pk and hidden. The type is
            // uppercased so "integer" matches "INTEGER".
            QSqlQuery c = run(db, QStringLiteral("PRAGMA table_xinfo(%1)").arg(quotedName(e.name)));
            while (c.next()) {
                Column col;
                col.name = c.value(1).toString();
                col.type = c.value(2).toString().toUpper();
                col.notNull = c.value(3).toInt() != 0;
                col.defaultValue = c.value(4).toString();
                col.key = c.value(5).toInt();
                // A hidden or generated column gets a marker added to its type, so it shows up as
                // a type difference.
                if (c.value(6).toInt() != 0) {
                    col.type += QStringLiteral(" (hidden)");
                }
                t.columns.push_back(col);
            }
            s.tables[key] = t;
        } else if (e.type == QLatin1String("index")) {
            // The engine's own index of a UNIQUE or PRIMARY KEY column is
            // part of its table's definition.
            Object o{e.name, e.table, {}};
            QStringList parts;
            QSqlQuery c =
                run(db, QStringLiteral("PRAGMA index_xinfo(%1)").arg(quotedName(e.name)));
            while (c.next()) {
                parts << QStringLiteral("%1 %2 %3 %4")
                             .arg(c.value(2).toString().toLower(), c.value(3).toString(),
                                  c.value(4).toString().toLower(), c.value(5).toString());
            }
            // The definition joins table, column list and SQL text with colons. An index the
            // engine makes itself has no SQL text, so only its columns tell it apart.
            o.definition = e.table.toLower() + QLatin1Char(':') + parts.join(QLatin1Char(',')) +
                           QLatin1Char(':') + normalised(e.sql);
            s.indexes[key] = o;
        } else if (e.type == QLatin1String("view")) {
            // Views and triggers compare by their normalised CREATE text alone.
            s.views[key] = Object{e.name, e.table, normalised(e.sql)};
        } else if (e.type == QLatin1String("trigger")) {
            s.triggers[key] = Object{e.name, e.table, normalised(e.sql)};
        }
    }
    return s;
}

QString columnDifference(const Column& made, const Column& found) {
    // An empty type is printed as "(none)", so a column declared without a type still reads as a
    // sentence.
    if (made.type != found.type) {
        return QStringLiteral("it is of type %1 where Kelvo makes %2")
            .arg(found.type.isEmpty() ? QStringLiteral("(none)") : found.type,
                 made.type.isEmpty() ? QStringLiteral("(none)") : made.type);
    }
    if (made.notNull != found.notNull) {
        return made.notNull ? QStringLiteral("it may be empty where Kelvo requires a value")
                            : QStringLiteral("it requires a value where Kelvo does not");
    }
    if (made.defaultValue != found.defaultValue) {
        return QStringLiteral("its default is %1 where Kelvo makes %2")
            .arg(found.defaultValue.isEmpty() ? QStringLiteral("none") : found.defaultValue,
                 made.defaultValue.isEmpty() ? QStringLiteral("none") : made.defaultValue);
    }
    if (made.key != found.key) {
        return QStringLiteral("its part in the primary key differs");
    }
    return {};
}

QString compareTable(const Table& made, const Table& found, const QString& subject) {
    // Both sides are indexed by lower-case name, so a difference in case alone is not a
    // difference.
    std::map<QString, const Column*> foundColumns;
    for (const Column& c : found.columns) {
        foundColumns[c.name.toLower()] = &c;
    }
    std::map<QString, const Column*> madeColumns;
    for (const Column& c : made.columns) {
        madeColumns[c.name.toLower()] = &c;
        // Missing and altered columns are reported before extra ones, in the order of the made
        // table's columns.
        const auto f = foundColumns.find(c.name.toLower());
        if (f == foundColumns.end()) {
            return QStringLiteral("The column %1.%2 is missing.").arg(made.name, c.name);
        }
        const QString why = columnDifference(c, *f->second);
        if (!why.isEmpty()) {
            return QStringLiteral("The column %1.%2 is not as Kelvo makes it: %3.")
                .arg(made.name, c.name, why);
        }
    }
    for (const Column& c : found.columns) {
        if (madeColumns.find(c.name.toLower()) == madeColumns.end()) {
            return QStringLiteral("%1 holds a column %2 in the table %3 that Kelvo does not make.")
                .arg(subject, c.name, made.name);
        }
    }
    // This is reached only when the name sets matched, so a reordering is reported here instead of
    // as a vaguer definition difference.
    for (size_t i = 0; i < made.columns.size(); ++i) {
        if (made.columns[i].name.compare(found.columns[i].name, Qt::CaseInsensitive) != 0) {
            return QStringLiteral("The columns of the table %1 are not in the order Kelvo makes.")
                .arg(made.name);
        }
    }
    // The definition is compared last. For the file it still holds the whole CREATE text, so any
    // other difference in the text ends up here.
    if (made.definition != found.definition) {
        return QStringLiteral("The table %1 is not as Kelvo makes it.").arg(made.name);
    }
    return {};
}

QString compareObjects(const std::map<QString, Object>& made,
                       const std::map<QString, Object>& found, const QString& kind,
                       const QString& article, const QString& subject) {
    // Missing and altered objects are checked before extra ones, each in alphabetical order of
    // lower-case name.
    for (const auto& [key, object] : made) {
        const auto f = found.find(key);
        if (f == found.end()) {
            return QStringLiteral("The %1 %2 is missing.").arg(kind, object.name);
        }
        if (f->second.definition != object.definition) {
            return QStringLiteral("The %1 %2 is not as Kelvo makes it.").arg(kind, object.name);
        }
    }
    for (const auto& [key, object] : found) {
        if (made.find(key) == made.end()) {
            // The article keeps the sentence grammatical: "an index", "a view".
            return QStringLiteral("%1 holds %2 %3 %4 that Kelvo does not make.")
                .arg(subject, article, kind, object.name);
        }
    }
    return {};
}

// Tables come first, then indexes, views, triggers and functions, and only the first difference is
// returned. subject names the checked database in sentences about extra objects.
QString compare(const Schema& made, const Schema& found, const QString& subject) {
    for (const auto& [key, table] : made.tables) {
        const auto f = found.tables.find(key);
        if (f == found.tables.end()) {
            return QStringLiteral("The table %1 is missing.").arg(table.name);
        }
        if (QString why = compareTable(table, f->second, subject); !why.isEmpty()) {
            return why;
        }
    }
    for (const auto& [key, table] : found.tables) {
        if (made.tables.find(key) == made.tables.end()) {
            return QStringLiteral("%1 holds a table %2 that Kelvo does not make.")
                .arg(subject, table.name);
        }
    }
    // describeFile never fills functions, so on the file this entry compares two empty maps and
    // finds nothing.
    const struct {
        const std::map<QString, Object>& made;
        const std::map<QString, Object>& found;
        const char* kind;
        const char* article;
    } kinds[] = {
        {made.indexes, found.indexes, "index", "an"},
        {made.views, found.views, "view", "a"},
        {made.triggers, found.triggers, "trigger", "a"},
        {made.functions, found.functions, "function", "a"},
    };
    for (const auto& k : kinds) {
        const QString why = compareObjects(k.made, k.found, QLatin1String(k.kind),
                                           QLatin1String(k.article), subject);
        if (!why.isEmpty()) {
            return why;
        }
    }
    return {};
}

// The server's catalogue of one schema as rows of text: a marker, the kind,
// the table, the name and the definition, the schema's own name taken out
// of every definition so that two schemas read alike. Names of the
// extensions' functions and types are read with public on the search path.
QString serverRowsSql(const QString& schema) {
    // s is the schema name as a text literal. strip is the text "schema." that each replace
    // removes from definitions, so kelvo_reference.items and public.items both read as items.
    const QString s = QLatin1Char('\'') + schema + QLatin1Char('\'');
    const QString strip = QStringLiteral("'%1.'").arg(schema);
    // Every row starts with the KELVO-ROW marker so difference() can pick rows out of printed
    // output. A column's detail joins its fields with character 30, leading with the column number
    // padded to four digits. The padding makes text order equal number order: "0002" sorts before
    // "0010", where "2" would sort after "10". Functions are represented by an md5 of their body
    // plus their signature settings.
    return QStringLiteral(
               "SELECT 'KELVO-ROW' AS marker, kind, tab, name, detail FROM ("
               // tables and views
               "SELECT CASE WHEN c.relkind IN ('v', 'm') THEN 'view' ELSE 'table' END AS kind, "
               "c.relname::text AS tab, c.relname::text AS name, c.relkind::text AS detail "
               "FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
               "WHERE n.nspname = %1 AND c.relkind IN ('r', 'p', 'v', 'm', 'f') "
               // columns
               "UNION ALL SELECT 'column', c.relname::text, a.attname::text, "
               "lpad(a.attnum::text, 4, '0') || chr(30) || upper(format_type(a.atttypid, "
               "a.atttypmod)) || chr(30) || a.attnotnull::text || chr(30) || "
               "coalesce(replace(pg_get_expr(d.adbin, d.adrelid), %2, ''), '') || chr(30) || "
               "a.attidentity::text || a.attgenerated::text "
               "FROM pg_attribute a JOIN pg_class c ON c.oid = a.attrelid JOIN pg_namespace n "
               "ON n.oid = c.relnamespace LEFT JOIN pg_attrdef d ON d.adrelid = a.attrelid AND "
               "d.adnum = a.attnum WHERE n.nspname = %1 AND c.relkind IN ('r', 'p', 'f') AND "
               "a.attnum > 0 AND NOT a.attisdropped "
               // constraints, rules, policies, row security: part of the table
               "UNION ALL SELECT 'constraint', c.relname::text, k.conname::text, "
               "k.contype::text || ' ' || replace(pg_get_constraintdef(k.oid), %2, '') "
               "FROM pg_constraint k JOIN pg_class c ON c.oid = k.conrelid JOIN pg_namespace n "
               "ON n.oid = c.relnamespace WHERE n.nspname = %1 "
               "UNION ALL SELECT 'constraint', c.relname::text, r.rulename::text, 'rule' "
               "FROM pg_rewrite r JOIN pg_class c ON c.oid = r.ev_class JOIN pg_namespace n ON "
               "n.oid = c.relnamespace WHERE n.nspname = %1 AND r.rulename <> '_RETURN' "
               "UNION ALL SELECT 'constraint', c.relname::text, p.polname::text, 'policy' "
               "FROM pg_policy p JOIN pg_class c ON c.oid = p.polrelid JOIN pg_namespace n ON "
               "n.oid = c.relnamespace WHERE n.nspname = %1 "
               "UNION ALL SELECT 'constraint', c.relname::text, 'row level security', 'on' "
               "FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
               "WHERE n.nspname = %1 AND c.relrowsecurity "
               // indexes
               "UNION ALL SELECT 'index', t.relname::text, i.relname::text, "
               "replace(pg_get_indexdef(i.oid), %2, '') FROM pg_index x JOIN pg_class i ON "
               "i.oid = x.indexrelid JOIN pg_class t ON t.oid = x.indrelid JOIN pg_namespace n "
               "ON n.oid = t.relnamespace WHERE n.nspname = %1 "
               // triggers
               "UNION ALL SELECT 'trigger', c.relname::text, g.tgname::text, "
               "replace(pg_get_triggerdef(g.oid), %2, '') FROM pg_trigger g JOIN pg_class c ON "
               "c.oid = g.tgrelid JOIN pg_namespace n ON n.oid = c.relnamespace "
               "WHERE n.nspname = %1 AND NOT g.tgisinternal "
               // functions, but for those of extensions: the statements call
               // ifnull, date and round, so a changed body would run in
               // every posting
               "UNION ALL SELECT 'function', '', p.proname::text || '(' || "
               "pg_get_function_identity_arguments(p.oid) || ')', md5(p.prosrc) || ' ' || "
               "pg_get_function_result(p.oid) || ' ' || p.prokind::text || "
               "p.provolatile::text || p.prosecdef::text || ' ' || coalesce(p.proconfig::text, "
               "'') FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace "
               "WHERE n.nspname = %1 AND NOT EXISTS (SELECT 1 FROM pg_depend d WHERE "
               "d.classid = 'pg_proc'::regclass AND d.objid = p.oid AND d.deptype = 'e') "
               ") x")
        .arg(s, strip);
}

// One value that differs when any row does.
QString serverHashSql(const QString& schema) {
    // The ORDER BY makes the hash independent of catalogue order. coalesce gives the md5 of empty
    // text for a schema with no rows, so the query always yields one value.
    return QStringLiteral(
               "SELECT md5(coalesce(string_agg(kind || chr(31) || tab || chr(31) || name || "
               "chr(31) || detail, chr(10) ORDER BY kind, tab, name, detail), '')) FROM (%1) y")
        .arg(serverRowsSql(schema));
}

// One catalogue row as read back, without its marker.
struct Row {
    QString kind, table, name, detail;
};

Schema schemaFromRows(const std::vector<Row>& rows) {
    Schema s;
    // The server reports lower-case names. Where the schema description knows a table, its written
    // spelling is used so messages match the file's; any other table keeps the server's name.
    const auto tableName = [](const QString& name) {
        const auto key = TableKeys().constFind(name.toLower());
        return key == TableKeys().constEnd() ? name : key->table;
    };
    std::map<QString, QStringList> constraints;
    std::map<QString, std::map<QString, Column>> columns;  // by table, by number
    for (const Row& r : rows) {
        const QString key = r.name.toLower();
        if (r.kind == QLatin1String("table")) {
            Table t;
            t.name = tableName(r.name);
            // A plain table ('r') adds nothing. Any other relation kind stays in the definition,
            // so a partitioned or foreign table with the same columns still differs.
            t.definition = r.detail == QLatin1String("r") ? QString() : r.detail;
            s.tables[key] = t;
        } else if (r.kind == QLatin1String("view")) {
            s.views[key] = Object{r.name, r.table, r.detail};
        } else if (r.kind == QLatin1String("column")) {
            const QStringList parts = r.detail.split(QChar(30));
            Column c;
            c.name = r.name;
            // A detail with fewer than five fields is dropped, so that column later reads as
            // missing.
            if (parts.size() >= 5) {
                c.type = parts[1];
                c.notNull = parts[2] == QLatin1String("true");
                c.defaultValue = parts[3];
                // Identity and generated markers join the type, so for example a column that
                // becomes an identity column shows as a type difference.
                if (!parts[4].trimmed().isEmpty()) {
                    c.type += QStringLiteral(" IDENTITY ") + parts[4].trimmed();
                }
                // The key is the padded number, so the map's text order is the table's column
                // order.
                columns[r.table.toLower()][parts[0]] = c;
            }
        } else if (r.kind == QLatin1String("constraint")) {
            // Constraints are gathered per table and sorted below, so the order the catalogue
            // lists them in never matters.
            constraints[r.table.toLower()] << r.name + QLatin1Char(' ') + r.detail;
        } else if (r.kind == QLatin1String("index")) {
            s.indexes[key] = Object{r.name, r.table, r.detail};
        } else if (r.kind == QLatin1String("trigger")) {
            s.triggers[key] = Object{r.name, r.table, r.detail};
        } else if (r.kind == QLatin1String("function")) {
            s.functions[key] = Object{r.name, {}, r.detail};
        }
    }
    for (auto& [key, table] : s.tables) {
        // operator[] yields an empty map for a table without columns, so such a table simply gets
        // none.
        for (const auto& [number, column] : columns[key]) {
            table.columns.push_back(column);
        }
        QStringList c = constraints[key];
        c.sort();
        // The definition becomes the relation kind, if any, followed by the table's sorted
        // constraints joined with ';'.
        table.definition += c.join(QLatin1Char(';'));
    }
    return s;
}

std::vector<Row> serverRows(Database& db, const QString& schema) {
    std::vector<Row> rows;
    QSqlQuery q = run(db, serverRowsSql(schema));
    while (q.next()) {
        // Field 0 is the marker and is not kept.
        rows.push_back({q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                        q.value(4).toString()});
    }
    return rows;
}

}  // namespace

namespace {
// What Kelvo makes at each version, built once per run: a start then only
// reads its own file's catalogue.
const Schema& fileReference(int version) {
    // The static cache is shared by all callers. The lock is held while a version is built, so
    // each version is described once, and references into the map stay valid because later inserts
    // do not move its entries.
    static std::mutex guard;
    static std::map<int, Schema> made;
    const std::lock_guard<std::mutex> lock(guard);
    auto found = made.find(version);
    if (found == made.end()) {
        Database reference;
        // The reference is described by the same reader as the checked file, so both sides are
        // normalised alike.
        reference.openReference(version);
        found = made.emplace(version, describeFile(reference)).first;
    }
    return found->second;
}
}  // namespace

QString SchemaDifference(Database& db, int version, const QString& subject) {
    // The reference is passed as the made side and the checked file as the found side, which
    // decides which one a "missing" or "holds" sentence refers to.
    return compare(fileReference(version), describeFile(db), subject);
}

ServerSchemaReference ServerSchemaReference::build(Database& db, int version) {
    ServerSchemaReference r;
    // Built in a scratch schema and rolled back.
    Transaction tx(db);
    run(db, QStringLiteral("CREATE SCHEMA kelvo_reference"));
    // SET LOCAL lasts only to the end of the transaction. New objects land in kelvo_reference,
    // while names in public still resolve.
    run(db, QStringLiteral("SET LOCAL search_path TO kelvo_reference, public"));
    db.buildServerReference(version);
    const QString schema = QStringLiteral("kelvo_reference");
    // Rows and hash are both read before the transaction ends, while the scratch schema still
    // exists.
    r.m_schema = std::make_shared<Schema>(schemaFromRows(serverRows(db, schema)));
    QSqlQuery q = run(db, serverHashSql(schema));
    // An aggregate with no GROUP BY always returns one row, so next() lands on the hash.
    q.next();
    r.m_hash = q.value(0).toString();
    return r;  // the guard rolls the scratch schema back
}

QString ServerSchemaReference::commitIfSameScript(const QString& schema) const {
    // The script ends the transaction it runs in. \gset stores the boolean result in the psql
    // variable kelvo_same. When the hashes match it commits; otherwise it prints the schema's rows
    // for difference() and rolls back.
    return QStringLiteral(
               "SET search_path TO %1, public;\n"
               "SELECT (%2) = '%3' AS kelvo_same \\gset\n"
               "\\if :kelvo_same\n"
               "COMMIT;\n"
               "\\else\n"
               "%4;\n"
               "ROLLBACK;\n"
               "\\endif\n")
        .arg(schema, serverHashSql(schema), m_hash, serverRowsSql(schema));
}

QString ServerSchemaReference::difference(const QString& printed, const QString& subject) const {
    std::vector<Row> rows;
    // Each printed line is expected as five fields separated by character 31, beginning with the
    // marker. Headers, notices and any other lines are skipped.
    for (const QString& line : printed.split(QLatin1Char('\n'))) {
        const QStringList f = line.split(QChar(31));
        if (f.size() == 5 && f[0] == QLatin1String("KELVO-ROW")) {
            rows.push_back({f[1], f[2], f[3], f[4]});
        }
    }
    // With no marked lines there is nothing to compare, and empty text is returned.
    if (rows.empty()) {
        return {};
    }
    const QString why = compare(*m_schema, schemaFromRows(rows), subject);
    // The hash covers text the parsed comparison does not look at, so a general sentence stands in
    // when compare finds nothing.
    return why.isEmpty() ? QStringLiteral("%1 is not as Kelvo makes it.").arg(subject) : why;
}

QStringList ServerSchemaReference::tables() const {
    QStringList names;
    // Names come out in the spelling tableName gave them, in the alphabetical order of their
    // lower-case keys.
    for (const auto& [key, table] : m_schema->tables) {
        names << table.name;
    }
    return names;
}

}  // namespace kelvo
