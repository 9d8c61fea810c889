#include "app/data/connection.h"

#include "app/data/file_driver.h"
#include "app/data/server_driver.h"

#include <fmt/format.h>

#include <regex>

namespace pemvora::data {

bool isServerAddress(std::string_view address)
{
    return address.rfind("postgresql://", 0) == 0 || address.rfind("postgres://", 0) == 0;
}

std::string addressWithoutPassword(std::string_view address)
{
    // scheme://user:password@host... -> scheme://user@host...
    static const std::regex userinfo(R"(^([A-Za-z]+://[^:@/?]*):[^@/?]*@)");
    std::string shown = std::regex_replace(std::string(address), userinfo, "$1@",
                                           std::regex_constants::format_first_only);
    // ...?password=... among the parameters.
    static const std::regex parameter(R"(([?&])password=[^&]*&?)", std::regex::icase);
    shown = std::regex_replace(shown, parameter, "$1");
    while (!shown.empty() && (shown.back() == '&' || shown.back() == '?')) shown.pop_back();
    return shown;
}

Connection::Connection() = default;

Connection::~Connection() { close(); }

void Connection::open(const std::string& path, const std::string& password, Mode mode, int busyTimeoutMs,
                      const std::string& serverPassword)
{
    if (isOpen()) return;
    if (isServerAddress(path)) {
        path_ = addressWithoutPassword(path);
        engine_ = Engine::Server;
        driver_ = std::make_unique<ServerConnection>(path, serverPassword, busyTimeoutMs);
        return;
    }
    path_ = path;
    engine_ = Engine::File;
    driver_ = std::make_unique<FileConnection>(
        path, password, mode == Mode::CreateNew ? FileConnection::Mode::CreateNew : FileConnection::Mode::Existing,
        busyTimeoutMs);
}

void Connection::close() { driver_.reset(); }

ConnectionDriver& Connection::driver() const
{
    if (!driver_) throw DatabaseError(DbErrorKind::Usage, "The database connection is not open");
    return *driver_;
}

// ---- Transaction ----

namespace {
constexpr std::string_view kSavepoint = "pemvora_write";
}

Transaction::Transaction(Connection& connection) : connection_(connection)
{
    nested_ = connection_.inTransaction();
    if (nested_) connection_.driver().savepoint(kSavepoint);
    else connection_.driver().begin();
}

void Transaction::commit()
{
    if (nested_) connection_.driver().releaseSavepoint(kSavepoint);
    else connection_.driver().commit();
    done_ = true;
}

Transaction::~Transaction()
{
    if (done_) return;
    try {
        if (nested_) {
            connection_.driver().rollbackToSavepoint(kSavepoint);
            connection_.driver().releaseSavepoint(kSavepoint);
        } else if (connection_.inTransaction()) {
            connection_.driver().rollback();
        }
    } catch (const DatabaseError&) {
        // Nothing more can be done here; the engine rolls back on close.
    }
}

} // namespace pemvora::data
