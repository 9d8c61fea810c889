// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/data/operatorpasswords.h"

#include <fmt/format.h>
#include <sodium.h>

#include <cstdio>
#include <utility>
#include <vector>

namespace pemvora::data {

namespace {

// libsodium's interactive cost: two passes over 64 MiB.
constexpr unsigned long long kOpsLimit = crypto_pwhash_OPSLIMIT_INTERACTIVE;
constexpr std::size_t kMemLimit = crypto_pwhash_MEMLIMIT_INTERACTIVE;

// A stored string may come from anyone who has the file: one that asks for
// more work than this is never checked, so that a login cannot be made to
// hang or to take all the memory.
constexpr unsigned kMostPasses = 4;
constexpr unsigned kMostKibibytes = crypto_pwhash_MEMLIMIT_MODERATE / 1024;

constexpr std::string_view kPrefix = "$argon2id$";

void sodiumReady()
{
    static const int status = sodium_init();
    if (status < 0) throw DatabaseError(DbErrorKind::Other, "The password library (libsodium) cannot start");
}

// Passes, memory (KiB) and lanes of an encoded string, when it has them.
bool costOf(const std::string& stored, unsigned& passes, unsigned& kibibytes, unsigned& lanes)
{
    return std::sscanf(stored.c_str(), "$argon2id$v=19$m=%u,t=%u,p=%u$", &kibibytes, &passes, &lanes) == 3;
}

} // namespace

std::string hashPassword(std::string_view password)
{
    sodiumReady();
    char encoded[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(encoded, password.data(), password.size(), kOpsLimit, kMemLimit,
                              crypto_pwhash_ALG_ARGON2ID13) != 0)
        throw DatabaseError(DbErrorKind::Other, fmt::format("Cannot hash a password: the {} MiB it needs are not "
                                                            "free",
                                                            kMemLimit >> 20));
    return encoded;
}

bool isPasswordHash(std::string_view stored)
{
    if (stored.substr(0, kPrefix.size()) != kPrefix) return false;
    sodiumReady();
    const std::string text(stored);
    return crypto_pwhash_str_needs_rehash(text.c_str(), kOpsLimit, kMemLimit) != -1;
}

bool passwordMatches(const Value& stored, std::string_view typed)
{
    if (!stored.isString() || !isPasswordHash(stored.string())) return false;
    unsigned passes = 0, kibibytes = 0, lanes = 0;
    if (!costOf(stored.string(), passes, kibibytes, lanes) || passes > kMostPasses || kibibytes > kMostKibibytes ||
        lanes != 1)
        return false;
    return crypto_pwhash_str_verify(stored.string().c_str(), typed.data(), typed.size()) == 0;
}

void hashStoredPasswords(Connection& db)
{
    std::vector<std::pair<Value, std::string>> plain;   // row, password as stored
    Statement rows = db.prepare("SELECT rowid, password FROM admin ORDER BY rowid");
    while (rows.step()) {
        const Value password = rows.value(1);
        if (password.isNull()) continue;
        const std::string text = password.toText();
        if (!isPasswordHash(text)) plain.emplace_back(rows.value(0), text);
    }
    for (const auto& [row, password] : plain)
        db.execute("UPDATE admin SET password = ? WHERE rowid = ?", {Value(hashPassword(password)), row});
}

std::int64_t administratorRow(Connection& db)
{
    Statement first = db.prepare("SELECT min(rowid) FROM admin");
    if (!first.step()) return 0;
    const Value row = first.value(0);
    return row.isNumber() ? row.toInteger() : 0;
}

bool operatorPasswordIs(Connection& db, std::int64_t row, std::string_view typed)
{
    Statement stored = db.prepare("SELECT password FROM admin WHERE rowid = ?");
    stored.bind({Value(static_cast<long long>(row))});
    return stored.step() && passwordMatches(stored.value(0), typed);
}

bool storeOperatorPassword(Connection& db, std::int64_t row, std::string_view password)
{
    db.execute("UPDATE admin SET password = ? WHERE rowid = ?",
               {Value(hashPassword(password)), Value(static_cast<long long>(row))});
    return db.changes() == 1;
}

} // namespace pemvora::data
