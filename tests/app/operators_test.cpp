// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/data/chequebook.h"
#include "app/data/tdata.h"
#include "app/login/dataoperators.h"
#include "app/login/login.h"
#include "app/login/operators.h"
#include "app/login/passwordchange.h"
#include "app/windows/chequebookwindow.h"
#include "app/windows/passworddialog.h"
#include "app/windows/tform6.h"
#include "app/data/operatorpasswords.h"
#include "tests/app/datafixture.h"
#include "tests/support/recording_ui.h"
#include "tests/support/qt_application.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTimer>
#include <QtTest/QTest>
#include <gtest/gtest.h>

using namespace pemvora;
namespace fixture = pemvora::data::testing;

namespace {

class NoShortcuts : public desktop::ShortcutWriter {
public:
    bool write(const desktop::ShortcutSpec&) noexcept override { return true; }
};

std::vector<std::string> storedOperators(const std::string& path)
{
    data::TData reopened(path);
    std::vector<std::string> names;
    for (reopened.users.first(); !reopened.users.eof(); reopened.users.next())
        names.push_back(reopened.users.text("user_name"));
    return names;
}

} // namespace

// Deleting an operator: the last one, the one logged in and the
// administrator are refused with a message before any question; another one
// is deleted once the question is answered OK.
TEST(OperatorList, DeletingAsksAndNeverTakesTheLastTheLoggedInOrTheAdministrator)
{
    struct Step {
        int row;
        ui::Answer answer;      // to the question, when one is asked
        const char* message;    // the refusal, or nullptr when the question comes
        bool deleted;
    };
    const auto remove = [](data::TData& data, const std::vector<Step>& steps) {
        testsupport::RecordingUi ui;
        app::ListController operators(data.users, ui, app::operatorRules(data));
        for (const Step& step : steps) {
            SCOPED_TRACE(step.row);
            ui.shown.clear();
            ui.answers = {step.answer};
            const int rows = data.users.recordCount();
            ASSERT_TRUE(operators.moveToRecNo(step.row));
            EXPECT_EQ(operators.remove(), step.deleted);
            ASSERT_EQ(ui.shown.size(), 1u);
            if (step.message) {
                EXPECT_EQ(ui.shown[0].text, step.message);
                EXPECT_EQ(ui.shown[0].caption, "提示");
            } else {
                EXPECT_EQ(ui.shown[0].text, "删除当前记录吗?");
            }
            EXPECT_EQ(data.users.recordCount(), step.deleted ? rows - 1 : rows);
        }
        EXPECT_TRUE(ui.errors.empty());
    };
    fixture::TempDir dir;
    const std::string path = fixture::makeDatabase(dir);
    fixture::addOperator(path, "王出纳", "1");
    fixture::addOperator(path, "李会计", "2");
    {
        data::TData data(path);
        ASSERT_TRUE(data.login("王出纳", "1"));
        // Deleted, the administrator (admin, stored first) would leave the
        // role to 王出纳, who could then set 李会计's password; the others'
        // rows are the administrator's to delete.
        remove(data, {{2, ui::Answer::Ok, "不能删除当前登录的用户!", false},
                      {1, ui::Answer::Ok, "管理员(第一个用户)不能删除!", false},
                      {3, ui::Answer::Ok, "只有系统管理员才能删除其他用户!", false}});
    }
    EXPECT_EQ(storedOperators(path), (std::vector<std::string>{"admin", "王出纳", "李会计"}));
    {
        data::TData data(path);
        ASSERT_TRUE(data.login("admin", "579"));
        remove(data, {{3, ui::Answer::Cancel, nullptr, false},
                      {3, ui::Answer::Ok, nullptr, true},
                      {2, ui::Answer::Ok, nullptr, true},
                      {1, ui::Answer::Ok, "最后一个用户不能删除!", false}});
    }
    EXPECT_EQ(storedOperators(path), std::vector<std::string>{"admin"});
}

// Operator names are required and unique; an operator edited with his own name
// is not his own duplicate.
TEST(OperatorList, NamesAreRequiredAndUnique)
{
    fixture::TempDir dir;
    const std::string path = fixture::makeDatabase(dir);
    fixture::addOperator(path, "王出纳", "1");
    {
        data::TData data(path);
        testsupport::RecordingUi ui;
        app::ListController operators(data.users, ui, app::operatorRules(data));
        struct Case { const char* name; const char* message; };
        const Case cases[] = {
            {"admin", "用户名重复,请重新输入!"},
            {"", "请输入用户名!"},
            {"王出纳", "用户名重复,请重新输入!"},
            {"admin ", "用户名重复,请重新输入!"},   // blanks at the ends cannot be seen
            {"\u3000王出纳", "用户名重复,请重新输入!"},
            {"王\t出纳", "用户名中不能有制表符!"},
            {" 李会计 ", nullptr},   // stored as 李会计
            {"李会计", "用户名重复,请重新输入!"},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            ui.shown.clear();
            ASSERT_TRUE(operators.insert());
            data.users.setValue("user_name", c.name[0] ? Value(c.name) : Value::null());
            EXPECT_EQ(operators.post(), c.message == nullptr);
            if (c.message) {
                ASSERT_EQ(ui.shown.size(), 1u);
                EXPECT_EQ(ui.shown[0].text, c.message);
                EXPECT_TRUE(operators.cancel());
            }
        }
        ASSERT_TRUE(operators.first());
        data.users.edit();
        data.users.setValue("user_name", Value("admin"));
        EXPECT_TRUE(operators.post());
    }
    EXPECT_EQ(storedOperators(path), (std::vector<std::string>{"admin", "王出纳", "李会计"}));
}

