// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The window "银行对账": a thin view over Reconciler. The operator chooses an
// account and the bank's statement file (CSV, XLSX or XLS), sees each line of
// the statement with what was found for it (matched, offered with a tick
// box, several cheques that fit, no cheque, paid twice, voided ...) and the
// cheques still outstanding, expired ones first; 确定 stores the lines with
// the exact matches and the ticked offers in one transaction. A statement
// whose columns are not found asks for them (ColumnMappingDialog), and the
// account keeps what was chosen.

#include "app/reconcile/reconciliation.h"
#include "app/windows/accountbox.h"

#include <QDialog>

#include <array>
#include <functional>
#include <optional>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace pemvora::app {

// "指定对账单的列": for each field (日期, 凭证号, 借方, 贷方, 对方户名, 摘要)
// one of the header texts of the statement, or none. Date and debit are
// needed; one header serves one field.
class ColumnMappingDialog : public QDialog {
public:
    ColumnMappingDialog(const std::vector<std::string>& headers, const StatementMapping& current,
                        QWidget* parent = nullptr);

    std::array<QComboBox*, kStatementFieldCount> boxes{};
    QPushButton* okButton = nullptr;
    QPushButton* cancelButton = nullptr;

    // The headers chosen (once accepted).
    StatementMapping mapping() const;

    void accept() override;
};

class ReconcileWindow : public QDialog {
public:
    ReconcileWindow(data::Connection& db, std::function<std::string()> operatorName, QWidget* parent = nullptr,
                    std::function<DateTime()> now = {});

    AccountBox* accountBox = nullptr;
    QLineEdit* fileBox = nullptr;
    QPushButton* browseButton = nullptr;
    QComboBox* sheetBox = nullptr;
    QPushButton* readButton = nullptr;
    QPushButton* mapButton = nullptr;
    QTableWidget* linesTable = nullptr;
    QTableWidget* outstandingTable = nullptr;
    QLabel* summary = nullptr;
    QPushButton* okButton = nullptr;
    QPushButton* closeButton = nullptr;

    const std::optional<Reconciliation>& findings() const { return findings_; }
    // The offers ticked, as lines of the statement.
    std::vector<std::size_t> ticked() const;

    // Reads the file named in the box (again) and makes the findings for the
    // account chosen; tells the operator what keeps it from being read.
    void readFile();
    // The findings made again for the account, the sheet and the mapping
    // (the stored one, or the usual names, when none is given).
    void examine(const std::optional<StatementMapping>& mapping = std::nullopt);
    // 指定列: asks for the statement's columns and reads it with them.
    void mapColumns();
    // 确定: stores the lines, the exact matches and the ticked offers.
    void applyFindings();

private:
    void browse();
    void clearFindings();
    void showFindings();
    void showOutstanding();

    data::Connection& db_;
    Reconciler reconciler_;
    std::optional<StatementFile> file_;
    std::optional<Reconciliation> findings_;
    bool filling_ = false;
};

} // namespace pemvora::app
