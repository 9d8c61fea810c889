// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/windows/tform5.h"

#include "app/windows/datasettablemodel.h"

#include <QTableView>
#include <QVBoxLayout>

namespace pemvora::app {

// Ties the window, the grid and the navigator to the same list, lists.purposes, while the grid
// shows the ytmc column of lists.ad_yt under the caption 用途.
TForm5::TForm5(ReferenceLists& lists, QWidget* parent) : ListWindow("Form5", "用途", QSize(250, 247), false, parent)
{
    setList(lists.purposes);
    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName("DBGrid1");
    auto* model = new DatasetTableModel(lists.ad_yt, {{"ytmc", QString::fromUtf8("用途")}}, DBGrid1);
    attachGrid(DBGrid1, model, lists.purposes);
    // The grid gets a dark-red colour and one width, 226, for its single ytmc column.
    styleGrid(DBGrid1, QColor(0x80, 0x00, 0x00), {226});
    DBNavigator1 = makeListNavigator(lists.purposes, this, DBGrid1);
    DBNavigator1->setFixedHeight(25);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(DBGrid1);
    layout->addWidget(DBNavigator1);
}

} // namespace pemvora::app
