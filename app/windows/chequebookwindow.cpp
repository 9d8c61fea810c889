// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/windows/chequebookwindow.h"

#include "app/data/chequebook.h"
#include "app/data/chequevoid.h"
#include "app/data/databaseerrortext.h"
#include "app/data/sqlvalue.h"
#include "app/widgets/gbkvalidator.h"
#include "app/windows/windowparts.h"
#include "platform/ui/uiservices.h"
#include "platform/value/datetime.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTableWidget>
#include <QVBoxLayout>

#include <fmt/format.h>

#include <iterator>

namespace pemvora::app {

namespace {

// Caption of every information box this window shows for a refusal.
constexpr const char* kCaption = "提示";

QString q(const std::string& s) { return QString::fromStdString(s); }

// Runs one step and lets nothing escape it. A book or void refusal shows its own text in an
// information box, and any other exception shows the operator wording in an error box. Callers
// therefore learn of a failure only from a flag the step sets after its last call that can throw,
// as `stored` and `read` do below.
template <typename F> void guarded(F&& step)
{
    try {
        step();
    } catch (const data::ChequeBookError& e) {
        ui::services().message(e.what(), kCaption, ui::Icon::Information);
    } catch (const data::VoidError& e) {
        ui::services().message(e.what(), kCaption, ui::Icon::Information);
    } catch (const std::exception& e) {
        ui::services().error(data::operatorText(e));
    }
}

} // namespace

// Builds the boxes, buttons and tab order, fills the account box from BANK, then reads the books.
// `bankId`, when it matches a stored account, becomes the current entry; otherwise the first
// account read stays current.
ChequeBookWindow::ChequeBookWindow(data::TData& data, std::optional<int> bankId, QWidget* parent)
    : QDialog(parent), data_(data)
{
    setObjectName("ChequeBookWindow");
    setWindowTitle(QString::fromUtf8("支票簿"));
    resize(780, 420);

    books = new QTableWidget(this);
    books->setObjectName("books");
    // Twelve columns, matching the twelve cells that readBooks writes per row; the titles and
    // those cells must change together.
    books->setColumnCount(12);
    books->setHorizontalHeaderLabels({QString::fromUtf8("序号"), QString::fromUtf8("付款行"), QString::fromUtf8("帐号"),
                                      QString::fromUtf8("类型"), QString::fromUtf8("起始号码"),
                                      QString::fromUtf8("终止号码"), QString::fromUtf8("张数"), QString::fromUtf8("已用"),
                                      QString::fromUtf8("作废"), QString::fromUtf8("空白"), QString::fromUtf8("领用日期"),
                                      QString::fromUtf8("领用人")});
    books->setEditTriggers(QAbstractItemView::NoEditTriggers);
    books->setSelectionBehavior(QAbstractItemView::SelectRows);
    books->verticalHeader()->hide();
    books->horizontalHeader()->setStretchLastSection(true);
    // Tab goes on to the boxes below; the arrow keys move in the list.
    books->setTabKeyNavigation(false);

    account = new QComboBox(this);
    account->setObjectName("account");
    type = new QComboBox(this);
    type->setObjectName("type");
    type->addItems({QString::fromUtf8("转帐"), QString::fromUtf8("现金")});
    firstNumber = new QLineEdit(this);
    firstNumber->setObjectName("firstNumber");
    // Up to 18 digits, and empty while typing; whether the number suits a book is left to
    // registerBook.
    firstNumber->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]{0,18}"), firstNumber));
    // Digits as typed: a count outside 1 .. 100 is refused by the book's own
    // check with its message, never changed into another count.
    count = new QLineEdit(QStringLiteral("25"), this);
    count->setObjectName("count");
    count->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]{0,9}"), count));
    // Today's date is the default.
    takenOn = new QDateEdit(QDate::currentDate(), this);
    takenOn->setObjectName("takenOn");
    takenOn->setDisplayFormat("yyyy-MM-dd");
    takenOn->setCalendarPopup(true);
    takenBy = new QLineEdit(this);
    takenBy->setObjectName("takenBy");
    // At most 20 characters, and only text GBK can hold.
    takenBy->setMaxLength(20);
    takenBy->setValidator(new widgets::GbkTextValidator(takenBy));
    // takenBy and offeredName_ both start empty, so this first call always fills in the logged-in
    // name.
    offerOperatorName();

    registerButton = plainButton(this, "登记(&R)", "registerButton");
    voidBlankButton = plainButton(this, "作废空白支票(&V)...", "voidBlankButton");
    closeButton = plainButton(this, "关闭", "closeButton");

    auto* fields = new QGridLayout;
    fields->addWidget(buddyLabel(this, "帐  号(&A):", account), 0, 0);
    fields->addWidget(account, 0, 1, 1, 3);
    fields->addWidget(buddyLabel(this, "类  型(&T):", type), 0, 4);
    fields->addWidget(type, 0, 5);
    fields->addWidget(buddyLabel(this, "起始号码(&N):", firstNumber), 1, 0);
    fields->addWidget(firstNumber, 1, 1);
    fields->addWidget(buddyLabel(this, "张  数(&C):", count), 1, 2);
    fields->addWidget(count, 1, 3);
    fields->addWidget(buddyLabel(this, "领用日期(&D):", takenOn), 2, 0);
    fields->addWidget(takenOn, 2, 1);
    fields->addWidget(buddyLabel(this, "领用人(&P):", takenBy), 2, 2);
    fields->addWidget(takenBy, 2, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(registerButton);
    buttons->addWidget(voidBlankButton);
    buttons->addStretch();
    buttons->addWidget(closeButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(books, 1);
    layout->addLayout(fields);
    layout->addLayout(buttons);

    // The list, then the boxes as they read, then the buttons.
    QWidget* const order[] = {books,   account, type,           firstNumber,     count,
                              takenOn, takenBy, registerButton, voidBlankButton, closeButton};
    // Links each widget to the next, so ten widgets give nine links.
    for (std::size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);

    connect(registerButton, &QPushButton::clicked, this, [this] { registerTyped(); });
    connect(voidBlankButton, &QPushButton::clicked, this, [this] { voidBlank(); });
    connect(closeButton, &QPushButton::clicked, this, &QDialog::close);

    // accountIds_ grows in step with the account box, so box index i names account accountIds_[i].
    // A row whose bank_dh is NULL is skipped in both, keeping them aligned. If the read fails
    // midway, the box keeps the accounts read so far.
    guarded([&] {
        data::Statement banks = data_.ADO1.prepare("SELECT bank_dh, bank_name, bank_zh FROM BANK ORDER BY rowid");
        while (banks.step()) {
            if (banks.kind(0) == data::CellKind::Null) continue;
            const int id = static_cast<int>(banks.value(0).toInteger());
            accountIds_.push_back(id);
            account->addItem(q(banks.value(1).toText() + "  " + banks.value(2).toText()));
            if (bankId && id == *bankId) account->setCurrentIndex(account->count() - 1);
        }
    });
    readBooks();
}

void ChequeBookWindow::offerOperatorName()
{
    // A name the operator typed over the one offered stays.
    if (takenBy->text() != offeredName_) return;
    guarded([this] {
        takenBy->setText(q(data_.loggedInOperatorName()));
        // Remembers what was put in the box, so a later call can tell whether the operator has
        // changed it since.
        offeredName_ = takenBy->text();
    });
}

void ChequeBookWindow::showEvent(QShowEvent* event)
{
    // Reads the name afresh each time the window is shown, before it appears.
    offerOperatorName();
    QDialog::showEvent(event);
}

void ChequeBookWindow::readBooks()
{
    guarded([this] {
        const std::vector<data::BookUsage> usage = data::readBookUsage(data_.ADO1);
        // Sizing first trims rows left over from a longer earlier list.
        books->setRowCount(static_cast<int>(usage.size()));
        int row = 0;
        for (const data::BookUsage& u : usage) {
            // Same order as the column titles.
            const std::string cells[] = {std::to_string(u.book.id), u.bankName, u.account,
                                         data::chequeTypeName(u.book.chequeType), u.book.firstNumber,
                                         u.book.lastNumber(), std::to_string(u.book.formCount), std::to_string(u.used),
                                         std::to_string(u.voided), std::to_string(u.blank), u.book.takenOn,
                                         u.book.takenBy};
            int column = 0;
            for (const std::string& cell : cells) books->setItem(row, column++, new QTableWidgetItem(q(cell)));
            ++row;
        }
        books->resizeColumnsToContents();
    });
}

bool ChequeBookWindow::registerTyped()
{
    // The index is below 0 only when no account could be read.
    if (account->currentIndex() < 0) {
        ui::services().message("请选择帐号!", kCaption, ui::Icon::Information);
        return false;
    }
    bool stored = false;
    guarded([&] {
        data::ChequeBook book;
        // at() throws if the box and accountIds_ ever disagree; guarded reports that as an error.
        book.bankId = accountIds_.at(static_cast<std::size_t>(account->currentIndex()));
        // Entry 1 is 现金; every other index registers a transfer cheque.
        book.chequeType = type->currentIndex() == 1 ? data::kCashCheque : data::kTransferCheque;
        book.firstNumber = firstNumber->text().toStdString();
        // At most nine digits: an int holds it.
        book.formCount = count->text().isEmpty() ? 0 : count->text().toInt();
        book.takenOn = takenOn->date().toString("yyyy-MM-dd").toStdString();
        // Refreshes an untouched name just before it is stored, in case the operator was renamed
        // while the window was open.
        offerOperatorName();
        book.takenBy = takenBy->text().trimmed().toStdString();
        book.registeredAt = data::dateTimeToSql(localDateTimeNow());
        book.registeredBy = data_.loggedInOperatorName();
        // A refusal thrown here leaves `stored` false and all the boxes as typed, so the operator
        // can correct them.
        data::registerBook(data_.ADO1, book);
        stored = true;
    });
    // Only the first number is cleared; account, type, count, date and name stay for the next
    // book, and the list is read again to show the new one.
    if (stored) {
        firstNumber->clear();
        readBooks();
    }
    return stored;
}

void ChequeBookWindow::voidBlank()
{
    ui::UiServices& ui = ui::services();
    const std::optional<std::string> number = ui.input("作废空白支票", "空白支票的号码:", {});
    // Cancel or an empty number ends without asking anything more.
    if (!number || number->empty()) return;
    // A number that cannot be voided as a blank is refused before a reason is typed.
    std::optional<std::string> refusal;
    // Tells a lookup that failed (already reported by guarded) apart from one that found no
    // refusal.
    bool read = false;
    guarded([&] {
        refusal = data::blankVoidRefusal(data_.ADO1, *number);
        read = true;
    });
    if (!read) return;
    if (refusal) {
        ui.message(*refusal, kCaption, ui::Icon::Information);
        return;
    }
    std::string reason;
    // Asks again with the last typed reason filled in until reasonFault finds nothing wrong with
    // it; Cancel ends without voiding.
    for (;;) {
        const std::optional<std::string> typed =
            ui.input("作废空白支票", fmt::format("空白支票“{}”的作废原因(最多 100 个字):", *number), reason);
        if (!typed) return;
        reason = *typed;
        const std::optional<std::string> fault = data::reasonFault(reason);
        if (!fault) break;
        ui.message(*fault, kCaption, ui::Icon::Information);
    }
    // A failure here is reported by guarded, and the list is read again either way.
    guarded([&] {
        data::voidBlankForm(data_.ADO1, {*number, reason, data::dateTimeToSql(localDateTimeNow()),
                                         data_.loggedInOperatorName()});
    });
    readBooks();
}

} // namespace pemvora::app
