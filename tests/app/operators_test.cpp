#include "app/data/tdata.h"
#include "app/login/dataoperators.h"
#include "app/login/login.h"
#include "app/login/operators.h"
#include "app/windows/tform6.h"
#include "tests/app/datafixture.h"
#include "tests/support/recording_ui.h"
#include "tests/support/qt_application.h"

#include <QApplication>
#include <QPushButton>
#include <QTableView>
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

// Deleting an operator: the last one and the one logged in are refused with a
// message before any question; another one is deleted once the question is
// answered OK.
TEST(OperatorList, DeletingAsksAndNeverTakesTheLastOrTheLoggedInOperator)
{
    fixture::TempDir dir;
    const std::string path = fixture::makeDatabase(dir, {"INSERT INTO admin (user_name, password) VALUES ('王出纳', '1')"});
    {
        data::TData data(path);
        testsupport::RecordingUi ui;
        app::ListController operators(data.users, ui, app::operatorRules(data));
        ASSERT_TRUE(data.login("王出纳", "1"));
        struct Step {
            int row;
            ui::Answer answer;      // to the question, when one is asked
            const char* message;    // the refusal, or nullptr when the question comes
            bool deleted;
        };
        const Step steps[] = {
            {2, ui::Answer::Ok, "不能删除当前登录的用户!", false},
            {1, ui::Answer::Cancel, nullptr, false},
            {1, ui::Answer::Ok, nullptr, true},
            {1, ui::Answer::Ok, "最后一个用户不能删除!", false},
        };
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
    }
    EXPECT_EQ(storedOperators(path), std::vector<std::string>{"王出纳"});
}

// Operator names are required and unique; an operator edited with his own name
// is not his own duplicate.
TEST(OperatorList, NamesAreRequiredAndUnique)
{
    fixture::TempDir dir;
    const std::string path = fixture::makeDatabase(dir, {"INSERT INTO admin (user_name, password) VALUES ('王出纳', '1')"});
    {
        data::TData data(path);
        testsupport::RecordingUi ui;
        app::ListController operators(data.users, ui, app::operatorRules(data));
        struct Case { const char* name; const char* message; };
        const Case cases[] = {
            {"admin", "用户名重复,请重新输入!"},
            {"", "请输入用户名!"},
            {"王出纳", "用户名重复,请重新输入!"},
            {"李会计", nullptr},
            {"李会计", "用户名重复,请重新输入!"},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            ui.shown.clear();
            ASSERT_TRUE(operators.insert());
            data.users.setValue("user_name", c.name[0] ? Value(c.name) : Value::null());
            data.users.setValue("password", Value("k8"));
            EXPECT_EQ(operators.post(), c.message == nullptr);
            if (c.message) {
                ASSERT_EQ(ui.shown.size(), 1u);
                EXPECT_EQ(ui.shown[0].text, c.message);
                EXPECT_TRUE(operators.cancel());
            }
        }
        ASSERT_TRUE(operators.first());
        data.users.edit();
        data.users.setValue("password", Value("580"));
        EXPECT_TRUE(operators.post());
    }
    EXPECT_EQ(storedOperators(path), (std::vector<std::string>{"admin", "王出纳", "李会计"}));
}

TEST(OperatorList, LoginListRunsFromTheCurrentRow)
{
    fixture::TempDir dir;
    const std::string path = fixture::makeDatabase(dir, {"INSERT INTO admin (user_name, password) VALUES ('王出纳', 'a''b')"});
    data::TData data(path);
    app::DataOperators operators(data);
    EXPECT_EQ(operators.loginNames(), (std::vector<std::string>{"admin", "王出纳"}));
    EXPECT_TRUE(operators.loginNames().empty()) << "the list is not re-read from the start";
}

// The login on the real operator table: the typed name and password are
// compared as values, so quotes, comment marks, wildcards and the classic
// injection texts match only a row that holds exactly them.
TEST(LoginLookUp, TypedNamesAndPasswordsAreComparedAsValuesInTheDatabase)
{
    fixture::TempDir dir;
    const std::string path = fixture::makeDatabase(dir, {
        "INSERT INTO admin (user_name, password) VALUES ('o''brien', 'x'' OR ''1''=''1')",
        "INSERT INTO admin (user_name, password) VALUES ('王出纳', 'a''b')",
    });
    data::TData data(path);
    // A name with both kinds of quote, stored as the operator window stores rows.
    data.users.last();
    data.users.append();
    data.users.setValue("user_name", Value("O'Brien \"x\""));
    data.users.setValue("password", Value("%"));
    data.users.post();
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
    fixture::runSql(path, {"INSERT INTO admin (user_name, password) VALUES ('新会计', '1')"});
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
        EXPECT_EQ(model->data(model->index(0, 1)).toString(), "579");   // passwords in plain text

        window.BitBtn1->click();
        ASSERT_EQ(model->rowCount(), 2);
        EXPECT_EQ(window.grid->currentIndex().row(), 1);
        EXPECT_TRUE(model->setData(model->index(1, 0), QString::fromUtf8("李会计")));
        EXPECT_TRUE(model->setData(model->index(1, 1), "k8"));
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
