// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The payee window: the payees, their short codes (简码), accounts (账号) and
// banks (开户银行, for the deposit slip) in an editable grid with grey rows. Its title shows a sort mark that turns with each click;
// the rows keep table order. A new payee left without a code gets the pinyin
// initials of its name when it is posted.

#include "app/lists/referencelists.h"
#include "app/windows/listwindow.h"

class QTableView;

namespace pemvora::app {

class TForm8 : public ListWindow {
    Q_OBJECT
public:
    TForm8(ReferenceLists& lists, QWidget* parent = nullptr);

    QTableView* DBGrid1 = nullptr;
    widgets::Navigator* DBNavigator1 = nullptr;
};

} // namespace pemvora::app
