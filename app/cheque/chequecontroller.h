// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// ChequeController: everything the cheque window does, without a screen.
//
// The window TForm1 is a thin view over it. The boxes that are not bound to a
// column (cheque type, bank, account, purpose, payee, print mode) and the
// captions that the program computes (capital amount, capital date, capital
// year/month/day, the hidden amount) live here; the bound boxes (date,
// amount, cheque number, amount grid) edit the current row of TData::ZPJE and
// this class follows the row through a dataset listener. Such an edit stays
// pending in the row: moving the cursor would post it, so every step that
// leaves the cheque shown asks the operator first (askToSettle).
//
// Texts set by the program never count as typing: the view shows them with
// its change signals blocked and calls the *Typed handlers only for input.

#include "app/capitals/fen.h"
#include "app/cheque/chequefields.h"
#include "app/cheque/chequejournal.h"
#include "app/cheque/reportrunner.h"
#include "app/data/chequebook.h"
#include "app/data/chequehistory.h"
#include "app/data/chequestate.h"
#include "app/data/tdata.h"
#include "app/lists/listcontroller.h"
#include "app/lists/referencelists.h"
#include "app/templates/templatechoice.h"
#include "platform/ui/uiservices.h"
#include "platform/value/datetime.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace pemvora::app {

namespace chequetext {
inline constexpr const char* kCash = "现金";
inline constexpr const char* kTransfer = "转帐";
inline constexpr const char* kMessageCaption = "提示";
inline constexpr const char* kTypeRequired = "请选择支票类型!";
inline constexpr const char* kPurposeRequired = "请选择支票用途!";
inline constexpr const char* kBankRequired = "请选择开户银行!";
inline constexpr const char* kAmountRequired = "请输入数字金额!";
inline constexpr const char* kPayeeRequired = "请输入收款单位!";
inline constexpr const char* kNumberRequired = "请输入支票号码!";
inline constexpr const char* kNumberDuplicate = "支票号码重复,请重新输入!";
// Another seat changed the stored cheque since this one read it. {0}: its
// number, {1}: what was changed, e.g. "金额 2045.67 改为 2100、用途".
inline constexpr const char* kChangedElsewhere =
    "支票“{0}”已被其他操作员修改({1}),您的修改未保存!请按 F5 重新读取后再修改。";
// Printing. The eleven digit boxes of a cheque form hold "￥" and ten digits.
inline constexpr const char* kAmountTooLarge = "支票金额最多只能填写 99,999,999.99 元!";
// What a cheque stored by another program may hold and no form can carry. {0}: the value as stored.
inline constexpr const char* kAmountDecimals = "票据金额“{0}”超过两位小数,支票上无法填写!";
inline constexpr const char* kAmountNotPositive = "票据金额“{0}”不是正数,支票上无法填写!";
inline constexpr const char* kAmountUnreadable = "票据金额“{0}”不是数字金额,支票上无法填写!";
inline constexpr const char* kDateRequired = "请输入出票日期!";
inline constexpr const char* kDateInvalid = "出票日期“{0}”不是有效日期,支票上无法填写!";
// {0}: the box, {1}: its text, {2}: the character.
inline constexpr const char* kCannotPrintCharacter = "{0}“{1}”中的字符{2}不是 GBK 字符,支票上无法打印!";
inline constexpr const char* kNoTemplateBank = "该银行帐号未设置打印模板,请在“帐号设置”中选择打印模板!";
// {0}: the template bank, {1}: the file name.
inline constexpr const char* kTemplateMissing = "找不到{0}的支票模板文件“{1}”,未打印!";
inline constexpr const char* kCreateTemplate = "{0}的支票模板文件“{1}”不存在,是否按标准支票版式创建?";
inline constexpr const char* kDesignerUnavailable = "报表设计器暂不可用,无法修改打印模板!";
// Saving only what the lists hold, and only with the operator's word.
// {0}: the name typed (and {1} the account) that no list row has.
inline constexpr const char* kPurposeNotListed = "用途“{0}”不在用途列表中,请从列表中选择!";
inline constexpr const char* kAddPurposeQuestion = "用途“{0}”不在用途列表中,是否先将它增加到用途列表?";
inline constexpr const char* kBankNotListed = "付款行“{0}”帐号“{1}”不在帐号列表中,请从列表中选择或在“帐号设置”中增加!";
inline constexpr const char* kAddPayeeQuestion = "收款单位“{0}”不在收款单位列表中,是否先将它增加到收款单位列表?";
inline constexpr const char* kPayeeNotListed = "收款单位“{0}”不在收款单位列表中,请先在“收款单位”中增加!";
// {0}: the stored cheque's number.
inline constexpr const char* kUpdateQuestion = "支票“{0}”已经保存,是否用修改后的内容更新它?";
inline constexpr const char* kNothingToSave = "当前支票没有修改,无需保存!";
inline constexpr const char* kSaveNewQuestion = "新增的支票尚未保存,是否保存?";
inline constexpr const char* kSaveChangesQuestion = "当前支票已修改,是否保存修改?";
inline constexpr const char* kGiveUpNewQuestion = "新增的支票尚未保存,是否放弃?";
// The status bar once a cheque was stored. {0}: its number.
inline constexpr const char* kSavedStatus = "支票“{0}”已保存";
// {0}: what is missing, e.g. "收款单位、用途".
inline constexpr const char* kReferencesMissing = "该支票的{0}已不在列表中(已删除或未填写),不能打印!请重新选择并保存后再打印。";
inline constexpr const char* kPayeeName = "收款单位";
inline constexpr const char* kPurposeName = "用途";
inline constexpr const char* kBankName = "付款行";
// A cheque's life: its numbers from the cheque books, its lock once printed, its void.
// {0}: the cheque number.
inline constexpr const char* kVoidedNotPrinted = "支票“{0}”已作废,不能打印!";
// Another seat changed the stored cheque since this one read it: it is shown
// as stored now. {0}: its number, {1}: what changed, e.g. "金额 19,850.00 改为 77,777.00".
inline constexpr const char* kChangedBeforePrinting =
    "支票“{0}”已被其他操作员修改({1}),现已重新读取,未打印!请核对后再打印。";
inline constexpr const char* kVoidedNotChanged = "支票“{0}”已作废,不能修改!";
// The same when another seat voided it after this one read it: it is shown as stored now.
inline constexpr const char* kVoidedElsewhere = "支票“{0}”已被其他操作员作废,不能修改!您的修改未保存,现已重新读取。";
// Another seat changed the cheque after this one read it: it is shown as
// stored now, and not voided. {0}: its number, {1}: what changed.
inline constexpr const char* kChangedBeforeVoiding =
    "支票“{0}”已被其他操作员修改({1}),现已重新读取,未作废!请核对后再作废。";
// A new or reissued cheque not stored yet has no void and no history.
inline constexpr const char* kNotSavedNoVoid = "当前支票尚未保存,不能作废!";
inline constexpr const char* kNotSavedNoHistory = "当前支票尚未保存,还没有修改历史!";
// {0}: the number, {1}: the fields changed ("金额、用途").
inline constexpr const char* kPaidNotChanged = "支票“{0}”已兑付,{1}不能再修改,也不能作废!";
// {0}: the number, {1}: its state (已打印), {2}: the fields changed ("金额、用途").
inline constexpr const char* kLockedOncePrinted = "支票“{0}”{1},{2}不能再修改!";
// The same for a cheque whose deposit slip was printed. {1}: when ("2026-12-13 10:15").
inline constexpr const char* kLockedOnceSlipPrinted = "支票“{0}”的进账单已于 {1} 打印,{2}不能再修改!";
// Said after either on a line of its own.
inline constexpr const char* kReissueOffer =
    "如需更正,请将此支票作废并重开一张:原支票作废并记录原因,新支票取支票簿中下一个空白号码,"
    "出票日期为今天,其余内容与修改后相同。\n是否现在作废并重开?";
// The status bar once 作废并重开 opened the new cheque. {0}: the voided number, {1}: today ("2026-12-15").
inline constexpr const char* kReissuedStatus = "支票“{0}”已作废,重开的新支票出票日期为今天({1}),请核对后保存";
// The same when the account's books hold no blank number for it.
inline constexpr const char* kReissuedNoNumberStatus =
    "支票“{0}”已作废,重开的新支票出票日期为今天({1});该帐号的支票簿中没有空白号码,请输入支票号码后保存";
inline constexpr const char* kVoidCaption = "作废支票";
inline constexpr const char* kReissueCaption = "作废并重开";
inline constexpr const char* kVoidReasonPrompt = "支票“{0}”的作废原因(最多 100 个字):";
inline constexpr const char* kVoidQuestion = "支票“{0}”作废后不能恢复,也不能再打印。确定作废吗?";
// {0}: the voided cheque's number.
inline constexpr const char* kReissuedFrom = "重开作废支票“{0}”";
// Numbers and books. {0}: the number.
inline constexpr const char* kNumberVoided = "支票号码“{0}”已作废,不能再使用!";
// {1}: the book ("第 3 本 建设银行北京朝阳支行 转帐 50336001-50336050").
inline constexpr const char* kNumberOfAnotherBook = "支票号码“{0}”属于{1},与所选的帐号或支票类型不符!";
// {1}: 现金 or 转帐.
inline constexpr const char* kNumberInNoBook = "支票号码“{0}”不在该帐号的{1}支票簿中,是否仍然使用这个号码?";
// {1}: the next blank number.
inline constexpr const char* kNumberTakenOfferNext =
    "支票号码“{0}”已被使用(可能是其他操作员刚刚保存的支票)!是否改用支票簿中下一个空白号码“{1}”?";
// {0}: the book, {1}: how many blank forms are left.
inline constexpr const char* kFewBlanksLeft = "{0}只剩 {1} 张空白支票,请及时领用新的支票簿!";
// {0}: the account, {1}: 现金 or 转帐.
inline constexpr const char* kBooksUsedUp = "帐号“{0}”的{1}支票簿已经用完,请在“支票簿”中登记新的支票簿!";
inline constexpr const char* kNewChequeState = "未保存";
} // namespace chequetext

