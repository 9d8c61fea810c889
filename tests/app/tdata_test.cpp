// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
// The data module: its queries, opening, re-reads, id numbering, the checks
// before posting reference rows, the login look-up and the cheque listing.

#include "app/data/chequelist.h"
#include "app/data/tdata.h"
#include "datafixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace pemvora;
using namespace pemvora::data;
using namespace pemvora::data::testing;
using ::testing::Optional;
using pemvora::data::Reference;

namespace {

// A window's own table cursor (the bank, purpose and payee windows hold one each).
std::unique_ptr<Dataset> cursorOver(TData& data, const std::string& table)
{
    auto cursor = std::make_unique<Dataset>(data.ADO1, table);
    cursor->setSql({"select * from " + table});
    cursor->open();
    return cursor;
}

// The data module on each engine: a cheque database of its own per test.
class TDataTest : public ::testing::TestWithParam<TestEngine> {
protected:
    // The database with these rows stored; its address.
    std::string withRows(std::initializer_list<std::string> statements)
    {
        database.run(statements);
        return database.address();
    }
    TestDatabase database{GetParam()};
};

} // namespace

// Each query reads its own table: its columns, and a row that only that table
// holds. All but addy are open, on their first row, and can write back.
TEST(TData, OpensItsQueriesOnTheirTables)
{
    TempDir dir;
    const std::string path = makeDatabase(dir, {
        "INSERT INTO YT VALUES ('货款', 1)",
        "INSERT INTO YT VALUES ('工资', 2)",
        "INSERT INTO BANK (bank_name, bank_zh, bank_mb, bank_dh) VALUES ('工商银行海淀支行', '0200004909020112345', '工商银行', 1)",
        "INSERT INTO skdw (skdw, dw_dh, dwjm) VALUES ('国网北京市电力公司', 3, 'dlgs')",
        "INSERT INTO USE_DW (uses_dwmc) VALUES ('北京瑞丰科技有限公司')",
        "INSERT INTO ZPJE (ZPJE, zphm) VALUES (2045.67, '10203301')",
    });
    TData data(path);
    using Names = std::vector<std::string>;
    // The columns the program has always read, then those later layouts
    // added at the end (the payment password and stub note; the bank code;
    // the payee's account and bank). The row version is no field.
    const Names cheques{"ZPJE", "date", "zphm", "lb", "yh_h", "yt_h", "dw_h", "zfmm", "fjxx"};
    const Names operators{"id", "user_name", "password"};
    const Names payees{"skdw", "dw_dh", "dwjm", "dw_zh", "dw_yh"};
    struct Query { const Dataset& q; const char* name; Names columns; int column; Value first; };
    const Query queries[] = {
        {data.ZPJE, "ZPJE", cheques, 2, "10203301"},
        {data.ZPYT, "ZPYT", {"ytmc", "ytdh"}, 0, "货款"},
        {data.SYDW, "SYDW", {"uses_dwmc", "uses_dwfr", "uses_dwdh", "uses_addrs", "uses_lxr", "uses_yb", "E_MAIL"},
         0, "北京瑞丰科技有限公司"},
        {data.BANCK, "BANCK", {"bank_name", "bank_zh", "bank_mb", "bank_dh", "bank_hh"}, 1, "0200004909020112345"},
        {data.zphm, "zphm", {"zphm"}, 0, "10203301"},
        {data.users, "users", operators, 1, "admin"},
        {data.yh, "yh", operators, 1, "admin"},
        {data.addw, "addw", payees, 2, "dlgs"},
        {data.dwh, "dwh", payees, 1, 3},
    };
    for (const Query& q : queries) {
        SCOPED_TRACE(q.name);
        EXPECT_EQ(q.q.name(), q.name);
        ASSERT_TRUE(q.q.isOpen());
        EXPECT_TRUE(q.q.canModify());
        EXPECT_EQ(q.q.fieldNames(), q.columns);
        EXPECT_EQ(q.q.recNo(), 1);
        EXPECT_EQ(q.q.value(q.column), q.first);
    }
    EXPECT_FALSE(data.addy.isOpen());
    EXPECT_EQ(data.ZPYT.recordCount(), 2);
}

