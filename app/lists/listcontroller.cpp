// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/lists/listcontroller.h"

#include "app/data/connection.h"
#include "app/data/databaseerror.h"
#include "app/data/databaseerrortext.h"
#include "platform/value/value.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>

namespace pemvora::app {

using data::DatasetState;

// The cursor and the UI services are held by reference, so both must outlive the controller; the
// rules are moved in and kept as the controller's own copy.
ListController::ListController(data::Dataset& cursor, ui::UiServices& ui, Rules rules)
    : cursor_(cursor), ui_(ui), rules_(std::move(rules))
{
}

// Runs the step and returns its result; a database or conversion error is shown in the error box
// instead and gives false, while any other exception passes through to the caller.
template <typename F> bool ListController::guarded(F&& step)
{
    try {
        return step();
    } catch (const data::DatabaseError& e) {
        ui_.error(data::operatorText(e));
    } catch (const ConversionError& e) {
        ui_.error(data::operatorText(e));
    }
    return false;
}

void ListController::tell(const std::string& message)
{
    ui_.message(message, listtext::kMessageCaption, ui::Icon::Information, ui::Buttons::Ok);
}

// A row counts as pending while it is being edited or inserted and has been neither posted nor
// cancelled.
bool ListController::pending() const
{
    return cursor_.state() == DatasetState::Edit || cursor_.state() == DatasetState::Insert;
}

bool ListController::cancel()
{
    if (!pending()) return false;
    cursor_.cancel();
    return true;
}

// With nothing pending, a post counts as done. A refusal from the check is thrown out of the post
// as the local Refused type, so the post stops without writing; the message is shown afterwards
// and false returned.
bool ListController::post()
{
    return guarded([this] {
        if (cursor_.state() != DatasetState::Edit && cursor_.state() != DatasetState::Insert) return true;
        // Taken before posting, because it decides later whether a Gone error means another seat
        // deleted the row being edited.
        const bool editing = cursor_.state() == DatasetState::Edit;
        // The checks run inside the post's transaction, with the table held
        // against other writers until the row is written: a name they find
        // free cannot be taken by another seat in between. (A file has one
        // writer at a time from the transaction's start.)
        struct Refused {};
        std::optional<std::string> refusal;
        const auto check = [&] {
            if (!cursor_.tableName().empty()) cursor_.connection().driver().lockForNumbering(cursor_.tableName());
            if (rules_.checkBeforePost) refusal = rules_.checkBeforePost(cursor_);
            if (refusal) throw Refused{};
        };
        try {
            cursor_.post({check, {}});
        } catch (const Refused&) {
            tell(*refusal);
            return false;
        } catch (const data::RowChangedError& e) {
            if (editing && anotherRow(e))
                return refuseOvertaken(fmt::format(listtext::kDeletedElsewhere, rules_.rowName));
            return refuseOvertaken(fmt::format(listtext::kChangedElsewhere, rules_.rowName,
                                               describeChanges(e.changes())));
        } catch (const data::DatabaseError& e) {
            // A new row that its own table took away again is an error, not another seat's doing.
            if (!editing || e.kind() != data::DbErrorKind::Gone) throw;
            return refuseOvertaken(fmt::format(listtext::kDeletedElsewhere, rules_.rowName));
        }
        return true;
    });
}

// The cancel comes first because readAgain does nothing while the cursor is not browsing.
bool ListController::refuseOvertaken(const std::string& message)
{
    cursor_.cancel();
    readAgain();
    tell(message);
    return false;
}

namespace {

// Lower-cases byte by byte so that column names from the error and from the rules compare without
// regard to case: "YT_H" matches "yt_h".
std::string lowerCase(std::string name)
{
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

} // namespace

// True only when a key column is set and one of the reported changes is to it; an empty keyColumn
// never matches.
bool ListController::anotherRow(const data::RowChangedError& e) const
{
    return !rules_.keyColumn.empty() && std::any_of(e.changes().begin(), e.changes().end(), [&](const auto& change) {
               return lowerCase(change.column) == lowerCase(rules_.keyColumn);
           });
}

// Joins the changes with "、". A column without a caption shows its raw name, one with valuesShown
// false shows only its caption, and any other shows both values: two changes can give
// "单位名称“A”改为“B”、帐号".
std::string ListController::describeChanges(const std::vector<data::RowChangedError::Change>& changes) const
{
    std::string text;
    for (const auto& change : changes) {
        const auto known = std::find_if(rules_.captions.begin(), rules_.captions.end(), [&](const auto& c) {
            return lowerCase(c.column) == lowerCase(change.column);
        });
        if (!text.empty()) text += "、";
        if (known == rules_.captions.end()) text += change.column;
        else if (!known->valuesShown) text += known->caption;
        else text += fmt::format("{}“{}”改为“{}”", known->caption, change.before, change.now);
    }
    return text;
}

// Remembers the shown row's rowid (0 when closed) and its place, reopens, then looks for that
// rowid. setRecNo counts from 1, so row index 2 becomes record 3. When the row is gone, the cursor
// returns to its old place if it had one.
bool ListController::readAgain()
{
    if (cursor_.isOpen() && cursor_.state() != DatasetState::Browse) return false;
    const std::int64_t shown = cursor_.isOpen() ? cursor_.rowid() : 0;
    const int place = cursor_.recNo();
    cursor_.close();
    cursor_.open();
    for (int row = 0; row < cursor_.rowCount(); ++row)
        if (shown != 0 && cursor_.rowidAt(row) == shown) {
            cursor_.setRecNo(row + 1);
            return true;
        }
    if (place > 0) cursor_.setRecNo(place);
    return true;
}

// A modified pending row is posted with its checks; an untouched one is cancelled, so a new row
// nobody typed into leaves nothing behind.
bool ListController::settle()
{
    const DatasetState state = cursor_.state();
    if (state != DatasetState::Edit && state != DatasetState::Insert) return true;
    if (cursor_.modified()) return post();
    cursor_.cancel();
    return true;
}

// Settling comes first: a refused or failed post stops the move and leaves the cursor on the
// pending row.
bool ListController::move(const std::function<void()>& step)
{
    if (!settle()) return false;
    return guarded([&] {
        step();
        return true;
    });
}

bool ListController::first() { return move([this] { cursor_.first(); }); }
bool ListController::prior() { return move([this] { cursor_.prior(); }); }
bool ListController::next() { return move([this] { cursor_.next(); }); }
bool ListController::last() { return move([this] { cursor_.last(); }); }
bool ListController::moveToRecNo(int recNo) { return move([this, recNo] { cursor_.setRecNo(recNo); }); }

// Without a startRow rule, the new row is a plain append with no id written.
bool ListController::insert()
{
    if (!settle()) return false;
    return guarded([this] {
        if (rules_.startRow) rules_.startRow(cursor_);
        else cursor_.append();
        return true;
    });
}

// A row that is already pending counts as success without being checked again. An error inside the
// check also refuses the edit, through guarded.
bool ListController::edit()
{
    if (pending()) return true;
    std::optional<std::string> refusal;
    const bool done = guarded([&] {
        if (rules_.checkBeforeEdit) refusal = rules_.checkBeforeEdit(cursor_);
        if (!refusal) cursor_.edit();
        return true;
    });
    if (refusal) tell(*refusal);
    return done && !refusal;
}

// There is nothing to delete on a closed cursor, or on an empty one unless a new row is pending.
// The check runs before the question, so the operator is never asked to confirm a delete that
// would be refused.
bool ListController::remove()
{
    if (!cursor_.isOpen() || (cursor_.isEmpty() && cursor_.state() != DatasetState::Insert)) return false;
    std::optional<std::string> refusal;
    const bool checked = guarded([&] {
        if (rules_.checkBeforeRemove) refusal = rules_.checkBeforeRemove(cursor_);
        return true;
    });
    if (!checked) return false;
    if (refusal) {
        tell(*refusal);
        return false;
    }
    if (ui_.message(listtext::kDeleteQuestion, listtext::kDeleteCaption, ui::Icon::Question,
                    ui::Buttons::OkCancel) != ui::Answer::Ok)
        return false;
    return guarded([this] {
        try {
            return removeStoredRow();
        } catch (const data::RowChangedError& e) {
            if (anotherRow(e)) return refuseOvertaken(fmt::format(listtext::kDeletedBeforeDelete, rules_.rowName));
            return refuseOvertaken(fmt::format(listtext::kChangedBeforeDelete, rules_.rowName,
                                               describeChanges(e.changes())));
        } catch (const data::DatabaseError& e) {
            // A Gone error is taken as another seat's delete; any other database error goes on to
            // guarded's error box.
            if (e.kind() != data::DbErrorKind::Gone) throw;
            return refuseOvertaken(fmt::format(listtext::kDeletedBeforeDelete, rules_.rowName));
        }
    });
}

// Without a removeRow rule, the cursor deletes the row itself; a message from the rule means the
// delete was refused after all.
bool ListController::removeStoredRow()
{
    if (!rules_.removeRow) {
        cursor_.remove();
        return true;
    }
    if (const auto message = rules_.removeRow(cursor_)) {
        tell(*message);
        return false;
    }
    return true;
}

} // namespace pemvora::app