TEST(OperatorList, LoginListRunsFromTheCurrentRow)
{
    fixture::TempDir dir;
    const std::string path = fixture::makeDatabase(dir);
    fixture::addOperator(path, "王出纳", "a'b");
    data::TData data(path);
    app::DataOperators operators(data);
    EXPECT_EQ(operators.loginNames(), (std::vector<std::string>{"admin", "王出纳"}));
    EXPECT_TRUE(operators.loginNames().empty()) << "the list is not re-read from the start";
}

// The login on the real operator table: the typed name is compared as a
// value, so quotes, comment marks, wildcards and the classic injection texts
// match only a row that holds exactly them, and the typed password is checked
// against that row's hash: neither the hash itself nor a password left in
// clear by another program logs anyone in.
TEST(LoginLookUp, TypedNamesAndPasswordsAreComparedAsValuesInTheDatabase)
{
    fixture::TempDir dir;
    const std::string path = fixture::makeDatabase(dir, {"INSERT INTO admin (user_name, password) VALUES ('明文', '1')"});
    fixture::addOperator(path, "o'brien", "x' OR '1'='1");
    fixture::addOperator(path, "王出纳", "a'b");
    data::TData data(path);
    // A name with both kinds of quote, stored as the operator window stores rows.
    data.users.last();
    data.users.append();
    data.users.setValue("user_name", Value("O'Brien \"x\""));
    data.users.setValue("password", Value(data::hashPassword("%")));
    data.users.post();
    data.users.first();
    const std::string adminHash = data.users.text("password");
    app::DataOperators operators(data);

    struct Case { const char* name; const char* password; bool logsIn; };
    const Case cases[] = {
        {"admin", "579", true},
        {"admin", "5790", false},
        {"Admin", "579", false},
        {"admin", "579 ", false},
        {"admin", "", false},
        {"", "", false},
        {"' OR '1'='1", "' OR '1'='1", false},
        {"admin' --", "", false},
        {"%", "%", false},
        {"o'brien", "x' OR '1'='1", true},
        {"o'brien", "x", false},
        {"王出纳", "a'b", true},
        {"O'Brien \"x\"", "%", true},
        {"O'Brien \"x\"", "anything", false},
        {"admin", adminHash.c_str(), false},
        {"明文", "1", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " / " + c.password);
        testsupport::RecordingUi dialogs;
        NoShortcuts shortcuts;
        app::LoginController login(operators, dialogs, shortcuts, desktop::ShortcutSpec{});
        EXPECT_EQ(login.logIn(c.name, c.password),
                  c.logsIn ? app::LoginController::Result::LoggedIn : app::LoginController::Result::TryAgain);
        EXPECT_EQ(dialogs.shown.size(), c.logsIn ? 0u : 1u);
        EXPECT_TRUE(dialogs.errors.empty());
    }
    // An operator stored by another program since the start logs in: each
    // attempt looks again.
    fixture::addOperator(path, "新会计", "1");
    EXPECT_TRUE(operators.hasOperator("新会计", "1"));
}

TEST(OperatorWindow, RowsAddedInTheGridAreStoredWhenTheWindowCloses)
{
    testsupport::testApplication();
    testsupport::ScopedRecordingUi dialogs;
    fixture::TempDir dir;
    const std::string path = fixture::makeDatabase(dir);
    {
        data::TData data(path);
        app::TForm6 window(data);
        window.show();
        EXPECT_EQ(window.windowTitle(), QString::fromUtf8("用户管理"));
        QAbstractItemModel* model = window.grid->model();
        EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), QString::fromUtf8("用户名"));
        EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), QString::fromUtf8("密码"));
        ASSERT_EQ(model->rowCount(), 1);

        window.BitBtn1->click();
        ASSERT_EQ(model->rowCount(), 2);
        EXPECT_EQ(window.grid->currentIndex().row(), 1);
        // A pasted tab or line break is refused as it is typed, with the column named.
        EXPECT_FALSE(model->setData(model->index(1, 0), QString::fromUtf8("李\t会计")));
        EXPECT_FALSE(model->setData(model->index(1, 0), QString::fromUtf8("李会计\n")));
        ASSERT_EQ(dialogs.shown.size(), 2u);
        EXPECT_EQ(dialogs.shown[0].text, "用户名中不能有制表符!");
        EXPECT_EQ(dialogs.shown[1].text, "用户名中不能有换行符!");
        EXPECT_TRUE(model->setData(model->index(1, 0), QString::fromUtf8("李会计")));
        // A password is never typed into the grid: "修改口令" sets it.
        EXPECT_FALSE(model->flags(model->index(1, 1)) & Qt::ItemIsEditable);
        EXPECT_FALSE(model->setData(model->index(1, 1), "k8"));
        // Moving back to the first row writes the new one.
        window.grid->setCurrentIndex(model->index(0, 0));
        EXPECT_EQ(data.users.recordCount(), 2);

        window.BitBtn1->click();
        EXPECT_TRUE(model->setData(model->index(2, 0), QString::fromUtf8("张三")));
        window.BitBtn3->click();   // closing writes the row being edited
        EXPECT_FALSE(window.isVisible());
    }
    EXPECT_EQ(storedOperators(path), (std::vector<std::string>{"admin", "李会计", "张三"}));
    EXPECT_TRUE(dialogs.errors.empty());
}

