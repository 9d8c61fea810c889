// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/windows/tform8.h"

#include "app/windows/datasettablemodel.h"

#include <QHeaderView>
#include <QTableView>
#include <QVBoxLayout>

namespace pemvora::app {

TForm8::TForm8(ReferenceLists& lists, QWidget* parent)
    : ListWindow("Form8", "收款单位", QSize(563, 251), false, parent)
{
    setList(lists.payees);
    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName("DBGrid1");
    // The short code beside the name: the payee picker finds a payee by it.
    // The payee's account and bank go on the deposit slip (进账单).
    auto* model = new DatasetTableModel(lists.adskdw,
                                        {{"skdw", QString::fromUtf8("收款单位")},
                                         {"dwjm", QString::fromUtf8("简码")},
                                         {"dw_zh", QString::fromUtf8("账号")},
                                         {"dw_yh", QString::fromUtf8("开户银行")}},
                                        DBGrid1);
    attachGrid(DBGrid1, model, lists.payees);
    // Names show whole, up to the longest a form takes; the window follows,
    // with the account and bank the deposit slip needs beside them.
    const int nameWidth = nameColumnWidth(DBGrid1);
    constexpr int kAccountWidth = 150, kBankWidth = 157;
    styleGrid(DBGrid1, palette().color(QPalette::ButtonText), {nameWidth, 60, kAccountWidth, kBankWidth});
    setFixedSize(nameWidth + 60 + kAccountWidth + kBankWidth + 12 + 30, height());
    QPalette rows = DBGrid1->palette();
    rows.setColor(QPalette::Base, QColor(0xEE, 0xEE, 0xEE));
    DBGrid1->setPalette(rows);
    // The title is a button with a sort mark; the view never sorts (sorting
    // stays disabled), so the rows stay in table order.
    QHeaderView* title = DBGrid1->horizontalHeader();
    title->setSectionsClickable(true);
    title->setSortIndicatorShown(true);
    title->setSortIndicator(0, Qt::AscendingOrder);
    DBNavigator1 = makeListNavigator(lists.payees, this, DBGrid1);
    DBNavigator1->setFixedHeight(25);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(DBGrid1);
    layout->addWidget(DBNavigator1);
}

} // namespace pemvora::app
