// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/windows/registerwindow.h"

#include "app/cheque/pdfinstead.h"
#include "app/data/chequehistory.h"
#include "app/data/chequevoid.h"
#include "app/data/databaseerrortext.h"
#include "app/data/filewritetext.h"
#include "app/data/sqlvalue.h"
#include "app/windows/historydialog.h"
#include "app/register/registerexport.h"
#include "app/register/registerreport.h"
#include "app/windows/uifonts.h"
#include "platform/ui/uiservices.h"
#include "report/engine/print_dialog_widgets.h"
#include "report/printer/printing_context.h"

#include <QCheckBox>

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <unordered_set>

namespace pemvora::app {

namespace {

// Two overloads, so that both std::string and string literals become QString as UTF-8; a literal
// goes straight to QString::fromUtf8 rather than first becoming a temporary std::string.
QString qs(const std::string& s) { return QString::fromStdString(s); }
QString qs(const char* s) { return QString::fromUtf8(s); }

// The whole text of a box, without blanks at both ends; nullopt when empty.
std::optional<std::string> boxText(const QString& text)
{
    // A box that holds only blanks counts as empty, so a stray space never becomes a filter or an
    // error about a date or an amount.
    const QString t = text.trimmed();
    if (t.isEmpty()) return std::nullopt;
    return t.toStdString();
}

// The first item of the bank, payee, purpose and state boxes: readFilter treats this text, or
// index 0 of the state box, as no condition at all.
const char* const kAll = "（全部）";

// A file the register could not write, told as the other 提示 messages: a
// full disk in words, another failure with the reason the writer gave
// ('Cannot write "PATH": REASON', the system's or ours: the file is the
// database), else the system's for `code`, its errno.
void tellNotWritten(const std::string& path, int code, std::string_view failure)
{
    // The last '": ' splits the writer's text, so a path that holds those characters itself still
    // yields the reason; for 'Cannot write "a.pdf": disk error', cut + 3 skips the quote, colon
    // and blank and leaves "disk error". Without that pattern the reason is strerror(code).
    const std::size_t cut = failure.rfind("\": ");
    const std::string reason = cut == std::string_view::npos ? std::string(std::strerror(code))
                                                              : std::string(failure.substr(cut + 3));
    // writeFailureText's own wording wins when it has one for this code; only otherwise is the
    // path joined with the reason found above.
    ui::services().message(data::writeFailureText(path, code).value_or(fmt::format("无法写入“{}”:{}!", path, reason)),
                           "提示", ui::Icon::Warning);
}

// The columns' widths at least; each grows to its widest value shown.
constexpr int kLeastWidths[kRegisterColumnCount] = {90, 82, 46, 150, 140, 180, 80, 110, 64, 60, 120};
// A column grows no wider than this: the tip shows the rest.
constexpr int kWidestColumn = 420;

} // namespace

// ---- RegisterTableModel ----

int RegisterTableModel::rowCount(const QModelIndex& parent) const
{
    // A flat table: a child index has no rows. A cleared model also shows none, so the view never
    // asks for rows of a filter that could not be read.
    return parent.isValid() || cleared_ ? 0 : static_cast<int>(register_.size());
}

int RegisterTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kRegisterColumnCount;
}

QVariant RegisterTableModel::data(const QModelIndex& index, int role) const
{
    // The row check guards against a view asking for a row past the end of the register as it is
    // now.
    if (!index.isValid() || cleared_ || index.row() >= static_cast<int>(register_.size())) return {};
    const auto column = static_cast<RegisterColumn>(index.column());
    // The whole text as a tip too, for a column the operator made narrower.
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return qs(ChequeRegister::cellText(register_.at(static_cast<std::size_t>(index.row())), column));
    // Amounts and print counts line up on their last digit.
    if (role == Qt::TextAlignmentRole && (column == RegisterColumn::Amount || column == RegisterColumn::TimesPrinted))
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant RegisterTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Only the column titles are given; the vertical header is hidden by the window.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    return qs(registerColumnTitle(static_cast<RegisterColumn>(section)));
}

