// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/windows/tform3.h"

#include "app/cheque/formboxes.h"
#include "app/windows/chequebookwindow.h"
#include "app/windows/datasettablemodel.h"
#include "app/windows/fieldbinding.h"

#include <QComboBox>
#include <QPushButton>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace pemvora::app {

namespace {

const QColor kMaroon(0x80, 0x00, 0x00);

// Builds a drop-down listing each entry of kTemplateBanks in order, decoded as UTF-8. The entry
// page's DBComboBox1 and the grid's floating dbmb both come from here and are both bound to
// bank_mb, so the two offer the same choices.
QComboBox* templateBankBox(QWidget* parent)
{
    auto* box = new QComboBox(parent);
    for (const char* bank : kTemplateBanks) box->addItem(QString::fromUtf8(bank));
    return box;
}

} // namespace

TForm3::TForm3(ReferenceLists& lists, QWidget* parent)
    : ListWindow("Form3", "开户银行", QSize(360, 255), false, parent)
{
    setList(lists.banks);
    data::Dataset& banks = lists.AD_bank;
    // The tab widget is made with this window as parent and then filled by the layout below, with
    // no margins, so the pages cover the whole window.
    PageControl1 = new QTabWidget(this);
    PageControl1->setDocumentMode(true);   // no frame around the pages
    PageControl1->tabBar()->setDrawBase(false);
    // Tabs as flat buttons: the chosen one pressed in, the other a flat face.
    PageControl1->setStyleSheet(
        "QTabBar::tab { background: palette(window); border: 1px solid palette(window);"
        " padding: 3px 10px; margin: 3px 2px 3px 3px; }"
        "QTabBar::tab:selected { border-color: palette(dark) palette(light) palette(light) palette(dark); }");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(PageControl1);

    // ---- 录入信息 ----
    TabSheet1 = new QWidget;
    auto* fields = new QGridLayout;
    DBEdit1 = new QLineEdit(TabSheet1);
    DBEdit1->setObjectName("DBEdit1");
    // Each entry box is tied to a column of lists.AD_bank through a FieldBinding. The bindings are
    // not kept in members.
    new FieldBinding(DBEdit1, banks, "bank_name");
    DBEdit2 = new QLineEdit(TabSheet1);
    DBEdit2->setObjectName("DBEdit2");
    new FieldBinding(DBEdit2, banks, "bank_zh");
    // The paying bank's 12-digit code, printed in the cheque's 行号 box.
    DBEdit3 = new QLineEdit(TabSheet1);
    DBEdit3->setObjectName("DBEdit3");
    DBEdit3->setMaxLength(kBankCodeDigits);
    new FieldBinding(DBEdit3, banks, "bank_hh");
    DBComboBox1 = templateBankBox(TabSheet1);
    DBComboBox1->setObjectName("DBComboBox1");
    new FieldBinding(DBComboBox1, banks, "bank_mb");
    fields->addWidget(new QLabel(QString::fromUtf8("开户银行："), TabSheet1), 0, 0);
    fields->addWidget(DBEdit1, 0, 1);
    fields->addWidget(new QLabel(QString::fromUtf8("银行帐号："), TabSheet1), 1, 0);
    fields->addWidget(DBEdit2, 1, 1);
    fields->addWidget(new QLabel(QString::fromUtf8("行    号："), TabSheet1), 2, 0);
    fields->addWidget(DBEdit3, 2, 1);
    fields->addWidget(new QLabel(QString::fromUtf8("打印模板："), TabSheet1), 3, 0);
    fields->addWidget(DBComboBox1, 3, 1);
    // The entry page's navigator and the grid page's navigator are both made over the same list,
    // lists.banks.
    DBNavigator1 = makeListNavigator(lists.banks, TabSheet1, DBEdit1);
    DBNavigator1->setFixedHeight(25);
    // The cheque books of the account shown.
    ChequeBooks = new QPushButton(QString::fromUtf8("支票簿..."), TabSheet1);
    ChequeBooks->setObjectName("ChequeBooks");
    // With auto-default off, the button does not become the default when it takes focus, so Enter
    // in it is not captured as a default-button press.
    ChequeBooks->setAutoDefault(false);
    // The lambda holds lists by reference, so the ReferenceLists must outlive this window.
    connect(ChequeBooks, &QPushButton::clicked, this, [this, &lists] {
        // The bank stays empty in these cases: AD_bank is closed, bank_dh is empty or null, or
        // toInt32 throws ConversionError. The cheque-book window is then opened without a bank.
        std::optional<int> bank;
        const Value id = lists.AD_bank.isOpen() ? lists.AD_bank.value("bank_dh") : Value::null();
        if (!id.isEmptyOrNull()) {
            try {
                bank = id.toInt32();
            } catch (const ConversionError&) {
            }
        }
        // The cheque-book window lives on the stack, runs modally through exec(), and is destroyed
        // when it closes.
        ChequeBookWindow window(lists.data, bank, this);
        window.exec();
    });
    // Tab goes down the page as it reads: the boxes, 支票簿..., the navigator.
    QWidget::setTabOrder(DBComboBox1, ChequeBooks);
    QWidget::setTabOrder(ChequeBooks, DBNavigator1);
    auto* page1 = new QVBoxLayout(TabSheet1);
    page1->addSpacing(12);
    page1->addLayout(fields);
    page1->addWidget(ChequeBooks, 0, Qt::AlignRight);
    page1->addStretch();
    page1->addWidget(DBNavigator1);
    PageControl1->addTab(TabSheet1, QString::fromUtf8("录入信息"));

    // ---- 查询浏览 ----
    TabSheet2 = new QWidget;
    DBGrid1 = new QTableView(TabSheet2);
    DBGrid1->setObjectName("DBGrid1");
    // The grid shows these four columns in this order. placeTemplateBox shows dbmb only in column
    // kTemplateColumn, and bank_mb is the third entry here, so the two must agree.
    auto* model = new DatasetTableModel(banks,
                                        {{"bank_name", QString::fromUtf8("开户银行")},
                                         {"bank_zh", QString::fromUtf8("帐号")},
                                         {"bank_mb", QString::fromUtf8("打印模板")},
                                         {"bank_hh", QString::fromUtf8("行号")}},
                                        DBGrid1);
    attachGrid(DBGrid1, model, lists.banks);
    // The widths go to the columns in the order listed above, and kMaroon is the colour styleGrid
    // gets for this grid.
    styleGrid(DBGrid1, kMaroon, {98, 93, 75, 90});
    // Single-cell selection leaves exactly one current cell for the floating drop-down to cover.
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectItems);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBNavigator2 = makeListNavigator(lists.banks, TabSheet2, DBGrid1);
    DBNavigator2->setFixedHeight(25);
    auto* page2 = new QVBoxLayout(TabSheet2);
    page2->setContentsMargins(2, 2, 2, 2);
    page2->addWidget(DBGrid1);
    page2->addWidget(DBNavigator2);
    // dbmb belongs to the page but not to its layout. It starts hidden and is placed by hand over
    // the current bank_mb cell.
    dbmb = templateBankBox(TabSheet2);
    dbmb->setObjectName("dbmb");
    new FieldBinding(dbmb, banks, "bank_mb");
    dbmb->hide();
    PageControl1->addTab(TabSheet2, QString::fromUtf8("查询浏览"));

    // The drop-down follows the focused cell: a new current cell, a scroll, a
    // column resized, the grid resized.
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentChanged, this, &TForm3::placeTemplateBox);
    connect(DBGrid1->horizontalScrollBar(), &QScrollBar::valueChanged, this, &TForm3::placeTemplateBox);
    connect(DBGrid1->verticalScrollBar(), &QScrollBar::valueChanged, this, &TForm3::placeTemplateBox);
    connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionResized, this, &TForm3::placeTemplateBox);
    // A reset can move or invalidate the current cell, so the drop-down is placed again.
    connect(model, &QAbstractItemModel::modelReset, this, &TForm3::placeTemplateBox);
}

void TForm3::placeTemplateBox()
{
    const QModelIndex current = DBGrid1->currentIndex();
    // The drop-down is hidden when there is no current cell or when the focus is in any other
    // column.
    if (!current.isValid() || current.column() != kTemplateColumn) {
        dbmb->hide();
        return;
    }
    // The cell's rectangle, from the grid's viewport into the tab page.
    const QRect cell = DBGrid1->visualRect(current);
    const QPoint topLeft = DBGrid1->viewport()->mapTo(TabSheet2, cell.topLeft());
    dbmb->setGeometry(QRect(topLeft, cell.size()));
    // Raising keeps the drop-down above the grid, its sibling under TabSheet2.
    dbmb->raise();
    dbmb->show();
}

} // namespace pemvora::app
