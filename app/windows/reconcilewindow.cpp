// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/windows/reconcilewindow.h"

#include "app/data/databaseerror.h"
#include "app/data/databaseerrortext.h"
#include "app/windows/windowparts.h"
#include "platform/ui/uiservices.h"

#include <fmt/format.h>

#include <QBrush>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

#include <filesystem>
#include <map>

namespace pemvora::app {

namespace {

constexpr const char* kCaption = "提示";
// Item 0 of every column box; mapping() and accept() read index 0 as "no column".
constexpr const char* kNoColumn = "（无）";
constexpr const char* kNoFile = "请先选择对账单文件!";
constexpr const char* kNoAccount = "请先选择帐号!";
constexpr const char* kNotRead = "对账单还没有读出,请先指定各列!";
constexpr const char* kNothingToStore = "对账单的各行都已导入,没有要登记的内容!";
// {0}: the file.
constexpr const char* kNoHeader = "对账单“{0}”中找不到日期列和借方列,是否指定各列?";
constexpr const char* kNoLines = "对账单“{0}”中只有标题,没有对账行!";
constexpr const char* kStillNoHeader = "按指定的列仍读不出对账单“{0}”,请检查所指定的列!";
// {0}: lines stored, {1}: cheques paid, {2}: kMappingStored or nothing.
constexpr const char* kStored = "已导入对账单 {0} 行,{1} 张支票已兑付{2}!";
// Appended as {2} of kStored only when apply() reports the mapping stored, otherwise an empty
// string goes in.
constexpr const char* kMappingStored = ",各列的指定已为该帐号保存";
// Shown for ReconcileErrorKind::Changed; applyFindings then re-examines anyway, which is the
// re-read this message announces.
constexpr const char* kChanged = "其他操作员刚导入了对账单或修改了该帐号的支票,什么也没有保存。已重新读取,请再核对!";
constexpr const char* kNeedDateAndDebit = "请指定日期列和借方列!";
// {0}: the header.
constexpr const char* kHeaderTwice = "“{0}”一列不能指定给两项!";
// {0}: the account.
constexpr const char* kAccountGone = "帐号“{0}”已不存在,请重新选择帐号!";
constexpr const char* kMappingUnreadable = "帐号“{0}”保存的各列指定无法读取,请重新指定各列!";
// {0}: what went wrong.
constexpr const char* kCannotRead = "无法读取数据库:{0}!";

// Values are linesTable column indices, and LineColumns is their count, which also sizes
// kLineTitles, so a new column needs its title at the same position.
enum LineColumn { Tick, Row, Date, Reference, Debit, Credit, Counterparty, Finding, Cheque, Detail, LineColumns };
constexpr const char* kLineTitles[LineColumns] = {"确认", "行", "日期", "凭证号", "借方金额", "贷方金额",
                                                  "对方户名", "结果", "支票号码", "说明"};
// The constructor passes 5 as the column count, and showOutstanding writes columns 0 to 4 in this
// order.
constexpr const char* kOutstandingTitles[] = {"支票号码", "出票日期", "金额", "收款单位", "状态"};

// Both overloads yield UTF-8 text, so the Chinese literals and strings read from files display the
// same way.
QString qs(const std::string& text) { return QString::fromStdString(text); }
QString qs(const char* text) { return QString::fromUtf8(text); }

// What the reader found wrong with a file, as the operator is told it.
const char* fileProblem(std::optional<sheets::SheetErrorKind> kind)
{
    // Empty when the exception was not a ReconcileError or carried no sheet error.
    if (!kind) return "无法读取";
    switch (*kind) {
    case sheets::SheetErrorKind::CannotOpen: return "无法打开";
    case sheets::SheetErrorKind::Empty: return "是空文件";
    case sheets::SheetErrorKind::TooLarge: return "太大,超出了能读取的范围";
    case sheets::SheetErrorKind::Damaged: return "已损坏或不完整";
    case sheets::SheetErrorKind::PasswordProtected: return "有密码保护,请先在表格程序中去掉密码";
    case sheets::SheetErrorKind::NotASpreadsheet: return "不是对账单文件(CSV、XLSX 或 XLS)";
    // Each phrase follows the quoted file name in "文件“{}”{}!" directly, so it must read on from
    // the name.
    case sheets::SheetErrorKind::NoSuchSheet: return "中没有所选的工作表";
    }
    return "无法读取";
}

// A reconciliation that cannot go on for another reason than its file, in
// the operator's words: the account gone, its stored mapping unreadable.
std::string reconcileProblem(const ReconcileError& e, const BankAccount& account)
{
    // File and NoHeader are handled by examine() before it gets here; if one still arrives, it
    // gets the generic kCannotRead with the exception's own text.
    switch (e.kind()) {
    case ReconcileErrorKind::NoAccount: return fmt::format(kAccountGone, account.shown());
    case ReconcileErrorKind::Mapping: return fmt::format(kMappingUnreadable, account.shown());
    case ReconcileErrorKind::Changed: return kChanged;
    case ReconcileErrorKind::File:
    case ReconcileErrorKind::NoHeader: break;
    }
    return fmt::format(kCannotRead, e.what());
}

// Outcomes the operator must look at are red, those that pay green, offers blue.
QBrush findingColour(MatchOutcome outcome)
{
    switch (outcome) {
    case MatchOutcome::Matched: return QBrush(QColor(0, 128, 0));
    case MatchOutcome::Offered: return QBrush(QColor(0, 0, 192));
    case MatchOutcome::PaidTwice:
    case MatchOutcome::PaidOnAnotherDay:
    case MatchOutcome::Voided:
    case MatchOutcome::NotPrinted:
    case MatchOutcome::Unreadable:
    case MatchOutcome::WrongDate:
    case MatchOutcome::NumberHeldTwice:
    case MatchOutcome::Ambiguous: return QBrush(QColor(192, 0, 0));
    // Any other outcome keeps the table's default text colour.
    default: return QBrush();
    }
}

// Builds a read-only table that selects one whole row at a time; titles must hold at least columns
// entries.
QTableWidget* table(QWidget* parent, const char* name, const char* const* titles, int columns)
{
    auto* t = new QTableWidget(parent);
    t->setObjectName(name);
    t->setColumnCount(columns);
    QStringList headers;
    for (int c = 0; c < columns; ++c) headers << qs(titles[c]);
    t->setHorizontalHeaderLabels(headers);
    t->verticalHeader()->setVisible(false);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setWordWrap(false);
    t->horizontalHeader()->setStretchLastSection(true);
    // Tab goes on to the next control; the arrows move within the table, Space ticks.
    t->setTabKeyNavigation(false);
    return t;
}

} // namespace

// ---- ColumnMappingDialog ----

ColumnMappingDialog::ColumnMappingDialog(const std::vector<std::string>& headers, const StatementMapping& current,
                                         QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName("ColumnMapping");
    setWindowTitle(qs("指定对账单的列"));
    auto* form = new QFormLayout;
    // One box per statement field, with boxes indexed by the field's number, which mapping() and
    // accept() rely on.
    for (std::size_t f = 0; f < kStatementFieldCount; ++f) {
        QComboBox* box = boxes[f] = new QComboBox(this);
        box->setObjectName(QString("field%1").arg(f));
        box->addItem(qs(kNoColumn));
        for (const std::string& h : headers) box->addItem(qs(h));
        // Preselects the header the current mapping gives this field; a header missing from the
        // list leaves the box at "（无）".
        for (const auto& [header, field] : current.headers)
            if (std::size_t(field) == f) {
                const int at = box->findText(qs(header));
                if (at >= 0) box->setCurrentIndex(at);
            }
        form->addRow(qs(fmt::format("{}:", fieldCaption(StatementField(f)))), box);
    }
    auto* hint = new QLabel(qs("对账单中各项所在的列(日期和借方必须指定):"), this);
    okButton = new QPushButton(qs("确定"), this);
    okButton->setObjectName("okButton");
    okButton->setDefault(true);
    cancelButton = new QPushButton(qs("取消"), this);
    cancelButton->setObjectName("cancelButton");
    cancelButton->setAutoDefault(false);
    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(hint);
    layout->addLayout(form);
    layout->addLayout(buttons);
}

// Keys by header text; accept() refuses a header chosen twice, otherwise a later field would
// overwrite an earlier one under the same key.
StatementMapping ColumnMappingDialog::mapping() const
{
    StatementMapping m;
    for (std::size_t f = 0; f < kStatementFieldCount; ++f)
        if (boxes[f]->currentIndex() > 0) m.headers[boxes[f]->currentText().toStdString()] = StatementField(f);
    return m;
}

void ColumnMappingDialog::accept()
{
    // Counts uses per header text and stops at the second use; for example "金额" chosen for both
    // debit and credit names "金额" in the message.
    std::map<std::string, int> uses;
    for (const QComboBox* box : boxes)
        if (box->currentIndex() > 0 && ++uses[box->currentText().toStdString()] == 2) {
            ui::services().message(fmt::format(kHeaderTwice, box->currentText().toStdString()), kCaption,
                                   ui::Icon::Information);
            return;
        }
    // Checked after duplicates, so a header chosen twice is reported before a missing date or
    // debit column.
    if (boxes[std::size_t(StatementField::Date)]->currentIndex() <= 0
        || boxes[std::size_t(StatementField::Debit)]->currentIndex() <= 0) {
        ui::services().message(kNeedDateAndDebit, kCaption, ui::Icon::Information);
        return;
    }
    QDialog::accept();
}

// ---- ReconcileWindow ----

ReconcileWindow::ReconcileWindow(data::Connection& db, std::function<std::string()> operatorName, QWidget* parent,
                                 std::function<DateTime()> now)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      db_(db), reconciler_(db, std::move(operatorName), std::move(now))
{
    setObjectName("Reconcile");
    setWindowTitle(qs("银行对账"));

    accountBox = new AccountBox(db_, this);
    fileBox = new QLineEdit(this);
    fileBox->setObjectName("fileBox");
    fileBox->setMinimumWidth(320);
    fileBox->setPlaceholderText(qs("网上银行导出的对账单 (CSV、XLSX、XLS)"));
    browseButton = plainButton(this, "浏览(&B)...", "browseButton");
    sheetBox = new QComboBox(this);
    sheetBox->setObjectName("sheetBox");
    sheetBox->setMinimumWidth(120);
    readButton = plainButton(this, "读取(&R)", "readButton");
    mapButton = plainButton(this, "指定列(&M)...", "mapButton");

    auto* top = new QGridLayout;
    top->addWidget(buddyLabel(this, "帐号(&A):", accountBox), 0, 0);
    top->addWidget(accountBox, 0, 1);
    top->addWidget(buddyLabel(this, "工作表(&S):", sheetBox), 0, 2);
    top->addWidget(sheetBox, 0, 3);
    top->addWidget(buddyLabel(this, "对账单(&F):", fileBox), 1, 0);
    top->addWidget(fileBox, 1, 1);
    auto* fileButtons = new QHBoxLayout;
    fileButtons->addWidget(browseButton);
    fileButtons->addWidget(readButton);
    fileButtons->addWidget(mapButton);
    fileButtons->addStretch();
    top->addLayout(fileButtons, 1, 2, 1, 2);
    top->setColumnStretch(1, 1);

    linesTable = table(this, "linesTable", kLineTitles, LineColumns);
    linesTable->setMinimumSize(900, 240);
    outstandingTable = table(this, "outstandingTable", kOutstandingTitles, 5);
    outstandingTable->setMinimumHeight(140);
    summary = new QLabel(this);
    summary->setObjectName("summary");
    summary->setWordWrap(true);

    okButton = plainButton(this, "确定", "okButton");
    closeButton = plainButton(this, "退出", "closeButton");
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(summary, 1);
    buttons->addWidget(okButton);
    buttons->addWidget(closeButton);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(new QLabel(qs("对账单各行:"), this));
    layout->addWidget(linesTable, 3);
    layout->addWidget(new QLabel(qs("未兑付的支票(逾期的在前):"), this));
    layout->addWidget(outstandingTable, 2);
    layout->addLayout(buttons);

    connect(browseButton, &QPushButton::clicked, this, [this] { browse(); });
    connect(readButton, &QPushButton::clicked, this, [this] { readFile(); });
    connect(fileBox, &QLineEdit::returnPressed, this, [this] { readFile(); });
    connect(mapButton, &QPushButton::clicked, this, [this] { mapColumns(); });
    // A new account re-examines the file already read, with the automatic mapping; nothing happens
    // before a file is read.
    connect(accountBox, &QComboBox::currentIndexChanged, this, [this] {
        if (file_) examine();
    });
    // activated fires only on the operator's pick, so the index changes that readFile and examine
    // make never re-examine.
    connect(sheetBox, &QComboBox::activated, this, [this] {
        if (file_) examine();
    });
    // Every setItem in showFindings emits itemChanged; filling_ skips those, and only a tick
    // changes which cheques are outstanding.
    connect(linesTable, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (filling_ || item->column() != Tick) return;
        showOutstanding();
    });
    connect(okButton, &QPushButton::clicked, this, [this] { applyFindings(); });
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
    setTabOrder(accountBox, fileBox);
    setTabOrder(fileBox, browseButton);
    setTabOrder(browseButton, readButton);
    setTabOrder(readButton, mapButton);
    setTabOrder(mapButton, sheetBox);
    setTabOrder(sheetBox, linesTable);
    setTabOrder(linesTable, outstandingTable);
    setTabOrder(outstandingTable, okButton);
    setTabOrder(okButton, closeButton);
    resize(1000, 620);
    // Starts empty, with the prompt to choose an account and a file.
    clearFindings();
}

