// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/data/databaseerrortext.h"

#include "app/data/connection.h"
#include "app/data/databaseerror.h"

#include <fmt/format.h>

namespace pemvora::data {

namespace {

// The message for a fault of this kind, or null when the operator gets the
// error's own text.
const char* messageFor(const DatabaseError& e)
{
    // Other errors of these kinds (a backup's folder that cannot be written)
    // name their own file in their own text.
    if (e.database().empty()) return nullptr;
    switch (e.kind()) {
    case DbErrorKind::NotADatabase: return faulttext::kNotADatabase;
    case DbErrorKind::Damaged: return faulttext::kDamaged;
    case DbErrorKind::ReadOnly: return faulttext::kReadOnly;
    case DbErrorKind::DiskFull: return faulttext::kDiskFull;
    case DbErrorKind::DiskFault: return faulttext::kDiskFault;
    case DbErrorKind::WriteRefused: return faulttext::kWriteRefused;
    case DbErrorKind::ConnectionLost: return faulttext::kConnectionLost;
    // A file another program holds; on a server, a row or table another seat's change holds.
    case DbErrorKind::Locked: return isServerAddress(e.database()) ? faulttext::kServerBusy : faulttext::kLocked;
    default: return nullptr;
    }
}

std::string withEngineText(const char* message, const DatabaseError& e)
{
    std::string text = fmt::format(fmt::runtime(message), e.database());
    if (!e.engineText().empty()) text += fmt::format(fmt::runtime(faulttext::kEngineText), e.engineText());
    return text;
}

} // namespace

std::string operatorText(const std::exception& error)
{
    const auto* e = dynamic_cast<const DatabaseError*>(&error);
    const char* message = e ? messageFor(*e) : nullptr;
    if (!message) return error.what();
    return withEngineText(message, *e);
}

bool hasOperatorText(const std::exception& error)
{
    const auto* e = dynamic_cast<const DatabaseError*>(&error);
    return e && messageFor(*e);
}

std::string openingText(const std::exception& error)
{
    const auto* e = dynamic_cast<const DatabaseError*>(&error);
    if (e && e->kind() == DbErrorKind::ConnectionLost && messageFor(*e))
        return withEngineText(faulttext::kCannotConnect, *e);
    return operatorText(error);
}

} // namespace pemvora::data
