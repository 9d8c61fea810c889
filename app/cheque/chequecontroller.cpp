// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/cheque/chequecontroller.h"

#include "app/capitals/capitals.h"
#include "app/cheque/formboxes.h"
#include "app/data/chequevoid.h"
#include "app/data/databaseerrortext.h"
#include "app/data/listnames.h"
#include "app/data/sqlvalue.h"
#include "app/startup/quit.h"
#include "app/templates/chequeform.h"
#include "app/templates/templatechoice.h"
#include "platform/text/gbk.h"
#include "platform/text/gbkrefusal.h"
#include "platform/value/numbertext.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>

namespace pemvora::app {

using data::Dataset;
namespace text = chequetext;

namespace {

// An id column read as an integer; a column without a value means "no reference".
std::optional<int> readId(const Value& v)
{
    if (v.isEmptyOrNull()) return std::nullopt;
    return v.toInt32();
}

// A stored amount as the decimal text it stands for: a real as its shortest
// text (12.345 stays 12.345), a text as it is.
std::string storedAmountText(const Value& v)
{
    switch (v.kind()) {
    case ValueKind::Integer: return formatInteger(v.integer());
    case ValueKind::Double: return formatNumber(v.dbl());
    case ValueKind::String: return v.string();
    default: return v.toText();
    }
}

// A name as a message quotes it: a long one (pasted by mistake) is cut after
// 40 characters, so that the message box still fits on the screen.
std::string quotedName(const std::string& name)
{
    constexpr std::size_t kMostCharacters = 40;
    std::size_t characters = 0;
    for (std::size_t i = 0; i < name.size(); ++i) {
        if ((static_cast<unsigned char>(name[i]) & 0xC0) == 0x80) continue;   // a UTF-8 continuation byte
        if (++characters > kMostCharacters) return name.substr(0, i) + "…";
    }
    return name;
}

// Found inside the save's transaction, after the checks before it passed:
// another seat took the number, or printed or voided the cheque, meanwhile.
struct NumberTakenMeanwhile {};
struct ChequeLockedMeanwhile {
    data::ChequeStatus status;
};

// A date as the history shows it: "2026-12-13".
std::string dayText(const Value& v)
{
    if (v.isEmptyOrNull()) return {};
    if (v.isDateTime()) {
        const DateParts d = decodeDate(v.dateTime());
        if (isValidDate(d.year, d.month, d.day)) return fmt::format("{:04}-{:02}-{:02}", d.year, d.month, d.day);
    }
    return v.toText();
}

} // namespace

ChequeController::ChequeController(ui::UiServices& ui, std::function<DateTime()> now)
    : ui_(ui), now_(now ? std::move(now) : std::function<DateTime()>(localDateTimeNow))
{
    // Creation: the hidden grid takes the amount box's value (nothing yet) and
    // the capital date shows today.
    hiddenAmount_ = 0;
    const DateTime today = now_();
    sj_ = DateToCapitals(today);
    year_ = YearToCapitals(today);
    month_ = MonthToCapitals(today);
    day_ = DayToCapitals(today);
}

ChequeController::~ChequeController()
{
    if (data_) cheques_->removeListener(this);
}

void ChequeController::attachData(data::TData& data, data::Dataset* cheques)
{
    if (data_) cheques_->removeListener(this);
    data_ = &data;
    cheques_ = cheques ? cheques : &data.ZPJE;
    cheques_->addListener(this);
}

template <typename F> bool ChequeController::guarded(F&& step)
{
    // Database and conversion errors go to the error box and end the step.
    try {
        return step();
    } catch (const data::DatabaseError& e) {
        ui_.error(data::operatorText(e));
    } catch (const ConversionError& e) {
        ui_.error(data::operatorText(e));
    } catch (const pemvora::text::EncodingError& e) {
        ui_.error(data::operatorText(e));
    }
    notifyTexts();
    return false;
}

void ChequeController::notifyTexts()
{
    if (view_) view_->textsChanged();
}

// ---- Showing ----

void ChequeController::show()
{
    if (!data_) return;
    guarded([this] {
        bankItems_.clear();
        accountItems_.clear();
        purposeItems_.clear();
        // The lists are read from where the queries stand: on their first row
        // after the data module opened them.
        Dataset& banks = data_->BANCK;
        banks.open();
        while (!banks.eof()) {
            bankItems_.push_back(banks.text(0));
            accountItems_.push_back(banks.text(1));
            banks.next();
        }
        Dataset& purposes = data_->ZPYT;
        while (!purposes.eof()) {
            purposeItems_.push_back(purposes.text(0));
            purposes.next();
        }
        if (view_) view_->listsChanged();
        cheques_->open();
        cheques_->last();
        showReferences();
        return true;
    });
}

void ChequeController::navigate(Move move)
{
    if (!data_ || adding_) return;
    // Moving the cursor would post the edited row: the operator decides first.
    if (!askToSettle()) return;
    guarded([&] {
        Dataset& z = *cheques_;
        switch (move) {
        case Move::First: z.first(); break;
        case Move::Prior: z.prior(); break;
        case Move::Next: z.next(); break;
        case Move::Last: z.last(); break;
        }
        showReferences();
        return true;
    });
}

void ChequeController::showReferences()
{
    Dataset& z = *cheques_;
    // The ids are read before any box is set, so a bad id changes nothing.
    const std::optional<int> bankId = readId(z.value("yh_h"));
    const std::optional<int> purposeId = readId(z.value("yt_h"));
    const std::optional<int> payeeId = readId(z.value("dw_h"));

    const Value lb = z.value("lb");
    czplx_ = (!lb.isEmptyOrNull() && lb.toNumber() == 1) ? text::kCash : text::kTransfer;

    // A reference whose row is gone (or that has no id) shows an empty box:
    // never what the box showed for the cheque before.
    if (purposeId && data_->ZPYT.locate("ytdh", Value(*purposeId))) cyt_ = data_->ZPYT.text("ytmc");
    else cyt_.clear();

    if (bankId && data_->BANCK.locate("bank_dh", Value(*bankId))) {
        cyh_ = data_->BANCK.text("bank_name");
        czh_ = data_->BANCK.text("bank_zh");
    } else {
        cyh_.clear();
        czh_.clear();
    }

    if (payeeId && data_->addw.locate("dw_dh", Value(*payeeId))) cdw_ = data_->addw.text("skdw");
    else cdw_.clear();
    status_.clear();   // it spoke of the cheque shown before
    rememberShown();
    readShownState();
    notifyTexts();
}

void ChequeController::readShownState()
{
    stateText_.clear();
    shownState_.reset();
    if (!data_ || !data_->ZPJE.isOpen()) return;
    if (adding_ || !storedRowShown()) {
        stateText_ = text::kNewChequeState;
        return;
    }
    const std::string number = shown_ ? shown_->number.toText() : chequeNumber();
    const data::ChequeStatus status = data::chequeStatus(data_->ADO1, number);
    shownState_ = status.state;
    data::Presentment presentment = data::Presentment::Current;
    const Value issued = field("date");
    if (status.state == data::ChequeState::Printed && issued.isDateTime())
        if (const auto day = calendarDay(issued.dateTime()), today = calendarDay(now_()); day && today)
            presentment = data::presentmentOn(*day, *today);
    stateText_ = data::shownStateName(status.state, presentment);
    if (status.state == data::ChequeState::Paid) stateText_ += fmt::format("({})", status.paidOn);
    if (status.state == data::ChequeState::Voided) stateText_ += fmt::format("({})", quotedName(status.voidReason));
}

// ---- Unsaved changes ----

namespace {

// Cells compared as the stored row holds them: numbers by value, Null only with Null.
bool sameCell(const Value& a, const Value& b)
{
    if (a.isEmptyOrNull() || b.isEmptyOrNull()) return a.isEmptyOrNull() && b.isEmptyOrNull();
    if (a.isNumber() && b.isNumber()) return a.toNumber() == b.toNumber();
    if (a.isDateTime() && b.isDateTime()) return a.dateTime() == b.dateTime();
    return a == b;
}

// The date box shows and edits the day only: picking the day shown again is no change.
bool sameDay(const Value& a, const Value& b)
{
    if (a.isDateTime() && b.isDateTime()) return calendarDay(a.dateTime()) == calendarDay(b.dateTime());
    return sameCell(a, b);
}

} // namespace

ChequeController::Shown ChequeController::currentlyShown() const
{
    return {czplx_, cyh_, czh_, cyt_, cdw_, field("zphm"), field("ZPJE"), field("date"), field("zfmm"), field("fjxx")};
}

void ChequeController::rememberShown()
{
    shown_ = currentlyShown();
}

// The amount grid keeps what is typed into it until it is left, where the
// other boxes write at each key; a click on a button that takes no focus
// (the navigator's, the toolbar's) does not leave it. Its input is taken into
// the row before any question about the row, so that a save checks, locks and
// records the amount the window shows.
bool ChequeController::takeTypedInput()
{
    if (!data_ || !cheques_->isOpen()) return true;
    try {
        cheques_->updateRecord();
        return true;
    } catch (const std::exception&) {
        return false;   // the row refused it: the save's own post reports why
    }
}

bool ChequeController::hasUnsavedChanges()
{
    // Input the row could not take is a change not saved.
    if (!takeTypedInput()) return true;
    if (!data_ || !cheques_->isOpen() || !shown_) return false;
    const Shown now = currentlyShown();
    const Shown& was = *shown_;
    return now.type != was.type || now.bank != was.bank || now.account != was.account ||
           now.purpose != was.purpose || now.payee != was.payee || !sameCell(now.number, was.number) ||
           !sameCell(now.amount, was.amount) || !sameDay(now.date, was.date) ||
           now.password.toText() != was.password.toText() || now.note.toText() != was.note.toText();
}

bool ChequeController::storedRowShown() const
{
    const Dataset& z = *cheques_;
    return z.state() != data::DatasetState::Insert && z.currentRow() >= 0;
}

void ChequeController::discardChanges()
{
    // The bound boxes edited the row in place: giving the edit up restores it
    // (a new row disappears and the cheque shown before comes back).
    cheques_->cancel();
    setAdding(false);
    showReferences();
}

bool ChequeController::storeSettled()
{
    if (!datasave()) return false;
    setAdding(false);
    return true;
}

bool ChequeController::askToSettle()
{
    if (!data_) return true;
    if (!hasUnsavedChanges()) {
        // Nothing to keep: an edit that changed nothing is given up, so that
        // moving on cannot write it.
        guarded([this] {
            if (cheques_->state() == data::DatasetState::Edit) cheques_->cancel();
            return true;
        });
        return true;
    }
    const bool isNew = !storedRowShown();
    switch (ui_.question(isNew ? text::kSaveNewQuestion : text::kSaveChangesQuestion, text::kMessageCaption,
                         ui::Buttons::YesNoCancel)) {
    case ui::Answer::Yes: return storeSettled();
    case ui::Answer::No: return guarded([this] {
            discardChanges();
            return true;
        });
    default: return false;
    }
}

bool ChequeController::mayQuit()
{
    if (hasUnsavedChanges()) return askToSettle();
    return confirmQuit(ui_);
}

// ---- Bound boxes ----

double ChequeController::amount() const
{
    if (!data_ || !cheques_->isOpen()) return 0;
    const Value v = cheques_->value("ZPJE");
    if (v.isEmptyOrNull()) return 0;
    try {
        return v.toNumber();
    } catch (const ConversionError&) {
        return 0;
    }
}

Value ChequeController::field(const char* column) const
{
    if (!data_ || !cheques_->isOpen()) return Value::null();
    return cheques_->value(column);
}

std::string ChequeController::chequeNumber() const
{
    if (!data_ || !cheques_->isOpen()) return {};
    return cheques_->text("zphm");
}

void ChequeController::recordChanged(Dataset&)
{
    amountChanged();
    dateChanged();
    notifyTexts();
}

void ChequeController::fieldChanged(Dataset& dataset, int column)
{
    if (column == dataset.fieldIndex("ZPJE")) amountChanged();
    else if (column == dataset.fieldIndex("date")) dateChanged();
    notifyTexts();   // the bound boxes follow every column
}

void ChequeController::datasetDestroyed(Dataset&)
{
    data_ = nullptr;
    cheques_ = nullptr;
}

void ChequeController::amountChanged()
{
    const double value = amount();
    hiddenAmount_ = value;
    const std::string stored = storedAmountText(field("ZPJE"));
    amountFen_ = Fen::read(stored).fen;
    // The box emptied (or 0), or holding what no cheque can carry (below zero,
    // beyond the form's boxes, unreadable): nothing in capitals, never the amount
    // it held before nor one the digit boxes cannot show.
    cdx_.clear();
    if (!(value > 0 && value < kAmountBeyondForm)) return;
    try {
        // From the fen, so the capitals say what the digit boxes say.
        cdx_ = AmountToCapitals(amountFen_ ? amountFen_->decimalText() : stored);
    } catch (const CapitalsError&) {
        cdx_.clear();
    }
}

void ChequeController::dateChanged()
{
    if (!data_ || !cheques_->isOpen()) return;
    const Value v = cheques_->value("date");
    std::optional<DateTime> date;
    if (!v.isEmptyOrNull()) {
        try {
            date = v.toDateTime();
        } catch (const ConversionError&) {
        }
    }
    if (!date) {
        // No date in the box: no capital date either.
        sj_.clear();
        year_.clear();
        month_.clear();
        day_.clear();
        return;
    }
    sj_ = DateToCapitals(*date);
    year_ = YearToCapitals(*date);
    month_ = MonthToCapitals(*date);
    day_ = DayToCapitals(*date);
}

void ChequeController::editChequeRow()
{
    cheques_->edit();
}

void ChequeController::amountTyped(std::optional<double> value)
{
    if (!data_) return;
    if (value && Fen::read(formatNumber(*value)).fault == Fen::Fault::MoreThanTwoDecimals) {
        refuse(fmt::format(text::kAmountDecimals, formatNumber(*value)));
        return;
    }
    // The amount box refuses these as they are typed; the row never takes them
    // from anywhere, so the box, the digit grid and the capitals agree.
    if (value && *value < 0) {
        refuse(fmt::format(text::kAmountNotPositive, formatNumber(*value)));
        return;
    }
    if (value && *value >= kAmountBeyondForm) {
        refuse(text::kAmountTooLarge);
        return;
    }
    guarded([&] {
        editChequeRow();
        cheques_->setValue("ZPJE", value ? Value(*value) : Value::null());
        return true;
    });
}

void ChequeController::dateTyped(DateTime value)
{
    if (!data_) return;
    guarded([&] {
        editChequeRow();
        cheques_->setValue("date", Value(value));
        return true;
    });
}

void ChequeController::chequeNumberTyped(const std::string& typed)
{
    if (!data_) return;
    guarded([&] {
        editChequeRow();
        // Blanks around the number print nothing; kept, "50336019 " would be
        // another cheque than 50336019 to every check of the number.
        const std::string number(pemvora::text::trim(typed));
        cheques_->setValue("zphm", number.empty() ? Value::null() : Value(number));
        return true;
    });
}

void ChequeController::passwordTyped(const std::string& text)
{
    if (!data_) return;
    guarded([&] {
        editChequeRow();
        cheques_->setValue("zfmm", text.empty() ? Value::null() : Value(text));
        return true;
    });
}

void ChequeController::noteTyped(const std::string& text)
{
    if (!data_) return;
    guarded([&] {
        editChequeRow();
        cheques_->setValue("fjxx", text.empty() ? Value::null() : Value(text));
        return true;
    });
}

// ---- Unbound boxes ----

void ChequeController::typeTyped(const std::string& t)
{
    czplx_ = t;
    proposeNumber();
}

void ChequeController::linkBankToAccount()
{
    if (!data_) return;
    guarded([this] {
        // An account of that bank already shown stays: a bank name may hold
        // several accounts, and its first would draw on another one.
        Dataset& banks = data_->BANCK;
        if (!czh_.empty() && banks.locate("bank_zh", Value(czh_)) && banks.text("bank_name") == cyh_) return true;
        if (banks.locate("bank_name", Value(cyh_))) czh_ = banks.text("bank_zh");
        return true;
    });
}

void ChequeController::bankTyped(const std::string& t)
{
    cyh_ = t;
    linkBankToAccount();
    proposeNumber();
    notifyTexts();
}

void ChequeController::purposeTyped(const std::string& t)
{
    // The purpose box shares the bank box's handler: it re-fills the account.
    cyt_ = t;
    linkBankToAccount();
    proposeNumber();
    notifyTexts();
}

void ChequeController::accountTyped(const std::string& t)
{
    czh_ = t;
    if (data_) {
        guarded([this] {
            if (data_->BANCK.locate("bank_zh", Value(czh_))) cyh_ = data_->BANCK.text("bank_name");
            return true;
        });
    }
    proposeNumber();
    notifyTexts();
}

void ChequeController::payeeTyped(const std::string& t)
{
    cdw_ = t;
}

void ChequeController::setPayee(const std::string& t)
{
    cdw_ = t;
    notifyTexts();
}

// ---- New cheque, save, print ----

void ChequeController::setAdding(bool adding)
{
    adding_ = adding;
    if (view_) view_->enablingChanged();
}

void ChequeController::newCheque()
{
    if (!data_ || adding_) return;
    if (!askToSettle()) return;
    guarded([this] {
        const DateTime now = now_();
        Dataset& z = *cheques_;
        // The cheques other seats stored meanwhile are seen (and their numbers counted).
        readChequesAgain(z.rowid());
        z.edit();
        z.append();
        cdx_.clear();
        cyh_.clear();
        czh_.clear();
        cyt_.clear();
        cdw_.clear();
        z.setValue("date", Value(now));
        status_.clear();
        setAdding(true);
        proposedNumber_.reset();
        reissueOf_.reset();
        rememberShown();
        readShownState();
        notifyTexts();
        return true;
    });
}

bool ChequeController::cancelNew()
{
    if (!data_ || !adding_) return false;
    // Only what was typed is worth a question; an untouched new cheque just goes.
    if (hasUnsavedChanges() &&
        ui_.question(text::kGiveUpNewQuestion, text::kMessageCaption, ui::Buttons::YesNoDefaultNo) != ui::Answer::Yes)
        return false;
    return guarded([this] {
        discardChanges();
        return true;
    });
}

namespace {

// "金额 2045.67 改为 2100、用途" for the columns another seat changed.
std::string describeChanges(const std::vector<data::RowChangedError::Change>& changes)
{
    static const std::pair<const char*, const char*> captions[] = {
        {"zpje", "金额"}, {"date", "出票日期"}, {"zphm", "支票号码"}, {"lb", "类型"},
        {"yh_h", text::kBankName}, {"yt_h", text::kPurposeName}, {"dw_h", text::kPayeeName},
        {"zfmm", "支付密码"}, {"fjxx", "附加信息"},
    };
    std::string text;
    for (const auto& c : changes) {
        std::string lower = c.column;
        for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        const char* caption = c.column.c_str();
        for (const auto& [column, name] : captions)
            if (lower == column) caption = name;
        if (!text.empty()) text += "、";
        text += caption;
        if (lower == "zpje" || lower == "zphm" || lower == "date") text += fmt::format(" {} 改为 {}", c.before, c.now);
    }
    return text.empty() ? "已删除或重新保存" : text;
}

} // namespace

bool ChequeController::refuse(const std::string& message)
{
    ui_.message(message, text::kMessageCaption, ui::Icon::Information, ui::Buttons::Ok);
    notifyTexts();
    return false;
}

bool ChequeController::datasave()
{
    if (!data_) return false;
    return guarded([this] {
        Dataset& z = *cheques_;
        if (z.isOpen()) z.updateRecord();
        const bool isNew = !storedRowShown();
        const std::string storedNumber = isNew || !shown_ ? std::string() : shown_->number.toText();
        // A voided, paid or printed cheque is refused before any other check
        // or offer, so that nothing (a payee added to its list) is stored for
        // a change that cannot be.
        if (!isNew && !storedStateAllowsChanges(storedNumber)) return false;
        if (czplx_.empty()) return refuse(text::kTypeRequired);
        const Value type(czplx_ == text::kCash ? 1 : 2);

        if (cyt_.empty()) return refuse(text::kPurposeRequired);
        const bool purposeListed = listedPurpose();
        if (!purposeListed && !lists_) return refuse(fmt::format(text::kPurposeNotListed, quotedName(cyt_)));

        if (cyh_.empty()) return refuse(text::kBankRequired);
        const std::optional<Value> bankId = listedBankId();
        if (!bankId) return refuse(fmt::format(text::kBankNotListed, quotedName(cyh_), quotedName(czh_)));

        if (amount() < 1) return refuse(text::kAmountRequired);
        // "￥" and ten digits fill the form's eleven boxes; more would print a void cheque.
        if (amount() >= kAmountBeyondForm) return refuse(text::kAmountTooLarge);

        if (cdw_.empty()) return refuse(text::kPayeeRequired);
        // A name typed with blanks at its ends is the listed name (lists store names without them).
        const bool payeeListed = (data_->addw.locate("skdw", Value(cdw_)) ||
                                  data_->addw.locate("skdw", Value(data::withoutEndBlanks(cdw_)))) &&
                                 !data_->addw.value("dw_dh").isEmptyOrNull();

        const std::string number = chequeNumber();
        if (number.empty()) return refuse(text::kNumberRequired);
        if (const auto why = formBoxesRefusal()) return refuse(*why);
        const int bank = static_cast<int>(bankId->toInteger());
        const int chequeType = type.toInt32();
        if (numberTakenByAnotherCheque(number)) {
            if (offerNextNumber(number, bank, chequeType)) return datasave();
            return refuse(text::kNumberDuplicate);
        }
        if ((isNew || number != storedNumber) && !numberMayBeUsed(number, bank, chequeType)) return false;

        // The purpose and the payee are added, each after the operator's yes,
        // only once the cheque can be saved with them.
        if (!purposeListed && !addPurpose(cyt_)) return false;
        if (!payeeListed && !addPayee(cdw_)) return false;
        if (!listedPurpose()) return refuse(fmt::format(text::kPurposeNotListed, quotedName(cyt_)));
        const Value purposeId = data_->ZPYT.value("ytdh");
        const Value payeeId = data_->addw.value("dw_dh");

        // What changed, for the history and the lock, field by field.
        const ChequeFieldTexts before = isNew ? ChequeFieldTexts{} : fieldTexts(*shown_);
        const ChequeFieldTexts after = fieldTexts(currentlyShown());
        std::vector<data::FieldChange> changes;
        bool lockedFieldChanged = false;
        for (std::size_t i = 0; i < kChequeFields.size(); ++i) {
            if (before[i] == after[i]) continue;
            changes.push_back({kChequeFields[i].caption, before[i], after[i]});
            lockedFieldChanged = lockedFieldChanged || kChequeFields[i].lockedOncePrinted;
        }
        data::Connection& db = data_->ADO1;
        data::Dataset::PostSteps steps;
        // Inside the save's transaction, holding the cheques: the number is
        // still free, and the stored cheque was not printed or voided by
        // another seat since this one read it.
        steps.beforeWrite = [&] {
            db.driver().lockForNumbering("ZPJE");
            data::Statement others = db.prepare("SELECT count(*) FROM ZPJE WHERE zphm = ? AND rowid <> ?");
            others.bind({Value(number), Value(static_cast<long long>(isNew ? 0 : z.rowid()))});
            if (others.step() && others.value(0).toInteger() > 0) throw NumberTakenMeanwhile{};
            if (number != storedNumber && data::isVoided(db, number)) throw NumberTakenMeanwhile{};
            if (isNew) return;
            const data::ChequeStatus status = data::chequeStatus(db, storedNumber);
            if (status.state == data::ChequeState::Voided || (data::paperOut(status) && lockedFieldChanged))
                throw ChequeLockedMeanwhile{status};
        };
        // The change's history row, in the same transaction.
        steps.afterWrite = [&](std::int64_t rowid) {
            if (changes.empty()) return;
            data::HistoryEntry entry;
            entry.chequeRow = rowid;
            entry.chequeNumber = number;
            entry.changedAt = data::dateTimeToSql(now_());
            entry.operatorName = operatorName();
            entry.action = !isNew ? data::historyaction::kUpdated
                                  : reissueOf_ ? data::historyaction::kReissued : data::historyaction::kCreated;
            if (isNew && reissueOf_) entry.reason = fmt::format(text::kReissuedFrom, *reissueOf_);
            entry.changes = changes;
            data::appendHistory(db, entry);
        };

        z.edit();
        z.setValue("lb", type);
        z.setValue("yt_h", purposeId);
        z.setValue("yh_h", *bankId);
        z.setValue("dw_h", payeeId);
        try {
            z.post(steps);
        } catch (const NumberTakenMeanwhile&) {
            if (offerNextNumber(number, bank, chequeType)) return datasave();
            return refuse(text::kNumberDuplicate);
        } catch (const ChequeLockedMeanwhile& locked) {
            if (locked.status.state == data::ChequeState::Voided) return refuseVoidedChange(storedNumber);
            std::vector<std::string> fields;
            for (const data::FieldChange& c : changes)
                if (isLockedOncePrinted(c.field)) fields.push_back(c.field);
            // Paid meanwhile: there is nothing to void and reissue.
            if (locked.status.state == data::ChequeState::Paid)
                return refuse(fmt::format(text::kPaidNotChanged, quotedName(storedNumber), fmt::join(fields, "、")));
            return refuseLockedChange(storedNumber, locked.status, fields);
        } catch (const data::RowChangedError& e) {
            return refuse(fmt::format(text::kChangedElsewhere, shown_ ? shown_->number.toText() : number,
                                      describeChanges(e.changes())));
        } catch (const data::DatabaseError& e) {
            // Another seat stored the number between the check and the save:
            // the table's constraint refused it, and the cheque stays as typed.
            if (e.kind() == data::DbErrorKind::Constraint && numberTakenByAnotherCheque(number))
                return refuse(text::kNumberDuplicate);
            throw;
        }
        proposedNumber_.reset();
        reissueOf_.reset();
        setAdding(false);
        // The cheques other seats stored meanwhile are seen from now on.
        readChequesAgain(z.rowid());
        rememberShown();
        status_ = fmt::format(text::kSavedStatus, quotedName(number));
        notifyTexts();
        return true;
    });
}

ChequeFieldTexts ChequeController::fieldTexts(const Shown& shown) const
{
    const std::string amount = storedAmountText(shown.amount);
    const std::optional<Fen> fen = shown.amount.isEmptyOrNull() ? std::nullopt : Fen::read(amount).fen;
    // In the order of kChequeFields.
    return {shown.number.isEmptyOrNull() ? std::string() : shown.number.toText(),
            dayText(shown.date),
            shown.type,
            shown.bank,
            shown.account,
            shown.payee,
            shown.purpose,
            fen ? fen->moneyText() : (shown.amount.isEmptyOrNull() ? std::string() : amount),
            shown.password.isEmptyOrNull() ? std::string() : shown.password.toText(),
            shown.note.isEmptyOrNull() ? std::string() : shown.note.toText()};
}

std::string ChequeController::operatorName() const
{
    return data_ ? data_->loggedInOperatorName() : std::string();
}

std::optional<int> ChequeController::chosenBankId() const
{
    const std::optional<Value> id = listedBankId();
    if (!id) return std::nullopt;
    return static_cast<int>(id->toInteger());
}

bool ChequeController::numberMayBeUsed(const std::string& number, int bankId, int chequeType)
{
    data::Connection& db = data_->ADO1;
    if (data::isVoided(db, number)) return refuse(fmt::format(text::kNumberVoided, quotedName(number)));
    if (const std::optional<data::ChequeBook> book = data::bookOf(db, number)) {
        if (book->bankId != bankId || book->chequeType != chequeType)
            return refuse(fmt::format(text::kNumberOfAnotherBook, quotedName(number), data::describeBook(db, *book)));
        return true;
    }
    // An account whose cheques come from books: a number in none of them is
    // a slip of the finger, or a form of a book not registered yet.
    const std::vector<data::ChequeBook> books = data::readBooks(db, bankId);
    const bool keepsBooks = std::any_of(books.begin(), books.end(),
                                        [&](const data::ChequeBook& b) { return b.chequeType == chequeType; });
    if (!keepsBooks) return true;
    return ui_.question(fmt::format(text::kNumberInNoBook, quotedName(number), data::chequeTypeName(chequeType)),
                        text::kMessageCaption) == ui::Answer::Yes;
}

bool ChequeController::offerNextNumber(const std::string& taken, int bankId, int chequeType)
{
    const std::optional<data::NumberProposal> next = data::proposeNumber(data_->ADO1, bankId, chequeType);
    if (!next || next->number == taken) return false;
    if (ui_.question(fmt::format(text::kNumberTakenOfferNext, quotedName(taken), next->number), text::kMessageCaption) !=
        ui::Answer::Yes)
        return false;
    data_->ZPJE.edit();
    data_->ZPJE.setValue("zphm", Value(next->number));
    if (adding_) proposedNumber_ = next->number;
    return true;
}

void ChequeController::proposeNumber()
{
    if (!data_ || !adding_ || !data_->ZPJE.isOpen() || czplx_.empty()) return;
    // A number the operator typed stays.
    const std::string shownNumber = chequeNumber();
    if (!shownNumber.empty() && shownNumber != proposedNumber_.value_or(std::string())) return;
    guarded([&] {
        const std::optional<int> bankId = chosenBankId();
        std::optional<data::NumberProposal> next;
        if (bankId) next = data::proposeNumber(data_->ADO1, *bankId, chosenChequeType());
        Dataset& z = data_->ZPJE;
        z.edit();
        z.setValue("zphm", next ? Value(next->number) : Value::null());
        proposedNumber_ = next ? std::optional<std::string>(next->number) : std::nullopt;
        notifyTexts();
        if (!bankId) return true;
        // Said once for each book (and each account whose books are used up).
        if (next && next->blanksLeft <= data::kFewBlanksLeft &&
            booksNoticed_.insert(std::to_string(next->book.id)).second) {
            refuse(fmt::format(text::kFewBlanksLeft, data::describeBook(data_->ADO1, next->book), next->blanksLeft));
        } else if (!next) {
            const std::vector<data::ChequeBook> books = data::readBooks(data_->ADO1, *bankId);
            const bool keepsBooks = std::any_of(books.begin(), books.end(), [&](const data::ChequeBook& b) {
                return b.chequeType == chosenChequeType();
            });
            if (keepsBooks && booksNoticed_.insert(fmt::format("{}/{}", *bankId, chosenChequeType())).second)
                refuse(fmt::format(text::kBooksUsedUp, czh_, data::chequeTypeName(chosenChequeType())));
        }
        return true;
    });
}

bool ChequeController::refuseLockedChange(const std::string& number, const data::ChequeStatus& status,
                                          const std::vector<std::string>& fields)
{
    // A cheque not printed itself is locked by its deposit slip.
    const std::string locked =
        status.state == data::ChequeState::Unprinted
            ? fmt::format(text::kLockedOnceSlipPrinted, quotedName(number), status.lastSlipAt.substr(0, 16),
                          fmt::join(fields, "、"))
            : fmt::format(text::kLockedOncePrinted, quotedName(number), data::stateName(status.state),
                          fmt::join(fields, "、"));
    const std::string message = locked + "\n" + text::kReissueOffer;
    notifyTexts();
    if (ui_.message(message, text::kMessageCaption, ui::Icon::Warning, ui::Buttons::YesNo) != ui::Answer::Yes)
        return false;
    const std::optional<std::string> reason = askVoidReason(text::kReissueCaption, number);
    if (!reason) return false;
    reissue(number, *reason);
    return false;   // the new cheque is open, not stored yet
}

std::optional<std::string> ChequeController::askVoidReason(const char* caption, const std::string& number)
{
    std::string typed;
    for (;;) {
        const std::optional<std::string> reason =
            ui_.input(caption, fmt::format(text::kVoidReasonPrompt, quotedName(number)), typed);
        if (!reason) return std::nullopt;
        const std::optional<std::string> fault = data::reasonFault(*reason);
        if (!fault) return reason;
        refuse(*fault);
        typed = *reason;
    }
}

void ChequeController::reissue(const std::string& number, const std::string& reason)
{
    guarded([&] {
        Dataset& z = data_->ZPJE;
        // The values as the operator corrected them go to the new cheque; the
        // printed one keeps what it was printed with.
        const Shown corrected = currentlyShown();
        const std::int64_t oldRow = z.rowid();
        // Voided only as the operator read it: another seat may have changed,
        // voided or reissued it while the reason was typed.
        const Value version = cheques_->versionRead();
        std::optional<data::RowRead> asRead;
        if (!version.isEmptyOrNull()) asRead = data::RowRead{oldRow, version.toInteger()};
        z.cancel();
        try {
            data::voidStoredCheque(data_->ADO1, {number, reason, data::dateTimeToSql(now_()), operatorName()}, asRead);
        } catch (const data::VoidChangedError&) {
            const std::optional<std::string> changed = changedSinceRead(text::kChangedBeforeVoiding);
            return refuse(changed.value_or(data::changedSinceReadText(number)));
        } catch (const data::VoidError& e) {
            readChequesAgain(oldRow);
            return refuse(e.what());
        }
        readChequesAgain(oldRow);
        // A new cheque as 增加 opens it, dated today as 增加 dates it (the
        // voided one's date may leave it few of its ten days, or none), then
        // filled in with the corrected values.
        const DateTime today = now_();
        z.edit();
        z.append();
        z.setValue("date", Value(today));
        setAdding(true);
        reissueOf_ = number;
        proposedNumber_.reset();
        rememberShown();   // as an empty new cheque: leaving it asks
        czplx_ = corrected.type;
        cyh_ = corrected.bank;
        czh_ = corrected.account;
        cyt_ = corrected.purpose;
        cdw_ = corrected.payee;
        z.setValue("ZPJE", corrected.amount);
        // The stub's note goes on; the payment password does not: the device
        // computes it from the number, date and amount, so the new cheque needs its own.
        if (!corrected.note.isEmptyOrNull()) z.setValue("fjxx", corrected.note);
        readShownState();
        proposeNumber();
        // Without a blank number in the account's books the operator types one.
        status_ = fmt::format(fmt::runtime(chequeNumber().empty() ? text::kReissuedNoNumberStatus : text::kReissuedStatus),
                              quotedName(number), dayText(Value(today)));
        notifyTexts();
        return true;
    });
}

bool ChequeController::voidShown()
{
    if (!data_) return false;
    if (adding_ || !storedRowShown()) return refuse(text::kNotSavedNoVoid);
    if (!askToSettle()) return false;
    // Refused before a reason is asked for: a cheque another seat changed
    // since it was read (shown as stored now), or one that cannot be voided.
    std::optional<std::string> refusal;
    std::optional<data::RowRead> asRead;
    if (!guarded([&] {
            refusal = changedSinceRead(text::kChangedBeforeVoiding);
            if (!refusal) refusal = data::storedVoidRefusal(data_->ADO1, chequeNumber());
            // The row as the operator sees it now: voided only while it is still so.
            const Value version = cheques_->versionRead();
            if (!version.isEmptyOrNull()) asRead = data::RowRead{cheques_->rowid(), version.toInteger()};
            return true;
        }))
        return false;
    if (refusal) return refuse(*refusal);
    const std::string number = chequeNumber();
    const std::optional<std::string> reason = askVoidReason(text::kVoidCaption, number);
    if (!reason) return false;
    if (ui_.question(fmt::format(text::kVoidQuestion, quotedName(number)), text::kMessageCaption) != ui::Answer::Yes)
        return false;
    return guarded([&] {
        try {
            data::voidStoredCheque(data_->ADO1, {number, *reason, data::dateTimeToSql(now_()), operatorName()}, asRead);
        } catch (const data::VoidChangedError&) {
            // Shown as stored now, the change named; a void needs the operator's word on what he sees.
            const std::optional<std::string> changed = changedSinceRead(text::kChangedBeforeVoiding);
            return refuse(changed.value_or(fmt::format(text::kChangedBeforeVoiding, quotedName(number), "重新保存")));
        } catch (const data::VoidError& e) {
            // Voided or paid meanwhile: shown with the state it has now.
            readChequesAgain(cheques_->rowid());
            return refuse(e.what());
        }
        readChequesAgain(data_->ZPJE.rowid());
        return true;
    });
}

std::vector<data::HistoryEntry> ChequeController::shownHistory()
{
    std::vector<data::HistoryEntry> entries;
    if (!data_) return entries;
    if (adding_ || !storedRowShown()) {
        refuse(text::kNotSavedNoHistory);
        return entries;
    }
    guarded([&] {
        // By its row: the number it holds now may have been another cheque's before.
        entries = data::readChequeHistory(data_->ADO1, cheques_->rowid(),
                                          shown_ ? shown_->number.toText() : chequeNumber());
        return true;
    });
    return entries;
}

void ChequeController::readChequesAgain(std::int64_t rowid)
{
    Dataset& z = *cheques_;
    z.close();
    z.open();
    for (int row = 0; row < z.rowCount(); ++row)
        if (rowid != 0 && z.rowidAt(row) == rowid) {
            z.setRecNo(row + 1);
            showReferences();
            return;
        }
    z.last();
    showReferences();
}

void ChequeController::refresh()
{
    if (!data_) return;
    if (!askToSettle()) return;
    guarded([this] {
        // A new cheque left untouched is given up, as moving away would.
        if (adding_) {
            cheques_->cancel();
            setAdding(false);
        }
        const std::int64_t shown = cheques_->isOpen() ? cheques_->rowid() : 0;
        readListsAgain();
        readChequesAgain(shown);
        return true;
    });
}

std::optional<Value> ChequeController::listedBankId() const
{
    // The bank row of both the bank box and the account box: bank names need
    // not be unique, and the cheque prints the account shown.
    const Dataset& banks = data_->BANCK;
    const int name = banks.fieldByName("bank_name");
    const int account = banks.fieldByName("bank_zh");
    const int id = banks.fieldByName("bank_dh");
    for (int row = 0; row < banks.rowCount(); ++row) {
        if (banks.valueAt(row, name).toText() != cyh_ || banks.valueAt(row, account).toText() != czh_) continue;
        const Value bankId = banks.valueAt(row, id);
        if (!bankId.isEmptyOrNull()) return bankId;
    }
    return std::nullopt;
}

bool ChequeController::numberTakenByAnotherCheque(const std::string& number)
{
    // The row shown holds its stored number itself: only another row may not.
    data_->chequeNumberStored(number);   // reads zphm again
    Dataset& numbers = data_->zphm;
    int rows = 0;
    for (int row = 0; row < numbers.rowCount(); ++row)
        if (numbers.valueAt(row, 0).toText() == number) ++rows;
    const bool ownNumber = storedRowShown() && shown_ && !shown_->number.isEmptyOrNull() &&
                           shown_->number.toText() == number;
    return rows > (ownNumber ? 1 : 0);
}

bool ChequeController::listedPurpose()
{
    return data_->ZPYT.locate("ytmc", Value(cyt_)) && !data_->ZPYT.value("ytdh").isEmptyOrNull();
}

bool ChequeController::addPurpose(const std::string& name)
{
    // What the list would refuse is refused before the operator is offered to add it.
    if (const std::optional<char32_t> c = data::firstControlCharacter(name))
        return refuse(data::controlCharacterMessage(data::message::kPurposeName, *c));
    if (ui_.question(fmt::format(text::kAddPurposeQuestion, quotedName(name)), text::kMessageCaption) != ui::Answer::Yes)
        return false;
    // The purpose window's own rules number the row and check it.
    ListController& purposes = lists_->purposes;
    if (!purposes.insert()) return false;
    lists_->ad_yt.setValue("ytmc", Value(name));
    if (!purposes.post()) {
        lists_->ad_yt.cancel();
        return false;
    }
    // The purpose box lists it from now on.
    data_->rereadPurposes();
    purposeItems_.clear();
    Dataset& listed = data_->ZPYT;
    for (listed.first(); !listed.eof(); listed.next()) purposeItems_.push_back(listed.text(0));
    if (view_) view_->listsChanged();
    return true;
}

bool ChequeController::addPayee(const std::string& name)
{
    if (const std::optional<char32_t> c = data::firstControlCharacter(name))
        return refuse(data::controlCharacterMessage(data::message::kPayeeName, *c));
    if (!lists_) return refuse(fmt::format(text::kPayeeNotListed, quotedName(name)));
    if (ui_.question(fmt::format(text::kAddPayeeQuestion, quotedName(name)), text::kMessageCaption) != ui::Answer::Yes)
        return false;
    // The payee window's own rules number the row and check it.
    ListController& payees = lists_->payees;
    if (!payees.insert()) return false;
    lists_->adskdw.setValue("skdw", Value(name));
    if (!payees.post()) {
        lists_->adskdw.cancel();
        return false;
    }
    // The name as the payee window stored it (without blanks at its ends).
    const std::string stored = lists_->adskdw.text("skdw");
    data_->addw.close();
    data_->addw.open();
    if (!data_->addw.locate("skdw", Value(stored))) return refuse(fmt::format(text::kPayeeNotListed, quotedName(name)));
    return true;
}

bool ChequeController::save()
{
    if (!data_) return false;
    if (storedRowShown() && !adding_) {
        if (!hasUnsavedChanges()) return refuse(text::kNothingToSave);
        const std::string storedNumber = shown_ ? shown_->number.toText() : chequeNumber();
        if (!guarded([&] { return storedStateAllowsChanges(storedNumber); })) return false;
        if (ui_.question(fmt::format(text::kUpdateQuestion, quotedName(storedNumber)), text::kMessageCaption) != ui::Answer::Yes)
            return false;
    }
    return storeSettled();
}

bool ChequeController::storedStateAllowsChanges(const std::string& storedNumber)
{
    const data::ChequeStatus status = data::chequeStatus(data_->ADO1, storedNumber);
    if (status.state == data::ChequeState::Voided) return refuseVoidedChange(storedNumber);
    if (!data::paperOut(status) || !shown_) return true;
    // What the bank reads off the paper stays what is stored.
    const ChequeFieldTexts before = fieldTexts(*shown_), after = fieldTexts(currentlyShown());
    std::vector<std::string> locked;
    for (std::size_t i = 0; i < kChequeFields.size(); ++i)
        if (before[i] != after[i] && kChequeFields[i].lockedOncePrinted) locked.push_back(kChequeFields[i].caption);
    if (locked.empty()) return true;
    // The bank has paid it: there is nothing to void and reissue.
    if (status.state == data::ChequeState::Paid)
        return refuse(fmt::format(text::kPaidNotChanged, quotedName(storedNumber), fmt::join(locked, "、")));
    return refuseLockedChange(storedNumber, status, locked);
}

bool ChequeController::refuseVoidedChange(const std::string& number)
{
    // Voided by another seat after this one read it, or shown as voided already.
    const bool elsewhere = shownState_ != data::ChequeState::Voided;
    // What was typed can never be stored: the cheque is shown as stored,
    // with its state, and the status bar no longer speaks of a save.
    const std::int64_t row = cheques_->rowid();
    cheques_->cancel();
    readChequesAgain(row);
    return refuse(fmt::format(fmt::runtime(elsewhere ? text::kVoidedElsewhere : text::kVoidedNotChanged), quotedName(number)));
}

bool ChequeController::showCheque(const std::string& number)
{
    if (!data_ || adding_) return false;
    if (!askToSettle()) return false;
    return guarded([&] {
        if (!cheques_->locate("zphm", Value(number))) return false;
        showReferences();
        return true;
    });
}

bool ChequeController::showChequeRow(std::int64_t rowid)
{
    if (!data_ || adding_ || rowid == 0) return false;
    if (!askToSettle()) return false;
    return guarded([&] {
        Dataset& z = *cheques_;
        for (int row = 0; row < z.rowCount(); ++row)
            if (z.rowidAt(row) == rowid) {
                z.setRecNo(row + 1);
                showReferences();
                return true;
            }
        return false;
    });
}

// ---- Printing ----

std::vector<std::pair<std::string, std::string>> ChequeController::reportVariables() const
{
    const FigureDate date = figureDate(field("date"));
    return {
        {"dskyt", cyt_},
        {"dkhh", cyh_},
        {"dyhzh", czh_},
        {"dskdw", cdw_},
        {"dx", cdx_},
        {"year", year_},
        {"month", month_},
        {"day", day_},
        // The amount in fen for the form's digit boxes: 2045.67 gives ￥204567.
        {"mm", amountFen_ ? "￥" + amountFen_->fenDigits() : std::string()},
        // The stub's amount as money: ￥2,045.67.
        {"cgje", amountFen_ ? "￥" + amountFen_->moneyText() : std::string()},
        // The boxes of the newer forms: the payment password, the bank code,
        // the stub's date in figures and its note.
        {"dzfmm", field("zfmm").toText()},
        {"dhh", bankCode()},
        {"xyear", date.year},
        {"xmonth", date.month},
        {"xday", date.day},
        {"dfjxx", field("fjxx").toText()},
    };
}

std::string ChequeController::bankCode() const
{
    // The account shown, by name and number, as "保存" stores it.
    Dataset& banks = data_->BANCK;
    for (banks.first(); !banks.eof(); banks.next())
        if (banks.text("bank_name") == cyh_ && banks.text("bank_zh") == czh_) return banks.text("bank_hh");
    return {};
}

std::optional<std::string> ChequeController::formBoxesRefusal() const
{
    if (auto why = paymentPasswordRefusal(field("zfmm").toText())) return why;
    return stubNoteRefusal(field("fjxx").toText());
}

void ChequeController::lookUpTemplateBank()
{
    if (data_->BANCK.locate("bank_name", Value(cyh_))) lastBankMb_ = data_->BANCK.text("bank_mb");
}

std::string ChequeController::templatePath(const std::string& fileName) const
{
    return (templateFolder_ / fileName).string();
}

std::optional<std::string> ChequeController::changedSinceRead(const char* message)
{
    const ChequeFieldTexts before = fieldTexts(currentlyShown());
    cheques_->rereadCurrentRow();
    showReferences();
    const ChequeFieldTexts after = fieldTexts(currentlyShown());
    std::string changed;
    for (std::size_t i = 0; i < kChequeFields.size(); ++i) {
        if (before[i] == after[i]) continue;
        if (!changed.empty()) changed += "、";
        // The payment password is named, never shown.
        if (std::string_view(kChequeFields[i].caption) == "支付密码") changed += kChequeFields[i].caption;
        else
            changed += fmt::format("{} {} 改为 {}", kChequeFields[i].caption, before[i].empty() ? "(空)" : before[i],
                                   after[i].empty() ? "(空)" : after[i]);
    }
    if (changed.empty()) return std::nullopt;
    return fmt::format(fmt::runtime(message), before[0], changed);
}

bool ChequeController::storedForPrinting()
{
    if (adding_ || !storedRowShown()) {
        // A new cheque is printed only once it is stored, whatever its number.
        if (!storeSettled()) return false;
    } else if (data::isVoided(data_->ADO1, shown_ ? shown_->number.toText() : chequeNumber())) {
        return refuse(fmt::format(text::kVoidedNotPrinted, quotedName(shown_ ? shown_->number.toText() : chequeNumber())));
    } else if (hasUnsavedChanges()) {
        // What is printed is what is stored: changed boxes are stored
        // first, after the update question (否 prints nothing).
        if (!save()) return false;
    } else {
        // What is printed is what is stored, also after another seat changed
        // the cheque: it is read again, and a change is shown before anything prints.
        if (const std::optional<std::string> changed = changedSinceRead(text::kChangedBeforePrinting)) return refuse(*changed);
        // A reference whose row is gone would print an empty or another box.
        const std::vector<std::string> missing = missingReferences();
        if (!missing.empty()) return refuse(fmt::format(text::kReferencesMissing, fmt::join(missing, "、")));
    }
    return true;
}

void ChequeController::print()
{
    if (!data_) return;
    guarded([this] {
        if (!storedForPrinting()) return false;
        // A stored cheque may come from another program or an older version.
        if (!printable()) return false;
        if (!mayPrintAgain()) return false;
        if (!runner_) return true;
        return runTemplate(printFamily(czplx_, printMode_), reportVariables());
    });
}

void ChequeController::printDepositSlip()
{
    if (!data_) return;
    guarded([this] {
        // What the slip itself lacks is said before anything is stored: a
        // cheque is not saved for a slip that cannot print.
        if (czplx_ == text::kCash) return refuse(formtext::kSlipForCash);
        std::string refusal;
        if (!depositSlipVariables(refusal, true)) return refuse(refusal);
        if (runner_ && !loadTemplate(TemplateFamily::Deposit)) return false;
        if (!storedForPrinting()) return false;
        // Read again, as stored: another seat may have changed it meanwhile.
        if (czplx_ == text::kCash) return refuse(formtext::kSlipForCash);
        // The slip carries the cheque's amount, date and names: what the cheque could not print, it cannot either.
        if (!printable()) return false;
        const auto variables = depositSlipVariables(refusal);
        if (!variables) return refuse(refusal);
        if (!runner_) return true;
        return showLoaded(true, *variables);
    });
}

std::optional<std::vector<std::pair<std::string, std::string>>>
ChequeController::depositSlipVariables(std::string& refusal, bool payeeShown)
{
    const auto trimmed = [](std::string s) {
        const auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
        while (!s.empty() && blank(static_cast<unsigned char>(s.back()))) s.pop_back();
        std::size_t first = 0;
        while (first < s.size() && blank(static_cast<unsigned char>(s[first]))) ++first;
        return s.substr(first);
    };
    std::string payeeAccount, payeeBank;
    const std::optional<int> payeeId = readId(field("dw_h"));
    const bool payeeFound =
        payeeShown ? data_->addw.locate("skdw", Value(cdw_)) || data_->addw.locate("skdw", Value(data::withoutEndBlanks(cdw_)))
                   : payeeId && data_->addw.locate("dw_dh", Value(*payeeId));
    if (payeeFound) {
        payeeAccount = trimmed(data_->addw.text("dw_zh"));
        payeeBank = trimmed(data_->addw.text("dw_yh"));
    }
    if (payeeAccount.empty() || payeeBank.empty()) {
        const std::string lacks = payeeAccount.empty() && payeeBank.empty()
                                      ? std::string(formtext::kSlipAccount) + "和" + formtext::kSlipBank
                                      : payeeAccount.empty() ? formtext::kSlipAccount : formtext::kSlipBank;
        refusal = fmt::format(formtext::kSlipPayeeLacks, cdw_, lacks);
        return std::nullopt;
    }
    std::string unit;
    if (data_->SYDW.isOpen()) {
        data_->SYDW.first();
        if (!data_->SYDW.eof()) unit = trimmed(data_->SYDW.text("uses_dwmc"));
    }
    if (unit.empty()) {
        refusal = formtext::kSlipUnitMissing;
        return std::nullopt;
    }
    const std::pair<const char*, const std::string*> boxes[] = {
        {"出票人全称", &unit}, {"收款人账号", &payeeAccount}, {"收款人开户银行", &payeeBank}};
    for (const auto& [box, value] : boxes)
        if (const std::optional<char32_t> c = pemvora::text::firstCharacterGbkCannotHold(std::string_view(*value))) {
            refusal = fmt::format(text::kCannotPrintCharacter, box, *value, pemvora::text::characterName(*c));
            return std::nullopt;
        }
    const FigureDate date = figureDate(field("date"));
    return std::vector<std::pair<std::string, std::string>>{
        {"ddw", unit},
        {"dzh", czh_},
        {"dyh", cyh_},
        {"dskdw", cdw_},
        {"dskzh", payeeAccount},
        {"dskyh", payeeBank},
        {"dx", cdx_},
        {"mm", amountFen_ ? "￥" + amountFen_->fenDigits() : std::string()},
        {"dzphm", chequeNumber()},
        {"xyear", date.year},
        {"xmonth", date.month},
        {"xday", date.day},
    };
}

bool ChequeController::mayPrintAgain()
{
    // Allowed again, the journal need not be asked.
    if (!journal_ || reprint_ == Reprint::Allow) return true;
    const std::optional<data::PrintEntry> last = journal_->lastPrint(chequeNumber());
    if (!last) return true;
    switch (reprint_) {
    case Reprint::Allow: return true;
    case Reprint::Refuse: return refuse(printedBeforeRefusal(*last));
    case Reprint::Ask: break;
    }
    return ui_.question(reprintQuestion(*last), text::kMessageCaption) == ui::Answer::Yes;
}

void ChequeController::recordPrint(PrintOut printed)
{
    if (!journal_) return;
    // The pages are out whatever the journal says; the operator hears when
    // they went unrecorded.
    try {
        journal_->record({std::move(printed)});
    } catch (const std::exception& e) {
        ui_.error(fmt::format(journaltext::kNotRecorded, data::operatorText(e)));
    }
    // Printed now: the window says so.
    try {
        readShownState();
    } catch (const data::DatabaseError&) {
    }
    notifyTexts();
}

bool ChequeController::printable()
{
    const Value stored = field("ZPJE");
    if (stored.isEmptyOrNull()) return refuse(text::kAmountRequired);
    const std::string shown = storedAmountText(stored);
    const std::optional<double> number = parseNumber(shown);
    if (!number || !std::isfinite(*number)) return refuse(fmt::format(text::kAmountUnreadable, shown));
    if (*number <= 0) return refuse(fmt::format(text::kAmountNotPositive, shown));
    const Fen::Reading amount = Fen::read(shown);
    if (!amount.fen) {
        // An exponent form is a huge amount or a tiny fraction of a fen.
        const bool decimals = amount.fault == Fen::Fault::MoreThanTwoDecimals ||
                              (amount.fault == Fen::Fault::NotADecimal && *number < 1);
        return refuse(decimals ? fmt::format(text::kAmountDecimals, shown) : std::string(text::kAmountTooLarge));
    }
    // "￥" and ten digits fill the form's eleven boxes; more would print a void cheque.
    if (*amount.fen >= kFenBeyondForm) return refuse(text::kAmountTooLarge);

    const Value when = field("date");
    if (when.isEmptyOrNull()) return refuse(text::kDateRequired);
    bool dateExists = false;
    try {
        const DateParts d = decodeDate(when.toDateTime());
        dateExists = isValidDate(d.year, d.month, d.day);
    } catch (const ConversionError&) {
    }
    if (!dateExists) return refuse(fmt::format(text::kDateInvalid, when.toText()));

    // Names picked from a list may hold what the form's text cannot.
    const std::pair<const char*, const std::string*> boxes[] = {
        {"用途", &cyt_}, {"付款行名称", &cyh_}, {"出票人帐号", &czh_}, {"收款单位", &cdw_}};
    for (const auto& [box, value] : boxes)
        if (const std::optional<char32_t> c = pemvora::text::firstCharacterGbkCannotHold(std::string_view(*value)))
            return refuse(fmt::format(text::kCannotPrintCharacter, box, *value, pemvora::text::characterName(*c)));
    // What another program stored in the newer boxes.
    if (const auto why = formBoxesRefusal()) return refuse(*why);
    return true;
}

void ChequeController::runRecordingPrints(bool slip, const std::function<void()>& run)
{
    const std::string number = chequeNumber();
    runner_->setPrintedHandler([this, number, slip](PrintOut printed) {
        printed.chequeNumber = number;
        printed.depositSlip = slip;
        recordPrint(std::move(printed));
    });
    runner_->setOutputCheck([this, number] { return stillTheChequeStored(number); });
    struct StopListening {
        ReportRunner* runner;
        ~StopListening()
        {
            runner->setPrintedHandler({});
            runner->setOutputCheck({});
        }
    } stopListening{runner_};
    run();
}

bool ChequeController::stillTheChequeStored(const std::string& number)
{
    return guarded([&] {
        // Another seat may have changed or voided it while the preview was open.
        if (const std::optional<std::string> changed = changedSinceRead(text::kChangedBeforePrinting))
            return refuse(*changed);
        if (data::isVoided(data_->ADO1, number)) {
            readShownState();
            return refuse(fmt::format(text::kVoidedNotPrinted, quotedName(number)));
        }
        return true;
    });
}

bool ChequeController::runTemplate(TemplateFamily family,
                                   const std::vector<std::pair<std::string, std::string>>& variables)
{
    for (const auto& [name, value] : variables) runner_->SetVariable(name, value);
    return loadTemplate(family) && showLoaded(family == TemplateFamily::Deposit, {});
}

bool ChequeController::loadTemplate(TemplateFamily family)
{
    lookUpTemplateBank();
    const bool slip = family == TemplateFamily::Deposit;
    const std::optional<std::string> file = templateFileName(lastBankMb_, family);
    if (!file) return refuse(text::kNoTemplateBank);
    // A missing file is not passed over: the template loaded before would
    // put this cheque on another bank's form.
    try {
        switch (runner_->LoadFromFile(templatePath(*file))) {
        case ReportRunner::Load::Loaded: return true;
        case ReportRunner::Load::Missing:
            return refuse(fmt::format(fmt::runtime(slip ? formtext::kSlipTemplateMissing : text::kTemplateMissing), lastBankMb_, *file));
        case ReportRunner::Load::Failed:
            return refuseUnreadableTemplate(*file, slip, templatetext::kNotPrinted);
        }
    } catch (const std::exception& e) {
        ui_.error(data::operatorText(e));
    }
    return false;
}

bool ChequeController::showLoaded(bool slip, const std::vector<std::pair<std::string, std::string>>& variables)
{
    try {
        for (const auto& [name, value] : variables) runner_->SetVariable(name, value);
        // Every print from the preview that goes out whole is recorded.
        runRecordingPrints(slip, [this] { runner_->ShowReport(); });
    } catch (const std::exception& e) {
        ui_.error(data::operatorText(e));
        return false;
    }
    return true;
}

bool ChequeController::refuseUnreadableTemplate(const std::string& file, bool slip, const char* notDone)
{
    const std::string fault = runner_->loadFault();
    if (fault.empty()) return false;   // the operator refused its password
    return refuse(fmt::format(fmt::runtime(templatetext::kUnreadable), lastBankMb_,
                              slip ? templatetext::kSlip : templatetext::kCheque, file, notDone, fault));
}

void ChequeController::printModify(bool depositSlip)
{
    if (!runner_ || !runner_->CanDesign()) {
        refuse(text::kDesignerUnavailable);
        return;
    }
    if (!data_) return;
    guarded([this, depositSlip] {
        lookUpTemplateBank();
        const std::optional<TemplateFamily> family =
            depositSlip ? std::optional(TemplateFamily::Deposit) : designFamily(czplx_, printMode_);
        if (!family) return false;   // a type other than 现金 and 转帐 opens nothing
        const std::optional<std::string> file = templateFileName(lastBankMb_, *family);
        if (!file) return refuse(text::kNoTemplateBank);
        const std::string path = templatePath(*file);
        try {
            ReportRunner::Load loaded = runner_->LoadFromFile(path);
            if (loaded == ReportRunner::Load::Missing) {
                const ui::Answer make = ui_.question(
                    fmt::format(fmt::runtime(depositSlip ? formtext::kCreateSlipTemplate : text::kCreateTemplate), lastBankMb_, *file),
                    text::kMessageCaption);
                if (make != ui::Answer::Yes) return false;
                templates::writeTemplate(depositSlip ? templates::referenceSlipDescription()
                                                     : templates::referenceDescription(),
                                         *family, path);
                loaded = runner_->LoadFromFile(path);
            }
            if (loaded == ReportRunner::Load::Failed)
                return refuseUnreadableTemplate(*file, depositSlip, templatetext::kNotOpened);
            if (loaded != ReportRunner::Load::Loaded) return false;
            // The designer lists the variables the template gets, with this cheque's values.
            std::string refusal;
            const auto variables = depositSlip ? depositSlipVariables(refusal) : reportVariables();
            if (variables)
                for (const auto& [name, value] : *variables) runner_->SetVariable(name, value);
            // The designer's preview prints the cheque with those values: a
            // print that goes out is recorded as from the window's preview.
            runRecordingPrints(depositSlip, [this] { runner_->DesignReport(); });
        } catch (const std::exception& e) {
            ui_.error(data::operatorText(e));
            return false;
        }
        return true;
    });
}

std::vector<std::string> ChequeController::missingReferences()
{
    std::vector<std::string> missing;
    const Dataset& z = *cheques_;
    const auto isListed = [&](const char* idColumn, Dataset& list, const char* listColumn) {
        const std::optional<int> id = readId(z.value(idColumn));
        return id && list.locate(listColumn, Value(*id));
    };
    if (!isListed("yt_h", data_->ZPYT, "ytdh")) missing.push_back(text::kPurposeName);
    if (!isListed("yh_h", data_->BANCK, "bank_dh")) missing.push_back(text::kBankName);
    if (!isListed("dw_h", data_->addw, "dw_dh")) missing.push_back(text::kPayeeName);
    return missing;
}

void ChequeController::readListsAgain()
{
    data_->rereadBanks();
    data_->rereadPurposes();
    data_->addw.close();
    data_->addw.open();
    bankItems_.clear();
    accountItems_.clear();
    purposeItems_.clear();
    Dataset& banks = data_->BANCK;
    for (banks.first(); !banks.eof(); banks.next()) {
        bankItems_.push_back(banks.text(0));
        accountItems_.push_back(banks.text(1));
    }
    Dataset& purposes = data_->ZPYT;
    for (purposes.first(); !purposes.eof(); purposes.next()) purposeItems_.push_back(purposes.text(0));
    if (view_) view_->listsChanged();
}

void ChequeController::listWindowClosed(ListController& closedWindow)
{
    // A row the checks refuse stays pending in its window; the stored rows are read.
    closedWindow.settle();
    if (!data_) return;
    guarded([this] {
        const bool unchanged = !adding_ && !hasUnsavedChanges();
        readListsAgain();
        // A renamed row shows its new name; typed text stays as typed.
        if (unchanged && cheques_->state() == data::DatasetState::Browse) showReferences();
        return true;
    });
}

} // namespace pemvora::app