// Row i holds line i, as showFindings fills them; only Offered lines get a checkable tick, so only
// they can be returned.
std::vector<std::size_t> ReconcileWindow::ticked() const
{
    std::vector<std::size_t> lines;
    if (!findings_) return lines;
    for (int row = 0; row < linesTable->rowCount(); ++row) {
        const QTableWidgetItem* tick = linesTable->item(row, Tick);
        if (tick && (tick->flags() & Qt::ItemIsUserCheckable) && tick->checkState() == Qt::Checked)
            lines.push_back(std::size_t(row));
    }
    return lines;
}

void ReconcileWindow::browse()
{
    std::string folder = fileBox->text().toStdString();
    // Opens the chooser in the current file's folder; an empty box gives an empty folder.
    if (!folder.empty()) folder = std::filesystem::path(folder).parent_path().string();
    const std::optional<std::string> chosen = ui::services().openFileName(
        "选择对账单", folder, {"对账单 (*.csv *.xlsx *.xls *.CSV *.XLSX *.XLS)", "所有文件 (*)"});
    if (!chosen) return;
    fileBox->setText(qs(*chosen));
    // A chosen file is read at once, without pressing 读取.
    readFile();
}

void ReconcileWindow::readFile()
{
    const std::string path = fileBox->text().trimmed().toStdString();
    // The old file and findings are dropped before anything is checked, so an empty path or a
    // failed read leaves an empty window.
    file_.reset();
    clearFindings();
    {
        const QSignalBlocker block(sheetBox);
        // The blocker keeps the sheet box silent while its items are replaced.
        sheetBox->clear();
    }
    if (path.empty()) {
        ui::services().message(kNoFile, kCaption, ui::Icon::Information);
        return;
    }
    try {
        file_ = readStatementFile(path);
    } catch (const std::exception& e) {
        // Only a ReconcileError carries a sheet error; any other exception is reported as "无法读取".
        const auto* problem = dynamic_cast<const ReconcileError*>(&e);
        ui::services().message(fmt::format("文件“{}”{}!", path, fileProblem(problem ? problem->sheetError() : std::nullopt)),
                               kCaption, ui::Icon::Warning);
        return;
    }
    {
        const QSignalBlocker block(sheetBox);
        for (const sheets::Sheet& s : file_->workbook.sheets) sheetBox->addItem(qs(s.name));
        sheetBox->setCurrentIndex(-1);   // the first sheet that names the columns, until one is chosen
    }
    examine();
}

