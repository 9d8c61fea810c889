// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The register window "支票登记簿": the stored cheques of ChequeRegister in a
// table, the filter above it and the count and sum of the rows shown below.
// A click on a column title sorts by it (again: the other way); a double-click
// on a row opens that cheque in the cheque window. 预览, 打印 and 导出PDF print
// the rows shown, in the order shown, through the register template
// (RegisterReport); 按月小计 adds each month's count and subtotal.

#include "app/register/chequeregister.h"

#include <QAbstractTableModel>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QTimer;

namespace pemvora::app {

class ReferenceLists;
class RegisterReport;

// The rows of a register for a QTableView: texts are made only for the cells
// painted, so 100,000 cheques cost no widgets and no texts up front.
class RegisterTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit RegisterTableModel(ChequeRegister& reg, QObject* parent = nullptr)
        : QAbstractTableModel(parent), register_(reg) {}

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    void sort(int column, Qt::SortOrder order) override;

    // Reads the rows for `filter` (throws DatabaseError); the view follows.
    void setFilter(const RegisterFilter& filter);
    // Shows no rows (a filter that cannot be read).
    void clear();
    bool cleared() const { return cleared_; }

private:
    ChequeRegister& register_;
    bool cleared_ = false;
};

class RegisterWindow : public QWidget {
    Q_OBJECT
public:
    // `openCheque` shows the cheque of that row (and number) in the cheque
    // window: by its row, as a number may be held twice.
    using OpenCheque = std::function<void(std::int64_t rowid, const std::string& number)>;
    RegisterWindow(data::Connection& db, OpenCheque openCheque, QWidget* parent = nullptr);
    ~RegisterWindow() override;

    ChequeRegister& chequeRegister() { return *register_; }
    RegisterTableModel& model() { return *model_; }
    // The filter boxes as the operator filled them; an error names the box
    // whose text is not a date or an amount.
    struct FilterReading {
        std::optional<RegisterFilter> filter;
        std::string error;
    };
    FilterReading readFilter() const;
    // Reads the rows again for the boxes' filter and updates the footer.
    void applyFilter();

    QLineEdit* fromBox = nullptr;
    QLineEdit* toBox = nullptr;
    QComboBox* bankBox = nullptr;
    QComboBox* payeeBox = nullptr;
    QComboBox* purposeBox = nullptr;
    QLineEdit* minAmountBox = nullptr;
    QLineEdit* maxAmountBox = nullptr;
    QLineEdit* searchBox = nullptr;
    QPushButton* exportButton = nullptr;
    QCheckBox* monthTotalsBox = nullptr;
    QPushButton* previewButton = nullptr;
    QPushButton* printButton = nullptr;
    QPushButton* pdfButton = nullptr;
    QPushButton* reconcileButton = nullptr;   // 银行对账..., shown once it opens something
    QTableView* grid = nullptr;
    QLabel* footer = nullptr;
    QComboBox* stateBox = nullptr;        // 全部, or one state (未兑付: printed, not yet paid)
    QLabel* stateTotals = nullptr;        // the count and sum of each state shown
    QPushButton* voidButton = nullptr;    // 作废...
    QPushButton* historyButton = nullptr; // 历史...

    // Who voids a cheque from the register (the operator logged in).
    void setOperatorName(std::function<std::string()> name) { operatorName_ = std::move(name); }
    // 作废: the cheque of the selected row, with a reason asked for.
    void voidSelected();
    // 历史: the change history of the cheque of the selected row.
    void showSelectedHistory();

    // 导出: asks for the file in a file dialog; .csv writes CSV (UTF-8),
    // anything else XLSX (.xlsx added to a name without it), with the rows
    // shown, in the order shown, and says where (the full path).
    void exportShown();

    // The folder whose register.frf prints the register (the built-in
    // template when it has none).
    void setTemplateFolder(std::filesystem::path folder) { templateFolder_ = std::move(folder); }
    // 预览: the printed register in the preview, which prints and exports too.
    void previewShown();
    // 打印: the print dialog, then the printer; without a printer, says so
    // and offers a PDF file instead.
    void printShown();
    // 导出PDF: asks for the file in a file dialog and writes the printed
    // register there (.pdf added to a name without it).
    void pdfShown();
    // What 银行对账... opens (the window "银行对账"); the rows are read again after it.
    void setReconcileOpener(std::function<void()> open);

protected:
    // Each time it opens: the reference lists and the rows are read again.
    void showEvent(QShowEvent* event) override;

private:
    void fillChoices();
    // Widens each column to its widest value shown (within bounds), so that
    // names and accounts show whole.
    void fitColumns();
    // The full path of the file to write, asked in a file dialog that starts
    // in the folder chosen last (at first the home folder) with `name`;
    // nothing when the operator cancels.
    std::optional<std::string> askFileToWrite(const char* caption, const char* name,
                                              const std::vector<std::string>& filters);
    // The printed register of the rows shown, read again for the filter and
    // the sort shown, prepared; nullptr when the filter cannot be read or the
    // run was stopped (the operator has been told).
    std::unique_ptr<RegisterReport> preparedPrintout();
    // Writes the printed register of the rows shown into the PDF file `path`
    // and says so (the operator has been told when it cannot be).
    void writePdf(const std::string& path);

    // The number of the cheque on the selected row; empty when none.
    std::string selectedNumber() const;

    data::Connection& db_;
    OpenCheque openCheque_;
    std::function<std::string()> operatorName_;
    std::function<void()> openReconcile_;
    std::unique_ptr<ChequeRegister> register_;
    RegisterTableModel* model_ = nullptr;
    QTimer* typing_ = nullptr;
    std::filesystem::path templateFolder_;
    QString lastFolder_;
};

} // namespace pemvora::app
