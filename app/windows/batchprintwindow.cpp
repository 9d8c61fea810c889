// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/windows/batchprintwindow.h"

#include "app/cheque/chequecontroller.h"
#include "app/cheque/pdfinstead.h"
#include "app/data/databaseerrortext.h"
#include "app/widgets/dateedit.h"
#include "app/windows/windowparts.h"
#include "platform/ui/uiservices.h"
#include "report/engine/run_control.h"
#include "report/model/engine_context.h"
#include "report/printer/printing_context.h"

#include <fmt/format.h>

#include <iterator>

#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

namespace pemvora::app {

namespace {
// Shown when Print is pressed with no cheque ticked.
constexpr const char* kNothingTicked = "请勾选要打印的支票!";
// {0}: ticked, {1}: listed.
constexpr const char* kTickedCount = "已选 {0} 张,共 {1} 张";
// {0}: the print mode, {1}: the printer.
constexpr const char* kWhere = "打印模式:{0}    打印机:{1}";
// Shown in place of a printer's name when the selected printer is virtual.
constexpr const char* kNoPrinter = "（没有安装打印机:打印到 PDF 文件）";
} // namespace

// The date boxes are filled before their dateChanged signals are connected. The rangeChanged call
// at the end is what fills the list the first time.
BatchPrintWindow::BatchPrintWindow(data::TData& data, std::filesystem::path templateFolder, int printMode,
                                   QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      data_(data), templateFolder_(std::move(templateFolder)), printMode_(printMode), selection_(data)
{
    setObjectName("BatchPrint");
    setWindowTitle(QString::fromUtf8("批量打印"));

    // At first the month of the latest cheque, up to today (or to it, when later).
    QDate to = QDate::currentDate();
    QDate latest;
    // If latestDate throws, the error is shown and latest stays invalid, so the range falls back
    // to the current month up to today.
    try {
        latest = QDate::fromString(QString::fromStdString(selection_.latestDate()), "yyyy-MM-dd");
    } catch (const std::exception& e) {
        ui::services().error(data::operatorText(e));
    }
    if (!latest.isValid()) latest = to;
    // A latest cheque dated after today moves the end of the range to it, so that cheque is
    // listed.
    if (latest > to) to = latest;
    // The cheque window's date box: a whole date typed after Ctrl+A or pasted is taken.
    fromEdit = new widgets::DateEdit(this);
    fromEdit->setObjectName("cfrom");
    toEdit = new widgets::DateEdit(this);
    toEdit->setObjectName("cto");
    fromEdit->setDate(QDate(latest.year(), latest.month(), 1));
    toEdit->setDate(to);
    for (widgets::DateEdit* e : {fromEdit, toEdit}) {
        e->setDisplayFormat("yyyy-MM-dd");
        connect(e, &QDateEdit::dateChanged, this, [this] { rangeChanged(); });
    }
    auto* range = new QHBoxLayout;
    range->addWidget(buddyLabel(this, "出票日期从(&F):", fromEdit));
    range->addWidget(fromEdit);
    range->addWidget(buddyLabel(this, "到(&T):", toEdit));
    range->addWidget(toEdit);
    range->addStretch();

    table = new QTableWidget(this);
    table->setObjectName("cheques");
    table->setColumnCount(6);
    QStringList headers;
    for (const char* h : {"支票号码", "出票日期", "金额", "类型", "付款行", "收款单位"}) headers << QString::fromUtf8(h);
    table->setHorizontalHeaderLabels(headers);
    table->verticalHeader()->setVisible(false);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->horizontalHeader()->setStretchLastSection(true);
    table->setMinimumSize(640, 300);
    // Tab goes on to the buttons; the arrow keys move in the list and Space
    // ticks the current row, whichever of its cells is current.
    table->setTabKeyNavigation(false);
    table->installEventFilter(this);
    // Rebuilding the table in showRows fires itemChanged for every new item, and filling_ ignores
    // those. Only column 0 carries the tick. After a tick, the rows are shown again so the count
    // label follows, with the same row kept current.
    connect(table, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (filling_ || item->column() != 0) return;
        selection_.tick(item->row(), item->checkState() == Qt::Checked);
        showRows(item->row());
    });

    allButton = plainButton(this, "全选(&A)", "BitBtn1");
    noneButton = plainButton(this, "全不选(&N)", "BitBtn2");
    upButton = plainButton(this, "上移(&U)", "BitBtn3");
    downButton = plainButton(this, "下移(&D)", "BitBtn4");
    printButton = plainButton(this, "打印(&P)", "BitBtn5");
    closeButton = plainButton(this, "退出", "BitBtn6");
    // Selecting all or none redraws every row and keeps the current row selected.
    connect(allButton, &QPushButton::clicked, this, [this] {
        selection_.tickAll(true);
        showRows(table->currentRow());
    });
    connect(noneButton, &QPushButton::clicked, this, [this] {
        selection_.tickAll(false);
        showRows(table->currentRow());
    });
    connect(upButton, &QPushButton::clicked, this, [this] { move(true); });
    connect(downButton, &QPushButton::clicked, this, [this] { move(false); });
    connect(printButton, &QPushButton::clicked, this, [this] { print(); });
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);