// The largest amount a cheque form takes; an amount from here on is refused.
inline constexpr double kAmountBeyondForm = 100000000.0;

class ChequeController : private data::DatasetListener {
public:
    // What the view shows of the controller; it re-reads the controller when told.
    class View {
    public:
        virtual ~View() = default;
        virtual void textsChanged() {}      // box texts and computed captions
        virtual void listsChanged() {}      // the item lists of cyh, czh, cyt
        virtual void enablingChanged() {}   // 增加, 保存 and the navigator
    };

    // The creation step: no data yet. The capital date shows `now()`.
    explicit ChequeController(ui::UiServices& ui, std::function<DateTime()> now = {});
    ~ChequeController() override;
    ChequeController(const ChequeController&) = delete;
    ChequeController& operator=(const ChequeController&) = delete;

    void setView(View* view) { view_ = view; }
    // The data module, once it exists; the controller follows its ZPJE query,
    // or `cheques`, a query of the same statement over the same connection
    // (not owned), so that a batch print never moves the cheque window's row.
    void attachData(data::TData& data, data::Dataset* cheques = nullptr);
    data::TData* data() const { return data_; }

    // ---- The window's steps ----
    // Showing after login: fill the lists, go to the last cheque, show its references.
    void show();
    // The navigator: move ZPJE, then show the row's references.
    enum class Move { First, Prior, Next, Last };
    void navigate(Move move);
    // "增加": a new row dated now, the unbound boxes emptied, browsing disabled.
    // Unsaved changes of the cheque shown are settled first (askToSettle).
    void newCheque();
    // "取消" or Esc while a new cheque is entered: it is given up, after the
    // operator's yes when anything was typed into it, and the cheque shown
    // before comes back. False when there was none or it stays.
    bool cancelNew();
    // "保存": datasave; true when the cheque was stored (browsing enabled again).
    // A stored cheque is updated only when it was changed and the operator
    // agrees to the update.
    bool save();
    // Validates and posts the current cheque; false after a message or an error.
    // Payee, purpose and bank account must be rows of their lists; a payee or
    // a purpose that is not is offered to be added to its list first (with
    // the reference lists set). Nothing is written into the row until every
    // check has passed.
    bool datasave();
    // True when the cheque shown differs from what is stored (for a new
    // cheque: from how "增加" started it). What the amount grid holds is
    // taken into the row first.
    bool hasUnsavedChanges();
    // Before the shown cheque is left: with unsaved changes, asks save /
    // discard / cancel. True when the cheque may be left (saved, discarded or
    // unchanged), false to stay on it.
    bool askToSettle();
    // "退出": unsaved changes are settled (askToSettle), else the quit question
    // is asked. True when the program may end.
    bool mayQuit();
    // "打印": saves the cheque when it is new; a stored cheque with unsaved
    // changes is saved first after the update question (否 prints nothing),
    // so that what is printed is what is stored. Sets the report variables,
    // chooses the template and shows it in the preview. Without a report
    // component it only saves. A voided cheque is never printed.
    void print();
    // "作废": voids the stored cheque shown, with a reason the operator gives,
    // after unsaved changes are settled. True when it was voided. A cheque
    // another seat changed since it was read is read again, the change
    // named, and not voided; a new cheque is refused, saying why.
    bool voidShown();
    // The state of the cheque shown, as the window says it: 未打印, 已打印,
    // 将逾期, 逾期, 已兑付(2026-12-18), 作废(reason); 未保存 for a new one.
    const std::string& stateText() const { return stateText_; }
    // The change history of the cheque shown (nothing for a new one).
    std::vector<data::HistoryEntry> shownHistory();
    // 作废 and 历史 act on a stored cheque: not while a new one is entered.
    bool voidEnabled() const { return !adding_; }
    bool historyEnabled() const { return !adding_; }
    // Whether the cheque shown is a stored one (not new, and there is one).
    bool storedChequeShown() const { return data_ && !adding_ && storedRowShown(); }
    // "打印修改": opens the template that "打印" would use in the designer; a
    // missing file is offered to be made from the reference cheque form first.
    // With `depositSlip`, the deposit-slip template of the account's bank.
    void printModify(bool depositSlip = false);
    // "打印进账单": the deposit slip (进账单) of the transfer cheque shown, on
    // the deposit-slip template of its account's template bank, stored first
    // as "打印" stores it. Refused, naming what is missing, for a cash cheque,
    // a payee without account or bank, a unit without name, a template that
    // cannot be read (all of these before anything is stored), and whatever
    // "打印" refuses. Recorded in the journal as a slip; no question about a
    // print before.
    void printDepositSlip();
    // "F5": settles the cheque shown (askToSettle), then reads the cheques and
    // the lists again, so that the cheques other seats stored are seen; the
    // cheque shown stays shown (the last one when it is gone).
    void refresh();
    // Shows the stored cheque with that number, as the navigator would; false
    // when there is none.
    bool showCheque(const std::string& number);
    // The same for the stored cheque of that row (a number may be held twice).
    bool showChequeRow(std::int64_t rowid);
    // After a list window (payees, purposes, banks) closed: its pending row is
    // settled (with its checks), then the lists and look-ups are read again,
    // so that a row added there is found at once. A cheque shown without
    // unsaved changes shows its references again.
    void listWindowClosed(ListController& closedWindow);
    // The payee and purpose lists a payee or purpose typed in the window is
    // added to (not owned); nullptr: there are none, and such names are refused.
    void setReferenceLists(ReferenceLists* lists) { lists_ = lists; }

