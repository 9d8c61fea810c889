// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// ListController: the record navigator of a reference-list window over one
// table cursor. Every move, insert or post goes through it, so that a pending
// row is never written without the table's checks: moving away from a
// modified row posts it after the checks (a refused check keeps the cursor
// where it is), moving away from an unmodified one gives it up. An edit of a
// row that another seat changed or deleted since it was read is not saved,
// nor is such a row deleted: the operator is told so, and the list is read
// again to show what is stored.

#include "app/data/databaseerror.h"
#include "app/data/dataset.h"
#include "platform/ui/uiservices.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace pemvora::app {

namespace listtext {
inline constexpr const char* kMessageCaption = "提示";
inline constexpr const char* kDeleteQuestion = "删除当前记录吗?";
inline constexpr const char* kDeleteCaption = "确认";
inline constexpr const char* kUserUnitNameRequired = "请输入单位名称!";
// {0}: what the window calls a row ("收款单位"); {1}: what the other seat
// changed, e.g. "收款单位“国网北京市电力公司”改为“国网北京电力”".
inline constexpr const char* kChangedElsewhere = "该{0}已被其他操作员修改({1}),您的修改未保存!";
inline constexpr const char* kDeletedElsewhere = "该{0}已被其他操作员删除,您的修改未保存!";
// The same for a delete: the row is deleted only as the operator saw it.
inline constexpr const char* kChangedBeforeDelete = "该{0}已被其他操作员修改({1}),未删除!";
inline constexpr const char* kDeletedBeforeDelete = "该{0}已被其他操作员删除!";
} // namespace listtext

class ListController {
public:
    struct Rules {
        // Starts a numbered new row on the cursor (TData::start...Row).
        std::function<void(data::Dataset&)> startRow;
        // The message that refuses the post, or nothing when the row may go.
        std::function<std::optional<std::string>(data::Dataset&)> checkBeforePost;
        // The message that refuses deleting the current row, before any question.
        std::function<std::optional<std::string>(data::Dataset&)> checkBeforeRemove;
        // Deletes the current row (by default Dataset::remove); the message
        // when it refuses after all.
        std::function<std::optional<std::string>(data::Dataset&)> removeRow;
        // What the window calls a row, and its columns, for the messages of
        // a row another seat changed or deleted meanwhile.
        std::string rowName = "记录";
        struct Caption {
            std::string column;   // as the table names it
            std::string caption;
            bool valuesShown = true;   // false: named only (a password's hash)
        };
        std::vector<Caption> captions;
        // The column that numbers the rows, never giving a number twice: a
        // row at the same place with another number is another row (on a
        // file a new row may take a deleted row's place), the one read is gone.
        std::string keyColumn;
        // The message that refuses editing the current stored row, before
        // anything is typed into it (empty: every row may be edited).
        std::function<std::optional<std::string>(data::Dataset&)> checkBeforeEdit;
    };

    ListController(data::Dataset& cursor, ui::UiServices& ui, Rules rules);

    data::Dataset& cursor() const { return cursor_; }

    // Each returns false when it did not happen (a refused check, a declined
    // question, an error shown in the error box).
    bool first();
    bool prior();
    bool next();
    bool last();
    bool moveToRecNo(int recNo);   // a grid's row change
    bool insert();
    // Puts the current row into edit mode, after its check (a pending row
    // stays as it is).
    bool edit();
    bool remove();                 // checks, then asks
    bool post();
    // Gives up the pending row (Esc): a new row disappears, an edited one
    // shows its stored values again. False when there was nothing pending.
    bool cancel();
    bool pending() const;
    // Resolves a pending row before the cursor moves: posted after the checks
    // when modified, given up when not. True when the cursor is browsing now.
    bool settle();
    // Reads the table again, for what other seats stored since: the cursor
    // stays on its row, or at its place when the row is gone. A pending row
    // is left as it is (false).
    bool readAgain();

private:
    template <typename F> bool guarded(F&& step);
    void tell(const std::string& message);
    bool move(const std::function<void()>& step);
    // Gives up the edit or delete that another seat overtook, reads the list
    // again and tells the operator.
    bool refuseOvertaken(const std::string& message);
    // The row's delete on the table; false when it did not happen.
    bool removeStoredRow();
    bool anotherRow(const data::RowChangedError& e) const;
    std::string describeChanges(const std::vector<data::RowChangedError::Change>& changes) const;

    data::Dataset& cursor_;
    ui::UiServices& ui_;
    Rules rules_;
};

} // namespace pemvora::app
