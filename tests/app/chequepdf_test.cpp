// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
// pemvora-cli print-cheque --pdf for each of the fifteen templates, with the
// longest values a cheque form takes, read back from the PDF with
// `pdftotext -bbox`: every word printed lies wholly inside the box of the
// form that its value belongs to, each box holds exactly its value (the very
// characters printed: CJK fonts share a glyph between 工 and its radical ⼯,
// and the file must name the ideograph), and each character of the amount in
// fen stands in its own digit box. Page 1 of a cheque looks as it always did.
// The boxes of the newer forms (payment password, bank code, the stub's date
// in figures and its note) and the deposit slip are read back the same way.

#include "report/designer/designer_background.h"
#include "report/model/engine_context.h"
#include "report/model/report.h"
#include "tests/app/clirun.h"
#include "tests/support/pdf_pixels.h"
#include "tests/support/test_pictures.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <QImage>
#include <QString>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

using namespace pemvora::data::testing;

namespace {

// The first `count` characters of a text of Chinese characters (three bytes each in UTF-8).
std::string chinese(const std::string& text, std::size_t count) { return text.substr(0, count * 3); }

const std::string kPayee = chinese("北京市海淀区中关村科技园区物业管理有限公司", 18);
const std::string kPurpose = chinese("支付北京市海淀区中关村科技园区办公用房租金", 18);
// Longer than the payee's box on the cheque and on the deposit slip.
const std::string kPayeeTooLong = "中国建筑第八工程局有限公司北京分公司第三项目部经理部";
const char* const kBankRest = "北京市海淀区中关村大街科技园区支行营业部";
// The deposit slip's longest names and accounts: the unit (使用单位), the payee's bank and account.
const std::string kUnit = chinese("北京市海淀区中关村科技园区信息技术服务有限公司", 18);
const std::string kPayeeBank = chinese("中国工商银行股份有限公司北京中关村科技园区支行", 18);
const std::string kPayeeAccount = "6222020200112345678998765";

struct Bank {
    const char* templateBank;
    const char* carry;
    const char* acarry;
    const char* cash;
};
const Bank kBanks[] = {
    {"工商银行", "carry.frf", "acarry.frf", "cash.frf"},   {"建设银行", "carry1.frf", "acarry1.frf", "cash1.frf"},
    {"农业银行", "carry2.frf", "acarry2.frf", "cash2.frf"}, {"信用联社", "carry3.frf", "acarry3.frf", "cash3.frf"},
    {"其他", "carry4.frf", "acarry4.frf", "cash4.frf"},
};

std::string bankName(int i)
{
    const std::string mb = kBanks[i].templateBank;
    return mb + chinese(kBankRest, 18 - mb.size() / 3);
}
std::string account(int i) { return fmt::format("62220202001123456789{:05d}", 12340 + i); }   // 25 digits
// The accounts of the same banks that have a bank code (行号); their cheques fill every new box.
std::string codedAccount(int i) { return fmt::format("62220202001123456789{:05d}", 22340 + i); }
std::string bankCode(int i) { return fmt::format("10210009999{}", i); }
const char* const kPassword = "9876543210987654";
// 40 characters, three lines on the stub.
const std::string kNote = "货款已于本月结清请凭本支票及进账单到开户银行办理入账如有疑问请与财务部联系谢谢您";

// A box of the form, millimetres from its top-left corner.
struct Box {
    double left, top, right, bottom;
};

struct Word {
    double left, top, right, bottom;   // millimetres
    std::string text;
};

constexpr double kPointsToMm = 25.4 / 72.0;

// Whether a text holds a CJK radical (U+2E80-U+2FDF), which no value printed here does.
bool holdsRadical(const std::string& utf8)
{
    for (const char32_t c : QString::fromUtf8(utf8).toUcs4())
        if (c >= 0x2E80 && c <= 0x2FDF) return true;
    return false;
}

std::vector<Word> wordsOfPdf(const TempDir& dir, const std::string& pdf)
{
    const std::string html = dir.file("words.html");
    const std::string command = "pdftotext -bbox '" + dir.file(pdf) + "' '" + html + "'";
    if (std::system(command.c_str()) != 0) throw std::runtime_error("pdftotext failed on " + pdf);
    const std::string content = readFile(html);
    static const std::regex word(
        R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">([^<]*)</word>)re");
    std::vector<Word> words;
    for (std::sregex_iterator it(content.begin(), content.end(), word), end; it != end; ++it) {
        const std::smatch& m = *it;
        words.push_back({std::stod(m[1]) * kPointsToMm, std::stod(m[2]) * kPointsToMm, std::stod(m[3]) * kPointsToMm,
                         std::stod(m[4]) * kPointsToMm, m[5]});
    }
    return words;
}

// The page size of a PDF in millimetres, from pdftotext's page element.
std::pair<double, double> pageSize(const TempDir& dir)
{
    static const std::regex page(R"re(<page width="([0-9.]+)" height="([0-9.]+)">)re");
    const std::string content = readFile(dir.file("words.html"));
    std::smatch m;
    if (!std::regex_search(content, m, page)) return {0, 0};
    return {std::stod(m[1]) * kPointsToMm, std::stod(m[2]) * kPointsToMm};
}

// Half a point: pdftotext's boxes are the font's, a little taller than the ink.
constexpr double kSlack = 0.2;

bool inside(const Word& w, const Box& b)
{
    return w.left >= b.left - kSlack && w.right <= b.right + kSlack && w.top >= b.top - kSlack &&
           w.bottom <= b.bottom + kSlack;
}

struct Expected {
    std::string what;
    Box box;
    std::string text;   // the words inside the box, in reading order, joined
};

// The boxes of the reference form and what each must show.
std::vector<Expected> expectedLayout(int bank, bool stub, const std::string& capital, const std::string& mm,
                                     const std::string& money, bool newBoxes = false)
{
    std::vector<Expected> e = {
        {"year", {84, 12, 104, 19}, "贰零贰陆"},
        {"month", {108, 12, 118, 19}, "壹拾贰"},
        {"day", {122, 12, 132, 19}, "叁拾壹"},
        {"dkhh", {160, 12, 222, 19}, bankName(bank)},
        {"dskdw", {68, 20, 150, 27}, kPayee},
        {"dyhzh", {160, 20, 222, 27}, newBoxes ? codedAccount(bank) : account(bank)},
        {"dx", {76, 30, 160, 41}, capital},
        {"dskyt", {68, 43, 130, 50}, kPurpose},
        {"zfmm", {165, 43, 220, 49}, newBoxes ? kPassword : ""},
        {"dhh", {165, 50, 220, 56}, newBoxes ? bankCode(bank) : ""},
    };
    // The eleven digit boxes: the last character of mm in the last box.
    std::vector<std::string> characters;
    for (std::size_t i = 0; i < mm.size();) {
        const std::size_t length = static_cast<unsigned char>(mm[i]) < 0x80 ? 1 : 3;
        characters.push_back(mm.substr(i, length));
        i += length;
    }
    for (int box = 0; box < 11; ++box) {
        const int fromRight = 10 - box;
        const int index = static_cast<int>(characters.size()) - 1 - fromRight;
        e.push_back({fmt::format("mm box {}", box), {165.0 + 5 * box, 33, 170.0 + 5 * box, 41},
                     index >= 0 ? characters[std::size_t(index)] : ""});
    }
    if (stub) {
        e.push_back({"stub payee", {12, 50, 53, 56}, kPayee});
        e.push_back({"stub amount", {12, 57, 53, 63}, money});
        e.push_back({"stub purpose", {12, 64, 53, 70}, kPurpose});
        e.push_back({"stub year", {17, 43, 29, 49}, "2026"});
        e.push_back({"stub month", {33, 43, 39, 49}, "12"});
        e.push_back({"stub day", {43, 43, 49, 49}, "31"});
        e.push_back({"stub note", {12, 30, 53, 41}, newBoxes ? kNote : ""});
    }
    return e;
}

struct Unprintable {
    const char* number;
    const char* amount;
    const char* date;
};
const Unprintable kUnprintable[] = {
    {"50001", "12.345", "2026-12-31 10:00:00"},        {"50002", "99999999.995", "2026-12-31 10:00:00"},
    {"50003", "-5", "2026-12-31 10:00:00"},            {"50004", "0", "2026-12-31 10:00:00"},
    {"50005", "100000000.00", "2026-12-31 10:00:00"}, {"50006", "2045.67", "2008-02-30 10:00:00"},
};

struct ChequePdfFixture : ::testing::Test {
    static inline TempDir dir;

