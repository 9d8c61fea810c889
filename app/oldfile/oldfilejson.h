// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The read tables as JSON, as the reading process hands them to the program
// over a pipe. Every value keeps its kind and its exact bits: a double as
// the hexadecimal of its 64 bits (NaN and infinities too), currency as its
// count of ten-thousandths, text as UTF-8.

#include "app/oldfile/oldtables.h"

#include <string>
#include <string_view>

namespace pemvora::oldfile {

std::string toJson(const OldFile& file);
// Throws OldFileError (jetreader.h) for anything that is not what toJson
// writes: the reading process's output is checked like any input.
OldFile fromJson(std::string_view json);

} // namespace pemvora::oldfile
