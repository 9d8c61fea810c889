// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Fuzz target: the reading of the old cheque program's banck.mdb for the
// import, as `pemvora-cli read-old` does it (libmdb's catalog, table
// definitions and rows, our decoding of each value), the JSON that carries
// what was read to the program, and the conversion into the import's rows
// and report. An input beginning with "{" goes to the JSON reader alone.
//
// Any bytes are read or refused with OldFileError (and the conversion
// refuses with ImportRefused); nothing crashes, hangs or reads out of bounds
// in our code or in the parts of libmdb the import uses. What is read comes
// back from its JSON exactly.

#include "app/oldfile/jetreader.h"
#include "app/oldfile/oldfilejson.h"
#include "app/oldfile/oldimport.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

using namespace pemvora::oldfile;

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "jet_import: %s\n", what);
    std::abort();
}

void convert(const OldFile& file)
{
    try {
        const ImportPlan plan = planImport(file, true);
        if (plan.report.text().empty()) fail("an empty report");
        for (const ImportPlan::Table& t : plan.tables)
            for (const auto& row : t.rows)
                if (row.size() != t.columns.size()) fail("a row without a value for each column");
    } catch (const ImportRefused& e) {
        if (std::string_view(e.what()).empty()) fail("refused without a message");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    (void)jetTextToUtf8(input);
    try {
        if (!input.empty() && input.front() == '{') {
            convert(fromJson(input));
            return 0;
        }
        const OldFile file = readJetBytes(input, "fuzz.mdb");
        const std::string json = toJson(file);
        if (toJson(fromJson(json)) != json) fail("the JSON does not carry what was read");
        convert(file);
    } catch (const OldFileError& e) {
        if (std::string_view(e.what()).empty()) fail("refused without a message");
    }
    return 0;
}