void RegisterTableModel::sort(int column, Qt::SortOrder order)
{
    // A column of -1, or any other outside the table, leaves the order as it is.
    if (column < 0 || column >= kRegisterColumnCount) return;
    // The whole order changes, so the model is reset rather than rows moved one by one.
    beginResetModel();
    register_.sortBy(static_cast<RegisterColumn>(column), order == Qt::DescendingOrder);
    endResetModel();
}

void RegisterTableModel::setFilter(const RegisterFilter& filter)
{
    beginResetModel();
    // Reset before reading, so a filter that reads shows its rows even after an earlier failure.
    cleared_ = false;
    try {
        register_.setFilter(filter);
    } catch (...) {
        // On a failure the model shows no rows, and endResetModel still pairs the beginResetModel
        // above before the error goes on to applyFilter, which tells it.
        cleared_ = true;
        endResetModel();
        throw;
    }
    endResetModel();
}

void RegisterTableModel::clear()
{
    // The register itself is left as it is; only the rows shown drop to none.
    beginResetModel();
    cleared_ = true;
    endResetModel();
}

// ---- RegisterWindow ----

RegisterWindow::RegisterWindow(data::Connection& db, OpenCheque openCheque,
                               QWidget* parent)
    : QWidget(parent, Qt::Window), db_(db), openCheque_(std::move(openCheque)),
      register_(std::make_unique<ChequeRegister>(db))
{
    setObjectName("RegisterWindow");
    setWindowTitle(qs("支票登记簿"));
    setFont(uiFont());
    resize(1160, 560);   // every column, the state and the payment password last, without scrolling

    auto* filters = new QGridLayout;
    // Each label stands right-aligned in its cell, next to the box it names.
    auto label = [&](const char* text, int row, int column) {
        filters->addWidget(new QLabel(qs(text), this), row, column, Qt::AlignRight);
    };
    auto lineBox = [&](const char* name, const char* placeholder) {
        auto* box = new QLineEdit(this);
        box->setObjectName(name);
        box->setPlaceholderText(qs(placeholder));
        box->setClearButtonEnabled(true);
        return box;
    };
    // NoInsert keeps text typed into the editable payee and purpose boxes out of their lists; the
    // text still acts as a filter through readFilter.
    auto choiceBox = [&](const char* name, bool editable) {
        auto* box = new QComboBox(this);
        box->setObjectName(name);
        box->setEditable(editable);
        box->setInsertPolicy(QComboBox::NoInsert);
        box->setMinimumContentsLength(12);
        box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        return box;
    };
    fromBox = lineBox("fromBox", "YYYY-MM-DD");
    toBox = lineBox("toBox", "YYYY-MM-DD");
    bankBox = choiceBox("bankBox", false);
    payeeBox = choiceBox("payeeBox", true);
    purposeBox = choiceBox("purposeBox", true);
    minAmountBox = lineBox("minAmountBox", "0.00");
    maxAmountBox = lineBox("maxAmountBox", "0.00");
    searchBox = lineBox("searchBox", "支票号码、收款单位或用途中的文字");
    // The search text is held to kMostSearchCharacters as it is typed.
    searchBox->setMaxLength(static_cast<int>(kMostSearchCharacters));

    label("出票日期:", 0, 0);
    filters->addWidget(fromBox, 0, 1);
    label("至", 0, 2);
    filters->addWidget(toBox, 0, 3);
    label("付款行:", 0, 4);
    filters->addWidget(bankBox, 0, 5);
    label("收款单位:", 0, 6);
    filters->addWidget(payeeBox, 0, 7);
    label("金额:", 1, 0);
    filters->addWidget(minAmountBox, 1, 1);
    label("至", 1, 2);
    filters->addWidget(maxAmountBox, 1, 3);
    label("用途:", 1, 4);
    filters->addWidget(purposeBox, 1, 5);
    label("查找:", 1, 6);
    filters->addWidget(searchBox, 1, 7);
    auto* clearButton = new QPushButton(qs("清除条件"), this);
    clearButton->setObjectName("clearButton");
    filters->addWidget(clearButton, 1, 8);
    exportButton = new QPushButton(qs("导出..."), this);
    exportButton->setObjectName("exportButton");
    filters->addWidget(exportButton, 0, 8);
    stateBox = choiceBox("stateBox", false);
    // Item 0 carries no data; each other item carries its StateFilter as an int, read back by
    // readFilter.
    stateBox->addItem(qs(kAll));
    for (StateFilter f : {StateFilter::Unprinted, StateFilter::Printed, StateFilter::Expired, StateFilter::Outstanding,
                          StateFilter::Paid, StateFilter::Voided})
        stateBox->addItem(qs(stateFilterName(f)), static_cast<int>(f));
    stateTotals = new QLabel(this);
    stateTotals->setObjectName("stateTotals");
    stateTotals->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Column 7, the payee and search boxes, takes the width left over.
    filters->setColumnStretch(7, 1);

    // The model works on the register this window owns through register_, and is a child of the
    // window, so the register outlives it.
    model_ = new RegisterTableModel(*register_, this);
    grid = new QTableView(this);
    grid->setObjectName("grid");
    grid->setModel(model_);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setAlternatingRowColors(true);
    grid->setWordWrap(false);
    grid->verticalHeader()->hide();
    // Fixed row heights: the view never measures 100,000 rows.
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // One line of text plus 6 pixels for each row.
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
    grid->horizontalHeader()->setSortIndicatorShown(true);
    // No column is marked as sorted at first: the rows keep the register's order until a header is
    // clicked.
    grid->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    grid->horizontalHeader()->setSectionsClickable(true);
    grid->setSortingEnabled(true);
    // Widths to start with; fitColumns sets them again each time the rows are read.
    for (int c = 0; c < kRegisterColumnCount; ++c) grid->setColumnWidth(c, kLeastWidths[c]);
    grid->horizontalHeader()->setStretchLastSection(true);
    // Tab goes on to the buttons below; the arrow keys move in the rows.
    grid->setTabKeyNavigation(false);

    footer = new QLabel(this);
    footer->setObjectName("footer");
    footer->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    // Printing the rows shown, under the table beside the footer.
    auto* printing = new QHBoxLayout;
    monthTotalsBox = new QCheckBox(qs("按月小计"), this);
    monthTotalsBox->setObjectName("monthTotalsBox");
    previewButton = new QPushButton(qs("预览"), this);
    previewButton->setObjectName("previewButton");
    printButton = new QPushButton(qs("打印"), this);
    printButton->setObjectName("printButton");
    pdfButton = new QPushButton(qs("导出PDF..."), this);
    pdfButton->setObjectName("pdfButton");
    printing->addWidget(monthTotalsBox);
    printing->addWidget(previewButton);
    printing->addWidget(printButton);
    printing->addWidget(pdfButton);
    voidButton = new QPushButton(qs("作废..."), this);
    voidButton->setObjectName("voidButton");
    historyButton = new QPushButton(qs("历史..."), this);
    historyButton->setObjectName("historyButton");
    printing->addWidget(voidButton);
    printing->addWidget(historyButton);
    reconcileButton = new QPushButton(qs("银行对账..."), this);
    reconcileButton->setObjectName("reconcileButton");
    // Hidden until setReconcileOpener gives a way to open the reconciliation.
    reconcileButton->hide();
    printing->addWidget(reconcileButton);
    // The state filter below the table, so that the table stands where it always has.
    printing->addWidget(new QLabel(qs("状态:"), this));
    printing->addWidget(stateBox);
    auto* totals = new QVBoxLayout;
    totals->addWidget(footer);
    totals->addWidget(stateTotals);
    // The totals take the width left on the row, so the buttons keep their size.
    printing->addLayout(totals, 1);
    // The state filter where it stands: after the buttons beside it.
    setTabOrder(reconcileButton, stateBox);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(filters);
    layout->addWidget(grid, 1);
    layout->addLayout(printing);

    // Typing waits for a pause before the rows are read again.
    typing_ = new QTimer(this);
    // Each change restarts the single shot, so the rows are read once, 200 ms after the last key:
    // five characters typed quickly make one read, not five.
    typing_->setSingleShot(true);
    typing_->setInterval(200);
    connect(typing_, &QTimer::timeout, this, [this] { applyFilter(); });
    for (QLineEdit* box : {fromBox, toBox, minAmountBox, maxAmountBox, searchBox})
        connect(box, &QLineEdit::textChanged, typing_, qOverload<>(&QTimer::start));
    for (QComboBox* box : {payeeBox, purposeBox})
        connect(box, &QComboBox::currentTextChanged, typing_, qOverload<>(&QTimer::start));
    // The bank and state boxes cannot be typed into, so a choice there reads the rows at once
    // without the pause.
    connect(bankBox, &QComboBox::currentIndexChanged, this, [this] { applyFilter(); });
    connect(stateBox, &QComboBox::currentIndexChanged, this, [this] { applyFilter(); });
    connect(voidButton, &QPushButton::clicked, this, [this] { voidSelected(); });
    connect(historyButton, &QPushButton::clicked, this, [this] { showSelectedHistory(); });
    connect(clearButton, &QPushButton::clicked, this, [this] {
        // Signals are blocked while all boxes are emptied, so the nine changes neither start the
        // timer nor read the rows; the one applyFilter below reads them once, with every condition
        // cleared.
        const QSignalBlocker blocks[] = {QSignalBlocker(fromBox), QSignalBlocker(toBox), QSignalBlocker(bankBox),
                                         QSignalBlocker(payeeBox), QSignalBlocker(purposeBox),
                                         QSignalBlocker(minAmountBox), QSignalBlocker(maxAmountBox),
                                         QSignalBlocker(searchBox), QSignalBlocker(stateBox)};
        for (QLineEdit* box : {fromBox, toBox, minAmountBox, maxAmountBox, searchBox}) box->clear();
        stateBox->setCurrentIndex(0);
        bankBox->setCurrentIndex(0);
        payeeBox->setCurrentIndex(0);
        purposeBox->setCurrentIndex(0);
        applyFilter();
    });
    connect(exportButton, &QPushButton::clicked, this, [this] { exportShown(); });
    connect(previewButton, &QPushButton::clicked, this, [this] { previewShown(); });
    connect(printButton, &QPushButton::clicked, this, [this] { printShown(); });
    connect(pdfButton, &QPushButton::clicked, this, [this] { pdfShown(); });
    connect(reconcileButton, &QPushButton::clicked, this, [this] {
        if (openReconcile_) openReconcile_();
    });
    connect(grid, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        // No rows are shown for a cleared model, but a stale index may still arrive; the checks
        // keep register_->at within range.
        if (!index.isValid() || model_->cleared()) return;
        const auto row = static_cast<std::size_t>(index.row());
        if (row >= register_->size() || !openCheque_) return;
        try {
            // The opener gets both the row's id and its number, so the cheque double-clicked is
            // opened even when its number is held twice.
            openCheque_(register_->at(row).rowid, register_->at(row).number);
        } catch (const std::exception& e) {
            ui::services().error(data::operatorText(e));
        }
    });
}