    countLabel = new QLabel(this);
    countLabel->setObjectName("ccount");
    const report::TfrPrinter& printer = report::printing().printer();
    const std::string printerName = printer.isVirtual() ? kNoPrinter : printer.SelectedPlatformName().toStdString();
    // A print mode of 1 is shown as 特殊; every other value is shown as 普通.
    auto* where = new QLabel(
        QString::fromStdString(fmt::format(kWhere, printMode_ == 1 ? "特殊" : "普通", printerName)), this);
    where->setObjectName("cwhere");

    // What each ticked cheque prints: itself, with its deposit slip, or the slip alone.
    contentBox = new QComboBox(this);
    contentBox->setObjectName("ccontent");
    for (const char* item : {"支票", "支票和进账单", "仅进账单"}) contentBox->addItem(QString::fromUtf8(item));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(allButton);
    buttons->addWidget(noneButton);
    buttons->addWidget(upButton);
    buttons->addWidget(downButton);
    buttons->addStretch();
    buttons->addWidget(buddyLabel(this, "打印内容(&C):", contentBox));
    buttons->addWidget(contentBox);
    buttons->addWidget(printButton);
    buttons->addWidget(closeButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(range);
    layout->addWidget(table);
    auto* status = new QHBoxLayout;
    status->addWidget(countLabel);
    status->addStretch();
    status->addWidget(where);
    layout->addLayout(status);
    layout->addLayout(buttons);

    // The dates, the list, then the buttons as they stand in their row.
    QWidget* const order[] = {fromEdit,   toEdit,     table,       allButton,   noneButton,
                              upButton,   downButton, contentBox,  printButton, closeButton};
    // Chains each widget to the next, in the order of the array.
    for (std::size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);

    rangeChanged();
}

// Space with no modifier on a current row flips the check box in column 0. That fires itemChanged,
// which records the tick. The key is consumed even when the row has no item in column 0. Every
// other key goes on to the table.
bool BatchPrintWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == table && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const int row = table->currentRow();
        if (key->key() == Qt::Key_Space && key->modifiers() == Qt::NoModifier && row >= 0) {
            if (QTableWidgetItem* tick = table->item(row, 0))
                tick->setCheckState(tick->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// If setRange throws, the error is shown, and the list is still redrawn from whatever the
// selection then holds.
void BatchPrintWindow::rangeChanged()
{
    try {
        selection_.setRange(fromEdit->date().toString("yyyy-MM-dd").toStdString(),
                            toEdit->date().toString("yyyy-MM-dd").toStdString());
    } catch (const std::exception& e) {
        ui::services().error(data::operatorText(e));
    }
    showRows();
}

// Lists the given cheques and then sets the date boxes to the earliest and latest dates among
// them.
void BatchPrintWindow::showCheques(const std::vector<std::string>& numbers)
{
    try {
        selection_.setCheques(numbers);
    } catch (const std::exception& e) {
        ui::services().error(data::operatorText(e));
    }
    std::string first, last;
    for (const BatchSelection::Row& r : selection_.rows()) {
        // Dates are yyyy-MM-dd strings, so comparing them as strings orders them by date. The
        // empty test lets the first row set first.
        if (first.empty() || r.cheque.date < first) first = r.cheque.date;
        last = std::max(last, r.cheque.date);
    }
    if (!first.empty()) {
        // With the signals blocked, the new dates do not call rangeChanged, which would replace
        // the chosen cheques with the range. With no rows, both dates stay as they were.
        const QSignalBlocker blockFrom(fromEdit), blockTo(toEdit);
        fromEdit->setDate(QDate::fromString(QString::fromStdString(first), "yyyy-MM-dd"));
        toEdit->setDate(QDate::fromString(QString::fromStdString(last), "yyyy-MM-dd"));
    }
    showRows(0);
}

// Rebuilds the whole table from the selection each time. Only column 0 is checkable, and the
// amounts are right-aligned. A current row outside the rows leaves nothing selected.
void BatchPrintWindow::showRows(int current)
{
    filling_ = true;
    const auto& rows = selection_.rows();
    table->setRowCount(int(rows.size()));
    int ticked = 0;
    for (int i = 0; i < int(rows.size()); ++i) {
        const BatchSelection::Row& r = rows[std::size_t(i)];
        const std::string cells[] = {r.cheque.number, r.cheque.date,  listedAmount(r.cheque.amount),
                                     r.cheque.type,   r.cheque.bank,  r.cheque.payee};
        for (int c = 0; c < 6; ++c) {
            auto* item = new QTableWidgetItem(QString::fromStdString(cells[c]));
            if (c == 2) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            if (c == 0) {
                item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
                item->setCheckState(r.ticked ? Qt::Checked : Qt::Unchecked);
            }
            table->setItem(i, c, item);
        }
        ticked += r.ticked ? 1 : 0;
    }
    table->resizeColumnsToContents();
    if (current >= 0 && current < int(rows.size())) table->selectRow(current);
    // For example, 3 ticked out of 10 listed gives 已选 3 张,共 10 张.
    countLabel->setText(QString::fromStdString(fmt::format(kTickedCount, ticked, rows.size())));
    filling_ = false;
}

void BatchPrintWindow::move(bool up)
{
    const int row = table->currentRow();
    // Only when the selection actually moves the row is the table redrawn, with the moved cheque
    // still current.
    if (up ? selection_.moveUp(row) : selection_.moveDown(row)) showRows(up ? row - 1 : row + 1);
}

void BatchPrintWindow::print()
{
    const std::vector<std::string> numbers = selection_.chosen();
    if (numbers.empty()) {
        ui::services().message(kNothingTicked, chequetext::kMessageCaption, ui::Icon::Information);
        return;
    }
    // The content box's index 0 prints cheques alone, 1 prints cheques with their slips, and 2
    // prints slips only.
    const BatchSlips slips = contentBox->currentIndex() == 1   ? BatchSlips::WithCheques
                             : contentBox->currentIndex() == 2 ? BatchSlips::Only
                                                               : BatchSlips::None;
    // No printer: the batch goes into a PDF file, if the operator wants it.
    std::optional<std::string> pdf;
    if (report::noPrinterInstalled()) {
        const char* what = slips == BatchSlips::Only ? "选中的 {} 张支票的进账单"
                           : slips == BatchSlips::WithCheques ? "选中的 {} 张支票及其进账单"
                                                              : "选中的 {} 张支票";
        // If the operator declines the PDF file, nothing is printed.
        pdf = offerPdfInstead(ui::services(), fmt::format(fmt::runtime(what), numbers.size()), "批量打印.pdf");
        if (!pdf) return;
    }
    try {
        // The operator's name is fetched through the lambda whenever the journal calls it, not
        // when the journal is built.
        ChequeJournal journal(data_.ADO1, [this] { return data_.loggedInOperatorName(); }, journaltext::kFromBatch);
        // Slips alone are no second print of a cheque: nothing to ask.
        const std::optional<bool> printAgain =
            slips == BatchSlips::Only ? std::optional(false) : askToPrintAgain(ui::services(), journal, numbers);
        // No answer means the operator cancelled, so nothing is printed.
        if (!printAgain) return;
        std::optional<report::ScopedPdfPrinting> intoPdf;
        // The PDF redirection lasts until the end of the try block, so the whole batch run below
        // prints into the file. With a printer installed, it is never created.
        if (pdf) intoPdf.emplace(QString::fromStdString(*pdf));
        BatchPrint batch(data_);
        batch.setTemplateFolder(templateFolder_);
        batch.setPrintMode(printMode_);
        batch.setSlips(slips);
        batch.setJournal(&journal, *printAgain);
        const auto& makeProgress = report::engine().Presenters.Progress;
        // When no progress presenter is set, the run gets a null progress window.
        std::unique_ptr<report::ProgressWindow> progress = makeProgress ? makeProgress() : nullptr;
        const BatchResult result = batch.run(numbers, progress.get());
        // The progress window is closed before the summary is shown.
        progress.reset();
        // The result counts as whole only if every cheque and every slip counted was printed. For
        // example, 4 printed out of 5 cheques gives a warning icon.
        const bool whole = result.printed.size() == std::size_t(result.chequeCount) &&
                           result.slipsPrinted.size() == std::size_t(result.slipCount);
        const bool anyPrinted = !result.printed.empty() || !result.slipsPrinted.empty();
        // The PDF path is added only when something was actually printed into it.
        ui::services().message(result.summary() + (pdf && anyPrinted ? "\n已打印到 " + *pdf : ""),
                               chequetext::kMessageCaption, whole ? ui::Icon::Information : ui::Icon::Warning);
    } catch (const std::exception& e) {
        // Any failure from the journal or the batch run is shown as an error, and the window stays
        // open.
        ui::services().error(data::operatorText(e));
    }
}

} // namespace pemvora::app
