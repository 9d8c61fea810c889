// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/data/connection.h"
#include "app/data/databaseerrortext.h"
#include "app/startup/startup.h"

#include "app/data/tdata.h"
#include "app/data/databasefile.h"
#include "app/data/operatorpasswords.h"
#include "app/login/dataoperators.h"
#include "app/lists/referencelists.h"
#include "app/startup/datafolder.h"
#include "app/startup/escapederror.h"
#include "app/startup/firstsetup.h"
#include "app/oldfile/jetfile.h"
#include "app/startup/oldfileoffer.h"
#include "app/startup/serverlogin.h"
#include "app/templates/addmissing.h"
#include "app/templates/chequeform.h"
#include "app/widgets/altkeys.h"
#include "app/windows/tadmin.h"
#include "app/windows/tform1.h"
#include "app/windows/tform3.h"
#include "app/windows/tform4.h"
#include "app/windows/tform5.h"
#include "app/windows/tform6.h"
#include "app/windows/tform8.h"
#include "app/windows/tform9.h"
#include "app/windows/tsetup.h"
#include "platform/desktop/shortcut.h"
#include "platform/i18n/translations.h"
#include "platform/ui/guardedapplication.h"
#include "platform/ui/qtuiservices.h"
#include "platform/ui/uiservices.h"
#include "report/canvas/fontmap.h"
#include "report/designer/tfr_designer.h"
#include "report/engine/link_opener_qt.h"
#include "report/engine/progress_window_widgets.h"
#include "report/preview/preview_widgets.h"
#include "report/printer/qt_printer.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <QApplication>
#include <QCommandLineParser>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>