namespace {

// What the grid shows in every cell, as a person reads it and as an editor would get it.
std::vector<QString> shownCells(const QAbstractItemModel& model)
{
    std::vector<QString> cells;
    for (int row = 0; row < model.rowCount(); ++row)
        for (int column = 0; column < model.columnCount(); ++column)
            for (int role : {Qt::DisplayRole, Qt::EditRole, Qt::ToolTipRole})
                cells.push_back(model.data(model.index(row, column), role).toString());
    return cells;
}

// Answers the next "修改口令" dialog with what is typed into its boxes (the
// current password only where it asks for one), then 确定 or 取消.
void answerPasswordDialog(std::vector<std::string>* seenTitles, std::string current, std::string typed,
                          std::string again, bool ok = true)
{
    QTimer::singleShot(0, [=] {
        auto* dialog = qobject_cast<app::PasswordDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr) << "no password dialog";
        seenTitles->push_back(dialog->windowTitle().toStdString() + " " + dialog->operatorName->text().toStdString());
        if (dialog->current) dialog->current->setText(QString::fromStdString(current));
        dialog->typed->setText(QString::fromStdString(typed));
        dialog->again->setText(QString::fromStdString(again));
        (ok ? dialog->BitBtn1 : dialog->BitBtn2)->click();
    });
}

} // namespace

// The window shows whether an operator has a password, never the password
// nor its hash. The administrator sets another's password without knowing
// it; an operator sets his own after typing the current one; an operator who
// is not the administrator cannot set another's.
TEST(OperatorWindow, ShowsNoPasswordAndSetsThemThroughTheDialog)
{
    testsupport::testApplication();
    testsupport::ScopedRecordingUi dialogs;
    fixture::TempDir dir;
    const std::string path = fixture::makeDatabase(dir, {"INSERT INTO admin (user_name) VALUES ('李会计')"});
    std::vector<std::string> titles;
    {
        data::TData data(path);
        ASSERT_TRUE(data.login("admin", "579"));
        app::TForm6 window(data);
        window.show();
        QAbstractItemModel* model = window.grid->model();
        ASSERT_EQ(model->rowCount(), 2);
        EXPECT_EQ(model->data(model->index(0, 1)).toString(), QString::fromUtf8("●●●●●●"));
        EXPECT_EQ(model->data(model->index(1, 1)).toString(), QString::fromUtf8("未设置"));
        for (const QString& cell : shownCells(*model)) {
            EXPECT_FALSE(cell.contains("579")) << cell.toStdString();
            EXPECT_FALSE(cell.contains("argon2")) << cell.toStdString();
        }

        // The administrator gives 李会计 a password: no current one is asked.
        window.grid->setCurrentIndex(model->index(1, 0));
        answerPasswordDialog(&titles, "", "k8", "k8");
        window.BitBtn4->click();
        EXPECT_EQ(model->data(model->index(1, 1)).toString(), QString::fromUtf8("●●●●●●"));
        EXPECT_EQ(window.grid->currentIndex().row(), 1);
        // 取消 changes nothing.
        answerPasswordDialog(&titles, "", "k9", "k9", false);
        window.BitBtn4->click();
    }
    EXPECT_EQ(titles, (std::vector<std::string>{"重设口令 李会计", "重设口令 李会计"}));
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].text, "口令已修改!");
    titles.clear();
    dialogs.shown.clear();
    {
        data::TData data(path);
        ASSERT_TRUE(data.login("李会计", "k8"));
        app::TForm6 window(data);
        window.show();
        QAbstractItemModel* model = window.grid->model();
        // Not the administrator's: refused before any dialog.
        window.grid->setCurrentIndex(model->index(0, 0));
        window.BitBtn4->click();
        // His own: the current password first, typed wrong, then right.
        window.grid->setCurrentIndex(model->index(1, 0));
        answerPasswordDialog(&titles, "k9", "新口令 1", "新口令 1");
        QTimer::singleShot(50, [&] { answerPasswordDialog(&titles, "k8", "新口令 1", "新口令 1"); });
        window.BitBtn4->click();
    }
    EXPECT_EQ(titles, (std::vector<std::string>{"修改口令 李会计", "修改口令 李会计"}));
    std::vector<std::string> messages;
    for (const auto& m : dialogs.shown) messages.push_back(m.text);
    EXPECT_EQ(messages, (std::vector<std::string>{app::PasswordChange::kRefused, app::PasswordChange::kWrongCurrent,
                                                  app::PasswordChange::kChanged}));
    EXPECT_TRUE(dialogs.errors.empty());
    data::TData data(path);
    EXPECT_TRUE(data.login("李会计", "新口令 1"));
    EXPECT_FALSE(data.login("李会计", "k8"));
    EXPECT_TRUE(data.login("admin", "579"));
}

