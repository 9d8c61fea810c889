/*
 * Keeps, for each table name, the highest id it has handed out, in a counter table. Reads give 0
 * when the table or its row is missing. A write first creates the table from the current schema,
 * adds a row if there is none, then raises it. Marks only go up.
 */
#include "app/data/idcounter.h"

#include "app/data/schema.h"

#include <fmt/format.h>

namespace pemvora::data {

void ensureIdCounterTable(Connection& db)
{
    if (!db.tableExists(kIdCounterTable)) db.driver().createTable(*currentSchema().table(kIdCounterTable));
}

std::int64_t recordedHighestId(Connection& db, std::string_view table)
{
    if (!db.tableExists(kIdCounterTable)) return 0;
    Statement s = db.prepare(fmt::format("SELECT last_id FROM {} WHERE table_name = ?", kIdCounterTable));
    s.bind({Value(table)});
    if (!s.step()) return 0;
    const Value v = s.value(0);
    return v.isNumber() ? v.toInteger() : 0;
}

void recordHighestId(Connection& db, std::string_view table, std::int64_t id)
{
    ensureIdCounterTable(db);
    db.execute(fmt::format("INSERT INTO {0} (table_name, last_id) SELECT ?1, ?2 "
                           "WHERE NOT EXISTS (SELECT 1 FROM {0} WHERE table_name = ?1)",
                           kIdCounterTable),
               {Value(table), Value(static_cast<long long>(id))});
    // After BANK's first write of 7, a later 5 changes nothing and a 9 raises the mark to 9.
    db.execute(fmt::format("UPDATE {} SET last_id = ?1 WHERE table_name = ?2 AND last_id < ?1", kIdCounterTable),
               {Value(static_cast<long long>(id)), Value(table)});
}

} // namespace pemvora::data