TEST(TData, NumbersBanksAndPurposesByCount)
{
    TempDir dir;
    const std::string path = makeDatabase(dir, {
        "INSERT INTO BANK (bank_name, bank_zh, bank_mb, bank_dh) VALUES ('工商银行海淀支行', '0200004909020112345', '工商银行', 1)",
        "INSERT INTO BANK (bank_name, bank_zh, bank_mb, bank_dh) VALUES ('建设银行朝阳支行', '11001028600056012345', '建设银行', 2)",
    });
    TData data(path);
    EXPECT_EQ(data.newBankId(), 3);
    EXPECT_EQ(data.newPurposeId(), 1);   // an empty purpose table

    // The count is re-read: rows stored elsewhere since opening count too.
    runSql(path, {"INSERT INTO BANK (bank_name, bank_dh) VALUES ('农业银行', 3)",
                  "INSERT INTO YT VALUES ('差旅费', 1)"});
    EXPECT_EQ(data.newBankId(), 4);
    EXPECT_EQ(data.newPurposeId(), 2);

    // After a deletion the count would repeat a stored id: the next free one is used.
    runSql(path, {"DELETE FROM BANK WHERE bank_dh = 1", "DELETE FROM YT"});
    EXPECT_EQ(data.newBankId(), 4);
    EXPECT_EQ(data.BANCK.recNo(), 1);   // the re-read list stands on its first row
    runSql(path, {"INSERT INTO YT VALUES ('货款', 1)", "INSERT INTO YT VALUES ('工资', 3)"});
    EXPECT_EQ(data.newPurposeId(), 4);

}