    // ---- Input to the unbound boxes (typing or picking from the list) ----
    void typeTyped(const std::string& text);
    void bankTyped(const std::string& text);
    void accountTyped(const std::string& text);
    void purposeTyped(const std::string& text);
    void payeeTyped(const std::string& text);
    // The payee picker's choice (set by the program, as typing would).
    void setPayee(const std::string& text);
    void setPrintMode(int index) { printMode_ = index; }

    // ---- Printing ----
    // The report component `bbdy` (not owned); nullptr: there is none.
    void setReportRunner(ReportRunner* runner) { runner_ = runner; }
    // Where the template files are; empty: the current folder.
    void setTemplateFolder(std::filesystem::path folder) { templateFolder_ = std::move(folder); }
    const std::filesystem::path& templateFolder() const { return templateFolder_; }
    // The template bank the last look-up found; it stays when a look-up finds nothing.
    const std::string& lastBankMb() const { return lastBankMb_; }
    // The print journal the prints are recorded in (not owned); nullptr:
    // none is kept. With a journal, a cheque printed before is printed again
    // only as `reprint` says: after the operator's yes (Ask), at once (Allow),
    // or never (Refuse, with a message saying when and where it was printed).
    enum class Reprint { Ask, Allow, Refuse };
    void setJournal(ChequeJournal* journal, Reprint reprint = Reprint::Ask)
    {
        journal_ = journal;
        reprint_ = reprint;
    }
    // The report variables of a print, in the order they are set: the nine
    // the templates have always had, then the stub amount as money (cgje),
    // then those of the newer forms' boxes (dzfmm, dhh, xyear, xmonth, xday,
    // dfjxx).
    std::vector<std::pair<std::string, std::string>> reportVariables() const;

