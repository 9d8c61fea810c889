// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The window "导入付款清单": a thin view over PaymentImporter. The operator
// chooses the paying account, the cheque type, the issue date and the list
// (CSV, XLSX or XLS); every row shows with its verdict (可保存, 待确认,
// 不保存) and the number it will take. A row waiting for a question is
// settled here: its payee added to the payee list, a purpose chosen from the
// list, both rows of a duplicate paid; any row may be left out. Nothing is
// stored until 确定, which stores the ready rows in one transaction, offers
// to export the rows not stored (with their reasons) as CSV, and to print
// the new cheques at once in 批量打印.

#include "app/payments/paymentlist.h"
#include "app/windows/accountbox.h"

#include <QDialog>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace pemvora::app {

class PaymentImportWindow : public QDialog {
public:
    PaymentImportWindow(data::TData& data, std::function<std::string()> operatorName, QWidget* parent = nullptr,
                        std::function<DateTime()> now = {});

    AccountBox* accountBox = nullptr;
    QComboBox* typeBox = nullptr;
    QDateEdit* dateEdit = nullptr;
    QLineEdit* fileBox = nullptr;
    QPushButton* browseButton = nullptr;
    QComboBox* sheetBox = nullptr;
    QPushButton* readButton = nullptr;
    QTableWidget* rowsTable = nullptr;
    QPushButton* addPayeeButton = nullptr;
    QComboBox* purposeBox = nullptr;
    QPushButton* purposeButton = nullptr;
    QPushButton* keepButton = nullptr;
    QPushButton* leaveOutButton = nullptr;
    QPushButton* exportButton = nullptr;
    QLabel* summary = nullptr;
    QPushButton* okButton = nullptr;
    QPushButton* closeButton = nullptr;

    // Called with the cheques stored, in the list's order, when the operator
    // wants them printed now (批量打印).
    void setBatchPrinter(std::function<void(const std::vector<std::string>&)> print) { print_ = std::move(print); }

    // Where printing finds the templates: the payees are measured against them.
    void setTemplateFolder(std::filesystem::path folder) { importer_.setTemplateFolder(std::move(folder)); }

    const std::optional<PaymentReview>& review() const { return review_; }
    // Reads the file in the box (the sheet chosen) and reviews its rows.
    void readFile();
    // Reviews the rows read again: another account, type, date or choice.
    void reviewAgain();
    // The selected row's questions, as its buttons settle them.
    void addPayee();
    void choosePurpose();
    void keepDuplicate();
    void leaveOut();
    // 导出未保存的行: the rows not ready, with their reasons, into a CSV file.
    void exportRows();
    // 确定: stores the ready rows.
    void store();

private:
    void browse();
    void clearRows();
    void showRows();
    void selectedRowChanged();
    std::optional<std::size_t> selectedRow() const;

    data::TData& data_;
    PaymentImporter importer_;
    std::optional<PaymentList> list_;
    std::optional<PaymentReview> review_;
    PaymentChoices choices_;
    std::function<void(const std::vector<std::string>&)> print_;
};

} // namespace pemvora::app