RegisterWindow::~RegisterWindow() = default;

void RegisterWindow::fitColumns()
{
    // Each distinct name is measured once (the rows share pooled names), and
    // of the numbers and amounts only the longest texts.
    const QFontMetrics metrics = grid->fontMetrics();
    // Room left around the text: the focus frame's margin on both sides and 12 pixels more.
    const int padding = 2 * grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 12;
    std::array<int, kRegisterColumnCount> widest{};
    std::array<std::string, kRegisterColumnCount> longest;
    // Keyed on the text's address, not its content, so pooled names that share one buffer are
    // measured once; the set is shared by all five name columns.
    std::unordered_set<const char*> measured;
    const auto measure = [&](RegisterColumn c, std::string_view name) {
        if (!name.empty() && measured.insert(name.data()).second)
            widest[std::size_t(c)] = std::max(widest[std::size_t(c)],
                                               metrics.horizontalAdvance(QString::fromUtf8(name.data(), qsizetype(name.size()))));
    };
    // Keeps the text with the most bytes; only that one text per column is measured after the
    // loop.
    const auto keepLongest = [&](RegisterColumn c, const std::string& text) {
        std::string& kept = longest[std::size_t(c)];
        if (text.size() > kept.size()) kept = text;
    };
    for (std::size_t i = 0; i < register_->size(); ++i) {
        const RegisterRow& row = register_->at(i);
        measure(RegisterColumn::Type, row.type);
        measure(RegisterColumn::Bank, row.bank);
        measure(RegisterColumn::Account, row.account);
        measure(RegisterColumn::Payee, row.payee);
        measure(RegisterColumn::Purpose, row.purpose);
        keepLongest(RegisterColumn::Number, row.number);
        // The states fit the column as it starts, but with the note of a number held twice.
        if (row.numberHeldTwice) keepLongest(RegisterColumn::State, ChequeRegister::cellText(row, RegisterColumn::State));
        // Amounts under 10,000.00 fit the column as it starts.
        if (!row.amount || row.amount->count() >= 1'000'000 || row.amount->count() < 0)
            keepLongest(RegisterColumn::Amount, row.amountText());
    }
    for (int c = 0; c < kRegisterColumnCount; ++c) {
        // The widest of the measured names, the longest kept text and, on the next line, the
        // column's title.
        int width = std::max(widest[std::size_t(c)], metrics.horizontalAdvance(qs(longest[std::size_t(c)])));
        width = std::max(width, metrics.horizontalAdvance(qs(registerColumnTitle(static_cast<RegisterColumn>(c)))));
        // Padding added, then held between the column's least width and kWidestColumn: a 500-pixel
        // payee becomes 420, a 30-pixel third column stays at 46.
        grid->setColumnWidth(c, std::clamp(width + padding, kLeastWidths[c], kWidestColumn));
    }
}