    // ---- Input to the bound boxes, as the bound controls write it ----
    // Nothing: the box was emptied. A value with more than two decimals (the
    // calculator's 10 / 3) is refused with a message and not written.
    void amountTyped(std::optional<double> value);
    void dateTyped(DateTime value);
    void chequeNumberTyped(const std::string& text);
    // The payment password (支付密码) and the stub note (附加信息), kept as
    // typed; "保存" refuses what they cannot hold (formboxes.h).
    void passwordTyped(const std::string& text);
    void noteTyped(const std::string& text);

    // ---- What the window shows ----
    const std::string& chequeType() const { return czplx_; }   // czplx
    const std::string& bank() const { return cyh_; }           // cyh
    const std::string& account() const { return czh_; }        // czh
    const std::string& purpose() const { return cyt_; }        // cyt
    const std::string& payee() const { return cdw_; }          // cdw
    int printMode() const { return printMode_; }               // cms: 0 普通, 1 特殊
    const std::string& capitalAmount() const { return cdx_; }  // cdx
    const std::string& capitalDate() const { return sj_; }     // sj
    const std::string& capitalYear() const { return year_; }   // Label11
    const std::string& capitalMonth() const { return month_; } // Label12
    const std::string& capitalDay() const { return day_; }     // Label13
    double hiddenAmount() const { return hiddenAmount_; }      // sncCurrencyEdit1.Value
    // The amount in whole fen; nothing when the stored amount has none (empty,
    // not a number, more than two decimals).
    std::optional<Fen> amountInFen() const { return amountFen_; }
    const std::vector<std::string>& bankItems() const { return bankItems_; }
    const std::vector<std::string>& accountItems() const { return accountItems_; }
    const std::vector<std::string>& purposeItems() const { return purposeItems_; }
    bool adding() const { return adding_; }
    bool newEnabled() const { return !adding_; }        // 增加
    bool navigatorEnabled() const { return !adding_; }  // DBN1
    bool cancelEnabled() const { return adding_; }      // 取消
    // The status bar's line: what the last step did ("支票“N”已保存"), until
    // another cheque is shown or started.
    const std::string& status() const { return status_; }
    // The bound boxes' contents, read from the current ZPJE row.
    double amount() const;
    std::string chequeNumber() const;
    // A column of the current ZPJE row (Null without data or row).
    Value field(const char* column) const;

private:
    // DatasetListener on ZPJE: the bound boxes changed.
    void recordChanged(data::Dataset&) override;
    void fieldChanged(data::Dataset&, int column) override;
    void datasetDestroyed(data::Dataset&) override;