// A new id is one more than the largest id its table has ever held: the ids
// stored now, the mark deleted rows left, the ids stored cheques carry. Counts
// and "the last row" repeat ids that cheques still carry.
TEST(TData, NewIdsAreOneMoreThanTheLargestIdEverHeld)
{
    struct Case {
        const char* what;
        Reference reference;
        std::initializer_list<std::string> statements;
        int id;
    };
    const Case cases[] = {
        {"two banks, none deleted", Reference::Bank,
         {"INSERT INTO BANK (bank_name, bank_zh, bank_mb, bank_dh) VALUES ('工商银行', '0200001', '工商银行', 1)",
          "INSERT INTO BANK (bank_name, bank_zh, bank_mb, bank_dh) VALUES ('建设银行', '1100102', '建设银行', 2)"}, 3},
        {"payees whose last row is not the largest", Reference::Payee,
         {"INSERT INTO skdw (skdw, dw_dh, dwjm) VALUES ('北京华联商厦有限公司', 9, 'hlsx')",
          "INSERT INTO skdw (skdw, dw_dh, dwjm) VALUES ('国网北京市电力公司', 7, 'dlgs')"}, 10},
        {"no payees at all", Reference::Payee, {}, 1},
        {"a last payee without an id", Reference::Payee,
         {"INSERT INTO skdw (skdw, dw_dh, dwjm) VALUES ('国网北京市电力公司', 4, 'dlgs')", "INSERT INTO skdw (skdw) VALUES ('无编号单位')"}, 5},
        {"purposes with a gap: the count is free but was held", Reference::Purpose,
         {"INSERT INTO YT VALUES ('货款', 1)", "INSERT INTO YT VALUES ('工资', 5)"}, 6},
        {"a cheque carries the id of a purpose deleted long ago", Reference::Purpose,
         {"INSERT INTO YT VALUES ('货款', 1)", "INSERT INTO ZPJE (zphm, yt_h) VALUES ('10203301', 4)"}, 5},
        {"the mark of deleted banks", Reference::Bank,
         {"INSERT INTO BANK (bank_name, bank_zh, bank_mb, bank_dh) VALUES ('工商银行', '0200001', '工商银行', 1)",
          "CREATE TABLE IF NOT EXISTS id_counter (table_name TEXT PRIMARY KEY, last_id INTEGER NOT NULL)",
          "INSERT INTO id_counter VALUES ('BANK', 8)", "INSERT INTO id_counter VALUES ('YT', 20)"}, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string path = dir.file("banck.mdb");
        writeChequeDatabase(path, {});
        Connection db;
        db.open(path, kDatabasePassword);
        for (const std::string& statement : c.statements) db.execute(statement);
        db.close();
        TData data(path);
        EXPECT_EQ(data.newId(c.reference), c.id);
    }
}

// The window's new row carries the id but counts as unmodified: leaving it
// stores nothing, and the re-read lists stand on their first row.
TEST(TData, NewRowCarriesItsIdAndIsGivenUpUntouched)
{
    TempDir dir;
    const std::string path = makeDatabase(dir, {
        "INSERT INTO skdw (skdw, dw_dh, dwjm) VALUES ('北京华联商厦有限公司', 9, 'hlsx')",
        "INSERT INTO skdw (skdw, dw_dh, dwjm) VALUES ('国网北京市电力公司', 7, 'dlgs')",
    });
    TData data(path);
    auto cursor = cursorOver(data, "skdw");
    data.startPayeeRow(*cursor);
    EXPECT_EQ(cursor->state(), DatasetState::Insert);
    EXPECT_EQ(cursor->value("dw_dh"), Value(10));
    EXPECT_EQ(data.dwh.recNo(), 1);
    cursor->first();
    EXPECT_EQ(cursor->recordCount(), 2);
}

// Deleting the row with the largest id, and then every row, never brings an
// id back, also after the program is started again; a file written before the
// marks were kept gets its table of marks at the first deletion.
TEST(TData, ADeletedRowsIdNeverComesBack)
{
    TempDir dir;
    const std::string path = makeDatabase(dir);
    const auto addPurpose = [](TData& data, Dataset& cursor, const char* name) {
        data.startPurposeRow(cursor);
        cursor.setValue("ytmc", Value(name));
        cursor.post();
        return cursor.integer("ytdh");
    };
    {
        TData data(path);
        auto purposes = cursorOver(data, "yt");
        EXPECT_EQ(addPurpose(data, *purposes, "货款"), 1);
        EXPECT_EQ(addPurpose(data, *purposes, "差旅费"), 2);
        EXPECT_EQ(addPurpose(data, *purposes, "工资"), 3);
        purposes->last();
        EXPECT_EQ(data.deleteReferenceRow(Reference::Purpose, *purposes), std::nullopt);
        EXPECT_EQ(addPurpose(data, *purposes, "咨询服务费"), 4);
        while (!purposes->isEmpty()) ASSERT_EQ(data.deleteReferenceRow(Reference::Purpose, *purposes), std::nullopt);
        EXPECT_EQ(data.newPurposeId(), 5);
        EXPECT_EQ(data.newBankId(), 1);   // each table keeps its own mark
    }
    TData restarted(path);
    EXPECT_EQ(restarted.newPurposeId(), 5);
}

// A bank account, purpose or payee that a stored cheque uses stays, with a
// message that says how many cheques use it; one that none uses goes.
TEST_P(TDataTest, RowsThatChequesUseAreNotDeleted)
{
    const std::string path = withRows({
        "INSERT INTO BANK (bank_name, bank_zh, bank_mb, bank_dh) VALUES ('工商银行', '0200001', '工商银行', 1)",
        "INSERT INTO BANK (bank_name, bank_zh, bank_mb, bank_dh) VALUES ('建设银行', '1100102', '建设银行', 2)",
        "INSERT INTO YT (ytmc, ytdh) VALUES ('货款', 1)",
        "INSERT INTO YT (ytmc, ytdh) VALUES ('工资', 2)",
        "INSERT INTO skdw (skdw, dw_dh, dwjm) VALUES ('国网北京市电力公司', 1, 'dlgs')",
        "INSERT INTO skdw (skdw, dw_dh, dwjm) VALUES ('北京华联商厦有限公司', 2, 'hlsx')",
        "INSERT INTO ZPJE (zphm, yh_h, yt_h, dw_h) VALUES ('10203301', 1, 2, 1)",
        "INSERT INTO ZPJE (zphm, yh_h, yt_h, dw_h) VALUES ('10203302', 1, 2, 1)",
        "INSERT INTO ZPJE (zphm, yh_h, yt_h, dw_h) VALUES ('10203303', 1, NULL, 1)",
    });
    TData data(path);
    struct Case {
        Reference reference;
        const char* table;
        const char* message;   // for the row on the first place
    };
    const Case cases[] = {
        {Reference::Bank, "bank", "该帐号已被3张支票使用,不能删除!"},
        {Reference::Purpose, "yt", nullptr},   // the first purpose is used by none; the second by two
        {Reference::Payee, "skdw", "该收款单位已被3张支票使用,不能删除!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        auto cursor = cursorOver(data, c.table);
        const std::string first = cursor->text(0);
        const auto refusal = data.deleteReferenceRow(c.reference, *cursor);
        if (c.message) {
            EXPECT_EQ(refusal, std::optional<std::string>(c.message));
            EXPECT_EQ(cursor->recordCount(), 2);
            EXPECT_EQ(cursor->text(0), first);
            cursor->next();   // the second row: no cheque uses it
        }
        if (!c.message) { EXPECT_EQ(refusal, std::nullopt); }
        if (c.message) { EXPECT_EQ(data.deleteReferenceRow(c.reference, *cursor), std::nullopt); }
        EXPECT_EQ(cursor->recordCount(), 1);
        EXPECT_EQ(cursorOver(data, c.table)->recordCount(), 1);
    }
    auto purposes = cursorOver(data, "yt");
    EXPECT_EQ(data.deleteReferenceRow(Reference::Purpose, *purposes), "该用途已被2张支票使用,不能删除!");
    EXPECT_EQ(data.chequesUsing(Reference::Purpose, Value::null()), 0);
}

// An account whose cheque books or statement lines name it stays: its forms
// and statements would lose their account, and the book's numbers would stay
// taken for every other account. Its statements' column names go with it.
TEST_P(TDataTest, AnAccountWithBooksOrStatementLinesStays)
{
    const std::string path = withRows({
        "INSERT INTO BANK (bank_name, bank_zh, bank_mb, bank_dh) VALUES ('工商银行', '0200001', '工商银行', 1)",
        "INSERT INTO BANK (bank_name, bank_zh, bank_mb, bank_dh) VALUES ('建设银行', '1100102', '建设银行', 2)",
        "INSERT INTO BANK (bank_name, bank_zh, bank_mb, bank_dh) VALUES ('农业银行', '0300103', '农业银行', 3)",
        "INSERT INTO cheque_book (book_id, bank_dh, cheque_type, first_number, form_count, registered_at, "
        "registered_by) VALUES (1, 1, 2, '77000001', 10, '2026-12-01 09:00:00', 'admin')",
        "INSERT INTO cheque_book (book_id, bank_dh, cheque_type, first_number, form_count, registered_at, "
        "registered_by) VALUES (2, 1, 1, '78000001', 10, '2026-12-01 09:00:00', 'admin')",
        "INSERT INTO statement_line (line_id, bank_dh, line_key, booked_on, debit_fen, imported_at, operator_name) "
        "VALUES (1, 2, 'k1', '2026-01-08 00:00:00', 10000, '2026-01-09 11:00:00', 'admin')",
        "INSERT INTO statement_format (bank_dh, mapping) VALUES (2, '{}')",
        "INSERT INTO statement_format (bank_dh, mapping) VALUES (3, '{}')",
    });
    TData data(path);
    auto banks = cursorOver(data, "bank");
    const struct {
        int account;
        std::optional<std::string> refusal;
    } cases[] = {
        {1, "该帐号已登记2本支票簿,不能删除!"},
        {2, "该帐号已导入1行银行对账单,不能删除!"},
        {3, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.account);
        ASSERT_TRUE(banks->locate("bank_dh", Value(c.account)));
        EXPECT_EQ(data.checkBeforeDelete(Reference::Bank, *banks), c.refusal);
        EXPECT_EQ(data.deleteReferenceRow(Reference::Bank, *banks), c.refusal);
    }
    EXPECT_EQ(cursorOver(data, "bank")->recordCount(), 2);
    const auto formatsOf = [&](int account) {
        Statement q = data.ADO1.prepare("SELECT count(*) FROM statement_format WHERE bank_dh = ?");
        q.bind({Value(account)});
        return q.step() ? q.value(0).toInteger() : -1;
    };
    EXPECT_EQ(formatsOf(2), 1);
    EXPECT_EQ(formatsOf(3), 0);
}

// What the cheque window asks of the data module when a name is typed: the
// id of a stored name, read from the table as it is now; a payee added with
// a fresh id and its short code.
TEST_P(TDataTest, NamesAreLookedUpAndPayeesAddedWithTheirCodes)
{
    const std::string path = withRows({
        "INSERT INTO BANK (bank_name, bank_zh, bank_mb, bank_dh) VALUES ('工商银行', '0200001', '工商银行', 4)",
        "INSERT INTO YT (ytmc, ytdh) VALUES ('货款', 3)",
        "INSERT INTO skdw (skdw, dw_dh, dwjm) VALUES ('国网北京市电力公司', 6, 'dlgs')",
    });
    TData data(path);
    database.run({"INSERT INTO YT (ytmc, ytdh) VALUES ('差旅费', 7)"});   // stored after the lists were read
    EXPECT_EQ(data.bankId("工商银行"), 4);
    EXPECT_EQ(data.purposeId("差旅费"), 7);
    EXPECT_EQ(data.purposeId("差旅"), std::nullopt);
    EXPECT_EQ(data.payeeId("国网北京市电力公司"), 6);

    EXPECT_EQ(data.addPayee("北京华联商厦有限公司"), 7);
    EXPECT_EQ(data.addPayee("北京新华书店", "xhsd"), 8);
    EXPECT_EQ(data.addPayee("国网北京市电力公司"), 6);   // stored already: nothing added
    for (const char* refused : {"", "首尔한국公司", "北京😀公司"}) {
        EXPECT_THROW(data.addPayee(refused), DatabaseError) << refused;
    }
    data.rereadLists();
    EXPECT_EQ(data.addw.recordCount(), 3);
    ASSERT_TRUE(data.addw.locate("skdw", Value("北京华联商厦有限公司")));
    EXPECT_EQ(data.addw.text("dwjm"), "bjhlssyxgs");
    ASSERT_TRUE(data.addw.locate("skdw", Value("北京新华书店")));
    EXPECT_EQ(data.addw.text("dwjm"), "xhsd");
    EXPECT_TRUE(data.ZPYT.locate("ytmc", Value("差旅费")));
}

TEST_P(TDataTest, PayeeAddedIsFoundByTheChequeWindowOnlyAfterReopening)
{
    const std::string path = withRows({"INSERT INTO skdw (skdw, dw_dh, dwjm) VALUES ('国网北京市电力公司', 1, 'dlgs')"});
    {
        TData data(path);
        auto payees = cursorOver(data, "skdw");
        data.startPayeeRow(*payees);
        payees->setValue("skdw", "北京宏达办公设备有限公司");
        ASSERT_EQ(data.checkPayeeBeforePost(payees->value("skdw")), std::nullopt);
        payees->post();
        EXPECT_FALSE(data.addw.locate("skdw", "北京宏达办公设备有限公司"));
        EXPECT_EQ(data.addw.recordCount(), 1);
        // The payee window's own duplicate check sees it at once.
        EXPECT_EQ(data.checkPayeeBeforePost(Value("北京宏达办公设备有限公司")),
                  "单位名称重复,请重新输入!");
    }
    TData restarted(path);
    ASSERT_TRUE(restarted.addw.locate("skdw", "北京宏达办公设备有限公司"));
    EXPECT_EQ(restarted.addw.integer("dw_dh"), 2);
}

// A name is one line of a list's row and of the form: a tab, a line break or
// another control character in it is refused by every list's check. Blanks
// at its ends cannot be seen: a name that differs from a stored one only by
// them is that name (also where an older program stored it with blanks).
TEST_P(TDataTest, NamesWithControlCharactersAreRefusedAndEndBlanksMakeNoNewName)
{
    TData data(withRows({
        "INSERT INTO BANK (bank_name, bank_zh, bank_mb, bank_dh) VALUES ('工商银行', '0200001', '工商银行', 4)",
        "INSERT INTO YT (ytmc, ytdh) VALUES ('货款', 3)",
        "INSERT INTO skdw (skdw, dw_dh, dwjm) VALUES ('国网北京市电力公司', 6, 'dlgs')",
        "INSERT INTO skdw (skdw, dw_dh, dwjm) VALUES ('北京燕山出版社 ', 7, 'ysc')",
        "INSERT INTO admin (user_name, password) VALUES ('王出纳 ', '')",
    }));
    enum Check { Payee, Purpose, Operator, BankName, Account };
    struct Case {
        Check check;
        std::string name;
        std::optional<std::string> message;
    };
    const Case cases[] = {
        {Payee, "北京\t新华书店", "单位名称中不能有制表符!"},
        {Payee, "北京新华书店\n第二行", "单位名称中不能有换行符!"},
        {Payee, "北京新华书店\r", "单位名称中不能有回车符!"},
        {Payee, "北京\x07新华书店", "单位名称中不能有控制字符U+0007!"},
        {Payee, "北京\x7F新华书店", "单位名称中不能有控制字符U+007F!"},
        {Payee, "北京\u0085新华书店", "单位名称中不能有控制字符U+0085!"},
        {Payee, "北京\u2028新华书店", "单位名称中不能有换行符!"},
        {Payee, "北京 新华书店", std::nullopt},   // a blank inside is part of the name
        {Payee, "国网北京市电力公司 ", "单位名称重复,请重新输入!"},
        {Payee, " 国网北京市电力公司", "单位名称重复,请重新输入!"},
        {Payee, "国网北京市电力公司\u3000", "单位名称重复,请重新输入!"},
        {Payee, "北京燕山出版社", "单位名称重复,请重新输入!"},   // stored with a blank
        {Purpose, "货款\t", "用途名称中不能有制表符!"},
        {Purpose, "  货款 ", "用途名称重复!"},
        {Operator, "admin ", "用户名重复,请重新输入!"},
        {Operator, "王出纳", "用户名重复,请重新输入!"},   // stored with a blank
        {Operator, "李\n会计", "用户名中不能有换行符!"},
        {Operator, "李会计", std::nullopt},
        {BankName, "工商银行\n海淀支行", "开户银行中不能有换行符!"},
        {Account, "0200001 ", "帐号重复,请重新输入!"},
        {Account, "0200\t002", "帐号中不能有制表符!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<std::string> message;
        switch (c.check) {
        case Payee: message = data.checkPayeeBeforePost(Value(c.name)); break;
        case Purpose: message = data.checkPurposeBeforePost(Value(c.name)); break;
        case Operator: message = data.checkOperatorBeforePost(Value(c.name)); break;
        case BankName: message = data.checkBankBeforePost(c.name, Value("0200009")); break;
        case Account: message = data.checkBankBeforePost("工商银行", Value(c.name)); break;
        }
        EXPECT_EQ(message, c.message);
    }

    // A name typed with blanks at its ends is stored without them; a stored
    // name the operator did not touch keeps them (only its code changes).
    auto payees = cursorOver(data, "skdw");
    data.startPayeeRow(*payees);
    payees->setValue("skdw", Value(" 北京新华书店\u3000"));
    TData::dropEndBlanksOfTypedNames(*payees, {"skdw"});
    payees->post();
    ASSERT_TRUE(payees->locate("skdw", Value("北京燕山出版社 ")));
    payees->edit();
    payees->setValue("dwjm", Value("ycs "));
    TData::dropEndBlanksOfTypedNames(*payees, {"skdw", "dwjm"});
    payees->post();
    data.rereadLists();
    EXPECT_TRUE(data.addw.locate("skdw", Value("北京新华书店")));
    ASSERT_TRUE(data.addw.locate("skdw", Value("北京燕山出版社 ")));
    EXPECT_EQ(data.addw.text("dwjm"), "ycs");

    // The import's payees likewise: a stored name is found with blanks
    // around it, and a new one is stored without them.
    EXPECT_EQ(data.addPayee("北京燕山出版社"), 7);
    EXPECT_EQ(data.addPayee("国网北京市电力公司\u3000"), 6);
    const int added = data.addPayee("  北京华联商厦有限公司 ");
    EXPECT_EQ(data.payeeId("北京华联商厦有限公司"), added);
    for (const char* refused : {"北京\t华联", "北京华联\n商厦", "   "}) {
        EXPECT_THROW(data.addPayee(refused), DatabaseError) << refused;
    }
}

TEST_P(TDataTest, ChequeNumberLookUpReadsTheNumbersAgain)
{
    TData data(withRows({"INSERT INTO ZPJE (zphm) VALUES ('10203301')"}));
    EXPECT_TRUE(data.chequeNumberStored("10203301"));
    EXPECT_FALSE(data.chequeNumberStored("1020330"));
    EXPECT_FALSE(data.chequeNumberStored("10203302"));

    data.ZPJE.append();
    data.ZPJE.setValue("zphm", "10203302");
    data.ZPJE.setValue("ZPJE", 2045.67);
    data.ZPJE.post();
    EXPECT_TRUE(data.chequeNumberStored("10203302"));
    EXPECT_EQ(data.zphm.recordCount(), 2);
}

INSTANTIATE_TEST_SUITE_P(Engines, TDataTest, ::testing::ValuesIn(enginesUnderTest()), engineName);

TEST(ChequeList, ShowsNamesAndLeavesUnknownReferencesEmpty)
{
    TempDir dir;
    TData data(makeDatabase(dir, {
        "INSERT INTO BANK (bank_name, bank_zh, bank_mb, bank_dh) VALUES ('建设银行朝阳支行', '11001028600056012345', '建设银行', 1)",
        "INSERT INTO YT VALUES ('货款', 1)",
        "INSERT INTO skdw (skdw, dw_dh, dwjm) VALUES ('国网北京市电力公司', 1, 'dlgs')",
        "INSERT INTO ZPJE (ZPJE, date, zphm, lb, yh_h, yt_h, dw_h) VALUES (2045.67, '2008-03-05 09:12:00', '10203301', 2, 1, 1, 1)",
        "INSERT INTO ZPJE (ZPJE, date, zphm, lb, yh_h, yt_h, dw_h) VALUES (8000, '2008-03-10 00:00:00', '10203302', 1, NULL, NULL, NULL)",
        "INSERT INTO ZPJE (ZPJE, date, zphm, lb, yh_h, yt_h, dw_h) VALUES (NULL, NULL, NULL, NULL, 9, 1, 9)",
    }));
    data.ZPJE.last();
    const auto lines = listCheques(data);
    ASSERT_EQ(lines.size(), 3u);
    const auto row = [](const ChequeLine& l) {
        return std::vector<std::string>{l.number, l.date, l.amount, l.type, l.bank, l.purpose, l.payee};
    };
    using Row = std::vector<std::string>;
    EXPECT_EQ(row(lines[0]), (Row{"10203301", "2008-03-05", "2045.67", "转帐", "建设银行朝阳支行", "货款",
                                  "国网北京市电力公司"}));
    EXPECT_EQ(row(lines[1]), (Row{"10203302", "2008-03-10", "8000.00", "现金", "", "", ""}));
    EXPECT_EQ(row(lines[2]), (Row{"", "", "", "转帐", "", "货款", ""}));
    EXPECT_EQ(data.ZPJE.recNo(), 3);   // the cursor is back where it was
}
