// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The cheque window, the program's main window: a thin view over
// ChequeController. Controls keep their short names.

#include "app/cheque/chequecontroller.h"

#include <QMainWindow>

#include <memory>

class QAction;
class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolBar;
class QToolButton;

namespace pemvora::amountgrid {
class TsncCurrencyEdit;
class TsncCurrencyLabel;
class TsncDBCurrencyEdit;
class AmountFieldLink;
} // namespace pemvora::amountgrid

namespace pemvora::widgets {
class ButtonEdit;
class DateEdit;
class DosMove;
class Navigator;
class NumberEdit;
class TitleLabel;
} // namespace pemvora::widgets

namespace pemvora::app {

class ReferenceLists;
class DatasetAmountLink;
class ChequeReport;
class RegisterWindow;

class TForm1 : public QMainWindow, private ChequeController::View {
    Q_OBJECT
public:
    // The creation step runs here, before the data module exists.
    explicit TForm1(QWidget* parent = nullptr, std::function<DateTime()> now = {});
    ~TForm1() override;

    // The windows this one opens; each may be missing (its button then does nothing).
    struct Windows {
        QWidget* payees = nullptr;      // TForm8, "收款单位"
        QWidget* purposes = nullptr;    // TForm5, "用  途"
        QWidget* banks = nullptr;       // TForm3, "帐号设置"
        QWidget* userUnit = nullptr;    // TForm4, "使用单位"
        QWidget* operators = nullptr;   // TForm6, "人员管理"
        QWidget* payeePicker = nullptr; // TForm9, the button of the payee box
    };
    // Once the data module and the reference lists exist.
    void attach(data::TData& data, ReferenceLists& lists, Windows windows);

    ChequeController& controller() { return *controller_; }

    // ---- Controls ----
    QToolBar* ToolBar1 = nullptr;
    QToolButton* ToolButton6 = nullptr;   // 收款单位
    QToolButton* ToolButton4 = nullptr;   // 用  途
    QToolButton* ToolButton2 = nullptr;   // 帐号设置
    QToolButton* ToolButton3 = nullptr;   // 使用单位
    QToolButton* ToolButton1 = nullptr;   // 人员管理
    QToolButton* ToolButton8 = nullptr;   // 打印校准
    QToolButton* ToolButton9 = nullptr;   // 支票登记簿
    QToolButton* ToolButton10 = nullptr;  // 支票簿
    QToolButton* ToolButton11 = nullptr;  // 银行对账
    QToolButton* ToolButton12 = nullptr;  // 付款清单: 导入付款清单...
    QToolButton* ToolButton7 = nullptr;   // 退  出
    widgets::TitleLabel* AALabel1 = nullptr;
    QComboBox* czplx = nullptr;
    widgets::DateEdit* csj = nullptr;
    widgets::NumberEdit* rxdbj = nullptr;
    QGroupBox* cms = nullptr;
    QButtonGroup* cmsItems = nullptr;
    widgets::ButtonEdit* cdw = nullptr;
    QLineEdit* czphm = nullptr;
    QComboBox* cyh = nullptr;
    QComboBox* czh = nullptr;
    QComboBox* cyt = nullptr;
    QPushButton* BitBtn2 = nullptr;   // 保存
    QPushButton* BitBtn3 = nullptr;   // 打印
    QPushButton* BitBtn1 = nullptr;   // 增加
    widgets::Navigator* DBN1 = nullptr;
    amountgrid::TsncDBCurrencyEdit* snccy = nullptr;
    QPushButton* BitBtn4 = nullptr;   // 打印修改
    QPushButton* BitBtn5 = nullptr;   // 批量打印
    QPushButton* BitBtn6 = nullptr;   // 取消 (a new cheque)
    QPushButton* BitBtn7 = nullptr;   // 作废
    QPushButton* BitBtn8 = nullptr;   // 历史
    QToolButton* BitBtn9 = nullptr;   // 打印进账单 (its menu: 修改进账单模板)
    QLineEdit* czfmm = nullptr;       // 支付密码
    QLineEdit* cfjxx = nullptr;       // 附加信息
    QLabel* cstate = nullptr;         // the state of the cheque shown
    amountgrid::TsncCurrencyLabel* sncCurrencyLabel1 = nullptr;
    QLabel* cdx = nullptr;
    QLabel* sj = nullptr;
    QLabel* Label11 = nullptr;
    QLabel* Label12 = nullptr;
    QLabel* Label13 = nullptr;
    amountgrid::TsncCurrencyEdit* sncCurrencyEdit1 = nullptr;
    QLabel* statusPanel1 = nullptr;
    QLabel* statusPanel2 = nullptr;
    widgets::DosMove* DosMove1 = nullptr;

protected:
    // Showing (once, after login) fills the lists and shows the last cheque.
    void showEvent(QShowEvent* event) override;
    // Unsaved changes of the cheque shown are saved, discarded or kept (the
    // window stays) as the operator says; without any, asks the quit
    // question. No keeps the window and everything typed in it.
    void closeEvent(QCloseEvent* event) override;
    // Esc gives up a new cheque, as 取消 does.
    void keyPressEvent(QKeyEvent* event) override;

private:
    QAction* slipModify_ = nullptr;   // 修改进账单模板, in 打印进账单's menu
    // ChequeController::View
    void textsChanged() override;
    void listsChanged() override;
    void enablingChanged() override;

    void build();
    void openModal(QWidget* window);
    // Opens a list window modally; when it closes, the cheque window reads
    // its lists and look-ups again.
    void openList(QWidget* window, ListController ReferenceLists::*list);
    // The window "打印校准" over the printers and the stored offsets.
    void openPrintCalibration();
    // The register window, made at its first opening; a double-click there
    // shows that cheque here.
    void openRegister();
    // "银行对账": the bank's statement against the cheques, modal.
    void openReconcile();
    // "导入付款清单...": a spreadsheet's payments checked and stored as
    // cheques, then printed in 批量打印 if the operator wants.
    void openPaymentImport();
    // 批量打印 of these stored cheques, in this order.
    void openBatchPrintOf(const std::vector<std::string>& numbers);
    // "批量打印": the cheque shown is settled first (the batch prints what is
    // stored) and stays shown, as it was, whatever the batch did.
    void openBatchPrint();
    // 支票簿, on the account shown.
    void openChequeBooks();
    // 历史: the history of the cheque shown.
    void showHistory();

    std::unique_ptr<ChequeController> controller_;
    std::unique_ptr<DatasetAmountLink> amountLink_;   // snccy on the ZPJE column
    std::unique_ptr<ChequeReport> bbdy_;               // the report component 打印 runs
    std::unique_ptr<ChequeJournal> journal_;           // where 打印 records what went out
    ReferenceLists* lists_ = nullptr;
    Windows windows_;
    data::TData* data_ = nullptr;
    RegisterWindow* register_ = nullptr;
    bool shown_ = false;
};

} // namespace pemvora::app