    void showReferences();
    // The 行号 of the account shown; empty when it has none.
    std::string bankCode() const;
    // Why the payment password or the stub note cannot be stored or printed.
    std::optional<std::string> formBoxesRefusal() const;
    // What is shown of the cheque, to tell whether it was changed.
    struct Shown {
        std::string type, bank, account, purpose, payee;
        Value number, amount, date, password, note;
    };
    Shown currentlyShown() const;
    void rememberShown();
    bool storedRowShown() const;
    // Has the bound controls write the input they hold into the row; false
    // when the row refused it.
    bool takeTypedInput();
    // Runs the runner's preview or designer with each print of the cheque
    // shown that goes out recorded in the journal (as its slip with `slip`).
    void runRecordingPrints(bool slip, const std::function<void()>& run);
    // Before pages shown go out: the cheque is still as read and not voided,
    // or the operator is told why nothing goes out.
    bool stillTheChequeStored(const std::string& number);
    // Reads the stored cheque shown again; what another seat changed in it
    // since it was read, in the operator's words, or nothing.
    // `message` takes the number and what changed (kChangedBeforePrinting).
    std::optional<std::string> changedSinceRead(const char* message);
    void discardChanges();
    bool storeSettled();
    std::optional<Value> listedBankId() const;
    // Whether the purpose typed is a row of the purpose list; ZPYT stands on it.
    bool listedPurpose();
    bool addPurpose(const std::string& name);
    bool addPayee(const std::string& name);
    bool numberTakenByAnotherCheque(const std::string& number);
    // The cheque's fields as the history and the lock compare them.
    ChequeFieldTexts fieldTexts(const Shown& shown) const;
    // Whether the number typed for a new or renumbered cheque may be used:
    // not voided, not of another account's or type's book, and in none of
    // the account's books only after the operator's yes.
    bool numberMayBeUsed(const std::string& number, int bankId, int chequeType);
    // A number taken meanwhile: the next blank number of the account's books
    // is offered; true when the operator took it (it is in the number box).
    bool offerNextNumber(const std::string& taken, int bankId, int chequeType);
    // The next blank number of the chosen account's books of the chosen type
    // into the number box of a new cheque, unless the operator typed one.
    void proposeNumber();
    std::optional<int> chosenBankId() const;
    int chosenChequeType() const { return czplx_ == chequetext::kCash ? data::kCashCheque : data::kTransferCheque; }
    // The locked fields of a cheque printed, or whose deposit slip was,
    // changed: refused, 作废并重开 offered.
    bool refuseLockedChange(const std::string& number, const data::ChequeStatus& status,
                            const std::vector<std::string>& fields);
    // Whether the stored cheque's state, read now, lets the changes shown be
    // stored: a voided one is refused and read again, a paid or printed one
    // whose locked fields changed refused (with 作废并重开 offered for the latter).
    bool storedStateAllowsChanges(const std::string& storedNumber);
    bool refuseVoidedChange(const std::string& number);
    std::optional<std::string> askVoidReason(const char* caption, const std::string& number);
    void reissue(const std::string& number, const std::string& reason);
    void readShownState();
    std::string operatorName() const;
    std::vector<std::string> missingReferences();
    void readListsAgain();
    // Reads ZPJE again and stands on the stored row `rowid` (the last row when it is gone).
    void readChequesAgain(std::int64_t rowid);
    void amountChanged();
    void dateChanged();
    void linkBankToAccount();   // serves the bank box and the purpose box
    void setAdding(bool adding);
    bool refuse(const std::string& message);
    void lookUpTemplateBank();
    bool printable();
    bool mayPrintAgain();
    bool storedForPrinting();
    bool runTemplate(TemplateFamily family, const std::vector<std::pair<std::string, std::string>>& variables);
    // Finds and loads the template runTemplate would; false after saying why it cannot.
    bool loadTemplate(TemplateFamily family);
    // Sets the variables and shows the template loaded in the preview.
    bool showLoaded(bool slip, const std::vector<std::pair<std::string, std::string>>& variables);
    // The message for a template file the report component could not read
    // (`notDone`: 未打印 or 不能修改); false, as refuse() returns.
    bool refuseUnreadableTemplate(const std::string& file, bool slip, const char* notDone);
    // The deposit slip's variables; nothing, with `refusal` said, when it cannot print.
    // The payee is the stored cheque's, or with `payeeShown` the one the box names.
    std::optional<std::vector<std::pair<std::string, std::string>>> depositSlipVariables(std::string& refusal,
                                                                                         bool payeeShown = false);
    void recordPrint(PrintOut printed);
    std::string templatePath(const std::string& fileName) const;
    void editChequeRow();
    template <typename F> bool guarded(F&& step);
    void notifyTexts();

