// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
//
// A cheque's state follows from the records, on both engines: voided before
// paid before printed before unprinted.

#include "app/data/chequestate.h"
#include "app/data/tdata.h"
#include "datafixture.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

using namespace pemvora;
using namespace pemvora::data;
using namespace pemvora::data::testing;

namespace {

// The fixture is empty and only carries the TestEngine parameter, so each test in it runs once for
// every engine the instantiation below lists.
class ChequeStateTest : public ::testing::TestWithParam<TestEngine> {};

TEST_P(ChequeStateTest, EachChequesStateIsWhatTheRecordsSay)
{
    TestDatabase database(GetParam(), {.demo = true});
    // Print rows differ only in id and number, so giving one number two ids records two printings,
    // which the table expects as two prints for 10203302. The doubled braces are fmt's escape and
    // put a literal {} in printed_values.
    const auto print = [](int id, const char* number) {
        return fmt::format("INSERT INTO print_journal (print_id, cheque_number, printed_at, operator_name, origin, "
                           "template_file, offset_x, offset_y, printed_values) VALUES ({}, '{}', '2026-12-13 "
                           "10:00:00', 'admin', '打印', 'carry.frf', 0, 0, '{{}}')",
                           id, number);
    };
    // Argument {0} fills both line_id and the key k{0}, which keeps the keys distinct; a null
    // number writes SQL NULL, giving a statement line tied to no cheque.
    const auto line = [](int id, const char* number, const char* day) {
        return fmt::format("INSERT INTO statement_line (line_id, bank_dh, line_key, booked_on, debit_fen, imported_at, "
                           "operator_name, cheque_number) VALUES ({0}, 1, 'k{0}', '{2} 00:00:00', 100, "
                           "'2026-12-13 11:00:00', 'admin', {1})",
                           id, number ? fmt::format("'{}'", number) : std::string("NULL"), day);
    };
    // 20451120 gets two debit lines, dated the 20th and the 18th, and is expected paid on the
    // 18th, the earlier date, although it is inserted second. 30077815 is printed and then voided
    // and must read as Voided; 30077816 is voided with no print row and no cheque_row.
    database.run({
        print(1, "10203302"), print(2, "10203302"), print(3, "20451120"), print(4, "30077815"),
        line(1, "20451120", "2026-12-20"), line(2, "20451120", "2026-12-18"), line(3, nullptr, "2026-12-18"),
        "INSERT INTO voided_number (cheque_number, cheque_row, reason, voided_at, operator_name) VALUES "
        "('30077815', 5, '金额写错', '2026-12-14 09:00:00', 'admin')",
        "INSERT INTO voided_number (cheque_number, reason, voided_at, operator_name) VALUES "
        "('30077816', '卡纸', '2026-12-14 09:05:00', 'admin')",
    });
    Connection db;
    db.open(database.address(), kDatabasePassword);
    const ChequeStates states = ChequeStates::read(db);
    struct Case {
        const char* number;
        ChequeState state;
        int prints;
        const char* paidOn;
        const char* reason;
    };
    // 10203301 is in no table, so it shows what a number without records gets: Unprinted, no
    // prints, empty strings.
    const Case cases[] = {
        {"10203301", ChequeState::Unprinted, 0, "", ""},
        {"10203302", ChequeState::Printed, 2, "", ""},
        {"20451120", ChequeState::Paid, 1, "2026-12-18", ""},         // its earliest line
        {"30077815", ChequeState::Voided, 1, "", "金额写错"},           // printed, then voided
        {"30077816", ChequeState::Voided, 0, "", "卡纸"},               // a spoiled blank form
    };
    // hint is declared outside the loop, so anything of() leaves in it carries to the next number;
    // the cases run in ascending number order.
    std::size_t hint = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        // The hinted and unhinted lookups must each match the table field by field.
        for (const ChequeStatus& s : {states.of(c.number), states.of(c.number, hint)}) {
            EXPECT_EQ(s.state, c.state);
            EXPECT_EQ(s.timesPrinted, c.prints);
            EXPECT_EQ(s.paidOn, c.paidOn);
            EXPECT_EQ(s.voidReason, c.reason);
        }
    }
    EXPECT_STREQ(stateName(ChequeState::Paid), "已兑付");
}

INSTANTIATE_TEST_SUITE_P(Engines, ChequeStateTest, ::testing::ValuesIn(enginesUnderTest()), engineName);

} // namespace
