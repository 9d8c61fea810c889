// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/windows/paymentimportwindow.h"

#include "app/data/chequebook.h"
#include "app/data/databaseerrortext.h"
#include "app/data/listnames.h"
#include "app/statement/statement.h"
#include "app/windows/windowparts.h"
#include "platform/sheets/sheet_reader.h"
#include "platform/ui/uiservices.h"

#include <fmt/format.h>

#include <QBrush>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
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
#include <set>

namespace pemvora::app {

namespace {

// Every message and question this window shows carries this caption.
constexpr const char* kCaption = "提示";
constexpr const char* kNoFile = "请先选择付款清单文件!";
constexpr const char* kNoAccount = "请先选择付款帐号!";
constexpr const char* kNotRead = "请先读取付款清单!";
constexpr const char* kNothingReady = "清单中没有可保存的行!";
constexpr const char* kNoRowChosen = "请先在表格中选择一行!";
// {0}: the file.
constexpr const char* kUnreadable = "文件“{0}”无法读取(已损坏、有密码保护或不是 CSV、XLSX、XLS 表格)!";
// {0}: the file, {1}: the sheet of a workbook (a CSV file has none).
constexpr const char* kNoHeader = "清单“{0}”的工作表“{1}”中找不到收款单位列和金额列!";
// The file goes in {0} and the sheet name in {1}. `readFile` formats these with `path` and
// `sheet.name`, and uses the Csv variants, which have no {1}, when the workbook was read as CSV.
constexpr const char* kNoRows = "清单“{0}”的工作表“{1}”中没有付款行!";
constexpr const char* kCsvNoHeader = "清单“{0}”中找不到收款单位列和金额列!";
constexpr const char* kCsvNoRows = "清单“{0}”中没有付款行!";
// {0}: the payee.
constexpr const char* kAddPayee = "收款单位“{0}”不在收款单位列表中,是否在保存支票时将它增加到收款单位列表?";
// These messages answer a row button pressed for a row that lacks the fault the button settles.
// `selectedRowChanged` enables the same buttons on the same tests.
constexpr const char* kNoPayeeQuestion = "这一行的收款单位已在列表中或无法增加!";
constexpr const char* kRowNotStored = "这一行不保存,不必增加它的收款单位!";
constexpr const char* kNoPurposeQuestion = "这一行的用途已在用途列表中!";
constexpr const char* kNoDuplicate = "这一行没有收款单位和金额都相同的行!";
// {0}: the rows, {1}: the payee, {2}: the amount.
constexpr const char* kKeepBoth = "第 {0} 行都付给“{1}”{2} 元,是否每行各开一张支票?";
// {0}: rows not stored, {1}: rows ready.
constexpr const char* kOnlyReady = "还有 {0} 行待确认或不保存,这些行不会保存。是否只保存可保存的 {1} 行?";
// {0}: cheques stored, {1}: their numbers.
constexpr const char* kStored = "已保存 {0} 张支票,支票号码 {1}!";
// {0} is a count of rows or cheques. In kExported, {1} is the path the file was written to.
constexpr const char* kExportQuestion = "有 {0} 行未保存,是否将这些行(连同原因)导出为 CSV 文件?";
constexpr const char* kPrintQuestion = "是否现在批量打印这 {0} 张支票?";
constexpr const char* kExported = "已将 {0} 行导出到“{1}”!";
constexpr const char* kNothingToExport = "没有未保存的行!";
// Shown when `store` reports that the data changed under it. Nothing was saved, and the list is
// reviewed again at once against the current data, with the operator's choices kept.
constexpr const char* kChanged =
    "其他操作员刚保存了支票,或修改了支票簿、收款单位、用途,什么也没有保存。已重新核对,请再确认!";

// This is the column order of `rowsTable`. `Columns` is the count, sizing both kTitles and
// `setColumnCount`. A new column goes before `Columns`, with its title at the same position in
// kTitles.
enum Column { Row, VerdictColumn, Number, Payee, Amount, Purpose, Day, Note, Reasons, Columns };
constexpr const char* kTitles[Columns] = {"行", "结果", "支票号码", "收款单位", "金额", "用途", "日期", "附加信息", "说明"};

// A std::string is converted from UTF-8 by `fromStdString`, and the Chinese literals by
// `fromUtf8`.
QString qs(const std::string& text) { return QString::fromStdString(text); }
QString qs(const char* text) { return QString::fromUtf8(text); }

// A cell of the list as one line of the table: a line break in a quoted CSV
// cell would split the table's row. The list itself keeps what was written.
QTableWidgetItem* listCell(const std::string& text, bool number = false)
{
    return readOnlyCell(data::withControlCharactersShown(text), number);
}

// Ready shows green, Question blue and Refused red. A value outside the three gets the default
// brush.
QBrush verdictColour(Verdict verdict)
{
    switch (verdict) {
    case Verdict::Ready: return QBrush(QColor(0, 128, 0));
    case Verdict::Question: return QBrush(QColor(0, 0, 192));
    case Verdict::Refused: return QBrush(QColor(192, 0, 0));
    }
    return QBrush();
}

// "50336001-50336010" for numbers that follow each other, else "A、B、C 等".
std::string numbersText(const std::vector<std::string>& numbers)
{
    // Each number must have the first one's length, compare greater as text, and be exactly one
    // more as an integer. For example, "50336009" then "50336010": both have 8 digits, the second
    // is greater, and 50336010 = 50336009 + 1.
    bool consecutive = true;
    for (std::size_t i = 1; i < numbers.size() && consecutive; ++i)
        consecutive = numbers[i].size() == numbers[0].size() && numbers[i] > numbers[i - 1]
                      && std::stoll(numbers[i]) == std::stoll(numbers[i - 1]) + 1;
    // A single number fails the size test and is listed alone. An empty vector gives an empty
    // string.
    if (numbers.size() > 1 && consecutive) return numbers.front() + "-" + numbers.back();
    std::string text;
    // At most five numbers are joined with "、". For example, seven scattered numbers show the
    // first five followed by " 等".
    for (std::size_t i = 0; i < numbers.size() && i < 5; ++i) text += (i ? "、" : "") + numbers[i];
    return numbers.size() > 5 ? text + " 等" : text;
}

} // namespace

// `importer_` gets the data, the operator-name source and the clock. Its `today()` seeds the date
// box, so the clock passed in also fixes the default issue date.
PaymentImportWindow::PaymentImportWindow(data::TData& data, std::function<std::string()> operatorName,
                                         QWidget* parent, std::function<DateTime()> now)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      data_(data), importer_(data, std::move(operatorName), std::move(now))
{
    setObjectName("PaymentImport");
    setWindowTitle(qs("导入付款清单"));

    // `reviewAgain` calls `chosen()` on this box and stops with kNoAccount when it returns null.
    accountBox = new AccountBox(data_.ADO1, this);
    typeBox = new QComboBox(this);
    typeBox->setObjectName("typeBox");
    // Each item stores the cheque type code as its data. `reviewAgain` passes
    // `currentData().toInt()`, not the text shown.
    typeBox->addItem(qs(data::chequeTypeName(data::kTransferCheque)), data::kTransferCheque);
    typeBox->addItem(qs(data::chequeTypeName(data::kCashCheque)), data::kCashCheque);
    const std::chrono::year_month_day today = importer_.today();
    // Chrono's month and day convert to a number only explicitly, through unsigned. `reviewAgain`
    // does the reverse conversion for the review.
    dateEdit = new QDateEdit(QDate(int(today.year()), int(unsigned(today.month())), int(unsigned(today.day()))), this);
    dateEdit->setObjectName("dateEdit");
    dateEdit->setDisplayFormat("yyyy-MM-dd");
    dateEdit->setCalendarPopup(true);
    fileBox = new QLineEdit(this);
    fileBox->setObjectName("fileBox");
    fileBox->setMinimumWidth(320);
    fileBox->setPlaceholderText(qs("付款清单 (CSV、XLSX、XLS):收款单位、金额、用途各一列"));
    sheetBox = new QComboBox(this);
    sheetBox->setObjectName("sheetBox");
    sheetBox->setMinimumWidth(120);
    browseButton = plainButton(this, "浏览(&B)...", "browseButton");
    readButton = plainButton(this, "读取(&R)", "readButton");
    auto* top = new QGridLayout;
    top->addWidget(buddyLabel(this, "付款帐号(&A):", accountBox), 0, 0);
    top->addWidget(accountBox, 0, 1);
    auto* typeAndDate = new QHBoxLayout;
    typeAndDate->addWidget(buddyLabel(this, "支票类型(&T):", typeBox));
    typeAndDate->addWidget(typeBox);
    typeAndDate->addWidget(buddyLabel(this, "出票日期(&D):", dateEdit));
    typeAndDate->addWidget(dateEdit);
    typeAndDate->addStretch();
    top->addLayout(typeAndDate, 0, 2, 1, 2);
    top->addWidget(buddyLabel(this, "付款清单(&F):", fileBox), 1, 0);
    top->addWidget(fileBox, 1, 1);
    auto* fileButtons = new QHBoxLayout;
    fileButtons->addWidget(browseButton);
    fileButtons->addWidget(readButton);
    fileButtons->addWidget(buddyLabel(this, "工作表(&S):", sheetBox));
    fileButtons->addWidget(sheetBox);
    fileButtons->addStretch();
    top->addLayout(fileButtons, 1, 2, 1, 2);
    top->setColumnStretch(1, 1);

    rowsTable = new QTableWidget(this);
    rowsTable->setObjectName("rowsTable");
    rowsTable->setColumnCount(Columns);
    QStringList headers;
    for (const char* t : kTitles) headers << qs(t);
    rowsTable->setHorizontalHeaderLabels(headers);
    rowsTable->verticalHeader()->setVisible(false);
    rowsTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    rowsTable->setSelectionMode(QAbstractItemView::SingleSelection);
    rowsTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    rowsTable->setWordWrap(false);
    // Tab leaves the table instead of walking its cells, so the keyboard reaches the row buttons
    // below it.
    rowsTable->setTabKeyNavigation(false);
    rowsTable->horizontalHeader()->setStretchLastSection(true);
    rowsTable->setMinimumSize(980, 300);

    addPayeeButton = plainButton(this, "增加收款单位(&P)", "addPayeeButton");
    purposeBox = new QComboBox(this);
    purposeBox->setObjectName("purposeBox");
    purposeBox->setMinimumWidth(120);
    purposeButton = plainButton(this, "选定用途(&C)", "purposeButton");
    keepButton = plainButton(this, "都付(&K)", "keepButton");
    leaveOutButton = plainButton(this, "不保存此行(&X)", "leaveOutButton");
    auto* rowButtons = new QHBoxLayout;
    rowButtons->addWidget(new QLabel(qs("所选的行:"), this));
    rowButtons->addWidget(addPayeeButton);
    rowButtons->addWidget(buddyLabel(this, "用途(&U):", purposeBox));
    rowButtons->addWidget(purposeBox);
    rowButtons->addWidget(purposeButton);
    rowButtons->addWidget(keepButton);
    rowButtons->addWidget(leaveOutButton);
    rowButtons->addStretch();

    summary = new QLabel(this);
    summary->setObjectName("summary");
    summary->setWordWrap(true);
    exportButton = plainButton(this, "导出未保存的行(&E)...", "exportButton");
    okButton = plainButton(this, "确定", "okButton");
    closeButton = plainButton(this, "退出", "closeButton");
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(summary, 1);
    buttons->addWidget(exportButton);
    buttons->addWidget(okButton);
    buttons->addWidget(closeButton);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(rowsTable, 1);
    layout->addLayout(rowButtons);
    layout->addLayout(buttons);

    // Reading a file, or picking a sheet, starts again from nothing. Changing the account, type or
    // date only reviews the same list again, keeping the operator's choices.
    connect(browseButton, &QPushButton::clicked, this, [this] { browse(); });
    connect(readButton, &QPushButton::clicked, this, [this] { readFile(); });
    connect(fileBox, &QLineEdit::returnPressed, this, [this] { readFile(); });
    // `activated` fires only on the operator's pick. `readFile` refills this box itself under a
    // signal blocker, so refilling does not read the file again.
    connect(sheetBox, &QComboBox::activated, this, [this] { readFile(); });
    connect(accountBox, &QComboBox::currentIndexChanged, this, [this] { reviewAgain(); });
    connect(typeBox, &QComboBox::currentIndexChanged, this, [this] { reviewAgain(); });
    connect(dateEdit, &QDateEdit::dateChanged, this, [this] { reviewAgain(); });
    connect(rowsTable, &QTableWidget::itemSelectionChanged, this, [this] { selectedRowChanged(); });
    connect(addPayeeButton, &QPushButton::clicked, this, [this] { addPayee(); });
    connect(purposeButton, &QPushButton::clicked, this, [this] { choosePurpose(); });
    connect(keepButton, &QPushButton::clicked, this, [this] { keepDuplicate(); });
    connect(leaveOutButton, &QPushButton::clicked, this, [this] { leaveOut(); });
    connect(exportButton, &QPushButton::clicked, this, [this] { exportRows(); });
    connect(okButton, &QPushButton::clicked, this, [this] { store(); });
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
    // Tab follows the layout from top to bottom, left to right.
    setTabOrder(accountBox, typeBox);
    setTabOrder(typeBox, dateEdit);
    setTabOrder(dateEdit, fileBox);
    setTabOrder(fileBox, browseButton);
    setTabOrder(browseButton, readButton);
    setTabOrder(readButton, sheetBox);
    setTabOrder(sheetBox, rowsTable);
    setTabOrder(rowsTable, addPayeeButton);
    setTabOrder(addPayeeButton, purposeBox);
    setTabOrder(purposeBox, purposeButton);
    setTabOrder(purposeButton, keepButton);
    setTabOrder(keepButton, leaveOutButton);
    setTabOrder(leaveOutButton, exportButton);
    setTabOrder(exportButton, okButton);
    setTabOrder(okButton, closeButton);
    resize(1060, 600);
    // The window opens in the empty state: no rows, the prompt in the summary, and every row
    // button disabled.
    clearRows();
}

void PaymentImportWindow::browse()
{
    // The chooser starts in the folder of the path already typed. If the box is empty, `folder`
    // stays empty.
    std::string folder = fileBox->text().toStdString();
    if (!folder.empty()) folder = std::filesystem::path(folder).parent_path().string();
    const std::optional<std::string> chosen = ui::services().openFileName(
        "选择付款清单", folder, {"付款清单 (*.csv *.xlsx *.xls *.CSV *.XLSX *.XLS)", "所有文件 (*)"});
    if (!chosen) return;
    fileBox->setText(qs(*chosen));
    {
        // Clearing the sheet names first means the new file opens at its first sheet, and not at a
        // sheet that happens to share a name with one from the previous file.
        const QSignalBlocker block(sheetBox);
        sheetBox->clear();
    }
    readFile();
}

void PaymentImportWindow::readFile()
{
    const std::string path = fileBox->text().trimmed().toStdString();
    // The list, the choices and the table are all dropped before the path is checked. A failed
    // read therefore leaves an empty window, never the previous list.
    list_.reset();
    choices_ = {};
    clearRows();
    if (path.empty()) {
        ui::services().message(kNoFile, kCaption, ui::Icon::Information);
        return;
    }
    sheets::ReadOptions options;
    // Every sheet is read so that the sheet box can list all of them.
    options.allSheets = true;
    sheets::Workbook book;
    try {
        book = sheets::readWorkbook(path, options);
    } catch (const sheets::SheetError& e) {
        const char* text = e.kind() == sheets::SheetErrorKind::Empty ? kEmptySheetFile : kUnreadable;
        ui::services().message(fmt::format(fmt::runtime(text), path), kCaption, ui::Icon::Warning);
        return;
    } catch (const std::exception& e) {
        ui::services().error(data::operatorText(e));
        return;
    }
    // A workbook with no sheets returns here without a message, leaving the table already emptied.
    if (book.sheets.empty()) return;
    // The first sheet, unless another is chosen.
    const std::string chosen = sheetBox->currentText().toStdString();
    {
        const QSignalBlocker block(sheetBox);
        sheetBox->clear();
        for (const sheets::Sheet& s : book.sheets) sheetBox->addItem(qs(s.name));
        sheetBox->setCurrentIndex(std::max(0, sheetBox->findText(qs(chosen))));
    }
    // The index is valid at this point: there is at least one sheet, and `setCurrentIndex` was
    // given 0 or more.
    const sheets::Sheet& sheet = book.sheets[std::size_t(sheetBox->currentIndex())];
    try {
        // A PaymentError of kind NoRows gives the "no rows" message. Any other kind gives the "no
        // header" message.
        list_ = readPaymentList(sheet, path);
    } catch (const PaymentError& e) {
        const bool csv = book.format == sheets::SheetFormat::Csv;
        const char* text = e.kind() == PaymentErrorKind::NoRows ? (csv ? kCsvNoRows : kNoRows)
                                                                : (csv ? kCsvNoHeader : kNoHeader);
        ui::services().message(fmt::format(fmt::runtime(text), path, sheet.name), kCaption, ui::Icon::Warning);
        return;
    }
    // `reviewAgain` fills the table. The first row is then selected, so the row buttons reflect it
    // at once.
    reviewAgain();
    if (rowsTable->rowCount() > 0) rowsTable->selectRow(0);
}

void PaymentImportWindow::reviewAgain()
{
    // Without a list there is nothing to review. Without an account, the message is shown and the
    // table is left as it was.
    if (!list_) return;
    const BankAccount* account = accountBox->chosen();
    if (!account) {
        ui::services().message(kNoAccount, kCaption, ui::Icon::Information);
        return;
    }
    const QDate d = dateEdit->date();
    const std::chrono::year_month_day day{std::chrono::year(d.year()), std::chrono::month(unsigned(d.month())),
                                          std::chrono::day(unsigned(d.day()))};
    try {
        // The review gets the whole list and every choice each time, so verdicts are recomputed
        // from scratch. On failure, `review_` is dropped and `showRows` empties the table.
        review_ = importer_.review(*account, typeBox->currentData().toInt(), day, *list_, choices_);
    } catch (const std::exception& e) {
        review_.reset();
        ui::services().error(data::operatorText(e));
    }
    showRows();
}

void PaymentImportWindow::clearRows()
{
    // Only the review is dropped here, not `list_` or `choices_`. `readFile` and `store` reset
    // those themselves.
    review_.reset();
    rowsTable->setRowCount(0);
    summary->setText(qs("请选择付款帐号和付款清单文件。"));
    selectedRowChanged();
}

void PaymentImportWindow::showRows()
{
    // The current row is remembered before the rebuild and selected again if it is still in range.
    // The blocker stops a selection signal for each set item, and `selectedRowChanged` is called
    // once at the end instead.
    const int current = rowsTable->currentRow();
    const QSignalBlocker block(rowsTable);
    if (!review_) {
        rowsTable->setRowCount(0);
        return;
    }
    const PaymentReview& r = *review_;
    rowsTable->setRowCount(int(r.list.rows.size()));
    Fen total;
    for (std::size_t i = 0; i < r.list.rows.size(); ++i) {
        const PaymentRow& row = r.list.rows[i];
        const int at = int(i);
        const Verdict verdict = row.verdict();
        // Only Ready rows add to the total, and their amount is dereferenced, since a Ready row
        // has one.
        if (verdict == Verdict::Ready) total = Fen(total.count() + row.amount->count());
        rowsTable->setItem(at, Row, readOnlyCell(std::to_string(row.row), true));
        auto* v = readOnlyCell(verdictCaption(verdict));
        v->setForeground(verdictColour(verdict));
        rowsTable->setItem(at, VerdictColumn, v);
        // The cheque number is shown for Ready rows and for any other row that has one. Otherwise
        // the cell is empty.
        rowsTable->setItem(at, Number, listCell(verdict == Verdict::Ready || !row.number.empty() ? row.number : std::string()));
        rowsTable->setItem(at, Payee, listCell(row.payee));
        // A parsed amount is shown in money form. An amount that cannot be read is shown as
        // written.
        rowsTable->setItem(at, Amount, listCell(row.amount ? row.amount->moneyText() : row.text(PaymentField::Amount), true));
        rowsTable->setItem(at, Purpose, listCell(row.purpose));
        // A date that cannot be read is shown as written, as an amount is.
        const std::string& writtenDay = row.text(PaymentField::Date);
        // The row's own parsed date is shown if it has one. A blank date shows the review's date,
        // and only a written but unreadable date appears as written.
        rowsTable->setItem(at, Day, row.date || writtenDay.empty()
                                        ? readOnlyCell(row.date ? isoDate(*row.date) : isoDate(r.date))
                                        : listCell(writtenDay));
        rowsTable->setItem(at, Note, listCell(row.text(PaymentField::Note)));
        rowsTable->setItem(at, Reasons, listCell(row.reasons()));
    }
    rowsTable->resizeColumnsToContents();
    if (current >= 0 && current < rowsTable->rowCount()) rowsTable->selectRow(current);
    {
        // The purposes are refilled from the review, keeping the operator's pick by its text. If
        // that purpose is gone, the first one is chosen.
        const QSignalBlocker blockPurposes(purposeBox);
        const QString chosen = purposeBox->currentText();
        purposeBox->clear();
        for (const std::string& p : r.purposeNames) purposeBox->addItem(qs(p));
        purposeBox->setCurrentIndex(std::max(0, purposeBox->findText(chosen)));
    }
    summary->setText(qs(fmt::format("共 {} 行:可保存 {} 行(合计 {} 元),待确认 {} 行,不保存 {} 行。", r.list.rows.size(),
                                    r.count(Verdict::Ready), total.moneyText(), r.count(Verdict::Question),
                                    r.count(Verdict::Refused))));
    selectedRowChanged();
}

// A row counts only while there is a review, the current row lies within its rows, and something
// is selected. `currentRow` can stay set while nothing is selected.
std::optional<std::size_t> PaymentImportWindow::selectedRow() const
{
    const int row = rowsTable->currentRow();
    if (!review_ || row < 0 || std::size_t(row) >= review_->list.rows.size()) return std::nullopt;
    if (rowsTable->selectedItems().isEmpty()) return std::nullopt;
    return std::size_t(row);
}

void PaymentImportWindow::selectedRowChanged()
{
    const std::optional<std::size_t> i = selectedRow();
    const PaymentRow* row = i ? &review_->list.rows[*i] : nullptr;
    // A row that is not stored (its payee's name refused too) has no payee to add.
    addPayeeButton->setEnabled(row && row->has(RowFault::UnknownPayee) && row->verdict() != Verdict::Refused);
    // The purpose box and its button are enabled together, only for a row with an unknown purpose.
    purposeButton->setEnabled(row && row->has(RowFault::UnknownPurpose));
    purposeBox->setEnabled(row && row->has(RowFault::UnknownPurpose));
    keepButton->setEnabled(row && row->has(RowFault::Duplicate));
    leaveOutButton->setEnabled(row != nullptr);
    // The button toggles the row: its text says whether pressing it will leave the row out or
    // restore it.
    leaveOutButton->setText(qs(i && choices_.refused.contains(*i) ? "恢复此行(&X)" : "不保存此行(&X)"));
}

void PaymentImportWindow::addPayee()
{
    const std::optional<std::size_t> i = selectedRow();
    if (!i) return void(ui::services().message(kNoRowChosen, kCaption, ui::Icon::Information));
    const PaymentRow& row = review_->list.rows[*i];
    if (!row.has(RowFault::UnknownPayee)) return void(ui::services().message(kNoPayeeQuestion, kCaption, ui::Icon::Information));
    if (row.verdict() == Verdict::Refused)
        return void(ui::services().message(kRowNotStored, kCaption, ui::Icon::Information));
    // The name is taken as written in the list. The question shows it with its control characters
    // made visible.
    const std::string payee = row.text(PaymentField::Payee);
    if (ui::services().question(fmt::format(kAddPayee, data::withControlCharactersShown(payee)), kCaption)
        != ui::Answer::Yes)
        return;
    // Only the name is recorded here, in the choices. The question tells the operator it is added
    // when the cheques are saved. `store` keeps this set across saves, since it is keyed by name.
    choices_.payeesToAdd.insert(payee);
    reviewAgain();
}

void PaymentImportWindow::choosePurpose()
{
    const std::optional<std::size_t> i = selectedRow();
    if (!i) return void(ui::services().message(kNoRowChosen, kCaption, ui::Icon::Information));
    if (!review_->list.rows[*i].has(RowFault::UnknownPurpose) || purposeBox->currentIndex() < 0)
        return void(ui::services().message(kNoPurposeQuestion, kCaption, ui::Icon::Information));
    // The pick is keyed by row index into `list_`. It lasts through each new review until
    // `readFile` or `store` resets the choices.
    choices_.purposes[*i] = purposeBox->currentText().toStdString();
    reviewAgain();
}

void PaymentImportWindow::keepDuplicate()
{
    const std::optional<std::size_t> i = selectedRow();
    if (!i) return void(ui::services().message(kNoRowChosen, kCaption, ui::Icon::Information));
    const PaymentRow& row = review_->list.rows[*i];
    if (!row.has(RowFault::Duplicate)) return void(ui::services().message(kNoDuplicate, kCaption, ui::Icon::Information));
    std::string rows = std::to_string(row.row);
    // `sameAs` holds indices into the list's rows, which are turned into the list's own row
    // numbers here. For example, row 3 matching rows 7 and 9 gives "3、7、9".
    for (const std::size_t o : row.sameAs) rows += "、" + std::to_string(review_->list.rows[o].row);
    if (ui::services().question(
            fmt::format(kKeepBoth, rows, data::withControlCharactersShown(row.payee), row.amount->moneyText()), kCaption)
        != ui::Answer::Yes)
        return;
    // The whole group is kept at once, so one answer settles every row in it.
    choices_.duplicatesKept.insert(*i);
    choices_.duplicatesKept.insert(row.sameAs.begin(), row.sameAs.end());
    reviewAgain();
}

void PaymentImportWindow::leaveOut()
{
    const std::optional<std::size_t> i = selectedRow();
    if (!i) return void(ui::services().message(kNoRowChosen, kCaption, ui::Icon::Information));
    // `erase` returns 0 when the row was not left out yet, and then the row is inserted. A second
    // press therefore restores it.
    if (!choices_.refused.erase(*i)) choices_.refused.insert(*i);
    reviewAgain();
}

void PaymentImportWindow::exportRows()
{
    if (!review_) return void(ui::services().message(kNotRead, kCaption, ui::Icon::Information));
    // Every row that is not Ready, whether Question or Refused, counts as unsaved and is exported.
    const std::size_t rows = review_->list.rows.size() - review_->count(Verdict::Ready);
    if (rows == 0) return void(ui::services().message(kNothingToExport, kCaption, ui::Icon::Information));
    const std::filesystem::path list(review_->list.file);
    // The proposed file sits beside the list. For example, "pay.xlsx" gives "pay-未保存.csv" in the
    // same folder.
    const std::string proposed = (list.parent_path() / (list.stem().string() + "-未保存.csv")).string();
    const std::optional<std::string> path = ui::services().saveFileName("导出未保存的行", proposed, {"CSV 文件 (*.csv)"});
    if (!path) return;
    try {
        exportRefusedRows(*review_, *path);
        ui::services().message(fmt::format(kExported, rows, *path), kCaption, ui::Icon::Information);
    } catch (const std::exception& e) {
        ui::services().error(data::operatorText(e));
    }
}

void PaymentImportWindow::store()
{
    // With a list but no review (no account was chosen, or the review failed), the message asks
    // for a read. With no list at all, it asks for a file.
    if (!review_) return void(ui::services().message(list_ ? kNotRead : kNoFile, kCaption, ui::Icon::Information));
    const std::size_t ready = review_->count(Verdict::Ready);
    if (ready == 0) return void(ui::services().message(kNothingReady, kCaption, ui::Icon::Information));
    const std::size_t left = review_->list.rows.size() - ready;
    // A partial save needs confirmation. When every row is Ready, no question is asked.
    if (left > 0 && ui::services().question(fmt::format(kOnlyReady, left, ready), kCaption) != ui::Answer::Yes) return;
    StoredPayments stored;
    try {
        stored = importer_.store(*review_);
    } catch (const PaymentError& e) {
        // Any other PaymentError is shown as an error and the window is left unchanged.
        if (e.kind() != PaymentErrorKind::Changed) return void(ui::services().error(data::operatorText(e)));
        ui::services().message(kChanged, kCaption, ui::Icon::Warning);
        reviewAgain();
        return;
    } catch (const std::exception& e) {
        ui::services().error(data::operatorText(e));
        return;
    }
    // The stored numbers come back from `importer_.store` and are shown in the short form that
    // `numbersText` builds.
    ui::services().message(fmt::format(kStored, stored.numbers.size(), numbersText(stored.numbers)), kCaption,
                           ui::Icon::Information);
    // The rows not stored stay in the window, to be mended or exported; the
    // stored ones are gone from it, so that 确定 cannot store them twice.
    if (left > 0 && ui::services().question(fmt::format(kExportQuestion, left), kCaption) == ui::Answer::Yes) exportRows();
    // `exportRows` above still works on the stored review. The new list holds only the rows that
    // were not Ready. The index-keyed choices are cleared because indices into the old list no
    // longer match, while the payees to add, keyed by name, are carried over.
    list_ = rowsNotReady(*review_);
    const std::set<std::string> payees = choices_.payeesToAdd;
    choices_ = {};
    choices_.payeesToAdd = payees;
    // When every row was stored, the window returns to its empty state.
    if (list_->rows.empty()) {
        list_.reset();
        clearRows();
    } else {
        reviewAgain();
    }
    // `print_` may be unset, and then no question is asked. If it is set, it gets the numbers just
    // stored, only after the operator agrees.
    if (print_ && ui::services().question(fmt::format(kPrintQuestion, stored.numbers.size()), kCaption) == ui::Answer::Yes)
        print_(stored.numbers);
}

} // namespace pemvora::app