void RegisterWindow::fillChoices()
{
    // The first column of each row of the query, as text, in the order the query gives.
    auto names = [&](const char* sql) {
        QStringList list;
        data::Statement stmt = db_.prepare(sql);
        while (stmt.step()) list << qs(stmt.value(0).toText());
        return list;
    };
    // Each box keeps what it shows when that is still listed.
    auto refill = [&](QComboBox* box, const QStringList& items) {
        // Blocked so that clearing and refilling the box neither reads the rows nor starts the
        // timer.
        const QSignalBlocker block(box);
        const QString shown = box->currentText();
        box->clear();
        box->addItem(qs(kAll));
        box->addItems(items);
        const int at = box->findText(shown);
        if (at >= 0) box->setCurrentIndex(at);
        else if (box->isEditable() && !shown.isEmpty()) box->setEditText(shown);
        else box->setCurrentIndex(0);
    };
    // Each distinct non-empty name once, in the order it was first stored (its least rowid).
    refill(bankBox, names("SELECT bank_name FROM BANK WHERE bank_name <> '' GROUP BY bank_name ORDER BY min(rowid)"));
    refill(payeeBox, names("SELECT skdw FROM skdw WHERE skdw <> '' GROUP BY skdw ORDER BY min(rowid)"));
    refill(purposeBox, names("SELECT ytmc FROM YT WHERE ytmc <> '' GROUP BY ytmc ORDER BY min(rowid)"));
}

