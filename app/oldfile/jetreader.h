// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reads the old cheque program's tables out of a Jet file through libmdb
// (Debian's libmdb3, the mdbtools library): the catalog, the tables'
// definitions and their rows come from the library; of each value we take
// the bytes it stands on and read them ourselves (little-endian numbers,
// Jet's currency, UCS-2 text and its compressed form), because the
// library's text conversion turns a character beyond the 16-bit ones into
// "??" and prints doubles shortened.
//
// libmdb is C code reading untrusted bytes: the program never calls this in
// its own process but through readOldFileApart (isolatedread.h), in a
// process of its own with a time and a memory limit. `pemvora-cli read-old
// --in-this-process` is that process.

#include "app/oldfile/oldtables.h"

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace pemvora::oldfile {

// A file that is no Jet file of the old program's kind, or one that cannot
// be read; the message is for the operator and names the file.
class OldFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Every table of the file the old program named, with the columns it named
// (the others listed by name), and the other user tables by name. Throws
// OldFileError.
OldFile readJetFile(const std::filesystem::path& file);
// The same from the file's bytes (the fuzz target reads this way); `shown`
// names them in messages.
OldFile readJetBytes(std::string_view bytes, const std::string& shown);

// Jet 4 text as stored: UCS-2 (UTF-16LE), or its compressed form (0xFF 0xFE,
// then one byte a character until a 0x00 switches to two bytes a character
// and back). Surrogate pairs are joined; a lone surrogate becomes U+FFFD.
std::string jetTextToUtf8(std::string_view stored);

} // namespace pemvora::oldfile