namespace pemvora::app {

namespace {

namespace fs = std::filesystem;

fs::path programFile()
{
    std::error_code ec;
    return fs::read_symlink("/proc/self/exe", ec);
}

// The build tree keeps the icon beside the program; an installed program's
// icon is in the icon theme, named "pemvora".
fs::path programIcon()
{
    const fs::path beside = fs::path(QCoreApplication::applicationDirPath().toStdString()) / "pemvora.png";
    std::error_code ec;
    if (fs::is_regular_file(beside, ec)) return beside;
    return "pemvora";
}

struct StartOptions {
    std::optional<fs::path> dataDir;
    bool demo = false;
    std::string database;   // --db: a file or a server address; empty: banck.mdb of the data folder
};

// --data-dir DIR and --demo; --help and --version print and end the program.
std::optional<StartOptions> readCommandLine(const QApplication& app)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromUtf8(
        "Pemvora 填写并打印银行支票。\n"
        "Started in a folder that holds banck.mdb, it works there; otherwise in\n"
        "$XDG_DATA_HOME/pemvora (~/.local/share/pemvora), settings in $XDG_CONFIG_HOME/pemvora."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption dataDir("data-dir", "Keep the database, the templates and the backups in DIR.", "DIR");
    const QCommandLineOption demo("demo", "With no database yet, make the demo database (operator admin, password 579) "
                                          "instead of asking for the unit's details.");
    const QCommandLineOption db("db", "The database: a file, or a PostgreSQL server's address "
                                      "(postgresql://USER@HOST[:PORT]/DBNAME); the password comes from ~/.pgpass "
                                      "or is asked for.",
                                "ADDRESS");
    parser.addOption(dataDir);
    parser.addOption(demo);
    parser.addOption(db);
    parser.process(app);   // --help, --version and unknown options end the program here
    StartOptions options;
    if (parser.isSet(dataDir)) options.dataDir = fs::path(parser.value(dataDir).toStdString());
    options.demo = parser.isSet(demo);
    if (parser.isSet(db)) options.database = parser.value(db).toStdString();
    // A file is named from the folder the program was started in, before it
    // moves to its data folder.
    if (!options.database.empty() && !data::isServerAddress(options.database)) {
        std::error_code ec;
        const fs::path absolute = fs::absolute(options.database, ec);
        if (!ec) options.database = absolute.string();
    }
    if (!parser.positionalArguments().isEmpty()) {
        std::fprintf(stderr, "pemvora: unexpected argument '%s' (see --help)\n",
                     parser.positionalArguments().first().toLocal8Bit().constData());
        return std::nullopt;
    }
    return options;
}

// Puts the templates the data folder lacks there: those shipped with the
// program first, then any of the fifteen still missing from the description
// built in. Files that are there are never replaced.
void writeMissingTemplates(const fs::path& folder)
{
    if (const auto shipped = shippedTemplatesFolder(programFile())) copyMissingTemplates(*shipped, folder);
    templates::makeTemplates(templates::referenceDescription(), folder, false);
    templates::makeSlipTemplates(templates::referenceSlipDescription(), folder, false);
}

// Whether the operator was offered to complete the templates already.
constexpr const char* kCompletionOfferedSetting = "templates/completionOffered";

// Templates fitted before the forms gained their new boxes (支付密码, 行号, the
// stub's date and note) lack those objects. Once, the operator is offered to
// add them where the template's own fields were moved (as `pemvora-cli
// make-templates --add-missing` does); nothing a template has changes.
void offerToCompleteTemplates(const fs::path& folder)
{
    QSettings settings(QStringLiteral("Pemvora"), QStringLiteral("Pemvora"));
    if (settings.value(kCompletionOfferedSetting).toBool()) return;
    const std::vector<std::string> lacking = templates::templatesLackingObjects(
        templates::referenceDescription(), templates::referenceSlipDescription(), folder);
    if (lacking.empty()) return;
    settings.setValue(kCompletionOfferedSetting, true);
    settings.sync();
    const std::string question = fmt::format(
        "打印模板{}缺少新版票据的栏目(支付密码、行号、存根出票日期、附加信息),是否添加?\n"
        "新栏目按各模板已调整的位置摆放,已有栏目不会改变。以后也可以用 pemvora-cli make-templates --add-missing 添加。",
        fmt::join(lacking, "、"));
    if (ui::services().question(question, "提示") != ui::Answer::Yes) return;
    std::string failures;
    for (const templates::CompletedTemplate& c : templates::addMissingToTemplates(
             templates::referenceDescription(), templates::referenceSlipDescription(), folder))
        if (c.outcome == templates::CompletedTemplate::Outcome::Failed)
            failures += fmt::format("\n{}:{}", c.fileName, c.failure);
    if (!failures.empty()) ui::services().error("以下模板未能添加新栏目,保持原样:" + failures);
}

// An operator row admin/579 is what the login hint speaks of.
bool hasInitialAdministrator(data::TData& data)
{
    data::Statement query = data.ADO1.prepare("SELECT password FROM admin WHERE user_name = ?");
    query.bind({"admin"});
    while (query.step())
        if (data::passwordMatches(query.value(0), "579")) return true;
    return false;
}

enum class Preparation { Ready, Cancelled, Failed };

// The settings key of the server address the first start chose ("网络数据库"):
// a libpq URI, never with a password.
constexpr const char* kDatabaseAddressSetting = "database/address";

// --db, else the server address the settings keep, else banck.mdb in the data folder.
std::string databaseAddress(const StartOptions& options)
{
    if (!options.database.empty()) return options.database;
    const QSettings settings(QStringLiteral("Pemvora"), QStringLiteral("Pemvora"));
    const std::string kept = settings.value(kDatabaseAddressSetting).toString().toStdString();
    if (data::isServerAddress(kept)) return kept;
    return data::kDatabaseFileName;
}

// Outside a folder that holds banck.mdb: the database made at the first start
// (the setup dialog, or the demo with --demo), the missing templates copied,
// and the folder made the working folder, where the windows look for
// banck.mdb and the templates. A setup that chose "网络数据库" hands on the
// server's database in `serverData`, opened with the password it asked.
Preparation prepareDataFolder(const DataFolder& place, const StartOptions& options,
                              std::unique_ptr<data::TData>& serverData)
{
    if (place.kind == DataFolder::Kind::CurrentFolder) {
        // Its templates are the operator's own; a name the engine cannot read them by is said.
        if (const std::optional<std::string> unusable = unusableFolderNameText(place.folder))
            ui::services().error(*unusable);
        return Preparation::Ready;
    }
    std::error_code ec;
    // A database named by --db or kept as a server's address is not made
    // here; the folder keeps the templates.
    const bool databaseHere = options.database.empty() && !data::isServerAddress(databaseAddress(options));
    if (databaseHere && !fs::exists(place.folder / data::kDatabaseFileName, ec)) {
        if (options.demo) {
            createDemoInstallation(place.folder, writeMissingTemplates);
        } else {
            TSetup setup(place.folder, writeMissingTemplates);
            if (setup.exec() != QDialog::Accepted) return Preparation::Cancelled;
            // The server the seats share is opened at every start from now on.
            const SetupAnswers answers = setup.answers();
            if (answers.networkDatabase) {
                serverData = setup.takeServerData();
                QSettings settings(QStringLiteral("Pemvora"), QStringLiteral("Pemvora"));
                settings.setValue(kDatabaseAddressSetting, QString::fromStdString(answers.databaseAddress).trimmed());
                settings.sync();
            }
        }
    } else {
        // With the database on a server the folder holds the templates only.
        if (!databaseHere) fs::create_directories(place.folder, ec);
        // The program still runs; printing names a template that is missing.
        completeTemplatesAtStart(place.folder, writeMissingTemplates, ui::services());
    }
    fs::current_path(place.folder, ec);
    if (ec) throw DataFolderError(fmt::format("无法进入数据文件夹 {}：{}", place.folder.string(), ec.message()));
    return Preparation::Ready;
}

} // namespace

int runPemvora(int argc, char** argv)
{
    // Template and window fonts name Windows families; ours map them before Qt starts fontconfig.
    report::loadFontConfiguration();
    // Its event loop shows an error that escapes a window's handler and goes on.
    ui::GuardedApplication app(argc, argv);
    // ... in Chinese over the cheque program's windows; the report engine's follow the locale.
    app.setProgramErrorText(escapedErrorText);
    // Alt and a letter that no button takes types nothing into the focused box.
    widgets::keepAltKeysOutOfTextBoxes();
    QApplication::setApplicationName("Pemvora");
    QApplication::setApplicationVersion(PEMVORA_VERSION);
    const std::optional<StartOptions> options = readCommandLine(app);
    if (!options) return 2;
    // The cheque program's message boxes speak Chinese whatever the locale,
    // their buttons too; those over the report engine's windows follow the locale.
    ui::useQtServices(ui::ProgramLanguage::Chinese);
    // The report engine prints on the installed printers (a virtual one when there are none).
    report::installSystemPrinters();
    // "打印" prepares the cheque under the progress window and shows it in the
    // modal preview, which prints it.
    report::installProgressWindow();
    report::InstallPreview();
    // Links in a preview open web and mail addresses only, through the desktop.
    report::installDesktopLinkOpener();
    // "打印修改" opens the designer on the loaded template; its buttons stay in
    // place, greyed when they do nothing.
    report::TfrDesigner designer;
    designer.HideDisabledButtons = false;
    const fs::path icon = programIcon();
    QApplication::setWindowIcon(icon.is_absolute() ? QIcon(QString::fromStdString(icon.string()))
                                                   : QIcon::fromTheme(QString::fromStdString(icon.string())));
    // The report engine's windows and Qt's dialogs speak the locale's language.
    i18n::installTranslations();

    bool currentFolder = false;
    DataFolder place;
    std::unique_ptr<data::TData> data;   // opened already by a setup on a server
    try {
        place = chooseDataFolder(inputsOfThisProcess(options->dataDir));
        currentFolder = place.kind == DataFolder::Kind::CurrentFolder;
        // Window and designer settings go below $XDG_CONFIG_HOME/pemvora.
        if (!place.settingsFolder.empty()) {
            const QString settings = QString::fromStdString(place.settingsFolder.string());
            QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings);
            QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings);
        }
        if (prepareDataFolder(place, *options, data) == Preparation::Cancelled) return 0;
    } catch (const std::exception& e) {
        ui::services().error(data::openingText(e));
        return 1;
    }

    // The old cheque program's banck.mdb (a Jet file) cannot be opened: its
    // data is offered to be brought into a new file in its place.
    if (const std::string address = databaseAddress(*options);
        !data::isServerAddress(address) && oldfile::isJetFile(address)) {
        std::error_code ec;
        const fs::path file = fs::absolute(address, ec);
        switch (offerOldFileImport(ec ? fs::path(address) : file, ui::services())) {
        case OfferOutcome::Imported: break;
        case OfferOutcome::Declined: return 0;
        case OfferOutcome::Failed: return 1;
        }
    }

    // The windows, hidden, in their order; the cheque window first, then the data module.
    auto chequeWindow = std::make_unique<TForm1>();
    if (!data) {
        // Without its database the program does not run.
        StartDatabase opened = openAtStart(databaseAddress(*options), ui::services());
        if (opened.failed) return 1;
        data = std::move(opened.data);
    }
    if (!data) return 0;   // the password was not given
    std::unique_ptr<ReferenceLists> lists;
    std::unique_ptr<TForm3> bankWindow;
    try {
        lists = std::make_unique<ReferenceLists>(*data, ui::services());
        bankWindow = std::make_unique<TForm3>(*lists);
    } catch (const std::exception& e) {
        ui::services().error(data::operatorText(e));
        return 1;
    }
    auto userUnitWindow = std::make_unique<TForm4>(*lists);
    auto purposeWindow = std::make_unique<TForm5>(*lists);
    auto operatorWindow = std::make_unique<TForm6>(*data);
    auto payeeWindow = std::make_unique<TForm8>(*lists);
    TForm1* form1 = chequeWindow.get();
    auto payeePicker = std::make_unique<TForm9>(
        *lists, [form1](const std::string& payee) { form1->controller().setPayee(payee); });

    {
        DataOperators operators(*data);
        desktop::FreedesktopShortcutWriter shortcuts;
        // The shortcut starts this program on the same data: in its folder,
        // and with the folder --data-dir chose.
        desktop::ShortcutSpec shortcut = desktop::shortcutForThisProgram(programIcon());
        shortcut.workingFolder = place.folder;
        if (place.kind == DataFolder::Kind::ChosenFolder) shortcut.arguments = {"--data-dir", place.folder.string()};
        // ... and on the same database (a server's address without its password).
        if (!options->database.empty()) {
            shortcut.arguments.push_back("--db");
            shortcut.arguments.push_back(data::isServerAddress(options->database)
                                             ? data::addressWithoutPassword(options->database)
                                             : options->database);
        }
        LoginController login(operators, ui::services(), shortcuts, shortcut);
        Tadmin dialog(login);
        // The hint names the password of the supplied database's administrator;
        // a database made at the first start has its own operator.
        try {
            dialog.Label22->setVisible(currentFolder || hasInitialAdministrator(*data));
        } catch (const std::exception&) {
            dialog.Label22->setVisible(currentFolder);
        }
        // The dialog puts the cursor into the password when the name shown is
        // an operator's: right after the setup, the new operator.
        dialog.exec();
        if (dialog.endRequested()) return 0;   // the cheque window never appears
    }
    try {
        offerToCompleteTemplates(fs::current_path());
    } catch (const std::exception& e) {
        ui::services().error(data::operatorText(e));
    }
    chequeWindow->attach(*data, *lists,
                         {payeeWindow.get(), purposeWindow.get(), bankWindow.get(), userUnitWindow.get(),
                          operatorWindow.get(), payeePicker.get()});

    chequeWindow->show();
    return app.exec();
}

} // namespace pemvora::app