namespace {

// Presses a key as the keyboard does: to the window, which hands it to the
// control with the focus, or to the button whose Alt and letter it is.
void pressKey(QWidget& window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(window.windowHandle(), key, modifiers);
}

QString focusName(QWidget& window)
{
    return window.focusWidget() ? window.focusWidget()->objectName() : QString();
}

} // namespace

// Without a mouse: Tab leaves the grid for the buttons, in their row's
// order, and comes back round; each button has its Alt and letter; in the
// grid the arrows move, typing edits a cell and Return hands it to the row.
TEST(OperatorWindow, TheKeyboardReachesEveryButtonAndEditsTheGrid)
{
    testsupport::testApplication();
    testsupport::ScopedRecordingUi dialogs;
    fixture::TempDir dir;
    const std::string path = fixture::makeDatabase(dir, {"INSERT INTO admin (user_name) VALUES ('li')"});
    {
        data::TData data(path);
        ASSERT_TRUE(data.login("admin", "579"));
        app::TForm6 window(data);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        QAbstractItemModel* model = window.grid->model();
        window.grid->setFocus();
        std::vector<QString> reached;
        for (int i = 0; i < 5; ++i) {
            pressKey(window, Qt::Key_Tab);
            reached.push_back(focusName(window));
        }
        EXPECT_EQ(reached, (std::vector<QString>{"BitBtn1", "BitBtn2", "BitBtn4", "BitBtn3", "DBGrid1"}));
        pressKey(window, Qt::Key_Backtab);
        EXPECT_EQ(focusName(window), "BitBtn3");

        // Alt+A adds a row and puts the cursor on it; typed there, its name
        // goes to the row with Return, and Up stores it.
        // (A button that Alt and its letter press is clicked a moment after, as it shows pressed.)
        pressKey(window, Qt::Key_A, Qt::AltModifier);
        ASSERT_TRUE(QTest::qWaitFor([model] { return model->rowCount() == 3; })) << "Alt+A added no row";
        ASSERT_EQ(window.grid->currentIndex(), model->index(2, 0));
        ASSERT_EQ(focusName(window), "DBGrid1");
        pressKey(window, Qt::Key_W);
        ASSERT_NE(window.grid->indexWidget(model->index(2, 0)), nullptr) << "typing opened no editor";
        for (Qt::Key letter : {Qt::Key_A, Qt::Key_N, Qt::Key_G}) pressKey(window, letter);
        pressKey(window, Qt::Key_Return);
        pressKey(window, Qt::Key_Up);
        EXPECT_EQ(window.grid->currentIndex(), model->index(1, 0));
        EXPECT_EQ(data.users.recordCount(), 3);
        EXPECT_EQ(model->data(model->index(2, 0)).toString(), "wang");

        // Alt+D deletes li, after the question; Alt+X closes the window.
        dialogs.answers = {ui::Answer::Ok};
        pressKey(window, Qt::Key_D, Qt::AltModifier);
        EXPECT_TRUE(QTest::qWaitFor([model] { return model->rowCount() == 2; })) << "Alt+D deleted no row";
        pressKey(window, Qt::Key_X, Qt::AltModifier);
        EXPECT_TRUE(QTest::qWaitFor([&window] { return !window.isVisible(); })) << "Alt+X did not close the window";
    }
    EXPECT_EQ(storedOperators(path), (std::vector<std::string>{"admin", "wang"}));
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].text, app::listtext::kDeleteQuestion);
    EXPECT_TRUE(dialogs.errors.empty());
}