RegisterWindow::FilterReading RegisterWindow::readFilter() const
{
    RegisterFilter filter;
    // Gives the error text for the box, or an empty text when the box is empty or holds a date;
    // `out` is set either way when there is text.
    auto date = [](QLineEdit* box, const char* what, std::optional<RegisterDate>& out) -> std::string {
        const auto text = boxText(box->text());
        if (!text) return {};
        out = parseRegisterDate(*text);
        return out ? std::string() : fmt::format("{}“{}”不是有效日期 (YYYY-MM-DD)!", what, *text);
    };
    auto amount = [](QLineEdit* box, const char* what, std::optional<Fen>& out) -> std::string {
        auto text = boxText(box->text());
        if (!text) return {};
        std::string digits;
        // Thousands separators are dropped before reading: "12,345.00" is read as "12345.00".
        for (char c : *text)
            if (c != ',') digits += c;
        out = Fen::read(digits).fen;
        return out ? std::string() : fmt::format("{}“{}”不是金额!", what, *text);
    };
    // kAll, or a box that is blank, sets no condition.
    auto choice = [](QComboBox* box) -> std::optional<std::string> {
        const QString text = box->currentText();
        if (text == qs(kAll)) return std::nullopt;
        return boxText(text);
    };
    // The four checks all run as the list is built, left to right, filling their fields; the first
    // error in box order is returned, and the rest of the filter is not read.
    for (const std::string& error : {date(fromBox, "起始日期", filter.from), date(toBox, "截止日期", filter.to),
                                     amount(minAmountBox, "最小金额", filter.minAmount),
                                     amount(maxAmountBox, "最大金额", filter.maxAmount)})
        if (!error.empty()) return {std::nullopt, error};
    // A range that ends before it starts holds no cheque: said, rather than shown as none.
    if (filter.from && filter.to && *filter.to < *filter.from)
        return {std::nullopt, fmt::format("起始日期“{}”晚于截止日期“{}”!", filter.from->text(), filter.to->text())};
    filter.bank = choice(bankBox);
    filter.payee = choice(payeeBox);
    filter.purpose = choice(purposeBox);
    // No search text is an empty string, not nullopt.
    filter.search = boxText(searchBox->text()).value_or("");
    if (stateBox->currentIndex() > 0) filter.state = static_cast<StateFilter>(stateBox->currentData().toInt());
    return {filter, {}};
}