void ReconcileWindow::examine(const std::optional<StatementMapping>& mapping)
{
    // Cleared first, so any failure below leaves no findings from an earlier read.
    clearFindings();
    if (!file_) return;
    const BankAccount* account = accountBox->chosen();
    if (!account) {
        ui::services().message(kNoAccount, kCaption, ui::Icon::Information);
        return;
    }
    ReconcileOptions options;
    // With no sheet selected, the sheet is left to the reconciler, and the one it used is shown
    // afterwards.
    if (sheetBox->currentIndex() >= 0) options.sheet = sheetBox->currentText().toStdString();
    options.mapping = mapping;
    try {
        findings_ = reconciler_.examine(*account, *file_, options);
    } catch (const ReconcileError& e) {
        if (e.kind() == ReconcileErrorKind::NoHeader) {
            // With a mapping given and still no header, this warns instead of offering the column
            // dialog again; without one, a yes opens mapColumns, which calls back here with the
            // mapping, so each answer makes at most one more attempt.
            if (mapping) {
                ui::services().message(fmt::format(kStillNoHeader, file_->path), kCaption, ui::Icon::Warning);
                return;
            }
            if (ui::services().question(fmt::format(kNoHeader, file_->path), kCaption) == ui::Answer::Yes) mapColumns();
            return;
        }
        if (e.kind() == ReconcileErrorKind::File) {
            ui::services().message(e.sheetError() == sheets::SheetErrorKind::Empty
                                       ? fmt::format(kEmptySheetFile, file_->path)
                                       : fmt::format("文件“{}”{}!", file_->path, fileProblem(e.sheetError())),
                                   kCaption,
                                   ui::Icon::Warning);
            return;
        }
        ui::services().message(reconcileProblem(e, *account), kCaption, ui::Icon::Warning);
        return;
    } catch (const std::exception& e) {
        ui::services().error(data::operatorText(e));
        return;
    }
    {
        const QSignalBlocker block(sheetBox);
        // Selects the sheet actually read, with signals blocked so this does not trigger another
        // examine.
        sheetBox->setCurrentIndex(sheetBox->findText(qs(findings_->sheet)));
    }
    showFindings();
    // A statement of its header alone: said plainly, and 确定 stores nothing.
    if (findings_->statement.lines.empty())
        ui::services().message(fmt::format(kNoLines, file_->path), kCaption, ui::Icon::Information);
}

