// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TData: the data module of the cheque application. It owns the connection to
// banck.mdb and the long-lived queries that every window shares, re-reads them
// at the moments the windows need, numbers new reference rows, and holds the
// checks that run before a reference row is posted.

#include "app/data/connection.h"
#include "app/data/dataset.h"

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace pemvora::data {

inline constexpr const char* kDatabaseFileName = "banck.mdb";
inline constexpr const char* kDatabasePassword = "quendr7251";

// The reference tables a cheque points to by id.
enum class Reference { Bank, Purpose, Payee };

// Messages of the checks before posting (shown in a "提示" box by the windows).
namespace message {
inline constexpr const char* kBankNameRequired = "请输入银行名称和帐号!";
inline constexpr const char* kPurposeNameRequired = "请输入用途名称!";
inline constexpr const char* kPurposeNameDuplicate = "用途名称重复!";
inline constexpr const char* kPayeeNameRequired = "请输入单位名称!";
inline constexpr const char* kPayeeNameDuplicate = "单位名称重复,请重新输入!";
inline constexpr const char* kAccountDuplicate = "帐号重复,请重新输入!";
inline constexpr const char* kOperatorNameRequired = "请输入用户名!";
inline constexpr const char* kOperatorNameDuplicate = "用户名重复,请重新输入!";
inline constexpr const char* kLastOperator = "最后一个用户不能删除!";
inline constexpr const char* kOperatorLoggedIn = "不能删除当前登录的用户!";
inline constexpr const char* kAdministratorKept = "管理员(第一个用户)不能删除!";
inline constexpr const char* kOthersNamesAdministrators = "只有系统管理员才能修改其他用户的用户名!";
inline constexpr const char* kOthersDeletedByAdministrator = "只有系统管理员才能删除其他用户!";
// What each name is called in a refusal of its characters (controlCharacterMessage).
inline constexpr const char* kBankName = "开户银行";
inline constexpr const char* kAccountNumber = "帐号";
inline constexpr const char* kPurposeName = "用途名称";
inline constexpr const char* kPayeeName = "单位名称";
inline constexpr const char* kOperatorName = "用户名";
// "该收款单位已被3张支票使用,不能删除!" and the like, for a row a stored cheque uses.
std::string referenceInUse(Reference reference, int cheques);
std::string accountHasBooks(int books);
std::string accountHasStatementLines(int lines);
// "该收款单位已用于2张已打印的支票(含作废、兑付),单位名称、账号和开户银行不能再修改!…"
std::string printedReferenceKept(Reference reference, int cheques);
} // namespace message

class TData {
public:
    // Opens the connection and the queries in their order: ZPJE (which opens
    // the connection), ZPYT, SYDW, BANCK, zphm, users, yh, addw, dwh; addy stays
    // closed. A missing file, a wrong password or a locked file throws
    // DatabaseError with a message for the error box, and nothing after the
    // failing step is opened.
    // `path` may be a PostgreSQL server's address (a libpq URI); its password
    // is `serverPassword`, or what libpq finds itself (~/.pgpass).
    explicit TData(std::string path = kDatabaseFileName,
                   int busyTimeoutMs = kDefaultBusyTimeoutMs, const std::string& serverPassword = {});
    // Closes the same nine queries in the same order; unposted rows are dropped.
    ~TData();
    TData(const TData&) = delete;
    TData& operator=(const TData&) = delete;

    Connection ADO1;
    Dataset ZPJE;    // "SELECT * FROM  ZPJE": the cheque window's rows
    Dataset ZPYT;    // "SELECT * FROM YT": purposes
    Dataset SYDW;    // "SELECT * FROM  USE_DW": the user's own unit
    Dataset BANCK;   // "SELECT * FROM BANK": bank accounts
    Dataset zphm;    // "select zphm from zpje": cheque-number look-up
    Dataset addy;    // "select * from zpje": never opened
    Dataset users;   // "select * from admin": login list, operator window
    Dataset yh;      // "select * from admin": login check
    Dataset addw;    // "select * from skdw": payee look-ups of the cheque window
    Dataset dwh;     // "select * from skdw": payee numbering and duplicate check

    // ---- Re-reads ----
    void rereadPurposes();                // ZPYT with "select * from yt"
    void rereadBanks();                   // BANCK with "select * from bank "
    void rereadPayeesForNewRow();         // dwh with "select * from skdw "
    void rereadPayeesForPost();           // dwh with "select * from skdw"
    // Reads zphm again and looks the number up in it.
    bool chequeNumberStored(std::string_view number);
    // Re-runs yh for the operators of this name (compared as a bound value)
    // and checks the password against each one's stored hash; true when one
    // matches, which is then the operator logged in.
    bool login(const std::string& userName, const std::string& password);

    // Reads ZPYT, BANCK and addw again, so that the cheque window's lists and
    // look-ups see the rows the list windows stored; each stands on its first row.
    void rereadLists();

    // ---- Numbering of new reference rows ----
    // One more than the largest id the table has ever held: the largest of the
    // ids stored now (read after re-reading BANCK, ZPYT or dwh, which stand on
    // their first row afterwards), the mark left by deleted rows, and the ids
    // that cheques carry. An id once given to a stored row never comes back.
    int newId(Reference reference);
    int newBankId() { return newId(Reference::Bank); }
    int newPurposeId() { return newId(Reference::Purpose); }
    int newPayeeId() { return newId(Reference::Payee); }
    // Append a new row to a window's own cursor over bank / yt / skdw with its
    // id written (the row counts as unmodified). If numbering fails, no row is
    // started and the error propagates.
    void startBankRow(Dataset& cursor);
    void startPurposeRow(Dataset& cursor);
    void startPayeeRow(Dataset& cursor);

    // ---- Checks before posting a reference row, in order ----
    // First the names typed into the pending row of a list's cursor lose the
    // blanks at their ends (app/data/listnames.h); a stored name the operator
    // left as it was keeps them.
    static void dropEndBlanksOfTypedNames(Dataset& cursor, std::initializer_list<const char*> columns);
    // Each check returns the message to show, or nothing when the row may be
    // posted. A name with a control character (a tab, a line break) is
    // refused; names compare without their end blanks. `ownRowid` is the
    // stored row being edited (Dataset::rowid(), 0 for a new row): a row is
    // never its own duplicate.
    // The bank check looks at the bank-name box of the bank window; an account
    // number, when given, is not another row's (BANCK re-read).
    std::optional<std::string> checkBankBeforePost(std::string_view bankNameText, const Value& bankZh = Value::null(),
                                                   std::int64_t ownRowid = 0);
    // Re-reads ZPYT.
    std::optional<std::string> checkPurposeBeforePost(const Value& ytmc, std::int64_t ownRowid = 0);
    // Re-reads dwh.
    std::optional<std::string> checkPayeeBeforePost(const Value& skdw, std::int64_t ownRowid = 0);
    // An operator's name is given and no other operator's, and the row is
    // one the operator logged in may change (checkOperatorBeforeEdit).
    std::optional<std::string> checkOperatorBeforePost(const Value& userName, std::int64_t ownRowid = 0);
    // Whether the operator logged in may change the stored operator row
    // `row` (a rowid of admin; 0 for a new row): his own, or any for the
    // administrator. The names are who the cheque history, the voids and the
    // print journal keep, so nobody else renames another operator. Without a
    // login (the command line, the first start) any row.
    std::optional<std::string> checkOperatorBeforeEdit(std::int64_t row);

    // ---- Changing reference rows ----
    // The message that refuses writing the row a window's cursor over bank /
    // yt / skdw edits when it changes what a cheque printed from it shows (a
    // payee's name, account or bank; an account's bank name, number or bank
    // code; a purpose's name) and a cheque whose paper went out (printed, its
    // deposit slip printed, voided or paid) uses the row: the cheque's record
    // would change with it, with no trace in its history. A short code or a
    // template may change.
    std::optional<std::string> refusalToChangeWhatWasPrinted(Reference reference, const Dataset& cursor);

    // ---- Deleting reference rows ----
    // The stored cheques whose yh_h, yt_h or dw_h is this id (0 for no id).
    int chequesUsing(Reference reference, const Value& id);
    // The message that refuses deleting the current row of a window's cursor
    // over bank / yt / skdw: a stored cheque uses it, or an account's cheque
    // books or statement lines name it.
    std::optional<std::string> checkBeforeDelete(Reference reference, const Dataset& cursor);
    // Deletes that row after the same check, in one transaction with the mark
    // of its id (so the id is never given again) and an account's statement
    // column names. The message when refused.
    std::optional<std::string> deleteReferenceRow(Reference reference, Dataset& cursor);
    // Deleting an operator: never the last one, the one logged in or the
    // administrator.
    std::optional<std::string> checkOperatorBeforeDelete(const Dataset& users);

    // ---- Names as stored now (read from the table, not from a snapshot) ----
    // The id of the first row (table order) with exactly this name; nothing
    // when there is none or it has no id.
    std::optional<int> bankId(std::string_view bankName);
    std::optional<int> purposeId(std::string_view ytmc);
    std::optional<int> payeeId(std::string_view skdw);
    // Stores a new payee with a fresh id (newId) and its short code; an empty
    // code becomes the name's pinyin initials. The name is stored without the
    // blanks at its ends. Returns its id; a name already stored (end blanks
    // aside) returns that row's id and adds nothing. An empty name, or one
    // with a control character or a character GBK cannot hold, is refused
    // (DatabaseError, Usage).
    int addPayee(std::string_view skdw, std::string_view dwjm = {});

    // The admin row (rowid) of the operator who logged in last; 0 before.
    std::int64_t loggedInOperator() const { return loggedInOperator_; }
    // That operator's name as his row holds it now, read afresh each time:
    // what is recorded as his (the cheque history, voids, the print journal,
    // cheque books, statements) carries the name he has, also just after he
    // renamed himself, or the administrator or another seat renamed him. The
    // name last read (first: as typed at the login) once his row is gone;
    // empty before the login. Throws DatabaseError.
    std::string loggedInOperatorName();

    // The file, or the server address without its password.
    const std::string& path() const { return path_; }

private:
    std::optional<std::string> refusalToDelete(Reference reference, const Value& id);

    std::string path_;
    std::int64_t loggedInOperator_ = 0;
    std::string loggedInOperatorName_;
};

} // namespace pemvora::data
