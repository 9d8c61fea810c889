// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
// Every writer of files on a disk that fails it. Each writer runs once to see
// which calls it makes to the file layer; then each of those calls (the first
// and the last of its kind) fails in turn, over files that exist and into a
// folder where they do not. Every time the writer must fail with a message
// naming the file and the reason, leave the file that was there byte for byte
// as it was, and leave no new file (a temporary neither). The same again on a
// real full disk through pemvora-cli: a small tmpfs, when the suite runs as root.

#include "tests/support/cli_process.h"
#include "tests/support/faulty_file_layer.h"
#include "tests/support/folder_files.h"
#include "tests/support/small_disk.h"

#include "app/data/databasefile.h"
#include "app/templates/chequeform.h"
#include "platform/desktop/shortcut.h"
#include "platform/text/gbk.h"
#include "report/engine/pdf_export_qt.h"
#include "report/engine/prepared_pages.h"
#include "report/engine/run_control.h"
#include "report/model/engine_context.h"
#include "report/model/memo.h"
#include "report/model/report.h"
#include "report/printer/printing_context.h"
#include "report/printer/qt_printer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <map>
#include <set>

namespace pemvora {
namespace {

using file::test::FaultyFileLayer;
using file::test::FileCall;
using testsupport::Files;
using testsupport::filesIn;
using testsupport::SmallDisk;

// What changed from `before` to `after`, one file a line; empty when nothing did.
std::string changes(const Files& before, const Files& after)
{
    std::string out;
    for (const auto& [name, bytes] : after) {
        const auto was = before.find(name);
        if (was == before.end())
            out += "new file " + name.toStdString() + "\n";
        else if (was->second != bytes)
            out += name.toStdString() + " now has " + std::to_string(bytes.size()) + " bytes (had " +
                   std::to_string(was->second.size()) + ")\n";
    }
    for (const auto& [name, bytes] : before)
        if (!after.count(name)) out += "gone: " + name.toStdString() + "\n";
    return out;
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// A prepared report of one page with one text.
void preparePages(report::TfrReport& report)
{
    report::resetEngine();
    report::engine().CurrentReport = &report;
    static report::TfrPage page{report::PaperRequest{}};
    report::TfrEMFPages& pages = report::PreparedPages(report);
    pages.Add(page);
    auto memo = std::make_unique<report::TfrMemoView>();
    memo->Name = "Memo1";
    memo->PlaceAt(10, 10, 300, 30);
    memo->Memo = {"[expression]"};
    memo->WorkLines = {"Pemvora"};
    pages.AppendObject(0, *memo);
}

struct Writer {
    friend void PrintTo(const Writer& writer, std::ostream* out) { *out << writer.name; }
    const char* name;
    // Writes its file or files into the folder; throws on failure.
    std::function<void(const QString& folder)> write;
    // Whether the writer says why (a shortcut is only not there).
    bool tells = true;
};

const std::vector<Writer>& writers()
{
    static const std::vector<Writer> all{
        {"template",
         [](const QString& folder) {
             report::resetEngine();
             report::TfrReport report;
             report.Pages.Add(report::PaperRequest{});
             report.SaveToFile(text::utf8ToGbk((folder + "/支票.frf").toStdString()));
         }},
        {"make-templates",
         [](const QString& folder) {
             report::resetEngine();
             app::templates::makeTemplates(app::templates::referenceDescription(), folder.toStdString(), true);
         }},
        {"prepared report",
         [](const QString& folder) {
             report::TfrReport report;
             preparePages(report);
             report::PreparedPages(report).SaveToFile(text::utf8ToGbk((folder + "/pages.frp").toStdString()));
         }},
        {"PDF export",
         [](const QString& folder) {
             report::TfrReport report;
             preparePages(report);
             report::TfrPdfExportFilter pdf;
             if (!report::ExportPreparedPages(report, pdf, (folder + "/pages.pdf").toStdString()))
                 throw std::runtime_error("the export did not run");
         }},
        {"PDF printer",
         [](const QString& folder) {
             auto backend = std::make_unique<report::PdfPrinterBackend>(folder + "/cheque.pdf");
             report::PdfPrinterBackend& pdf = *backend;
             report::resetPrinting(std::move(backend));
             struct Restore {
                 ~Restore() { report::resetPrinting(std::make_unique<report::VirtualPrinterBackend>()); }
             } restore;
             if (!pdf.beginJob("cheque", 1, false)) throw std::runtime_error("no job");
             try {
                 pdf.beginPage().textOut(100, 100, "Pemvora");
                 pdf.endJob();
             } catch (...) {
                 pdf.abortJob();
                 throw;
             }
         }},
        {"database",
         [](const QString& folder) {
             data::writeChequeDatabase((folder + "/banck.mdb").toStdString(), {.demo = false, .force = true});
         }},
        {"desktop shortcut",
         [](const QString& folder) {
             QDir(folder).mkpath("Desktop");
             ::setenv("HOME", QFile::encodeName(folder).constData(), 1);
             ::setenv("XDG_CONFIG_HOME", QFile::encodeName(folder + "/Desktop/none").constData(), 1);
             desktop::ShortcutSpec spec;
             spec.target = "/usr/bin/pemvora";
             if (!desktop::FreedesktopShortcutWriter().write(spec)) throw std::runtime_error("no shortcut");
         },
         false},
    };
    return all;
}

class FullDisk : public ::testing::TestWithParam<Writer> {};

TEST_P(FullDisk, EveryFailingCallLeavesTheOldFilesAndNoNewOneAndSaysWhy)
{
    const Writer& writer = GetParam();

    // What the writer writes when nothing fails, and the calls it makes.
    QTemporaryDir clean;
    FaultyFileLayer counting;
    {
        file::ScopedFileLayer layer(counting);
        ASSERT_NO_THROW(writer.write(clean.path()));
    }
    const Files written = filesIn(clean.path());
    ASSERT_FALSE(written.empty());
    // The writer goes through the file layer at all: synced and published there.
    EXPECT_GE(counting.calls(FileCall::Sync), 1) << writer.name;
    EXPECT_GE(counting.calls(FileCall::Rename) + counting.calls(FileCall::Link), 1) << writer.name;

    for (const FileCall call : file::test::kFileCalls) {
        const int count = counting.calls(call);
        if (count == 0) continue;
        for (const int nth : std::set<int>{1, count}) {
            const int code = call == FileCall::Rename || call == FileCall::Link ? EIO : ENOSPC;
            for (const bool filesExist : {true, false}) {
                SCOPED_TRACE(std::string(writer.name) + ": " + nameOf(call) + " #" + std::to_string(nth) + " fails, " +
                             (filesExist ? "over old files" : "into an empty folder"));
                QTemporaryDir dir;
                Files before;
                if (filesExist) {
                    for (const auto& [name, bytes] : written) {
                        QDir(dir.path()).mkpath(QFileInfo(name).path());
                        before[name] = "old " + name.toUtf8() + "\n";
                        writeFile(dir.filePath(name), before[name]);
                    }
                }
                FaultyFileLayer faulty(call, nth, code);
                std::string message;
                {
                    file::ScopedFileLayer layer(faulty);
                    try {
                        writer.write(dir.path());
                    } catch (const std::exception& e) {
                        message = e.what();
                    }
                }
                ASSERT_TRUE(faulty.failed());
                if (writer.tells) {
                    EXPECT_NE(message.find(std::strerror(code)), std::string::npos) << message;
                } else {
                    EXPECT_FALSE(message.empty());
                }

                // The files the writer finished before the failure are whole
                // (a template holds the time it was saved: the same size is
                // whole); the one it failed on is as it was; nothing else is there.
                const Files after = filesIn(dir.path());
                int untouched = 0;
                for (const auto& [name, bytes] : after) {
                    ASSERT_TRUE(written.count(name)) << "a file that should not be there: " << name.toStdString();
                    const bool old = filesExist && bytes == before[name];
                    if (bytes.size() != written.at(name).size()) {
                        EXPECT_TRUE(old) << name.toStdString() << " was damaged";
                    }
                    if (old || !filesExist) ++untouched;
                    if (writer.tells && message.find(QFileInfo(name).fileName().toStdString()) != std::string::npos) {
                        EXPECT_TRUE(old) << "the failed file " << name.toStdString() << " was replaced";
                    }
                }
                if (filesExist) {
                    EXPECT_EQ(after.size(), written.size());
                    EXPECT_GE(untouched, 1);
                } else {
                    EXPECT_LT(after.size(), written.size());
                }
                if (writer.tells) {
                    bool named = false;
                    for (const auto& [name, bytes] : written)
                        named = named || message.find(QFileInfo(name).fileName().toStdString()) != std::string::npos;
                    EXPECT_TRUE(named) << message;
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Writers, FullDisk, ::testing::ValuesIn(writers()),
                         [](const auto& info) {
                             std::string name;
                             for (const char c : std::string(info.param.name))
                                 if (std::isalnum(static_cast<unsigned char>(c))) name += c;
                             return name;
                         });

// ---------------------------------------------------------------- a real full disk

TEST(FullTmpfs, EveryCommandFailsSaysWhyAndLeavesTheOldFiles)
{
    if (::geteuid() != 0) GTEST_SKIP() << "the real full disk needs root to mount a tmpfs; the file layer tests cover it";
    QTemporaryDir work;
    const QString dir = work.path();
    // What the commands read, on a disk with room.
    using clitest::cli;
    ASSERT_EQ(cli({"make-db", dir + "/banck.mdb", "--demo"}).exitCode, 0);
    ASSERT_EQ(cli({"make-templates", dir}).exitCode, 0);
    const QString frf = "page.frf";
    ASSERT_TRUE(QFile::copy(QStringLiteral(PEMVORA_SOURCE_DIR "/fuzz/corpus/template_loader/empty_page.frf"),
                            dir + "/" + frf));
    ASSERT_EQ(cli({"prepare", dir + "/" + frf, "-o", dir + "/pages.frp"}).exitCode, 0);

    SmallDisk disk;
    if (!disk.mounted()) GTEST_SKIP() << "no tmpfs could be mounted here (" << std::strerror(errno) << ")";
    // On the small disk: old files to be replaced, then no room left.
    const QStringList old{frf, "pages.frp", "out.pdf", "cheque.pdf", "page.png"};
    for (const QString& name : old) writeFile(disk.path(name), "old " + name.toUtf8() + "\n");
    ASSERT_EQ(cli({"make-templates", disk.path("forms")}).exitCode, 0);
    disk.fill();
    const Files before = filesIn(disk.path(""));

    struct Case {
        const char* what;
        QStringList args;
        QString target;
    };
    const std::vector<Case> cases{
        {"resave over a template", {"resave", dir + "/" + frf, disk.path(frf)}, frf},
        {"prepare -o over a prepared report", {"prepare", dir + "/" + frf, "-o", disk.path("pages.frp")}, "pages.frp"},
        {"prepare -o to a new file", {"prepare", dir + "/" + frf, "-o", disk.path("new.frp")}, "new.frp"},
        {"print --pdf over a PDF", {"print", dir + "/pages.frp", "--pdf", disk.path("out.pdf")}, "out.pdf"},
        {"print --pdf to a new file", {"print", dir + "/pages.frp", "--pdf", disk.path("new.pdf")}, "new.pdf"},
        {"render --png over a picture", {"render", dir + "/pages.frp", "--png", disk.path("page.png")}, "page.png"},
        {"render --record to a new file", {"render", dir + "/pages.frp", "--record", disk.path("ops.json")}, "ops.json"},
        {"make-templates --force over good ones", {"make-templates", disk.path("forms"), "--force"}, "forms"},
        {"make-templates into an empty folder", {"make-templates", disk.path("empty")}, "empty"},
        {"make-db", {"make-db", disk.path("new.mdb")}, "new.mdb"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const clitest::CliRun run = cli(c.args);
        EXPECT_EQ(run.exitCode, 1) << run.out << run.err;
        EXPECT_NE(run.err.find("No space left on device"), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(c.target.toStdString()), std::string::npos) << run.err;
        QDir(disk.path("empty")).removeRecursively();   // the command made it; it stays empty
        EXPECT_EQ(changes(before, filesIn(disk.path(""))), "");
    }

    // print-cheque --pdf: QPrinter writes the PDF by name, the command runs where the templates are.
    const QString pemvora = disk.path("cheque.pdf");
    const clitest::CliRun printed = cli({"print-cheque", "10203301", "--pdf", pemvora}, dir);
    EXPECT_EQ(printed.exitCode, 1) << printed.err;
    EXPECT_NE(printed.err.find("No space left on device"), std::string::npos) << printed.err;
    EXPECT_NE(printed.err.find("cheque.pdf"), std::string::npos) << printed.err;
    EXPECT_EQ(changes(before, filesIn(disk.path(""))), "");

    // import-payments --refused-csv: the rows not stored are written whole
    // before the cheques' transaction commits; a disk that takes none of
    // them leaves the cheques unstored too.
    ASSERT_EQ(cli({"cheque-book", "add", "--account", "110902345610801", "--type", "transfer", "--first", "50336001",
                   "--count", "50"},
                  dir)
                  .exitCode,
              0);
    const std::string cheques = cli({"cheques"}, dir).out;
    const clitest::CliRun imported =
        cli({"import-payments", QStringLiteral(PEMVORA_SOURCE_DIR "/tests/app/fixtures/payments/payments-utf8.csv"),
             "--account", "110902345610801", "--type", "transfer", "--partial", "--refused-csv", disk.path("refused.csv")},
            dir);
    EXPECT_EQ(imported.exitCode, 1) << imported.out;
    EXPECT_NE(imported.err.find("nothing was stored"), std::string::npos) << imported.err;
    EXPECT_NE(imported.err.find("No space left on device"), std::string::npos) << imported.err;
    EXPECT_NE(imported.err.find("refused.csv"), std::string::npos) << imported.err;
    EXPECT_EQ(cli({"cheques"}, dir).out, cheques) << "cheques were stored";
    EXPECT_EQ(changes(before, filesIn(disk.path(""))), "");
}

} // namespace
} // namespace pemvora
