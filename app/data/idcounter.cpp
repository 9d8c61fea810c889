#include "app/data/idcounter.h"

#include <fmt/format.h>

namespace pemvora::data {

namespace {

bool counterTableExists(Connection& db)
{
    Statement s = db.prepare("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?");
    s.bind({Value(kIdCounterTable)});
    return s.step();
}

} // namespace

void ensureIdCounterTable(Connection& db)
{
    db.execute(fmt::format("CREATE TABLE IF NOT EXISTS {} (table_name TEXT PRIMARY KEY, last_id INTEGER NOT NULL)",
                           kIdCounterTable));
}

std::int64_t recordedHighestId(Connection& db, std::string_view table)
{
    if (!counterTableExists(db)) return 0;
    Statement s = db.prepare(fmt::format("SELECT last_id FROM {} WHERE table_name = ?", kIdCounterTable));
    s.bind({Value(table)});
    if (!s.step()) return 0;
    const Value v = s.value(0);
    return v.isNumber() ? v.toInteger() : 0;
}

void recordHighestId(Connection& db, std::string_view table, std::int64_t id)
{
    ensureIdCounterTable(db);
    db.execute(fmt::format("INSERT OR IGNORE INTO {} (table_name, last_id) VALUES (?, ?)", kIdCounterTable),
               {Value(table), Value(static_cast<long long>(id))});
    db.execute(fmt::format("UPDATE {} SET last_id = max(last_id, ?) WHERE table_name = ?", kIdCounterTable),
               {Value(static_cast<long long>(id)), Value(table)});
}

} // namespace pemvora::data