void ReconcileWindow::mapColumns()
{
    if (!file_) {
        ui::services().message(kNoFile, kCaption, ui::Icon::Information);
        return;
    }
    // The header row as read, or the row most likely to be it.
    if (file_->workbook.sheets.empty()) return;
    // The findings' sheet, or else the box's text; when no sheet has that name, for example when
    // nothing is selected, the first sheet is used.
    const std::string chosen = findings_ ? findings_->sheet : sheetBox->currentText().toStdString();
    const sheets::Sheet* sheet = &file_->workbook.sheets.front();
    for (const sheets::Sheet& s : file_->workbook.sheets)
        if (s.name == chosen) sheet = &s;
    StatementMapping current;
    std::vector<std::string> headers;
    if (findings_) {
        // Starts from the columns actually found, so the dialog opens on the mapping in use.
        for (std::size_t f = 0; f < kStatementFieldCount; ++f)
            if (const auto& c = findings_->statement.column(StatementField(f))) current.headers[c->header] = StatementField(f);
        // headerRow is taken as 1-based; a value of 0 wraps, fails the bound check below, and
        // leaves the header list empty.
        const std::size_t header = findings_->statement.headerRow - 1;
        if (header < sheet->rows.size())
            for (const sheets::Cell& c : sheet->rows[header])
                if (c.kind == sheets::CellKind::Text && !c.text.empty()) headers.push_back(c.text);
    } else {
        // With nothing read yet, offers the likely header row and the mapping stored for the
        // account, if one can be read.
        headers = headerCandidates(*sheet);
        try {
            if (const BankAccount* account = accountBox->chosen())
                current = reconciler_.storedMapping(*account).value_or(current);
        } catch (const std::exception&) {
            // A stored mapping that cannot be read is replaced by this one.
        }
    }
    ColumnMappingDialog dialog(headers, current, this);
    if (dialog.exec() != QDialog::Accepted) return;
    // An explicit mapping; if it still finds no header, examine warns with kStillNoHeader.
    examine(dialog.mapping());
}

