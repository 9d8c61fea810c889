// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The window "支票簿": the cheque books registered, each with its numbers used,
// voided and still blank, and the boxes to register a new one (account, type,
// first number, count of forms, when it was taken and by whom). A blank form
// spoiled in the printer is voided here by its number. A thin view over the
// data module's books and voids (app/data/chequebook.h, chequevoid.h).

#include "app/data/tdata.h"

#include <QDialog>

#include <optional>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace pemvora::app {

class ChequeBookWindow : public QDialog {
    Q_OBJECT
public:
    // `bankId`: the account chosen at first (the one 帐号设置 shows).
    ChequeBookWindow(data::TData& data, std::optional<int> bankId, QWidget* parent = nullptr);

    QTableWidget* books = nullptr;
    QComboBox* account = nullptr;
    QComboBox* type = nullptr;
    QLineEdit* firstNumber = nullptr;
    QLineEdit* count = nullptr;   // the forms in the book, as typed
    QDateEdit* takenOn = nullptr;
    QLineEdit* takenBy = nullptr;
    QPushButton* registerButton = nullptr;   // 登记 (Alt+R)
    QPushButton* voidBlankButton = nullptr;  // 作废空白支票 (Alt+V)
    QPushButton* closeButton = nullptr;      // 关闭

    // Reads the books again into the table.
    void readBooks();
    // 登记: true when the book was stored (a refusal is said in a message box).
    bool registerTyped();
    // 作废空白支票: asks the number, refuses one no blank form has (said in a
    // message box), then asks the reason.
    void voidBlank();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // 领用人 offers the name the operator logged in has now, read afresh as
    // the window is shown and as a book is registered (he may have been
    // renamed meanwhile), unless the operator typed another name over it.
    void offerOperatorName();

    data::TData& data_;
    QString offeredName_;
    std::vector<int> accountIds_;
};

} // namespace pemvora::app
