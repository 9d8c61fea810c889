#pragma once
// Moving a cheque register between the two engines (file to server, server to
// file, or file to file): every table of the layout is copied, in table order,
// in one transaction on the target; at the end the rows of each table and the
// sum of the amounts are counted again on both sides, and any difference
// undoes the whole copy.

#include <cstdint>
#include <string>
#include <vector>

namespace pemvora::data {

// The tables copied, in an order that respects the references.
const std::vector<std::string>& migratedTables();

struct MigrationOptions {
    // Add to a target that holds cheques already: its rows stay; a bank,
    // purpose, payee or operator it has by the same name is taken for the
    // source's, the others are added under new ids, and the cheques added
    // point at the target's ids; a cheque number the target has already is
    // refused. Without it such a target is refused.
    bool append = false;
};

struct MigrationResult {
    struct Table {
        std::string name;
        long long copied = 0;
    };
    std::vector<Table> tables;
    long long chequeCount = 0;        // cheques in the target afterwards
    std::int64_t amountFen = 0;       // their amounts that are whole fen, summed
    long long otherAmounts = 0;       // amounts that are no whole fen (12.345, infinity), not in the sum
};

// Copies `source` into `target` (a file or a server address each). A missing
// target file is written first (the tables and nothing else); a server
// database without our tables gets them first. Throws DatabaseError, with the
// target unchanged, for a target that holds cheques (without append), a row
// the target refuses, and counts or sums that differ.
MigrationResult migrateDatabase(const std::string& source, const std::string& target,
                                const MigrationOptions& options = {});

} // namespace pemvora::data
