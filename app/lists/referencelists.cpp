// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/lists/referencelists.h"

#include "app/cheque/formboxes.h"
#include "app/data/databaseerror.h"
#include "app/data/databaseerrortext.h"
#include "app/data/listnames.h"
#include "platform/text/pinyin.h"

namespace pemvora::app {

using data::Dataset;

namespace {

// The payee checks; a new payee that passes them and has no short code gets
// its name's pinyin initials as its code.
std::optional<std::string> checkPayeeAndFillItsCode(data::TData& d, Dataset& c)
{
    // The four columns are trimmed before any check, so the payee check and the short-code fill
    // below both read the trimmed text.
    data::TData::dropEndBlanksOfTypedNames(c, {"skdw", "dwjm", "dw_zh", "dw_yh"});
    auto refusal = d.checkPayeeBeforePost(c.value("skdw"), c.rowid());
    // The printed-row check runs only when the payee check passed, so the first refusal found is
    // the one returned.
    if (!refusal) refusal = d.refusalToChangeWhatWasPrinted(data::Reference::Payee, c);
    // An edited row that passes returns here, so only a new row gets a code filled in, and an
    // existing row with a blank code keeps it blank.
    if (refusal || c.state() != data::DatasetState::Insert) return refusal;
    // A code the operator typed is kept as typed.
    if (c.text("dwjm").empty()) {
        const std::string code = text::pinyinInitials(c.text("skdw"));
        // When the name yields no initials, dwjm stays empty and the post still goes ahead.
        if (!code.empty()) c.setValue("dwjm", Value(code));
    }
    return std::nullopt;
}

// The user-unit window's one row: it needs the unit's name, and each box is
// one line (the name and the address print on one line of a form), as in the
// lists; its boxes' captions name the box refused and a change another seat made.
ListController::Rules userUnitRules()
{
    ListController::Rules rules;
    rules.rowName = "使用单位信息";
    rules.captions = {{"uses_dwmc", "单位名称"}, {"uses_dwfr", "单位法人"}, {"uses_yb", "单位邮编"},
                      {"uses_addrs", "单位地址"}, {"uses_lxr", "联系人"},  {"uses_dwdh", "单位电话"},
                      {"E_MAIL", "EMAIL地址"}};
    // The captions are copied into the lambda because `rules` is returned by value, so a reference
    // to rules.captions would not outlive this function.
    rules.checkBeforePost = [captions = rules.captions](Dataset& c) -> std::optional<std::string> {
        // A name of only blanks counts as empty.
        if (data::withoutEndBlanks(c.text("uses_dwmc")).empty()) return listtext::kUserUnitNameRequired;
        // Boxes are checked in caption order, E_MAIL included, and the first control character
        // found names its box in the message.
        for (const ListController::Rules::Caption& box : captions)
            if (const std::optional<char32_t> ch = data::firstControlCharacter(c.text(box.column)))
                return data::controlCharacterMessage(box.caption, *ch);
        return std::nullopt;
    };
    return rules;
}

} // namespace

// The lambdas capture `d` by reference, so the TData must outlive this object. The three cursors
// are declared before the controllers, so each cursor exists before its controller is built.
ReferenceLists::ReferenceLists(data::TData& d, ui::UiServices& ui)
    : data(d),
      AD_bank(d.ADO1, "AD_bank"),
      ad_yt(d.ADO1, "ad_yt"),
      adskdw(d.ADO1, "adskdw"),
      banks(AD_bank, ui,
            {[&d](Dataset& c) { d.startBankRow(c); },
             // The bank-name box edits bank_name directly, so its text is the column's.
             [&d](Dataset& c) {
                 data::TData::dropEndBlanksOfTypedNames(c, {"bank_name", "bank_zh", "bank_hh"});
                 // The bank checks run in order: the data module's check, then the bank code, then
                 // the printed-row check. The first refusal ends the post.
                 if (auto refusal = d.checkBankBeforePost(c.text("bank_name"), c.value("bank_zh"), c.rowid()))
                     return refusal;
                 // The code is checked on its trimmed text.
                 if (auto refusal = bankCodeRefusal(c.text("bank_hh"))) return refusal;
                 return d.refusalToChangeWhatWasPrinted(data::Reference::Bank, c);
             },
             [&d](Dataset& c) { return d.checkBeforeDelete(data::Reference::Bank, c); },
             [&d](Dataset& c) { return d.deleteReferenceRow(data::Reference::Bank, c); },
             "银行帐号",
             {{"bank_name", "开户银行"}, {"bank_zh", "帐号"}, {"bank_mb", "打印模板"}, {"bank_hh", "行号"},
              {"bank_dh", "编号"}},
             "bank_dh", {}}),
      purposes(ad_yt, ui,
               {[&d](Dataset& c) { d.startPurposeRow(c); },
                [&d](Dataset& c) {
                    data::TData::dropEndBlanksOfTypedNames(c, {"ytmc"});
                    if (auto refusal = d.checkPurposeBeforePost(c.value("ytmc"), c.rowid())) return refusal;
                    return d.refusalToChangeWhatWasPrinted(data::Reference::Purpose, c);
                },
                [&d](Dataset& c) { return d.checkBeforeDelete(data::Reference::Purpose, c); },
                [&d](Dataset& c) { return d.deleteReferenceRow(data::Reference::Purpose, c); },
                "用途",
                {{"ytmc", "用途"}, {"ytdh", "编号"}},
                "ytdh", {}}),
      payees(adskdw, ui,
             {[&d](Dataset& c) { d.startPayeeRow(c); },
              [&d](Dataset& c) { return checkPayeeAndFillItsCode(d, c); },
              [&d](Dataset& c) { return d.checkBeforeDelete(data::Reference::Payee, c); },
              [&d](Dataset& c) { return d.deleteReferenceRow(data::Reference::Payee, c); },
              "收款单位",
              {{"skdw", "收款单位"}, {"dwjm", "简码"}, {"dw_zh", "账号"}, {"dw_yh", "开户银行"}, {"dw_dh", "编号"}},
              "dw_dh", {}}),
      userUnit(d.SYDW, ui, userUnitRules()),
      ui_(ui)
{
    // Each query is set before its cursor is opened.
    AD_bank.setSql({"select * from bank"});
    ad_yt.setSql({"select * from yt"});
    adskdw.setSql({"select * from skdw"});
    AD_bank.open();
    // Only the bank and purpose cursors move to their last row; the payee cursor stays where
    // open() leaves it.
    AD_bank.last();
    ad_yt.open();
    ad_yt.last();
    adskdw.open();
}

void ReferenceLists::readAgain()
{
    // A DatabaseError from one list stops the lists after it; PayeePicker::opened catches it.
    for (ListController* list : {&banks, &purposes, &payees}) list->readAgain();
}

bool ReferenceLists::saveUserUnit()
{
    // When edit() throws, the operator sees the error and nothing is posted; otherwise post()'s
    // own result is returned.
    try {
        data.SYDW.edit();
    } catch (const data::DatabaseError& e) {
        ui_.error(data::operatorText(e));
        return false;
    }
    return userUnit.post();
}

PayeePicker::PayeePicker(ReferenceLists& lists, ui::UiServices& ui, Choose choose)
    : lists_(lists), ui_(ui), choose_(std::move(choose))
{
    // Runs once on creation, so the lists are read before the picker is first used.
    opened();
}

void PayeePicker::opened()
{
    try {
        // All three lists are read again, though the picker uses only the payee cursor.
        lists_.readAgain();
    } catch (const data::DatabaseError& e) {
        ui_.error(data::operatorText(e));
    }
}

bool PayeePicker::confirm()
{
    // A payee row still pending in the payee window is settled first, with its checks.
    if (!lists_.payees.settle()) return false;
    // With the cursor closed, an empty name is chosen and the picker still closes.
    choose_(lists_.adskdw.isOpen() ? lists_.adskdw.text("skdw") : std::string());
    return true;
}

bool PayeePicker::shortCodeLeft(const std::string& code)
{
    // Settling first means the look-up never moves the cursor off a row that is still pending.
    if (!lists_.payees.settle()) return false;
    bool found = false;
    try {
        // The name chosen below is read from the cursor's current row after this look-up.
        found = lists_.adskdw.locate("dwjm", Value(code));
    } catch (const data::DatabaseError& e) {
        ui_.error(data::operatorText(e));
        return false;
    }
    // No match: the picker stays open, and the operator is told to add the payee.
    if (!found) {
        ui_.message(listtext::kAddNewPayee, listtext::kMessageCaption, ui::Icon::Information, ui::Buttons::Ok);
        return false;
    }
    ui_.message(listtext::kIsThisThePayee, listtext::kMessageCaption, ui::Icon::Information, ui::Buttons::Ok);
    choose_(lists_.adskdw.text("skdw"));
    return true;
}

} // namespace pemvora::app