void ReconcileWindow::applyFindings()
{
    if (!findings_) {
        // kNotRead when a file was read but examining it failed or was refused.
        ui::services().message(file_ ? kNotRead : kNoFile, kCaption, ui::Icon::Information);
        return;
    }
    if (findings_->statement.lines.empty()) {
        ui::services().message(fmt::format(kNoLines, file_->path), kCaption, ui::Icon::Information);
        return;
    }
    const std::vector<std::size_t> confirmed = ticked();
    bool pays = false;
    // Whether any line would pay a cheque with the ticks as they stand now.
    for (std::size_t i = 0; i < findings_->result.lines.size(); ++i) pays = pays || findings_->pays(i, confirmed);
    // With no new line, no payment and no new mapping, there is nothing to store, so apply() is
    // not called.
    if (findings_->newLineCount() == 0 && !pays && !findings_->mappingIsNew) {
        ui::services().message(kNothingToStore, kCaption, ui::Icon::Information);
        return;
    }
    try {
        const AppliedReconciliation applied = reconciler_.apply(*findings_, confirmed);
        const std::string told = fmt::format(kStored, applied.linesStored, applied.paid.size(),
                                             applied.mappingStored ? kMappingStored : "");
        ui::services().message(told, kCaption, ui::Icon::Information);
    } catch (const ReconcileError& e) {
        ui::services().message(reconcileProblem(e, findings_->account), kCaption, ui::Icon::Warning);
    } catch (const std::exception& e) {
        ui::services().error(data::operatorText(e));
    }
    // What is stored now: every line imported, the cheques paid.
    const std::optional<StatementMapping> mapping =
        findings_ && findings_->mappingIsNew ? std::optional(findings_->mapping) : std::nullopt;
    // Runs after success and after failure alike; a new mapping is passed on so the re-read uses
    // the same columns as before.
    examine(mapping);
}

