// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/data/chequevoid.h"

#include "app/data/chequebook.h"
#include "app/data/chequehistory.h"
#include "app/data/chequestate.h"
#include "platform/text/gbkrefusal.h"

#include <fmt/format.h>

namespace pemvora::data {

namespace {

std::size_t characterCount(std::string_view utf8)
{
    std::size_t n = 0;
    for (char c : utf8)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    return n;
}

// Spaces, tabs and ideographic spaces (U+3000) say nothing.
bool onlyBlanks(std::string_view text)
{
    constexpr std::string_view kIdeographicSpace = "\u3000";
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == ' ' || text[i] == '\t') ++i;
        else if (text.substr(i, kIdeographicSpace.size()) == kIdeographicSpace) i += kIdeographicSpace.size();
        else return false;
    }
    return true;
}

void refuseReason(std::string_view reason)
{
    if (const std::optional<std::string> fault = reasonFault(reason)) throw VoidError(*fault);
}

void writeVoid(Connection& db, const VoidRecord& record, std::optional<std::int64_t> row, const char* stateBefore)
{
    db.execute(fmt::format("INSERT INTO {} (cheque_number, cheque_row, reason, voided_at, operator_name) "
                           "VALUES (?, ?, ?, ?, ?)",
                           kVoidedNumberTable),
               {Value(record.number), row ? Value(static_cast<long long>(*row)) : Value::null(), Value(record.reason),
                Value(record.at), Value(record.operatorName)});
    HistoryEntry entry;
    entry.chequeRow = row;
    entry.chequeNumber = record.number;
    entry.changedAt = record.at;
    entry.operatorName = record.operatorName;
    entry.action = historyaction::kVoided;
    entry.changes = {{"状态", stateBefore, stateName(ChequeState::Voided)}};
    entry.reason = record.reason;
    appendHistory(db, entry);
}

} // namespace

std::optional<std::string> reasonFault(std::string_view reason)
{
    if (onlyBlanks(reason)) return std::string("请输入作废原因!");
    if (characterCount(reason) > kMostReasonCharacters)
        return fmt::format("作废原因最多 {} 个字!", kMostReasonCharacters);
    if (const std::optional<char32_t> c = text::firstCharacterGbkCannotHold(reason))
        return text::gbkCannotHoldMessage(*c);
    // Pasted from a text of several lines.
    if (reason.find_first_of("\r\n") != std::string_view::npos) return std::string("作废原因只有一行,不能换行!");
    for (char c : reason)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return fmt::format("作废原因中的字符{}不能输入!", text::characterName(static_cast<char32_t>(c)));
    return std::nullopt;
}

bool isVoided(Connection& db, std::string_view number)
{
    Statement s = db.prepare(fmt::format("SELECT 1 FROM {} WHERE cheque_number = ?", kVoidedNumberTable));
    s.bind({Value(number)});
    return s.step();
}

int chequesNumbered(Connection& db, std::string_view number)
{
    Statement cheques = db.prepare("SELECT count(*) FROM ZPJE WHERE zphm = ?");
    cheques.bind({Value(number)});
    return cheques.step() ? static_cast<int>(cheques.value(0).toInteger()) : 0;
}

std::vector<std::pair<std::string, int>> numbersHeldTwice(Connection& db)
{
    Statement shared = db.prepare("SELECT zphm, count(*) FROM ZPJE WHERE zphm IS NOT NULL AND zphm <> '' "
                                  "GROUP BY zphm HAVING count(*) > 1 ORDER BY zphm");
    std::vector<std::pair<std::string, int>> numbers;
    while (shared.step()) numbers.emplace_back(std::string(shared.text(0)), static_cast<int>(shared.value(1).toInteger()));
    return numbers;
}

std::string noSuchChequeText(std::string_view number) { return fmt::format("没有号码为“{}”的支票!", number); }

std::optional<std::string> storedVoidRefusal(Connection& db, std::string_view number)
{
    const int cheques = chequesNumbered(db, number);
    if (cheques == 0) return noSuchChequeText(number);
    if (cheques > 1)
        return fmt::format("有 {} 张支票的号码都是“{}”,无法确定作废哪一张,请先在支票窗口中更正号码!", cheques, number);
    const ChequeStatus status = chequeStatus(db, number);
    if (status.state == ChequeState::Voided) return fmt::format("支票“{}”已经作废!", number);
    if (status.state == ChequeState::Paid) return fmt::format("支票“{}”已于 {} 兑付,不能作废!", number, status.paidOn);
    return std::nullopt;
}

AsRead compareWithRead(Connection& db, std::string_view number, RowRead read)
{
    Statement row = db.prepare("SELECT zphm, row_version FROM ZPJE WHERE rowid = ?");
    row.bind({Value(static_cast<long long>(read.rowid))});
    if (!row.step() || row.value(0).toText() != number) return AsRead::Gone;
    return row.value(1).toInteger() == read.version ? AsRead::Unchanged : AsRead::Changed;
}

std::string changedSinceReadText(std::string_view number)
{
    return fmt::format("支票“{}”已被其他操作员修改,现已重新读取,未作废!请核对后再作废。", number);
}

std::int64_t voidStoredCheque(Connection& db, const VoidRecord& record, std::optional<RowRead> asRead)
{
    refuseReason(record.reason);
    Transaction write(db);
    // A seat that saves a cheque holds the cheques until it ends.
    db.driver().lockForNumbering("ZPJE");
    if (asRead) {
        const AsRead now = compareWithRead(db, record.number, *asRead);
        // Voided meanwhile, it is refused below as voided already.
        if (now != AsRead::Unchanged && !(now == AsRead::Changed && isVoided(db, record.number)))
            throw VoidChangedError(changedSinceReadText(record.number));
    }
    if (const std::optional<std::string> refusal = storedVoidRefusal(db, record.number)) throw VoidError(*refusal);
    Statement cheque = db.prepare("SELECT rowid FROM ZPJE WHERE zphm = ? ORDER BY rowid");
    cheque.bind({Value(record.number)});
    if (!cheque.step()) throw VoidError(noSuchChequeText(record.number));
    const std::int64_t row = cheque.value(0).toInteger();
    cheque = Statement();
    const ChequeStatus before = chequeStatus(db, record.number);
    // A seat that read the cheque before is told that it changed.
    db.execute("UPDATE ZPJE SET row_version = row_version + 1 WHERE rowid = ?", {Value(static_cast<long long>(row))});
    writeVoid(db, record, row, stateName(before.state));
    write.commit();
    return row;
}

std::optional<std::string> blankVoidRefusal(Connection& db, std::string_view number)
{
    if (!bookOf(db, number)) return fmt::format("号码“{}”不在任何支票簿中,请先登记支票簿!", number);
    if (chequesNumbered(db, number) > 0) return fmt::format("号码“{}”已有支票,请作废该支票,而不是空白支票!", number);
    if (isVoided(db, number)) return fmt::format("号码“{}”已经作废!", number);
    return std::nullopt;
}

void voidBlankForm(Connection& db, const VoidRecord& record)
{
    refuseReason(record.reason);
    Transaction write(db);
    db.driver().lockForNumbering("ZPJE");
    if (const std::optional<std::string> refusal = blankVoidRefusal(db, record.number)) throw VoidError(*refusal);
    writeVoid(db, record, std::nullopt, "空白");
    write.commit();
}

} // namespace pemvora::data