// Another operator's name takes no typing in the grid unless the
// administrator is logged in: no editor opens on it, so nothing is typed
// only to be refused. Everyone edits his own row and the rows he adds.
TEST(OperatorWindow, OnlyTheRowsTheOperatorMayRenameOpenAnEditor)
{
    testsupport::testApplication();
    testsupport::ScopedRecordingUi dialogs;
    fixture::TempDir dir;
    const std::string path = fixture::makeDatabase(dir);
    fixture::addOperator(path, "李会计", "1");
    fixture::addOperator(path, "张出纳", "2");
    struct Case {
        const char* who;
        const char* password;
        std::vector<bool> editable;   // admin, 李会计, 张出纳, a row he adds
    };
    const Case cases[] = {
        {"admin", "579", {true, true, true, true}},
        {"李会计", "1", {false, true, false, true}},
        {"张出纳", "2", {false, false, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.who);
        data::TData data(path);
        ASSERT_TRUE(data.login(c.who, c.password));
        app::TForm6 window(data);
        window.show();
        QAbstractItemModel* model = window.grid->model();
        window.BitBtn1->click();
        ASSERT_EQ(model->rowCount(), 4);
        std::vector<bool> editable, editorOpened;
        for (int row = 0; row < 4; ++row) editable.push_back(model->flags(model->index(row, 0)) & Qt::ItemIsEditable);
        for (int row = 0; row < 3; ++row) {
            const QModelIndex name = model->index(row, 0);
            window.grid->setCurrentIndex(name);   // leaving the added row gives it up, untouched
            QTest::keyClick(window.grid, Qt::Key_F2);
            QWidget* editor = window.grid->indexWidget(name);
            editorOpened.push_back(editor != nullptr);
            if (editor) QTest::keyClick(editor, Qt::Key_Escape);
        }
        EXPECT_EQ(editable, c.editable);
        EXPECT_EQ(editorOpened, std::vector<bool>(c.editable.begin(), c.editable.begin() + 3));
        EXPECT_EQ(data.users.state(), data::DatasetState::Browse);
    }
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_TRUE(dialogs.errors.empty());
    EXPECT_EQ(storedOperators(path), (std::vector<std::string>{"admin", "李会计", "张出纳"}));
}

// What a new password must be, and who may set whose, without a window.
TEST(PasswordChange, ChecksWhatIsTypedAndWhoSetsWhosePassword)
{
    fixture::TempDir dir;
    const std::string path = fixture::makeDatabase(dir);
    fixture::addOperator(path, "王出纳", "1");
    data::TData data(path);
    ASSERT_TRUE(data.login("admin", "579"));
    const std::int64_t admin = 1, cashier = 2;
    using F = app::PasswordChange::Field;
    struct Case {
        std::int64_t row;
        std::string current, typed, again;
        std::optional<app::PasswordChange::Problem> problem;
    };
    const std::string longest(data::kPasswordMaxCharacters, 'a');
    const Case cases[] = {
        {admin, "578", "x", "x", app::PasswordChange::Problem{F::Current, app::PasswordChange::kWrongCurrent}},
        {admin, "", "x", "x", app::PasswordChange::Problem{F::Current, app::PasswordChange::kWrongCurrent}},
        {admin, "579", "", "", app::PasswordChange::Problem{F::New, "请输入新口令!"}},
        {admin, "579", "한", "한", app::PasswordChange::Problem{F::New, "新口令中的字符“한”(U+D55C)不能使用，请改用其他字符!"}},
        {admin, "579", "ab😀", "ab😀",
         app::PasswordChange::Problem{F::New, "新口令中的字符“😀”(U+1F600)不能使用，请改用其他字符!"}},
        {admin, "579", longest + "a", longest + "a", app::PasswordChange::Problem{F::New, "新口令太长，最多64个字!"}},
        {admin, "579", "a\tb", "a\tb", app::PasswordChange::Problem{F::New, "新口令中不能有控制字符!"}},
        {admin, "579", "\xff\xfe", "\xff\xfe", app::PasswordChange::Problem{F::New, "新口令中有损坏的字符，请重新输入!"}},
        {admin, "579", "k8", "k8 ", app::PasswordChange::Problem{F::Again, app::PasswordChange::kNotTheSame}},
        // Another's, by the administrator: no current password.
        {cashier, "whatever", " 出纳 口令 ", " 出纳 口令 ", std::nullopt},
        {admin, "579", longest, longest, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        app::PasswordChange change(data, c.row);
        EXPECT_EQ(change.kind(), c.row == admin ? app::PasswordChange::Kind::Own : app::PasswordChange::Kind::Reset);
        const auto problem = change.apply(c.current, c.typed, c.again);
        ASSERT_EQ(problem.has_value(), c.problem.has_value()) << (problem ? problem->message : "stored");
        if (problem) {
            EXPECT_EQ(problem->field, c.problem->field);
            EXPECT_EQ(problem->message, c.problem->message);
        }
    }
    EXPECT_TRUE(data.login("王出纳", " 出纳 口令 "));
    EXPECT_FALSE(data.login("王出纳", "出纳 口令"));
    EXPECT_TRUE(data.login("admin", longest));
    EXPECT_FALSE(data.login("admin", "579"));

    // Not the administrator: his own only.
    ASSERT_TRUE(data.login("王出纳", " 出纳 口令 "));
    app::PasswordChange other(data, admin);
    EXPECT_EQ(other.kind(), app::PasswordChange::Kind::Refused);
    ASSERT_TRUE(other.apply(longest, "x", "x").has_value());
    EXPECT_TRUE(data.login("admin", longest));

    // An operator another seat deleted meanwhile.
    ASSERT_TRUE(data.login("admin", longest));
    app::PasswordChange gone(data, cashier);
    fixture::runSql(path, {"DELETE FROM admin WHERE user_name = '王出纳'"});
    const auto problem = gone.apply("", "x", "x");
    ASSERT_TRUE(problem.has_value());
    EXPECT_EQ(problem->message, app::PasswordChange::kOperatorGone);
}

// The current password may be typed wrong three times in one change, as a
// login may be tried three times: the third ends the change with a message,
// and nothing is stored, not even what is typed right after it. Other
// problems between do not count; a reset by the administrator asks none.
TEST(PasswordChange, ThreeWrongCurrentPasswordsEndTheChange)
{
    testsupport::testApplication();
    fixture::TempDir dir;
    const std::string path = fixture::makeDatabase(dir);
    fixture::addOperator(path, "王出纳", "1");
    data::TData data(path);
    ASSERT_TRUE(data.login("admin", "579"));
    using P = app::PasswordChange;
    struct Try {
        std::string current, typed, again;
        const char* message;   // nullptr: stored
        bool over;
    };
    const Try tries[] = {
        {"578", "k8", "k8", P::kWrongCurrent, false},
        {"579", "k8", "k9", P::kNotTheSame, false},
        {"", "k8", "k8", P::kWrongCurrent, false},
        {"579", "", "", "请输入新口令!", false},
        {"57", "k8", "k8", P::kTooManyWrong, true},
        {"579", "k8", "k8", P::kTooManyWrong, true},
    };
    P change(data, 1);
    for (const Try& t : tries) {
        SCOPED_TRACE(t.current);
        const auto problem = change.apply(t.current, t.typed, t.again);
        ASSERT_TRUE(problem.has_value());
        EXPECT_EQ(problem->message, t.message);
        EXPECT_EQ(problem->over, t.over);
    }
    EXPECT_TRUE(data.login("admin", "579"));
    EXPECT_FALSE(data.login("admin", "k8"));
    // A new change starts counting anew.
    P again(data, 1);
    EXPECT_FALSE(again.apply("579", "k8", "k8").has_value());
    // The administrator resets another's password as often as he mistypes the new one.
    P reset(data, 2);
    for (int i = 0; i < P::kMaxWrongCurrent + 1; ++i) EXPECT_FALSE(reset.apply("", "x", "y")->over);
    EXPECT_FALSE(reset.apply("", "x", "x").has_value());
    EXPECT_TRUE(data.login("王出纳", "x"));

    // The dialog closes on the third, after the message.
    testsupport::ScopedRecordingUi dialogs;
    ASSERT_TRUE(data.login("王出纳", "x"));
    P own(data, 2);
    app::PasswordDialog dialog(own);
    dialog.show();
    for (int i = 0; i < P::kMaxWrongCurrent; ++i) {
        ASSERT_TRUE(dialog.isVisible()) << "closed after " << i << " tries";
        dialog.current->setText("y");
        dialog.typed->setText("z");
        dialog.again->setText("z");
        dialog.BitBtn1->click();
    }
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    std::vector<std::string> messages;
    for (const auto& m : dialogs.shown) messages.push_back(m.text);
    EXPECT_EQ(messages, (std::vector<std::string>{P::kWrongCurrent, P::kWrongCurrent, P::kTooManyWrong}));
    EXPECT_TRUE(data.login("王出纳", "x"));
}

// ---- Operator names in the window, on both engines ----

class OperatorNames : public ::testing::TestWithParam<fixture::TestEngine> {};
INSTANTIATE_TEST_SUITE_P(Engines, OperatorNames, ::testing::ValuesIn(fixture::enginesUnderTest()), fixture::engineName);

namespace {

// A database with admin (579), 李会计 (1) and 张出纳 (2).
void addTwoOperators(const fixture::TestDatabase& db)
{
    fixture::addOperator(db.address(), "李会计", "1");
    fixture::addOperator(db.address(), "张出纳", "2");
}

std::vector<std::string> messagesShown(const testsupport::RecordingUi& ui)
{
    std::vector<std::string> texts;
    for (const auto& m : ui.shown) texts.push_back(m.text);
    return texts;
}

} // namespace

// A name another operator has is refused, and after the refusal nothing of
// it is stored however the operator leaves the row or the window: 退出, the
// close box, Esc, or another row. (The grid opens a cell editor on each row
// it moves to; the one on the row it could not move to handed its text back
// to that row, and the move it made wrote the refused row unchecked.)
TEST_P(OperatorNames, ARefusedNameIsNeverStoredHoweverTheWindowIsLeft)
{
    testsupport::testApplication();
    enum class Leave { Quit, CloseBox, Escape, OtherRow };
    struct Case {
        const char* what;
        bool newRow;         // typed into a row added with 增 加, else into one's own
        const char* typed;
        Leave leave;
    };
    const Case cases[] = {
        {"own row, 退出", false, "王五", Leave::Quit},
        {"own row, close box", false, "王五", Leave::CloseBox},
        {"own row, Esc", false, "王五", Leave::Escape},
        {"own row, another row", false, "王五", Leave::OtherRow},
        {"own row with end blanks, 退出", false, " 王五\u3000", Leave::Quit},
        {"new row, 退出", true, "王五", Leave::Quit},
        {"new row with end blanks, close box", true, "王五 ", Leave::CloseBox},
        {"new row, another row", true, "张出纳", Leave::OtherRow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::ScopedRecordingUi dialogs;
        fixture::TestDatabase db(GetParam());
        addTwoOperators(db);
        {
            data::TData data(db.address());
            ASSERT_TRUE(data.login("admin", "579"));
            app::TForm6 window(data);
            window.show();
            QAbstractItemModel* model = window.grid->model();
            ASSERT_EQ(model->rowCount(), 3);
            // 李会计 becomes 王五: accepted, and stored when the grid moves on.
            window.grid->setCurrentIndex(model->index(1, 0));
            ASSERT_TRUE(model->setData(model->index(1, 0), QString::fromUtf8("王五")));
            window.grid->setCurrentIndex(model->index(2, 0));
            ASSERT_EQ(data.users.state(), data::DatasetState::Browse);

            int row = 0;
            if (c.newRow) {
                window.BitBtn1->click();
                row = 3;
            } else {
                window.grid->setCurrentIndex(model->index(0, 0));
            }
            ASSERT_TRUE(model->setData(model->index(row, 0), QString::fromUtf8(c.typed)));
            // Moving on is refused. A double click on another row opens an
            // editor there before the grid goes back to the refused row; it
            // hands its text to the model as it closes.
            const QModelIndex other = model->index(row == 0 ? 2 : 0, 0);
            window.grid->setCurrentIndex(other);
            window.grid->edit(other);
            EXPECT_NE(window.grid->indexWidget(other), nullptr) << "no editor on the row the grid went to";
            QApplication::processEvents();
            EXPECT_EQ(window.grid->currentIndex().row(), row);
            EXPECT_EQ(messagesShown(dialogs), std::vector<std::string>{"用户名重复,请重新输入!"});

            switch (c.leave) {
            case Leave::Quit: window.BitBtn3->click(); break;
            case Leave::CloseBox: window.close(); break;
            case Leave::Escape: QTest::keyClick(&window, Qt::Key_Escape); break;
            case Leave::OtherRow:
                window.grid->setCurrentIndex(model->index(1, 0));
                QApplication::processEvents();
                break;
            }
            // Still refused (or given up with Esc): the window stays until Esc gives the row up.
            if (c.leave != Leave::Escape) {
                EXPECT_TRUE(window.isVisible());
            }
            QTest::keyClick(&window, Qt::Key_Escape);
            EXPECT_EQ(data.users.state(), data::DatasetState::Browse);
            window.BitBtn3->click();
            EXPECT_FALSE(window.isVisible());
        }
        EXPECT_EQ(storedOperators(db.address()), (std::vector<std::string>{"admin", "王五", "张出纳"}));
        for (const std::string& text : messagesShown(dialogs)) EXPECT_EQ(text, "用户名重复,请重新输入!");
        EXPECT_TRUE(dialogs.errors.empty());
    }
}

// Only the administrator renames another operator: the others change their
// own name only (and name the operators they add), refused with a message
// before anything is typed, and again before a row is written, however it
// came to be edited.
TEST_P(OperatorNames, OnlyTheAdministratorRenamesAnotherOperator)
{
    testsupport::testApplication();
    fixture::TestDatabase db(GetParam());
    addTwoOperators(db);
    const char* refused = "只有系统管理员才能修改其他用户的用户名!";
    struct Case {
        const char* who;
        const char* password;
        int row;                 // 1 admin, 2 李会计, 3 张出纳
        const char* newName;
        const char* message;     // the refusal, or nullptr when renamed
    };
    const Case cases[] = {
        {"李会计", "1", 1, "王五", refused},
        {"李会计", "1", 3, "王五", refused},
        {"李会计", "1", 2, "李会计甲", nullptr},
        {"张出纳", "2", 2, "王五", refused},
        {"admin", "579", 3, "张出纳甲", nullptr},
        {"admin", "579", 2, "李会计", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.who) + " renames row " + std::to_string(c.row));
        data::TData data(db.address());
        ASSERT_TRUE(data.login(c.who, c.password));
        testsupport::RecordingUi ui;
        app::ListController operators(data.users, ui, app::operatorRules(data));
        ASSERT_TRUE(operators.moveToRecNo(c.row));
        EXPECT_EQ(operators.edit(), c.message == nullptr);
        // Put into edit mode behind the list's back, the row is refused when written.
        data.users.edit();
        data.users.setValue("user_name", Value(c.newName));
        EXPECT_EQ(operators.post(), c.message == nullptr);
        std::vector<std::string> expected;
        if (c.message) expected = {c.message, c.message};
        EXPECT_EQ(messagesShown(ui), expected);
        operators.cancel();
        EXPECT_TRUE(ui.errors.empty());
    }
    EXPECT_EQ(storedOperators(db.address()), (std::vector<std::string>{"admin", "李会计", "张出纳甲"}));

    // In the window: 李会计 types a name into 张出纳's row (F2 and Return hand
    // it to the model), refused at once; a new operator he adds he names.
    testsupport::ScopedRecordingUi dialogs;
    {
        data::TData data(db.address());
        ASSERT_TRUE(data.login("李会计", "1"));
        app::TForm6 window(data);
        window.show();
        QAbstractItemModel* model = window.grid->model();
        window.grid->setCurrentIndex(model->index(2, 0));
        EXPECT_FALSE(model->setData(model->index(2, 0), QString::fromUtf8("王五")));
        EXPECT_EQ(model->data(model->index(2, 0)).toString(), QString::fromUtf8("张出纳甲"));
        EXPECT_EQ(data.users.state(), data::DatasetState::Browse);
        window.BitBtn1->click();
        EXPECT_TRUE(model->setData(model->index(3, 0), QString::fromUtf8("赵会计")));
        window.BitBtn3->click();
        EXPECT_FALSE(window.isVisible());
    }
    EXPECT_EQ(messagesShown(dialogs), std::vector<std::string>{refused});
    EXPECT_TRUE(dialogs.errors.empty());
    EXPECT_EQ(storedOperators(db.address()), (std::vector<std::string>{"admin", "李会计", "张出纳甲", "赵会计"}));
}

// After a refused name (another's, or none), one Esc gives the row up, as in
// the other list windows (the stored name is back, a new row is gone), and
// the next closes the window. The name is typed into the grid and handed to
// the row with Return; Down is refused with the message.
TEST_P(OperatorNames, OneEscGivesUpARefusedNameAndTheNextClosesTheWindow)
{
    testsupport::testApplication();
    struct Case {
        const char* what;
        bool newRow;     // typed into a row added with 增 加, else into 李会计's
        const char* typed;
        const char* message;
    };
    const Case cases[] = {
        {"another's name", false, "张出纳", "用户名重复,请重新输入!"},
        {"no name", false, "", "请输入用户名!"},
        {"another's name, new row", true, "admin", "用户名重复,请重新输入!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::ScopedRecordingUi dialogs;
        fixture::TestDatabase db(GetParam());
        addTwoOperators(db);
        {
            data::TData data(db.address());
            ASSERT_TRUE(data.login("李会计", "1"));
            app::TForm6 window(data);
            window.show();
            window.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
            QAbstractItemModel* model = window.grid->model();
            int row = 1;
            if (c.newRow) {
                window.BitBtn1->click();
                row = 3;
            }
            const QModelIndex name = model->index(row, 0);
            window.grid->setCurrentIndex(name);
            window.grid->setFocus();
            pressKey(window, Qt::Key_F2);
            auto* editor = qobject_cast<QLineEdit*>(window.grid->indexWidget(name));
            ASSERT_NE(editor, nullptr);
            editor->setText(QString::fromUtf8(c.typed));
            pressKey(window, Qt::Key_Return);
            pressKey(window, c.newRow ? Qt::Key_Up : Qt::Key_Down);
            QApplication::processEvents();
            ASSERT_EQ(messagesShown(dialogs), std::vector<std::string>{c.message});
            ASSERT_EQ(window.grid->currentIndex().row(), row);
            ASSERT_NE(data.users.state(), data::DatasetState::Browse);

            pressKey(window, Qt::Key_Escape);
            EXPECT_EQ(data.users.state(), data::DatasetState::Browse);
            EXPECT_EQ(model->rowCount(), 3);
            EXPECT_EQ(model->data(model->index(1, 0)).toString(), QString::fromUtf8("李会计"));
            EXPECT_TRUE(window.isVisible());
            pressKey(window, Qt::Key_Escape);
            EXPECT_FALSE(window.isVisible());
            EXPECT_EQ(messagesShown(dialogs), std::vector<std::string>{c.message});
            EXPECT_TRUE(dialogs.errors.empty());
        }
        EXPECT_EQ(storedOperators(db.address()), (std::vector<std::string>{"admin", "李会计", "张出纳"}));
    }
}

// 领用人 in 支票簿 offers the name the operator logged in has now: renamed
// after the window was made, or while it is open, the book is registered
// under his new name. A name typed over the one offered stays.
TEST_P(OperatorNames, TheChequeBookWindowOffersTheOperatorsNameAsItIsNow)
{
    testsupport::testApplication();
    testsupport::ScopedRecordingUi dialogs;
    fixture::TestDatabase db(GetParam(), data::DatabaseFileOptions{.demo = true});
    data::TData data(db.address());
    ASSERT_TRUE(data.login("admin", "579"));
    const auto rename = [&data](const char* name) {
        app::ListController operators(data.users, ui::services(), app::operatorRules(data));
        ASSERT_TRUE(operators.first());
        ASSERT_TRUE(operators.edit());
        data.users.setValue("user_name", Value(name));
        ASSERT_TRUE(operators.post());
    };
    const auto registerBook = [](app::ChequeBookWindow& window, const char* first) {
        window.firstNumber->setText(first);
        window.count->setText("5");
        return window.registerTyped();
    };
    app::ChequeBookWindow window(data, 5);
    EXPECT_EQ(window.takenBy->text(), "admin");
    rename("张出纳");
    window.show();
    EXPECT_EQ(window.takenBy->text(), QString::fromUtf8("张出纳"));
    rename("张会计");
    ASSERT_TRUE(registerBook(window, "70000001"));
    EXPECT_EQ(window.takenBy->text(), QString::fromUtf8("张会计"));
    window.takenBy->setText(QString::fromUtf8("李娜"));
    rename("张出纳");
    ASSERT_TRUE(registerBook(window, "70000101"));
    EXPECT_EQ(window.takenBy->text(), QString::fromUtf8("李娜"));

    std::vector<std::string> takenBy;
    for (const data::BookUsage& u : data::readBookUsage(data.ADO1))
        if (u.book.firstNumber.starts_with("7000")) takenBy.push_back(u.book.takenBy);
    EXPECT_EQ(takenBy, (std::vector<std::string>{"张会计", "李娜"}));
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_TRUE(dialogs.errors.empty());
}
