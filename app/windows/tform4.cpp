// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/windows/tform4.h"

#include "app/cheque/databasebackup.h"
#include "app/windows/backupsetting.h"
#include "app/windows/fieldbinding.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace pemvora::app {

// Lays out seven captioned edit boxes, each bound to one column of lists.data.SYDW, above a
// centred row of save, exit and backup buttons.
TForm4::TForm4(ReferenceLists& lists, QWidget* parent)
    : ListWindow("Form4", "使用单位信息", QSize(393, 198), false, parent)
{
    data::Dataset& unit = lists.data.SYDW;
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    // Adds a caption at (row, col) and its bound box to the right of it across span columns: 单位名称
    // at row 0, col 0, span 3 fills columns 1 to 3, while 单位法人 and 单位邮编 share row 1, with their
    // boxes in columns 1 and 3.
    const auto field = [&](const char* caption, const char* column, int row, int col, int span) {
        auto* edit = new QLineEdit(this);
        new FieldBinding(edit, unit, column);
        grid->addWidget(new QLabel(QString::fromUtf8(caption), this), row, col);
        grid->addWidget(edit, row, col + 1, 1, span);
        return edit;
    };
    DBEdit1 = field("单位名称", "uses_dwmc", 0, 0, 3);
    DBEdit2 = field("单位法人", "uses_dwfr", 1, 0, 1);
    DBEdit3 = field("单位邮编", "uses_yb", 1, 2, 1);
    DBEdit4 = field("单位地址", "uses_addrs", 2, 0, 3);
    DBEdit5 = field("联 系 人", "uses_lxr", 3, 0, 1);
    DBEdit6 = field("单位电话", "uses_dwdh", 3, 2, 1);
    DBEdit7 = field("EMAIL地址", "E_MAIL", 4, 0, 3);
    int n = 1;
    // n runs from 1 to 7 in this list's order, so each box's object name matches the member that
    // holds it.
    for (QLineEdit* e : {DBEdit1, DBEdit2, DBEdit3, DBEdit4, DBEdit5, DBEdit6, DBEdit7})
        e->setObjectName(QString("DBEdit%1").arg(n++));

    BitBtn1 = new QPushButton(QString::fromUtf8("保  存"), this);
    BitBtn1->setObjectName("BitBtn1");
    BitBtn2 = new QPushButton(QString::fromUtf8("退  出"), this);
    BitBtn2->setObjectName("BitBtn2");
    BitBtn3 = new QPushButton(QString::fromUtf8(backuptext::kButton), this);
    BitBtn3->setObjectName("BitBtn3");
    BitBtn3->setToolTip(QString::fromUtf8("把数据库备份到数据文件夹的 backup 文件夹"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    // The gap sets the backup button apart from save and exit.
    buttons->addSpacing(12);
    buttons->addWidget(BitBtn3);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    // lists is captured by reference, so the ReferenceLists given to the constructor must outlive
    // this window.
    connect(BitBtn1, &QPushButton::clicked, this, [&lists] { lists.saveUserUnit(); });
    // Closing keeps unsaved edits pending in SYDW; they show again at the next opening.
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::close);
    // Each click builds a fresh DatabaseBackup from the database path, the UI services and
    // backupsKept(), read at that moment, and hands it the request.
    connect(BitBtn3, &QPushButton::clicked, this,
            [&lists] { DatabaseBackup(lists.data.path(), ui::services(), backupsKept()).onRequest(); });
}

} // namespace pemvora::app
