#pragma once
// Small encrypted databases in a temporary folder, for the data tests, and the
// same databases on the private PostgreSQL server that
// tests/support/private-postgres.sh starts (when the tests run under it).

#include "app/data/connection.h"
#include "app/data/databasefile.h"
#include "app/data/operatorpasswords.h"
#include "app/data/schema.h"
#include "app/data/tdata.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace pemvora::data::testing {

// A fresh folder, removed with everything in it at the end of the test.
class TempDir {
public:
    TempDir()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "pemvora-data-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
        path_ = pattern;
    }
    ~TempDir()
    {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    std::string file(const std::string& name) const { return (path_ / name).string(); }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Runs statements on an existing database with the program's password.
inline void runSql(const std::string& path, std::initializer_list<std::string> statements)
{
    Connection db;
    db.open(path, kDatabasePassword);
    for (const std::string& s : statements) db.execute(s);
}

// A cheque database with the six tables, the operator row and `statements` run on it.
inline std::string makeDatabase(const TempDir& dir, std::initializer_list<std::string> statements = {},
                                const std::string& name = "banck.mdb")
{
    const std::string path = dir.file(name);
    writeChequeDatabase(path, {});
    runSql(path, statements);
    return path;
}

// Adds an operator with the password stored as the program stores it.
inline void addOperator(const std::string& address, const std::string& name, const std::string& password)
{
    Connection db;
    db.open(address, kDatabasePassword);
    db.execute("INSERT INTO admin (user_name, password) VALUES (?, ?)", {Value(name), Value(hashPassword(password))});
}

inline std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// ---- Both engines ----

enum class TestEngine { File, Server };

// The file always; the server when the tests run under private-postgres.sh.
inline std::vector<TestEngine> enginesUnderTest()
{
    std::vector<TestEngine> engines = {TestEngine::File};
    if (std::getenv("PEMVORA_PG_SOCKET")) engines.push_back(TestEngine::Server);
    return engines;
}

inline std::string engineName(const ::testing::TestParamInfo<TestEngine>& info)
{
    return info.param == TestEngine::File ? "File" : "PostgreSQL";
}

// One statement per engine, where they cannot share one.
struct EngineSql {
    std::string file, server;
    const std::string& on(TestEngine engine) const { return engine == TestEngine::File ? file : server; }
};

// An earlier layout, as the program of its time wrote it.
struct AtLayout {
    int version;
};

// A cheque database of its own for one test: a file in a temporary folder, or
// a new database on the private server (dropped at the end).
class TestDatabase {
public:
    explicit TestDatabase(TestEngine engine, const DatabaseFileOptions& options = {}) : engine_(engine)
    {
        if (engine == TestEngine::File) {
            address_ = dir_.file("banck.mdb");
            writeChequeDatabase(address_, options);
            return;
        }
        makeServerDatabase();
        writeChequeDatabase(address_, options);
    }
    // The tables of an earlier layout (the first layout brought through the
    // steps before it), without rows.
    TestDatabase(TestEngine engine, AtLayout layout) : engine_(engine)
    {
        Connection db;
        if (engine == TestEngine::File) {
            address_ = dir_.file("banck.mdb");
            db.open(address_, kDatabasePassword, Connection::Mode::CreateNew);
        } else {
            makeServerDatabase();
            db.open(address_, {});
        }
        const std::vector<UpgradeStep> steps(upgradeSteps().begin(), upgradeSteps().begin() + layout.version);
        Transaction tx(db);
        writeFirstLayout(db);
        applyUpgradeSteps(db, 0, steps);
        tx.commit();
    }
    ~TestDatabase()
    {
        if (name_.empty()) return;
        try {
            administer("DROP DATABASE IF EXISTS " + name_ + " WITH (FORCE)");
        } catch (const std::exception&) {
        }
    }
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    TestEngine engine() const { return engine_; }
    const std::string& address() const { return address_; }
    const TempDir& dir() const { return dir_; }
    // Runs the statements; on a server the id sequences then move past the
    // ids they stored, as make-db and migrate leave them.
    void run(std::initializer_list<std::string> statements) const
    {
        Connection db;
        db.open(address_, kDatabasePassword);
        for (const std::string& s : statements) db.execute(s);
        if (engine_ == TestEngine::Server) catchUpNumbering(db);
    }

    // The address of another database on the private server.
    static std::string addressOf(const std::string& database)
    {
        const char* socket = std::getenv("PEMVORA_PG_SOCKET");
        return "postgresql://pemvora@/" + database + "?host=" + (socket ? socket : "");
    }

private:
    void makeServerDatabase()
    {
        static std::atomic<int> counter{0};
        name_ = "pemvora_test_" + std::to_string(::getpid()) + "_" + std::to_string(++counter);
        administer("CREATE DATABASE " + name_);
        address_ = addressOf(name_);
    }
    static void administer(const std::string& sql)
    {
        Connection admin;
        admin.open(addressOf("pemvora"), {});
        admin.execute(sql);
    }

    TestEngine engine_;
    TempDir dir_;
    std::string address_;
    std::string name_;
};

} // namespace pemvora::data::testing
