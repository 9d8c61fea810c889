// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Telling a Jet file (Access's database, as the old cheque program wrote
// banck.mdb) by its first page: page type 0, "Standard Jet DB" or "Standard
// ACE DB" from byte 4, the version at 0x14. Nothing else of the file is
// read here.

#include <filesystem>
#include <string>
#include <string_view>

namespace pemvora::oldfile {

enum class JetFormat { NotJet, Jet3, Jet4, Ace };

// From the file's first bytes (at least 0x18 of them; fewer is NotJet).
JetFormat jetFormatOf(std::string_view firstBytes);
// From the file; NotJet for a file that cannot be read.
JetFormat jetFormatOfFile(const std::filesystem::path& file);
inline bool isJetFile(const std::filesystem::path& file) { return jetFormatOfFile(file) != JetFormat::NotJet; }

// "Jet 4.0 (Access 2000)" and the like, for messages.
std::string formatName(JetFormat format);

} // namespace pemvora::oldfile
