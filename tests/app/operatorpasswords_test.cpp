// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Operators' passwords are stored hashed: a hash matches its password only;
// a database of the layout before has its passwords hashed by the upgrade, in
// the upgrade's transaction, on both engines; and a file, upgraded or new,
// holds no password in clear where anyone with the program's key looks: in
// its tables or in its decrypted pages.

#include "app/data/operatorpasswords.h"
#include "app/data/schema.h"
#include "app/data/tdata.h"
#include "datafixture.h"

#include <openssl/evp.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>

using namespace pemvora;
using namespace pemvora::data;
using namespace pemvora::data::testing;
using ::testing::HasSubstr;
using ::testing::Not;
namespace fs = std::filesystem;

namespace {

// The operators of a database: name -> password as stored.
std::map<std::string, Value> storedPasswords(const std::string& address)
{
    Connection db;
    db.open(address, kDatabasePassword);
    Statement rows = db.prepare("SELECT user_name, password FROM admin");
    std::map<std::string, Value> stored;
    while (rows.step()) stored[rows.value(0).toText()] = rows.value(1);
    return stored;
}

// What `sqlcipher` prints of the whole database (.dump) with the program's key.
std::string sqlcipherDump(const std::string& path)
{
    const std::string command =
        fmt::format("printf \"PRAGMA key='{}';\\n.dump\\n\" | sqlcipher '{}' 2>&1", kDatabasePassword, path);
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return output;
    std::array<char, 4096> buffer;
    while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe)) output.append(buffer.data(), n);
    pclose(pipe);
    return output;
}

// Every page of the file decrypted as SQLCipher 3 encrypts it: 1024-byte
// pages, the first 16 bytes of the file the salt, AES-256-CBC with the key
// PBKDF2-HMAC-SHA1 (64,000 rounds) makes of the password, each page ending in
// its IV and its HMAC (48 bytes reserved). Free pages and the unused room of
// pages included: what was deleted or written over is there if it is
// anywhere.
std::string decryptedPages(const std::string& path)
{
    const std::string file = readFile(path);
    constexpr std::size_t kPage = 1024, kReserved = 48, kSalt = 16;
    std::array<unsigned char, 32> key{};
    PKCS5_PBKDF2_HMAC_SHA1(kDatabasePassword, static_cast<int>(std::strlen(kDatabasePassword)),
                           reinterpret_cast<const unsigned char*>(file.data()), kSalt, 64000, key.size(), key.data());
    std::string plain;
    for (std::size_t at = 0; at + kPage <= file.size(); at += kPage) {
        const std::size_t skip = at == 0 ? kSalt : 0;
        const auto* page = reinterpret_cast<const unsigned char*>(file.data() + at);
        std::string out(kPage - kReserved - skip, '\0');
        EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
        int n = 0, last = 0;
        EVP_DecryptInit_ex(ctx, EVP_aes_256_cbc(), nullptr, key.data(), page + kPage - kReserved);
        EVP_CIPHER_CTX_set_padding(ctx, 0);
        EVP_DecryptUpdate(ctx, reinterpret_cast<unsigned char*>(out.data()), &n, page + skip,
                          static_cast<int>(out.size()));
        EVP_DecryptFinal_ex(ctx, reinterpret_cast<unsigned char*>(out.data()) + n, &last);
        EVP_CIPHER_CTX_free(ctx);
        plain += out;
    }
    return plain;
}

// The fixture: make-db --demo of layout 6, with the operators 王出纳
// (Kx9#口令), 临时工 (an empty password) and 新会计 (none, NULL) added.
const char* const kCashierPassword = "Kx9#口令";

std::string layoutSixFile(const TempDir& dir)
{
    const std::string path = dir.file("banck.mdb");
    fs::copy_file(PEMVORA_FIXTURES "/banck-layout6.mdb", path);
    return path;
}

// The passwords, where someone with the program's key could read them: the
// admin row's "579" beside its name in a page, or as a value in the dump.
void expectNoPasswordInClear(const std::string& path)
{
    const std::string pages = decryptedPages(path);
    ASSERT_THAT(pages, HasSubstr("CREATE TABLE")) << "the pages were not decrypted";
    ASSERT_THAT(pages, HasSubstr("$argon2id$"));
    EXPECT_THAT(pages, Not(HasSubstr("admin579")));
    EXPECT_THAT(pages, Not(HasSubstr(kCashierPassword)));
    const std::string dump = sqlcipherDump(path);
    ASSERT_THAT(dump, HasSubstr("CREATE TABLE admin")) << dump;
    EXPECT_THAT(dump, Not(HasSubstr("'579'")));
    EXPECT_THAT(dump, Not(HasSubstr(kCashierPassword)));
}

} // namespace