void ReconcileWindow::clearFindings()
{
    findings_.reset();
    // Blocks itemChanged while the rows are removed.
    const QSignalBlocker block(linesTable);
    linesTable->setRowCount(0);
    outstandingTable->setRowCount(0);
    summary->setText(qs("请选择帐号和对账单文件。"));
}

void ReconcileWindow::showFindings()
{
    const Reconciliation& r = *findings_;
    // Suppresses the per-cell itemChanged handling so that showOutstanding runs once, at the end.
    filling_ = true;
    linesTable->setRowCount(int(r.statement.lines.size()));
    for (std::size_t i = 0; i < r.statement.lines.size(); ++i) {
        const StatementLine& line = r.statement.lines[i];
        const LineMatch& m = r.result.lines[i];
        const int row = int(i);
        auto* tick = readOnlyCell("");
        // Only offered matches wait for the operator's confirmation; every other tick cell stays
        // blank and read-only.
        if (m.outcome == MatchOutcome::Offered) {
            tick->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
            tick->setCheckState(Qt::Unchecked);
        }
        linesTable->setItem(row, Tick, tick);
        linesTable->setItem(row, Row, readOnlyCell(std::to_string(line.row), true));
        linesTable->setItem(row, Date, readOnlyCell(line.date ? isoDate(*line.date) : std::string()));
        linesTable->setItem(row, Reference, readOnlyCell(line.reference));
        linesTable->setItem(row, Debit, readOnlyCell(line.debit ? line.debit->moneyText() : std::string(), true));
        linesTable->setItem(row, Credit, readOnlyCell(line.credit ? line.credit->moneyText() : std::string(), true));
        linesTable->setItem(row, Counterparty, readOnlyCell(line.counterparty));
        auto* finding = readOnlyCell(outcomeCaption(m.outcome));
        finding->setForeground(findingColour(m.outcome));
        linesTable->setItem(row, Finding, finding);
        // The matched cheque's number, or else the number recorded when this line was stored
        // earlier.
        std::string number = m.cheque ? r.cheques[*m.cheque].number : std::string();
        if (number.empty() && r.stored[i]) number = r.stored[i]->chequeNumber;
        linesTable->setItem(row, Cheque, readOnlyCell(number));
        linesTable->setItem(row, Detail, readOnlyCell(findingText(r, i)));
    }
    linesTable->resizeColumnsToContents();
    // The arrows start from the first line's tick box.
    if (linesTable->rowCount() > 0) linesTable->setCurrentCell(0, Tick, QItemSelectionModel::NoUpdate);
    filling_ = false;

    // The line summary is kept as a property so showOutstanding can rebuild the full text after
    // each tick without recomputing it.
    summary->setProperty("lines", qs(linesSummary(r)));
    showOutstanding();
}