    static void SetUpTestSuite()
    {
        std::vector<std::string> sql = {
            fmt::format("INSERT INTO YT (ytmc, ytdh) VALUES ('{}', 1)", kPurpose),
            fmt::format("INSERT INTO skdw (skdw, dw_dh, dwjm, dw_zh, dw_yh) VALUES ('{}', 1, 'zgc', '{}', '{}')", kPayee,
                        kPayeeAccount, kPayeeBank),
            "DELETE FROM USE_DW",
            fmt::format("INSERT INTO USE_DW (uses_dwmc) VALUES ('{}')", kUnit),
        };
        for (int i = 0; i < 5; ++i) {
            sql.push_back(fmt::format("INSERT INTO BANK (bank_name, bank_zh, bank_mb, bank_dh) VALUES ('{}', '{}', '{}', {})",
                                      bankName(i), account(i), kBanks[i].templateBank, i + 1));
            // Per bank: a transfer and a cash cheque of the largest amount, and a
            // transfer cheque whose digits differ and leave the first box empty.
            for (const auto& [number, amount, type] :
                 {std::tuple{fmt::format("1000{}", i), 99999999.99, 2}, std::tuple{fmt::format("2000{}", i), 99999999.99, 1},
                  std::tuple{fmt::format("3000{}", i), 1234567.08, 2}})
                sql.push_back(fmt::format("INSERT INTO ZPJE (ZPJE, date, zphm, lb, yh_h, yt_h, dw_h) "
                                          "VALUES ({}, '2026-12-31 10:00:00', '{}', {}, {}, 1, 1)",
                                          amount, number, type, i + 1));
        }
        // The same banks' accounts with a bank code, and per bank a transfer and a
        // cash cheque of the largest amount with a payment password and a note.
        for (int i = 0; i < 5; ++i) {
            sql.push_back(fmt::format("INSERT INTO BANK (bank_name, bank_zh, bank_mb, bank_dh, bank_hh) "
                                      "VALUES ('{}', '{}', '{}', {}, '{}')",
                                      bankName(i), codedAccount(i), kBanks[i].templateBank, i + 11, bankCode(i)));
            for (const auto& [number, type] : {std::pair{fmt::format("6000{}", i), 2}, std::pair{fmt::format("7000{}", i), 1}})
                sql.push_back(fmt::format("INSERT INTO ZPJE (ZPJE, date, zphm, lb, yh_h, yt_h, dw_h, zfmm, fjxx) "
                                          "VALUES (99999999.99, '2026-12-31 10:00:00', '{}', {}, {}, 1, 1, '{}', '{}')",
                                          number, type, i + 11, kPassword, kNote));
        }
        // A transfer cheque to a payee longer than the forms take.
        sql.push_back(fmt::format("INSERT INTO skdw (skdw, dw_dh, dwjm, dw_zh, dw_yh) VALUES ('{}', 2, 'cc', '{}', '{}')",
                                  kPayeeTooLong, kPayeeAccount, kPayeeBank));
        sql.push_back("INSERT INTO ZPJE (ZPJE, date, zphm, lb, yh_h, yt_h, dw_h) "
                      "VALUES (100, '2026-12-31 10:00:00', '50000', 2, 1, 1, 2)");
        // A cash cheque of 8,000.00, and cheques another program stored with
        // amounts and dates no form can carry (the last one exactly at the limit).
        sql.push_back("INSERT INTO ZPJE (ZPJE, date, zphm, lb, yh_h, yt_h, dw_h) "
                      "VALUES (8000, '2026-12-31 10:00:00', '40000', 1, 1, 1, 1)");
        for (const auto& [number, amount, date] : kUnprintable)
            sql.push_back(fmt::format("INSERT INTO ZPJE (ZPJE, date, zphm, lb, yh_h, yt_h, dw_h) "
                                      "VALUES ({}, '{}', '{}', 1, 1, 1, 1)",
                                      amount, date, number));
        pemvora::data::writeChequeDatabase(dir.file("banck.mdb"), {});
        pemvora::data::Connection db;
        db.open(dir.file("banck.mdb"), pemvora::data::kDatabasePassword);
        for (const std::string& s : sql) db.execute(s);
        const CliRun made = cli(dir, "make-templates .");
        ASSERT_EQ(made.exitCode, 0) << made.err;
    }