// A hash matches the password it was made of, and nothing else: not a
// neighbour, not the hash itself. A stored value that is no hash, or one that
// asks for more work than a login may take (a file made by someone else),
// never matches, at once.
TEST(OperatorPasswords, AHashMatchesItsPasswordAndNothingElse)
{
    for (const std::string& password : std::vector<std::string>{"579", "", "한😀 x' OR '1'='1", std::string(200, 'k')}) {
        SCOPED_TRACE(password);
        const std::string hash = hashPassword(password);
        EXPECT_TRUE(isPasswordHash(hash));
        EXPECT_NE(hashPassword(password), hash) << "each hash has its own salt";
        EXPECT_TRUE(passwordMatches(Value(hash), password));
        EXPECT_FALSE(passwordMatches(Value(hash), password + " "));
        EXPECT_FALSE(passwordMatches(Value(hash), hash));
    }
    const std::string hash = hashPassword("579");
    std::string tooMuchMemory = hash, tooManyPasses = hash;
    tooMuchMemory.replace(tooMuchMemory.find("m=65536"), 7, "m=4194304");
    tooManyPasses.replace(tooManyPasses.find("t=2"), 3, "t=4000000");
    const auto started = std::chrono::steady_clock::now();
    for (const Value& stored : {Value("579"), Value(""), Value::null(), Value(579), Value("$argon2id$579"),
                                Value(tooMuchMemory), Value(tooManyPasses)}) {
        SCOPED_TRACE(stored.toText());
        EXPECT_FALSE(passwordMatches(stored, "579"));
    }
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30)) << "a stored cost was paid";
}

class StoredPasswords : public ::testing::TestWithParam<TestEngine> {};

// A database of the layout before the passwords were hashed (version 7), its
// passwords in clear, opened by the program: every password hashed, each
// operator logs in with his own and only with it, an operator without one
// stays without. A step that fails after the hashing undoes it with the rest.
TEST_P(StoredPasswords, TheUpgradeHashesThePasswordsOfTheLayoutBeforeInItsTransaction)
{
    constexpr int before = 6;
    const auto layoutBefore = [&] {
        auto database = std::make_unique<TestDatabase>(GetParam(), AtLayout{before});
        database->run({"INSERT INTO admin (user_name, password) VALUES ('admin', '579')",
                       "INSERT INTO admin (user_name, password) VALUES ('王出纳', 'a''b 口令')",
                       "INSERT INTO admin (user_name, password) VALUES ('临时工', '')",
                       "INSERT INTO admin (user_name, password) VALUES ('新会计', NULL)"});
        return database;
    };

    // The steps of this program, and one more that fails.
    std::vector<UpgradeStep> failing = upgradeSteps();
    failing.push_back({"a step that fails", {}, {SqlStep{"ALTER TABLE no_such_table ADD COLUMN x TEXT"}}});
    const auto cleared = layoutBefore();
    {
        Connection db;
        db.open(cleared->address(), kDatabasePassword);
        EXPECT_THROW(upgradeDatabase(db, failing), DatabaseError);
        EXPECT_EQ(layoutVersion(db), before);
    }
    EXPECT_EQ(storedPasswords(cleared->address()).at("admin"), Value("579"));

    const auto database = layoutBefore();
    TData data(database->address());
    const std::map<std::string, Value> stored = storedPasswords(database->address());
    ASSERT_EQ(stored.size(), 4u);
    for (const auto& [name, password] : stored)
        EXPECT_TRUE(name == "新会计" ? password.isNull() : isPasswordHash(password.toText())) << name;
    struct Case { const char* name; const char* password; bool logsIn; };
    const Case cases[] = {
        {"admin", "579", true},  {"王出纳", "a'b 口令", true}, {"临时工", "", true},
        {"admin", "", false},    {"王出纳", "579", false},     {"新会计", "", false},
    };
    for (const Case& c : cases) EXPECT_EQ(data.login(c.name, c.password), c.logsIn) << c.name << " / " << c.password;
}

INSTANTIATE_TEST_SUITE_P(Engines, StoredPasswords, ::testing::ValuesIn(enginesUnderTest()), engineName);

// The file of the layout before (kept as a fixture), opened: its operators
// log in with their passwords, and neither its tables nor its decrypted pages
// hold one in clear; nor do a new file's. (The fixture itself does: the
// search finds what is there.)
TEST(StoredPasswords, AFileUpgradedOrNewHoldsNoPasswordInClear)
{
    TempDir dir;
    const std::string path = layoutSixFile(dir);
    EXPECT_THAT(decryptedPages(path), HasSubstr(kCashierPassword));
    EXPECT_THAT(decryptedPages(path), HasSubstr("admin579"));
    EXPECT_THAT(sqlcipherDump(path), HasSubstr("'579'"));
    {
        TData data(path);
        EXPECT_TRUE(data.login("admin", "579"));
        EXPECT_TRUE(data.login("王出纳", kCashierPassword));
        EXPECT_TRUE(data.login("临时工", ""));
        EXPECT_FALSE(data.login("新会计", ""));
    }
    expectNoPasswordInClear(path);

    TempDir fresh;
    const std::string made = fresh.file("banck.mdb");
    writeChequeDatabase(made, {.demo = true});
    expectNoPasswordInClear(made);
    TData data(made);
    EXPECT_TRUE(data.login("admin", "579"));
}