void RegisterWindow::applyFilter()
{
    // Stopped so that a pause still pending after a direct call does not read the same rows again.
    typing_->stop();
    const FilterReading reading = readFilter();
    // Emptied first, so that an error leaves no totals of earlier rows on screen.
    stateTotals->clear();
    if (!reading.filter) {
        // An unreadable filter shows no rows and the reason in the footer; exportShown and
        // preparedPrintout show that footer text when the model is cleared.
        model_->clear();
        footer->setText(qs(reading.error));
        return;
    }
    try {
        model_->setFilter(*reading.filter);
        // Widths are fitted only after the rows are read, since they are measured from them.
        fitColumns();
        footer->setText(qs(registerFooterText(register_->totals())));
        stateTotals->setText(qs(registerStateTotalsText(register_->totals())));
    } catch (const std::exception& e) {
        // setFilter has already cleared the model, so the footer's text stands for the failed
        // read.
        footer->setText(qs("无法读取支票"));
        ui::services().error(data::operatorText(e));
    }
}

std::string RegisterWindow::selectedNumber() const
{
    // An empty number stands for nothing selected, for the void and history buttons alike.
    const QModelIndex index = grid->currentIndex();
    if (!index.isValid() || model_->cleared()) return {};
    const auto row = static_cast<std::size_t>(index.row());
    return row < register_->size() ? register_->at(row).number : std::string();
}

void RegisterWindow::voidSelected()
{
    ui::UiServices& ui = ui::services();
    const std::string number = selectedNumber();
    if (number.empty()) {
        ui.message("请先选择要作废的支票!", "提示", ui::Icon::Information);
        return;
    }
    // The row as the operator sees it in the list: voided only while it is still so.
    const RegisterRow& selected = register_->at(static_cast<std::size_t>(grid->currentIndex().row()));
    const data::RowRead asRead{selected.rowid, selected.version};
    try {
        // Refused before a reason is asked for.
        std::optional<std::string> refusal = data::storedVoidRefusal(db_, number);
        if (!refusal && data::compareWithRead(db_, number, asRead) != data::AsRead::Unchanged)
            refusal = data::changedSinceReadText(number);
        if (refusal) {
            // Read again first: the message says the list shows the cheque as it is now.
            applyFilter();
            ui.message(*refusal, "提示", ui::Icon::Information);
            return;
        }
    } catch (const std::exception& e) {
        ui.error(data::operatorText(e));
        return;
    }
    std::string reason;
    // Asked until the reason passes reasonFault or the operator cancels; after a fault the reason
    // typed is offered again to be edited.
    for (;;) {
        const std::optional<std::string> typed =
            ui.input("作废支票", fmt::format("支票“{}”的作废原因(最多 100 个字):", number), reason);
        if (!typed) return;
        reason = *typed;
        const std::optional<std::string> fault = data::reasonFault(reason);
        if (!fault) break;
        ui.message(*fault, "提示", ui::Icon::Information);
    }
    // Anything but Yes leaves the cheque as it is.
    if (ui.question(fmt::format("支票“{}”作废后不能恢复,也不能再打印。确定作废吗?", number), "提示") != ui::Answer::Yes)
        return;
    try {
        // The number, the reason, the time now as SQL text and the operator's name (empty when no
        // way to get it was given), with the row as read, so that a change since then is refused
        // with a VoidError.
        data::voidStoredCheque(db_, {number, reason, data::dateTimeToSql(localDateTimeNow()),
                                     operatorName_ ? operatorName_() : std::string()},
                               asRead);
    } catch (const data::VoidError& e) {
        // Changed, voided or paid meanwhile: the list shows it as it is now.
        applyFilter();
        ui.message(e.what(), "提示", ui::Icon::Information);
        return;
    } catch (const std::exception& e) {
        ui.error(data::operatorText(e));
        return;
    }
    // Read again, so that the list shows the cheque as voided.
    applyFilter();
}