    // Prints the cheque into a PDF and checks every word against the form.
    void printAndCheck(const std::string& number, const char* mode, const std::string& file, bool stub,
                       const std::string& capital, const std::string& mm, const std::string& money, int bank,
                       bool newBoxes = false)
    {
        SCOPED_TRACE(file + " cheque " + number);
        const std::string pdf = number + "-" + file + ".pdf";
        // The fixture's cheques print again and again: the journal's question is answered with --reprint.
        const CliRun run = cli(dir, fmt::format("print-cheque {} --mode {} --pdf {} --reprint", number, mode, pdf));
        ASSERT_EQ(run.exitCode, 0) << run.err;
        checkWords(pdf, expectedLayout(bank, stub, capital, mm, money, newBoxes), 225, 80);
    }

    // Every word of the PDF's page lies in the box of the value it belongs to,
    // and every box shows exactly its value.
    void checkWords(const std::string& pdf, const std::vector<Expected>& layout, double pageWidth, double pageHeight)
    {
        const std::vector<Word> words = wordsOfPdf(dir, pdf);
        const auto [width, height] = pageSize(dir);
        EXPECT_NEAR(width, pageWidth, 0.5);
        EXPECT_NEAR(height, pageHeight, 0.5);

        std::vector<std::string> shown(layout.size());
        for (const Word& w : words) {
            bool placed = false;
            for (std::size_t i = 0; i < layout.size() && !placed; ++i)
                if (inside(w, layout[i].box)) {
                    shown[i] += w.text;
                    placed = true;
                }
            EXPECT_FALSE(holdsRadical(w.text)) << "\"" << w.text << "\" names a radical";
            EXPECT_TRUE(placed) << "\"" << w.text << "\" at (" << w.left << ", " << w.top << ")-(" << w.right
                                << ", " << w.bottom << ") mm lies in no box of the form";
        }
        for (std::size_t i = 0; i < layout.size(); ++i) EXPECT_EQ(shown[i], layout[i].text) << layout[i].what;
    }
};

const std::string kLargestCapital = "玖仟玖佰玖拾玖万玖仟玖佰玖拾玖元玖角玖分";

TEST_F(ChequePdfFixture, EveryTemplatePutsTheLongestValuesInsideTheirBoxes)
{
    for (int i = 0; i < 5; ++i) {
        const std::string largest = "￥9999999999", money = "￥99,999,999.99";
        printAndCheck(fmt::format("1000{}", i), "普通", kBanks[i].carry, false, kLargestCapital, largest, money, i);
        printAndCheck(fmt::format("1000{}", i), "特殊", kBanks[i].acarry, true, kLargestCapital, largest, money, i);
        printAndCheck(fmt::format("2000{}", i), "普通", kBanks[i].cash, true, kLargestCapital, largest, money, i);
    }
}

TEST_F(ChequePdfFixture, TheNewBoxesHoldTheirLongestValuesOnEveryTemplate)
{
    const std::string largest = "￥9999999999", money = "￥99,999,999.99";
    for (int i = 0; i < 5; ++i) {
        printAndCheck(fmt::format("6000{}", i), "普通", kBanks[i].carry, false, kLargestCapital, largest, money, i, true);
        printAndCheck(fmt::format("6000{}", i), "特殊", kBanks[i].acarry, true, kLargestCapital, largest, money, i, true);
        printAndCheck(fmt::format("7000{}", i), "普通", kBanks[i].cash, true, kLargestCapital, largest, money, i, true);
    }
}

// The deposit slip's boxes on its reference form and what each must show.
std::vector<Expected> slipLayout(int bank, const std::string& number)
{
    std::vector<Expected> e = {
        {"year", {80, 13, 94, 19}, "2026"},
        {"month", {100, 13, 108, 19}, "12"},
        {"day", {114, 13, 122, 19}, "31"},
        {"ddw", {33, 21, 103, 29}, kUnit},
        {"dzh", {33, 29, 103, 37}, codedAccount(bank)},
        {"dyh", {33, 37, 103, 45}, bankName(bank)},
        {"dskdw", {128, 21, 200, 29}, kPayee},
        {"dskzh", {128, 29, 200, 37}, kPayeeAccount},
        {"dskyh", {128, 37, 200, 45}, kPayeeBank},
        {"dx", {33, 46, 133, 55}, kLargestCapital},
        {"kind", {31, 57, 61, 63}, "转帐支票"},
        {"count", {81, 57, 95, 63}, "1"},
        {"number", {31, 64, 71, 70}, number},
    };
    for (int box = 0; box < 11; ++box)
        e.push_back({fmt::format("mm box {}", box), {140.0 + 5 * box, 47, 145.0 + 5 * box, 55}, box == 0 ? "￥" : "9"});
    return e;
}

// A name longer than its box would print cut at the box's edge, and the
// bank refuses a cheque whose payee is not whole: nothing is printed or
// journaled, and the operator is told which name.
TEST_F(ChequePdfFixture, ANameLongerThanItsBoxIsNotPrinted)
{
    for (const std::string args : {"print-cheque 50000 --pdf long.pdf", "print-deposit-slip 50000 --pdf long.pdf"}) {
        SCOPED_TRACE(args);
        const CliRun run = cli(dir, args);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_NE(run.err.find(fmt::format("“{}”超出了票面上的栏位,打印出来不完整,未打印!", kPayeeTooLong)),
                  std::string::npos)
            << run.err;
        EXPECT_FALSE(std::filesystem::exists(dir.file("long.pdf")));
    }
    EXPECT_EQ(cli(dir, "journal --cheque 50000").out.find("50000\t"), std::string::npos);
}

// A box moved past the paper's edge in 打印修改, partly or wholly (where it
// is not even seen to be moved back), would print its text cut or not at
// all: nothing is printed or journaled, and the operator is told which text.
TEST_F(ChequePdfFixture, ATextWhoseBoxLeavesThePaperIsNotPrinted)
{
    using Move = std::function<void(pemvora::report::TfrView&)>;
    const struct {
        const char* what;
        Move move;
    } cases[] = {
        {"partly past the left edge", [](pemvora::report::TfrView& box) { box.Left = -40; }},
        {"wholly right of the paper", [](pemvora::report::TfrView& box) { box.Left += 100000; }},
        {"wholly below the paper", [](pemvora::report::TfrView& box) { box.Top += 100000; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir moved;
        std::filesystem::copy(dir.path(), moved.path(), std::filesystem::copy_options::recursive);
        {
            pemvora::report::TfrReport form;
            pemvora::report::engine().CurrentReport = &form;
            ASSERT_TRUE(form.LoadFromFile(moved.file("carry.frf")));
            pemvora::report::TfrView* payee = form.FindObject("Payee");
            ASSERT_NE(payee, nullptr);
            c.move(*payee);
            form.SaveToFile(moved.file("carry.frf"));
            pemvora::report::engine().CurrentReport = nullptr;
        }
        const CliRun run = cli(moved, "print-cheque 10000 --pdf off.pdf");
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_NE(run.err.find(fmt::format("“{}”的栏位超出了纸张的边缘,打印出来不完整或打印不出来,未打印!", kPayee)),
                  std::string::npos)
            << run.err;
        EXPECT_FALSE(std::filesystem::exists(moved.file("off.pdf")));
        EXPECT_EQ(cli(moved, "journal --cheque 10000").out.find("10000\t"), std::string::npos);
    }
}

TEST_F(ChequePdfFixture, EveryDepositSlipPutsTheLongestNamesAndAccountsInsideTheirBoxes)
{
    for (int i = 0; i < 5; ++i) {
        const std::string number = fmt::format("6000{}", i);
        SCOPED_TRACE(number);
        const std::string pdf = "slip-" + number + ".pdf";
        const CliRun run = cli(dir, fmt::format("print-deposit-slip {} --pdf {}", number, pdf));
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.out, fmt::format("printed 1 of 1 deposit slips to {}: {}\n", pdf, number));
        checkWords(pdf, slipLayout(i, number), 210, 95);
    }
    // A cash cheque has no slip; nothing is written, and standard output,
    // which lists what printed, stays empty.
    const CliRun cash = cli(dir, "print-deposit-slip 70000 --pdf cash-slip.pdf");
    EXPECT_EQ(cash.exitCode, 1);
    EXPECT_EQ(cash.out, "");
    EXPECT_NE(cash.err.find("现金支票不用进账单"), std::string::npos) << cash.err;
    EXPECT_NE(cash.err.find("1 of 1 deposit slips were not printed"), std::string::npos) << cash.err;
    EXPECT_FALSE(std::filesystem::exists(dir.file("cash-slip.pdf")));
}

TEST_F(ChequePdfFixture, EachDigitOfTheAmountStandsInItsColumn)
{
    // ￥123456708: the first box stays empty, "￥" in the second, 0s where they belong.
    const std::string capital = "壹佰贰拾叁万肆仟伍佰陆拾柒元零捌分";
    for (int i = 0; i < 5; ++i) {
        printAndCheck(fmt::format("3000{}", i), "普通", kBanks[i].carry, false, capital, "￥123456708", "￥1,234,567.08", i);
        printAndCheck(fmt::format("3000{}", i), "特殊", kBanks[i].acarry, true, capital, "￥123456708", "￥1,234,567.08", i);
    }
}

TEST_F(ChequePdfFixture, TheStubAmountPrintsAsMoney)
{
    printAndCheck("40000", "普通", "cash.frf", true, "捌仟元整", "￥800000", "￥8,000.00", 0);
}

TEST_F(ChequePdfFixture, AmountsAndDatesNoFormCanCarryPrintNothing)
{
    const std::string named[] = {"12.345", "99999999.995", "-5", "0", "99,999,999.99", "2008-02-30"};
    for (std::size_t i = 0; i < std::size(kUnprintable); ++i) {
        const Unprintable& c = kUnprintable[i];
        SCOPED_TRACE(c.number);
        const std::string pdf = std::string(c.number) + ".pdf";
        const CliRun run = cli(dir, fmt::format("print-cheque {} --pdf {}", c.number, pdf));
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_NE(run.err.find(named[i]), std::string::npos) << run.err;
        EXPECT_FALSE(std::filesystem::exists(dir.file(pdf)));
    }
    // One fen below the limit prints.
    const CliRun largest = cli(dir, "print-cheque 10000 --pdf largest.pdf --reprint");
    EXPECT_EQ(largest.exitCode, 0) << largest.err;
    EXPECT_TRUE(std::filesystem::exists(dir.file("largest.pdf")));
}

TEST_F(ChequePdfFixture, AChequeLooksAsItDidWhenQtLaidOutEveryCharacter)
{
    // The reference is page 1 as print-cheque drew it when each character
    // went through QPainter::drawText, rendered by pdftoppm at 100 DPI.
    const CliRun run = cli(dir, "print-cheque 10000 --mode 特殊 --pdf looks.pdf --reprint");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::optional<QImage> page = pemvora::testsupport::renderPdfPage(QString::fromStdString(dir.file("looks.pdf")), 1, 100);
    ASSERT_TRUE(page) << "pdftoppm failed";
    if (const auto keep = pemvora::testsupport::testPicturePath("cheque-10000-acarry.png")) page->save(*keep);
    const QImage before(QStringLiteral(PEMVORA_APP_FIXTURES "/cheque-10000-acarry.png"));
    ASSERT_FALSE(before.isNull());
    EXPECT_EQ(pemvora::testsupport::pixelDifference(*page, before), "");
}

// A scanned form kept beside the template for the designer never reaches
// the paper: the PDF's pages and the printed drawing are the same with it and
// without it, and the template keeps its bytes.
TEST_F(ChequePdfFixture, ABackgroundPictureBesideTheTemplateNeverPrints)
{
    const std::string templateBytes = readFile(dir.file("acarry.frf"));
    const auto printed = [&](const std::string& pdf) {
        const CliRun run = cli(dir, "print-cheque 10000 --mode 特殊 --pdf " + pdf + " --reprint");
        EXPECT_EQ(run.exitCode, 0) << run.err;
        std::string values;
        for (const char* name : {"dskyt", "dkhh", "dyhzh", "dskdw", "dx", "year", "month", "day", "cgje", "dzfmm",
                                 "dhh", "xyear", "xmonth", "xday", "dfjxx"})
            values += fmt::format(" {0}={0}", name);
        const CliRun drawn = cli(dir, "render acarry.frf --record " + pdf + ".json mm=￥100" + values);
        EXPECT_EQ(drawn.exitCode, 0) << drawn.err;
        return std::pair{pemvora::testsupport::renderPdfPage(QString::fromStdString(dir.file(pdf)), 1, 100),
                         readFile(dir.file(pdf + ".json"))};
    };
    const auto without = printed("without.pdf");

    QImage scan(1329, 472, QImage::Format_RGB32);
    scan.fill(QColor(200, 30, 30));
    pemvora::report::BackgroundPicture picture{scan, 150, 150, 2.0, -1.5};
    pemvora::report::writeBackground(dir.file("acarry.frf"), picture);
    ASSERT_TRUE(std::filesystem::exists(dir.file("acarry.frf.background.png")));
    const auto with = printed("with.pdf");
    ASSERT_TRUE(without.first && with.first);
    EXPECT_EQ(pemvora::testsupport::pixelDifference(*with.first, *without.first), "");
    EXPECT_EQ(with.second, without.second);
    EXPECT_EQ(readFile(dir.file("acarry.frf")), templateBytes);

    EXPECT_TRUE(pemvora::report::removeBackground(dir.file("acarry.frf")));
    EXPECT_EQ(readFile(dir.file("acarry.frf")), templateBytes);
}

TEST_F(ChequePdfFixture, AnUnknownNumberOrAMissingOrDamagedTemplatePrintsNothing)
{
    const CliRun unknown = cli(dir, "print-cheque 99999 --pdf none.pdf");
    EXPECT_EQ(unknown.exitCode, 1);
    EXPECT_NE(unknown.err.find("99999"), std::string::npos) << unknown.err;

    std::filesystem::rename(dir.file("cash2.frf"), dir.file("cash2.frf.away"));
    const CliRun missing = cli(dir, "print-cheque 20002 --pdf missing.pdf");
    std::filesystem::rename(dir.file("cash2.frf.away"), dir.file("cash2.frf"));
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.err.find("cash2.frf"), std::string::npos) << missing.err;
    EXPECT_FALSE(std::filesystem::exists(dir.file("missing.pdf")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("none.pdf")));

    // A template that cannot be read is not printed half, nor an empty one
    // as a blank cheque: named, with why.
    const std::string journalBefore = cli(dir, "journal").out;
    const struct {
        const char* bytes;
        const char* said;
    } unreadable[] = {{"not a template", "信用联社的支票模板文件“cash3.frf”已损坏,无法读取,未打印!"},
                      {"", "详细信息:The template file \"cash3.frf\" is empty"}};
    for (const auto& u : unreadable) {
        SCOPED_TRACE(u.bytes);
        std::filesystem::rename(dir.file("cash3.frf"), dir.file("cash3.frf.away"));
        std::ofstream(dir.file("cash3.frf"), std::ios::binary) << u.bytes;
        const CliRun damaged = cli(dir, "print-cheque 20003 --reprint --pdf damaged.pdf");
        std::filesystem::rename(dir.file("cash3.frf.away"), dir.file("cash3.frf"));
        EXPECT_EQ(damaged.exitCode, 1);
        EXPECT_FALSE(damaged.err.empty());
        EXPECT_NE(damaged.err.find(u.said), std::string::npos) << damaged.err;
        EXPECT_FALSE(std::filesystem::exists(dir.file("damaged.pdf")));
    }
    EXPECT_EQ(cli(dir, "journal").out, journalBefore);

    const CliRun badMode = cli(dir, "print-cheque 10000 --mode 其他 --pdf x.pdf");
    EXPECT_EQ(badMode.exitCode, 2);
}

} // namespace
