// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Operators' passwords. The column admin.password holds no password: it holds
// a salted, slow hash of it, libsodium's Argon2id encoded string
// ("$argon2id$v=19$m=65536,t=2,p=1$salt$hash"), which carries its own salt
// and cost. The file's key is in every copy of the program, so a copied file
// must not give away passwords that people reuse elsewhere.
//
// Every part that stores or checks a password comes here: the data module's
// login, the upgrade of older databases, a new database, the first-start
// setup, the operator window.

#include "app/data/connection.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace pemvora::data {

// The most characters a new password may have (the first-start setup and the
// operator window check it).
inline constexpr std::size_t kPasswordMaxCharacters = 64;

// A new Argon2id encoded string of the password, with a fresh random salt.
// A check against it costs about a tenth of a second of one core: slow for
// someone trying every word, quick enough for a login. Throws DatabaseError
// when the memory it needs (64 MiB) cannot be had.
std::string hashPassword(std::string_view password);

// Whether `stored` is an Argon2id encoded string of a password.
bool isPasswordHash(std::string_view stored);

// Whether the typed password is the one `stored` was made from. A stored
// value that is not an encoded string (an empty one, NULL, a password left in
// clear by another program) never matches: typing the stored text itself
// must not log anyone in.
bool passwordMatches(const Value& stored, std::string_view typed);

// Hashes every password in the operator table that is not hashed yet, each
// with its own salt; NULL stays NULL (an operator without a password logs
// in only once one is set). The upgrade step of the layout that hashes them runs it,
// inside the upgrade's transaction.
void hashStoredPasswords(Connection& db);

// The administrator: the operator stored first (the smallest row identity),
// who may set the other operators' passwords. 0 when there is no operator.
std::int64_t administratorRow(Connection& db);

// Whether the typed password is the operator row's.
bool operatorPasswordIs(Connection& db, std::int64_t row, std::string_view typed);

// Stores the password, hashed, for the operator row; false when the row is
// gone (another seat deleted the operator).
bool storeOperatorPassword(Connection& db, std::int64_t row, std::string_view password);

} // namespace pemvora::data