void RegisterWindow::showSelectedHistory()
{
    const std::string number = selectedNumber();
    if (number.empty()) {
        ui::services().message("请先选择支票!", "提示", ui::Icon::Information);
        return;
    }
    try {
        // The row selected, not every cheque that held its number.
        const std::int64_t row = register_->at(static_cast<std::size_t>(grid->currentIndex().row())).rowid;
        HistoryDialog dialog(number, data::readChequeHistory(db_, row, number), this);
        dialog.exec();
    } catch (const std::exception& e) {
        ui::services().error(data::operatorText(e));
    }
}

std::optional<std::string> RegisterWindow::askFileToWrite(const char* caption, const char* name,
                                                          const std::vector<std::string>& filters)
{
    // The folder chosen last, else the operator's home: never the data
    // folder, where a bare name would have gone unnoticed.
    const QString folder = lastFolder_.isEmpty() ? QDir::homePath() : lastFolder_;
    std::optional<std::string> chosen =
        ui::services().saveFileName(caption, QDir(folder).filePath(qs(name)).toStdString(), filters);
    // A cancelled or empty choice asks for nothing to be written.
    if (!chosen || chosen->empty()) return std::nullopt;
    const QFileInfo file(qs(*chosen));
    // Remembered, so the next file asked for starts in the same folder.
    lastFolder_ = file.absolutePath();
    return file.absoluteFilePath().toStdString();
}

void RegisterWindow::exportShown()
{
    // Read afresh, with what was typed into the filter a moment ago: the
    // message names the rows the file holds.
    register_->numbersMayHaveChanged();
    applyFilter();
    // The footer holds why no rows could be read: the filter's error or the read failure.
    if (model_->cleared()) {
        ui::services().message(footer->text().toStdString(), "提示", ui::Icon::Information);
        return;
    }
    std::optional<std::string> answer =
        askFileToWrite("导出", "支票登记簿.xlsx", {"Excel 工作簿 (*.xlsx)", "CSV 文件 (*.csv)"});
    if (!answer) return;
    std::string& path = *answer;
    // A name without its kind is a workbook.
    const QString suffix = QFileInfo(qs(path)).suffix().toLower();
    const bool csv = suffix == "csv";
    if (!csv && suffix != "xlsx") path += ".xlsx";
    try {
        // The rows are taken once, so the count in the message is the count written.
        const std::vector<RegisterRow> rows = register_->rows();
        if (csv) exportRegisterCsv(rows, path, CsvEncoding::Utf8);
        else exportRegisterXlsx(rows, register_->totals(), path);
        ui::services().message(fmt::format("已导出 {} 张支票到 {}", rows.size(), path), "提示",
                               ui::Icon::Information);
    } catch (const ExportError& e) {
        // Else a refusal of ours, in Chinese already: a character GBK cannot hold.
        if (e.code() != 0) tellNotWritten(path, e.code(), e.what());
        else ui::services().message(e.what(), "提示", ui::Icon::Warning);
    } catch (const std::exception& e) {
        ui::services().error(data::operatorText(e));
    }
}

