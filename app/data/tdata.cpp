// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/data/tdata.h"

#include "app/data/schema.h"

#include <fmt/format.h>

#include "app/data/chequestate.h"
#include "app/data/databasefile.h"
#include "app/data/idcounter.h"
#include "app/data/listnames.h"
#include "app/data/operatorpasswords.h"
#include "platform/text/gbkrefusal.h"
#include "platform/text/pinyin.h"

#include <algorithm>
#include <limits>

namespace pemvora::data {

namespace {

bool isEmptyText(const Value& v)
{
    return v.isEmptyOrNull() || v.toText().empty();
}

// Where each reference lives: its table, its id and name columns, and the
// column of ZPJE that points to it.
struct ReferenceTable {
    const char* table;
    const char* idColumn;
    const char* nameColumn;
    const char* chequeColumn;
    const char* what;   // for the operator's message
};

const ReferenceTable& tableOf(Reference reference)
{
    static const ReferenceTable tables[] = {
        {"BANK", "bank_dh", "bank_name", "yh_h", "该帐号"},
        {"YT", "ytdh", "ytmc", "yt_h", "该用途"},
        {"skdw", "dw_dh", "skdw", "dw_h", "该收款单位"},
    };
    return tables[static_cast<int>(reference)];
}

// The largest number in `column` of the rows of `q`; 0 when there is none.
// Leaves `q` on its first row.
std::int64_t largestId(Dataset& q, const char* column)
{
    std::int64_t largest = 0;
    const int c = q.fieldByName(column);
    for (q.first(); !q.eof(); q.next()) {
        const Value v = q.value(c);
        if (v.isNumber()) largest = std::max(largest, v.toInteger());
    }
    q.first();
    return largest;
}

// Whether a row of `q` other than the stored row `ownRowid` holds the name
// `value` in `column` (end blanks aside).
bool anotherRowHolds(Dataset& q, const char* column, const Value& value, std::int64_t ownRowid)
{
    const int c = q.fieldByName(column);
    const std::string name = value.toText();
    for (int row = 0; row < q.rowCount(); ++row) {
        const Value held = q.valueAt(row, c);
        if (held.isNull() || !sameListName(held.toText(), name)) continue;
        if (ownRowid == 0 || q.rowidAt(row) != ownRowid) return true;
    }
    return false;
}

// The message that refuses a control character in a name; nothing without one.
std::optional<std::string> controlCharacterRefusal(const char* what, std::string_view name)
{
    if (const std::optional<char32_t> c = firstControlCharacter(name)) return controlCharacterMessage(what, *c);
    return std::nullopt;
}

std::int64_t scalar(Connection& db, const std::string& sql, const std::vector<Value>& params = {})
{
    Statement s = db.prepare(sql);
    s.bind(params);
    if (!s.step()) return 0;
    const Value v = s.value(0);
    return v.isNumber() ? v.toInteger() : 0;
}

} // namespace

namespace message {

std::string referenceInUse(Reference reference, int cheques)
{
    return fmt::format("{}已被{}张支票使用,不能删除!", tableOf(reference).what, cheques);
}

std::string printedReferenceKept(Reference reference, int cheques)
{
    static constexpr const char* kKept[] = {
        "开户银行、帐号和行号不能再修改!如需改用新的帐号,请增加一个帐号。",
        "用途名称不能再修改!如需改用新的名称,请增加一个用途。",
        "单位名称、账号和开户银行不能再修改!如需改用新的名称或账号,请增加一个收款单位。",
    };
    return fmt::format("{}已用于{}张已打印的支票(含作废、兑付),{}", tableOf(reference).what, cheques,
                       kKept[static_cast<int>(reference)]);
}

std::string accountHasBooks(int books) { return fmt::format("该帐号已登记{}本支票簿,不能删除!", books); }

std::string accountHasStatementLines(int lines) { return fmt::format("该帐号已导入{}行银行对账单,不能删除!", lines); }

} // namespace message

TData::TData(std::string path, int busyTimeoutMs, const std::string& serverPassword)
    : ZPJE(ADO1, "ZPJE"),
      ZPYT(ADO1, "ZPYT"),
      SYDW(ADO1, "SYDW"),
      BANCK(ADO1, "BANCK"),
      zphm(ADO1, "zphm"),
      addy(ADO1, "addy"),
      users(ADO1, "users"),
      yh(ADO1, "yh"),
      addw(ADO1, "addw"),
      dwh(ADO1, "dwh"),
      path_(std::move(path))
{
    ZPJE.setSql({"SELECT * FROM  ZPJE"});
    ZPYT.setSql({"SELECT * FROM YT"});
    SYDW.setSql({"SELECT * FROM  USE_DW"});
    BANCK.setSql({"SELECT * FROM BANK"});
    zphm.setSql({"select zphm from zpje"});
    addy.setSql({"select * from zpje"});
    users.setSql({"select * from admin"});
    yh.setSql({"select * from admin"});
    addw.setSql({"select * from skdw"});
    dwh.setSql({"select * from skdw"});

    // Opening the first query opens the connection.
    ADO1.open(path_, kDatabasePassword, Connection::Mode::Existing, busyTimeoutMs, serverPassword);
    path_ = ADO1.path();   // never the password of an address
    // A file of an older layout is upgraded (after a backup); a newer one is refused.
    upgradeDatabase(ADO1);
    try {
        for (Dataset* q : {&ZPJE, &ZPYT, &SYDW, &BANCK, &zphm, &users, &yh, &addw, &dwh}) q->open();
    } catch (const DatabaseError& e) {
        // Say which file lacks the table or column.
        throw DatabaseError(e, fmt::format("{} (database '{}')", e.what(), path_));
    }
}

TData::~TData()
{
    for (Dataset* q : {&ZPJE, &ZPYT, &SYDW, &BANCK, &zphm, &users, &yh, &addw, &dwh}) q->close();
    ADO1.close();
}

void TData::rereadPurposes() { ZPYT.rerun({"select * from yt"}); }
void TData::rereadBanks() { BANCK.rerun({"select * from bank "}); }
void TData::rereadPayeesForNewRow() { dwh.rerun({"select * from skdw "}); }
void TData::rereadPayeesForPost() { dwh.rerun({"select * from skdw"}); }

bool TData::chequeNumberStored(std::string_view number)
{
    zphm.close();
    zphm.open();
    return zphm.locate("zphm", Value(number));
}

bool TData::login(const std::string& userName, const std::string& password)
{
    // The name picks the rows; the password is checked against each row's
    // hash (an old file may hold one name twice).
    yh.rerun({"select * from admin", "where user_name = ?"}, {Value(userName)});
    for (yh.first(); !yh.eof(); yh.next()) {
        if (!passwordMatches(yh.value("password"), password)) continue;
        loggedInOperator_ = yh.rowid();
        loggedInOperatorName_ = userName;
        return true;
    }
    return false;
}

std::string TData::loggedInOperatorName()
{
    if (loggedInOperator_ == 0) return {};
    Statement name = ADO1.prepare("SELECT user_name FROM admin WHERE rowid = ?");
    name.bind({Value(static_cast<long long>(loggedInOperator_))});
    if (name.step() && name.kind(0) != CellKind::Null) loggedInOperatorName_ = name.text(0);
    return loggedInOperatorName_;
}

void TData::rereadLists()
{
    rereadPurposes();
    rereadBanks();
    addw.rerun({"select * from skdw"});
}

int TData::newId(Reference reference)
{
    const ReferenceTable& t = tableOf(reference);
    // Where several seats number at once, a sequence gives each its own id,
    // and never one given before; elsewhere the id follows what is stored.
    for (const IdSequence& s : currentSchema().sequences)
        if (s.table == t.table) {
            if (const std::optional<std::int64_t> id = ADO1.driver().nextSequenceValue(s)) {
                if (*id >= std::numeric_limits<int>::max())
                    throw DatabaseError(DbErrorKind::Other, fmt::format("table {} has no free id left", t.table));
                return static_cast<int>(*id);
            }
        }
    std::int64_t largest = 0;
    switch (reference) {
    case Reference::Bank: rereadBanks(); largest = largestId(BANCK, t.idColumn); break;
    case Reference::Purpose: rereadPurposes(); largest = largestId(ZPYT, t.idColumn); break;
    case Reference::Payee: rereadPayeesForNewRow(); largest = largestId(dwh, t.idColumn); break;
    }
    largest = std::max(largest, recordedHighestId(ADO1, t.table));
    // Ids that cheques carry though no row holds them (rows deleted before
    // the marks were kept) are not given to a new row either. (A file's
    // column may hold text, which is not an id.)
    Statement carried = ADO1.prepare(fmt::format("SELECT DISTINCT {0} FROM ZPJE", t.chequeColumn));
    while (carried.step()) {
        const CellKind kind = carried.kind(0);
        if (kind == CellKind::Integer) largest = std::max(largest, carried.integer(0));
        else if (kind == CellKind::Real) largest = std::max(largest, Value(carried.real(0)).toInteger());
    }
    if (largest >= std::numeric_limits<int>::max())
        throw DatabaseError(DbErrorKind::Other, fmt::format("table {} has no free id left", t.table));
    return static_cast<int>(std::max<std::int64_t>(largest, 0) + 1);
}

void TData::startBankRow(Dataset& cursor)
{
    const int id = newBankId();
    cursor.append({{"bank_dh", Value(id)}});
}

void TData::startPurposeRow(Dataset& cursor)
{
    const int id = newPurposeId();
    cursor.append({{"ytdh", Value(id)}});
}

void TData::startPayeeRow(Dataset& cursor)
{
    const int id = newPayeeId();
    cursor.append({{"dw_dh", Value(id)}});
}

void TData::dropEndBlanksOfTypedNames(Dataset& cursor, std::initializer_list<const char*> columns)
{
    for (const char* column : columns) {
        if (!cursor.changedInPendingRow(column)) continue;
        const Value typed = cursor.value(column);
        if (typed.isNull()) continue;
        const std::string text = typed.toText();
        const std::string name = withoutEndBlanks(text);
        if (name != text) cursor.setValue(column, name.empty() ? Value::null() : Value(name));
    }
}

std::optional<std::string> TData::checkBankBeforePost(std::string_view bankNameText, const Value& bankZh,
                                                      std::int64_t ownRowid)
{
    if (bankNameText.empty()) return message::kBankNameRequired;
    if (auto refusal = controlCharacterRefusal(message::kBankName, bankNameText)) return refusal;
    if (isEmptyText(bankZh)) return std::nullopt;
    if (auto refusal = controlCharacterRefusal(message::kAccountNumber, bankZh.toText())) return refusal;
    rereadBanks();
    if (anotherRowHolds(BANCK, "bank_zh", bankZh, ownRowid)) return message::kAccountDuplicate;
    return std::nullopt;
}

std::optional<std::string> TData::checkPurposeBeforePost(const Value& ytmc, std::int64_t ownRowid)
{
    if (isEmptyText(ytmc)) return message::kPurposeNameRequired;
    if (auto refusal = controlCharacterRefusal(message::kPurposeName, ytmc.toText())) return refusal;
    rereadPurposes();
    if (anotherRowHolds(ZPYT, "ytmc", ytmc, ownRowid)) return message::kPurposeNameDuplicate;
    return std::nullopt;
}

std::optional<std::string> TData::checkPayeeBeforePost(const Value& skdw, std::int64_t ownRowid)
{
    if (isEmptyText(skdw)) return message::kPayeeNameRequired;
    if (auto refusal = controlCharacterRefusal(message::kPayeeName, skdw.toText())) return refusal;
    rereadPayeesForPost();
    if (anotherRowHolds(dwh, "skdw", skdw, ownRowid)) return message::kPayeeNameDuplicate;
    return std::nullopt;
}

std::optional<std::string> TData::checkOperatorBeforeEdit(std::int64_t row)
{
    if (row == 0 || loggedInOperator_ == 0 || row == loggedInOperator_) return std::nullopt;
    if (loggedInOperator_ == administratorRow(ADO1)) return std::nullopt;
    return message::kOthersNamesAdministrators;
}

std::optional<std::string> TData::checkOperatorBeforePost(const Value& userName, std::int64_t ownRowid)
{
    if (auto refusal = checkOperatorBeforeEdit(ownRowid)) return refusal;
    if (isEmptyText(userName)) return message::kOperatorNameRequired;
    const std::string name = userName.toText();
    if (auto refusal = controlCharacterRefusal(message::kOperatorName, name)) return refusal;
    // Read afresh from the table: another seat may have stored the name meanwhile.
    Statement others = ADO1.prepare("SELECT user_name FROM admin WHERE rowid <> ?");
    others.bind({Value(static_cast<long long>(ownRowid))});
    while (others.step())
        if (others.kind(0) != CellKind::Null && sameListName(others.text(0), name)) return message::kOperatorNameDuplicate;
    return std::nullopt;
}

namespace {

// The columns of a reference row that a cheque printed from it shows.
std::vector<const char*> printedColumns(Reference reference)
{
    switch (reference) {
    case Reference::Bank: return {"bank_name", "bank_zh", "bank_hh"};
    case Reference::Purpose: return {"ytmc"};
    case Reference::Payee: return {"skdw", "dw_zh", "dw_yh"};
    }
    return {};
}

std::string textOf(const Value& v) { return v.isNull() ? std::string() : v.toText(); }

} // namespace

std::optional<std::string> TData::refusalToChangeWhatWasPrinted(Reference reference, const Dataset& cursor)
{
    if (!cursor.isOpen() || cursor.state() != DatasetState::Edit) return std::nullopt;
    const ReferenceTable& t = tableOf(reference);
    const Value id = cursor.value(t.idColumn);
    if (!id.isNumber()) return std::nullopt;
    const Value key(static_cast<long long>(id.toInteger()));
    const std::vector<const char*> columns = printedColumns(reference);
    std::string list;
    for (const char* c : columns) list += (list.empty() ? "" : ", ") + std::string(c);
    Statement stored = ADO1.prepare(fmt::format("SELECT {} FROM {} WHERE {} = ?", list, t.table, t.idColumn));
    stored.bind({key});
    if (!stored.step()) return std::nullopt;   // a row another seat deleted: the post says so
    bool changed = false;
    for (std::size_t i = 0; i < columns.size(); ++i)
        changed = changed || textOf(stored.value(static_cast<int>(i))) != textOf(cursor.value(columns[i]));
    if (!changed) return std::nullopt;
    Statement numbers = ADO1.prepare(fmt::format("SELECT zphm FROM ZPJE WHERE {} = ?", t.chequeColumn));
    numbers.bind({key});
    std::vector<std::string> used;
    while (numbers.step())
        if (numbers.kind(0) != CellKind::Null) used.emplace_back(numbers.text(0));
    int out = 0;
    for (const std::string& number : used) out += paperOut(chequeStatus(ADO1, number)) ? 1 : 0;
    if (out == 0) return std::nullopt;
    return message::printedReferenceKept(reference, out);
}

int TData::chequesUsing(Reference reference, const Value& id)
{
    if (!id.isNumber()) return 0;
    return static_cast<int>(scalar(ADO1, fmt::format("SELECT count(*) FROM ZPJE WHERE {} = ?",
                                                     tableOf(reference).chequeColumn),
                                   {Value(static_cast<long long>(id.toInteger()))}));
}

std::optional<std::string> TData::checkBeforeDelete(Reference reference, const Dataset& cursor)
{
    if (!cursor.isOpen() || cursor.isEmpty() || cursor.state() == DatasetState::Insert) return std::nullopt;
    return refusalToDelete(reference, cursor.value(tableOf(reference).idColumn));
}

// Why the row of `id` stays: cheques use it, or, for an account, its cheque
// books or its statement lines name it (the forms and the statements it
// accounts for would lose their account, and a book's numbers would stay
// taken for every other account).
std::optional<std::string> TData::refusalToDelete(Reference reference, const Value& id)
{
    const int cheques = chequesUsing(reference, id);
    if (cheques > 0) return message::referenceInUse(reference, cheques);
    if (reference != Reference::Bank || !id.isNumber()) return std::nullopt;
    const Value account(static_cast<long long>(id.toInteger()));
    if (const auto books = scalar(ADO1, "SELECT count(*) FROM cheque_book WHERE bank_dh = ?", {account}); books > 0)
        return message::accountHasBooks(static_cast<int>(books));
    if (const auto lines = scalar(ADO1, "SELECT count(*) FROM statement_line WHERE bank_dh = ?", {account}); lines > 0)
        return message::accountHasStatementLines(static_cast<int>(lines));
    return std::nullopt;
}

std::optional<std::string> TData::deleteReferenceRow(Reference reference, Dataset& cursor)
{
    if (cursor.state() == DatasetState::Insert) {
        cursor.remove();   // a row not stored yet: nothing to keep
        return std::nullopt;
    }
    const ReferenceTable& t = tableOf(reference);
    try {
        Transaction tx(ADO1);
        // Checked again inside the transaction: no cheque can take the row meanwhile.
        if (auto refusal = checkBeforeDelete(reference, cursor)) return refusal;
        const Value id = cursor.value(t.idColumn);
        if (id.isNumber()) recordHighestId(ADO1, t.table, id.toInteger());
        // How the account's statements name their columns goes with it.
        if (reference == Reference::Bank && id.isNumber())
            ADO1.execute("DELETE FROM statement_format WHERE bank_dh = ?", {Value(static_cast<long long>(id.toInteger()))});
        cursor.remove();
        tx.commit();
    } catch (const DatabaseError& e) {
        // On a server another seat may store a cheque, a book or a statement
        // line with it after the check: the reference's key refuses the
        // delete, and the row stays.
        if (e.kind() != DbErrorKind::Constraint) throw;
        auto refusal = refusalToDelete(reference, cursor.value(t.idColumn));
        if (!refusal) throw;
        return refusal;
    }
    return std::nullopt;
}

std::optional<std::string> TData::checkOperatorBeforeDelete(const Dataset& users)
{
    if (!users.isOpen() || users.isEmpty() || users.state() == DatasetState::Insert) return std::nullopt;
    if (users.recordCount() <= 1) return message::kLastOperator;
    if (loggedInOperator_ != 0 && users.rowid() == loggedInOperator_) return message::kOperatorLoggedIn;
    // The administrator sets the others' passwords: deleted, the operator
    // stored next would become administrator, so that any operator could
    // make himself one and log in under the others' names.
    const std::int64_t administrator = administratorRow(ADO1);
    if (users.rowid() == administrator) return message::kAdministratorKept;
    // An operator's name is what the records say of him: the others' rows,
    // their names and passwords alike, are the administrator's.
    if (loggedInOperator_ != 0 && loggedInOperator_ != administrator) return message::kOthersDeletedByAdministrator;
    return std::nullopt;
}

namespace {

std::optional<int> idOfName(Connection& db, const ReferenceTable& t, std::string_view name)
{
    Statement s = db.prepare(
        fmt::format("SELECT {} FROM {} WHERE {} = ? ORDER BY rowid LIMIT 1", t.idColumn, t.table, t.nameColumn));
    s.bind({Value(name)});
    if (!s.step()) return std::nullopt;
    const Value v = s.value(0);
    if (!v.isNumber()) return std::nullopt;
    return static_cast<int>(v.toInteger());
}

} // namespace

std::optional<int> TData::bankId(std::string_view bankName) { return idOfName(ADO1, tableOf(Reference::Bank), bankName); }
std::optional<int> TData::purposeId(std::string_view ytmc) { return idOfName(ADO1, tableOf(Reference::Purpose), ytmc); }
std::optional<int> TData::payeeId(std::string_view skdw) { return idOfName(ADO1, tableOf(Reference::Payee), skdw); }

int TData::addPayee(std::string_view typed, std::string_view dwjm)
{
    const std::string skdw = withoutEndBlanks(typed);
    if (skdw.empty()) throw DatabaseError(DbErrorKind::Usage, message::kPayeeNameRequired);
    if (auto refusal = controlCharacterRefusal(message::kPayeeName, skdw)) throw DatabaseError(DbErrorKind::Usage, *refusal);
    for (const std::string_view text : {std::string_view(skdw), dwjm})
        if (const auto c = text::firstCharacterGbkCannotHold(text))
            throw DatabaseError(DbErrorKind::Usage, text::gbkCannotHoldMessage(*c));
    Transaction tx(ADO1);
    // The first row of the name, end blanks aside, as the duplicate check finds it.
    Statement listed = ADO1.prepare("SELECT skdw, dw_dh FROM skdw ORDER BY rowid");
    while (listed.step())
        if (listed.kind(0) != CellKind::Null && sameListName(listed.text(0), skdw)) {
            const Value id = listed.value(1);
            if (id.isNumber()) return static_cast<int>(id.toInteger());
        }
    const int id = newPayeeId();
    const std::string code = dwjm.empty() ? text::pinyinInitials(skdw) : std::string(dwjm);
    ADO1.execute("INSERT INTO skdw (skdw, dw_dh, dwjm) VALUES (?, ?, ?)",
                 {Value(skdw), Value(id), code.empty() ? Value::null() : Value(code)});
    tx.commit();
    return id;
}

} // namespace pemvora::data
