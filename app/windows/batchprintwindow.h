// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The window "批量打印": a thin view over BatchSelection. The operator sets a
// date range, ticks the cheques to print, moves them into the order wanted and
// prints them in one go (BatchPrint) on the current printer, under a progress
// window with Cancel; the end says how many printed and names each refusal.
// Keyboard alone: Tab passes from the dates through the list to the buttons,
// Space ticks the current row, Alt and a letter presses a button.

#include "app/cheque/batchselection.h"

#include <QDialog>

#include <filesystem>

class QLabel;
class QComboBox;
class QPushButton;
class QTableWidget;

namespace pemvora::widgets {
class DateEdit;
}

namespace pemvora::app {

class BatchPrintWindow : public QDialog {
public:
    BatchPrintWindow(data::TData& data, std::filesystem::path templateFolder, int printMode, QWidget* parent = nullptr);

    widgets::DateEdit* fromEdit = nullptr;
    widgets::DateEdit* toEdit = nullptr;
    QTableWidget* table = nullptr;
    QPushButton* allButton = nullptr;
    QPushButton* noneButton = nullptr;
    QPushButton* upButton = nullptr;
    QPushButton* downButton = nullptr;
    QPushButton* printButton = nullptr;
    QPushButton* closeButton = nullptr;
    QLabel* countLabel = nullptr;
    QComboBox* contentBox = nullptr;   // 打印内容: 支票, 支票和进账单, 仅进账单

    BatchSelection& selection() { return selection_; }
    // Lists these stored cheques, ticked, in this order, the dates set to
    // the days they span (a payment list just stored).
    void showCheques(const std::vector<std::string>& numbers);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rangeChanged();
    void showRows(int current = -1);
    void move(bool up);
    void print();

    data::TData& data_;
    std::filesystem::path templateFolder_;
    int printMode_;
    BatchSelection selection_;
    bool filling_ = false;
};

} // namespace pemvora::app