std::unique_ptr<RegisterReport> RegisterWindow::preparedPrintout()
{
    // Read afresh: cheques saved since the rows were read print as they are now.
    register_->numbersMayHaveChanged();
    applyFilter();
    if (model_->cleared()) {
        ui::services().message(footer->text().toStdString(), "提示", ui::Icon::Information);
        return nullptr;
    }
    // The printout gets the rows, their totals and a heading of the unit's name, the filter in
    // words and whether month subtotals are asked for.
    auto printout = std::make_unique<RegisterReport>(
        register_->rows(), register_->totals(),
        RegisterHeading{registerUnitName(db_), registerFilterText(register_->filter()), monthTotalsBox->isChecked()});
    // The register's template is loaded from the template folder before the printout is prepared.
    printout->loadTemplate(templateFolder_ / kRegisterTemplateFile);
    // A stopped run has said why (an error) or was cancelled by the operator.
    if (!printout->prepare()) return nullptr;
    return printout;
}

void RegisterWindow::previewShown()
{
    try {
        // Nothing is shown when preparedPrintout returns none; it has said why, or the operator
        // cancelled.
        if (const auto printout = preparedPrintout()) printout->showPreview();
    } catch (const std::exception& e) {
        ui::services().error(data::operatorText(e));
    }
}

void RegisterWindow::printShown()
{
    // No printer: the printed register goes into a PDF file, if the operator wants it.
    if (report::noPrinterInstalled()) {
        // The filter is checked before the PDF is offered, so an unreadable one is told at once,
        // not after a file name was chosen.
        if (const FilterReading reading = readFilter(); !reading.filter) {
            ui::services().message(reading.error, "提示", ui::Icon::Information);
            return;
        }
        if (const std::optional<std::string> pdf = offerPdfInstead(ui::services(), "支票登记簿", "支票登记簿.pdf"))
            writePdf(*pdf);
        return;
    }
    try {
        if (const auto printout = preparedPrintout()) {
            // The print dialog is given to the printout, which uses it to print.
            report::QtPrintDialog dialog(this);
            printout->print(dialog);
        }
    } catch (const std::exception& e) {
        ui::services().error(data::operatorText(e));
    }
}

void RegisterWindow::pdfShown()
{
    // A filter that cannot be read is said before a file is asked for; the
    // rows are read once, after the question, as the printout is prepared.
    if (const FilterReading reading = readFilter(); !reading.filter) {
        ui::services().message(reading.error, "提示", ui::Icon::Information);
        return;
    }
    std::optional<std::string> answer = askFileToWrite("导出PDF", "支票登记簿.pdf", {"PDF 文件 (*.pdf)"});
    if (!answer) return;
    std::string& path = *answer;
    // ".pdf" is added to any other name, in any case: "list" becomes "list.pdf".
    if (QFileInfo(qs(path)).suffix().toLower() != "pdf") path += ".pdf";
    writePdf(path);
}

void RegisterWindow::writePdf(const std::string& path)
{
    try {
        // A null printout has already been told, or was cancelled, and writes nothing.
        if (const auto printout = preparedPrintout()) {
            printout->writePdf(path);
            ui::services().message(fmt::format("已将支票登记簿 ({} 页) 导出到 {}", printout->pageCount(), path), "提示",
                                   ui::Icon::Information);
        }
    } catch (const RegisterPrintError& e) {
        // A non-zero code is a failure to write the file; any other print error is told as an
        // error.
        if (e.code() != 0) tellNotWritten(path, e.code(), e.what());
        else ui::services().error(data::operatorText(e));
    } catch (const std::exception& e) {
        ui::services().error(data::operatorText(e));
    }
}

void RegisterWindow::showEvent(QShowEvent* event)
{
    // The base class first, then the boxes and the rows, each time the window is shown.
    QWidget::showEvent(event);
    try {
        // A failure to refill the choice boxes is told, but the rows are still read below.
        fillChoices();
    } catch (const std::exception& e) {
        ui::services().error(data::operatorText(e));
    }
    // Cheques may have been renumbered in the cheque window meanwhile.
    register_->numbersMayHaveChanged();
    applyFilter();
    // Focus goes to the first box only when nothing has it, so showing the window again keeps the
    // operator's place.
    if (!focusWidget()) fromBox->setFocus();
}

void RegisterWindow::setReconcileOpener(std::function<void()> open)
{
    openReconcile_ = std::move(open);
    // The button shows only when the function given is not empty; it is hidden again when an empty
    // one is given.
    reconcileButton->setVisible(bool(openReconcile_));
}

} // namespace pemvora::app