void ReconcileWindow::showOutstanding()
{
    if (!findings_) return;
    const Reconciliation& r = *findings_;
    // Depends on today and on the ticks, so ticking an offered line can take its cheque off this
    // list.
    const std::vector<OutstandingCheque> outstanding = r.outstanding(reconciler_.today(), ticked());
    outstandingTable->setRowCount(int(outstanding.size()));
    int expired = 0;
    for (int row = 0; row < int(outstanding.size()); ++row) {
        const OutstandingCheque& o = outstanding[std::size_t(row)];
        const ChequeRecord& c = r.cheques[o.cheque];
        const char* state = o.presentation == Presentation::Expired       ? "逾期"
                            : o.presentation == Presentation::ExpiresSoon ? "将逾期"
                                                                          : "";
        // Only expired cheques are counted; cheques that expire soon are coloured red but not
        // counted.
        expired += o.presentation == Presentation::Expired ? 1 : 0;
        outstandingTable->setItem(row, 0, readOnlyCell(c.number));
        outstandingTable->setItem(row, 1, readOnlyCell(isoDate(c.issued)));
        outstandingTable->setItem(row, 2, readOnlyCell(c.amount.moneyText(), true));
        outstandingTable->setItem(row, 3, readOnlyCell(c.payee));
        auto* s = readOnlyCell(state);
        if (o.presentation != Presentation::Current) s->setForeground(QBrush(QColor(192, 0, 0)));
        outstandingTable->setItem(row, 4, s);
    }
    outstandingTable->resizeColumnsToContents();
    // The line summary followed by the counts, for example "未兑付支票 3 张,逾期 1 张;已勾选待确认 2 行。".
    summary->setText(summary->property("lines").toString()
                     + qs(fmt::format("未兑付支票 {} 张,逾期 {} 张;已勾选待确认 {} 行。", outstanding.size(), expired,
                                      ticked().size())));
}

} // namespace pemvora::app