    ui::UiServices& ui_;
    std::function<DateTime()> now_;
    View* view_ = nullptr;
    data::TData* data_ = nullptr;
    data::Dataset* cheques_ = nullptr;   // ZPJE, or the query attachData was given

    std::string czplx_ = chequetext::kTransfer;
    std::string cyh_, czh_, cyt_, cdw_;
    int printMode_ = 0;
    std::string cdx_, sj_, year_, month_, day_;
    double hiddenAmount_ = 0;
    std::optional<Fen> amountFen_;
    std::vector<std::string> bankItems_, accountItems_, purposeItems_;
    bool adding_ = false;
    ReportRunner* runner_ = nullptr;
    std::filesystem::path templateFolder_;
    std::string lastBankMb_;
    ReferenceLists* lists_ = nullptr;
    ChequeJournal* journal_ = nullptr;
    Reprint reprint_ = Reprint::Ask;
    std::optional<Shown> shown_;   // as last shown, saved or started
    std::string status_;
    std::string stateText_;
    std::optional<data::ChequeState> shownState_;   // the stored state read with stateText_
    std::optional<std::string> proposedNumber_;   // the number the window put into the box
    std::set<std::string> booksNoticed_;          // books already said to be near their end
    std::optional<std::string> reissueOf_;        // the voided cheque a new one replaces
};

} // namespace pemvora::app
