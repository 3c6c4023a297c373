#pragma once
// Whether a data file, a backup or a restored server yard holds exactly the
// tables, columns, indexes, views and triggers this program makes. The file
// is compared with a reference the program builds itself: a new, empty yard
// taken to the file's schema version through the same script and
// migrations. Anything else (a trigger planted in a backup, a missing table,
// a column of another type) is refused before the yard is used, since the
// engine would run it on every later posting.

#include <QString>
#include <QStringList>
#include <memory>

namespace kelvo {

class Database;

// Empty when the open database (a data file, or the yard's schema on a
// server) is what Kelvo makes at schema version `version`; otherwise the
// first difference in one sentence, naming the object and starting with
// `subject` where the sentence needs one ("The backup holds a trigger tr_x
// that Kelvo does not make.", "The table tGLHorseCharge is missing.").
// Throws DbError when the database cannot be read.
QString SchemaDifference(Database& db, int version, const QString& subject);

namespace schemacheck {
struct Schema;
}

// Servers: what this version makes at a schema version, built in a scratch
// schema of the connection (rolled back), to check a restore against before
// it commits.
class ServerSchemaReference {
  public:
    // Throws DbError.
    static ServerSchemaReference build(Database& db, int version);
    // psql lines that end a restore's transaction: COMMIT when the schema
    // (public, say) is what Kelvo makes, else print its catalogue and ROLLBACK.
    QString commitIfSameScript(const QString& schema) const;
    // The first difference, from what that script printed; empty when it
    // printed no catalogue (the restore was committed).
    QString difference(const QString& printed, const QString& subject) const;
    // The tables Kelvo makes, as schema.sql spells them.
    QStringList tables() const;

  private:
    std::shared_ptr<schemacheck::Schema> m_schema;
    QString m_hash;
};

}  // namespace kelvo
