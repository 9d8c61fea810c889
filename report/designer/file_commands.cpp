// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
// New, open, save and save as, and the questions before a template is
// dropped. A template that was not read whole is never written over the file
// it came from: Save asks for another name.

#include "report/designer/designer_document.h"

#include "platform/text/gbk.h"
#include "platform/ui/uiservices.h"
#include "report/model/engine_context.h"
#include "report/model/report_files.h"
#include "report/model/template_codec.h"
#include "report/model/xml_export.h"

#include <QFileInfo>

#include <QCoreApplication>

#include <fmt/format.h>

namespace pemvora::report {

namespace {

constexpr std::string_view kUntitled = "Untitled";

// Cuts at the last slash or backslash; a name with neither comes back whole.
std::string withoutFolder(const std::string& fileName)
{
    const std::size_t slash = fileName.find_last_of("/\\");
    return slash == std::string::npos ? fileName : fileName.substr(slash + 1);
}

// When both files exist, canonical paths settle links and "..". Otherwise absolute paths are
// compared, so a target that does not exist yet can still be checked.
bool sameFile(const std::string& a, const std::string& b)
{
    const QFileInfo fa(text::toQString(a)), fb(text::toQString(b));
    if (fa.exists() && fb.exists()) return fa.canonicalFilePath() == fb.canonicalFilePath();
    return fa.absoluteFilePath() == fb.absoluteFilePath();
}

// Only the name part is tested for a dot: "out" becomes "out.frf", "dir.v2/out" becomes
// "dir.v2/out.frf", and "out.xml" stays as it is.
std::string withTemplateExtension(std::string name)
{
    const std::string base = withoutFolder(name);
    if (base.find('.') == std::string::npos) name += ".frf";
    return name;
}

// Joins with exactly one slash, whether or not the folder already ends in one.
std::string inFolder(const std::string& folder, const std::string& name)
{
    if (folder.empty()) return name;
    const char last = folder.back();
    return folder + (last == '/' || last == '\\' ? "" : "/") + name;
}

// The translated text is returned as UTF-8.
std::string translated(const char* context, const char* source)
{
    return QCoreApplication::translate(context, source).toStdString();
}

void showError(const std::string& utf8)
{
    ui::services().message(utf8, QCoreApplication::translate("DesignerDocument", "Error").toStdString(), ui::Icon::Error);
}

// "Save changes to carry1.frf?"
std::string saveQuestion(const std::string& documentName)
{
    return QCoreApplication::translate("DesignerDocument", "Save changes to %1?")
        .arg(QString::fromStdString(documentName))
        .toStdString();
}

} // namespace

// True means the caller may drop the template. Yes goes on only when the save succeeds; Cancel, or
// closing the question, gives false.
bool DesignerDocument::confirmDiscard()
{
    if (!modified_) return true;
    // The document name is kept in GBK, so it is converted before it reaches the UI.
    const std::string text = saveQuestion(text::gbkToUtf8(withoutFolder(documentName_)));
    switch (ui::services().question(text, translated("DesignerDocument", "Confirm"), ui::Buttons::YesNoCancel)) {
    case ui::Answer::Yes: return save();
    case ui::Answer::No: return true;
    default: return false;
    }
}

bool DesignerDocument::newReport()
{
    if (!confirmDiscard()) return false;
    // Clears the template and the dictionary and leaves one blank page; the "Untitled" name sends
    // the next save to saveAs.
    report_.Clear();
    report_.Dictionary.Clear();
    report_.Pages.Add();
    report_.TemplateFileName = std::string(kUntitled);
    report_.LoadFailed = false;
    unreadableSource_.clear();
    resetForNewTemplate();
    changed(true);
    return true;
}

bool DesignerDocument::open()
{
    if (!confirmDiscard()) return false;
    std::string fileName;
    // The host hook gets the report and supplies the file name; false from the hook abandons the
    // open. The file is still loaded below.
    if (hooks_.OnLoadReport) {
        if (!hooks_.OnLoadReport(report_, fileName)) return false;
    } else {
        if (!dialogs_) return false;
        std::optional<std::string> chosen = dialogs_->openFileName(hooks_.OpenDir);
        if (!chosen) return false;
        fileName = std::move(*chosen);
    }
    return openFile(fileName);
}

bool DesignerDocument::openFile(const std::string& fileName)
{
    // The engine's current report is set before any loading, so code run during the load works on
    // this report.
    engine().CurrentReport = &report_;
    if (FileFormOf(fileName) == ReportFileForm::Dictionary) {
        // A dictionary file joins the report's dictionary; the document stays.
        try {
            MergeDictionaryFromFile(report_, fileName);
        } catch (const std::exception& failure) {
            showError(failure.what());
            return false;
        }
        setModified(true);
        return true;
    }
    bool found = false;
    try {
        // False from LoadFromFile means the file was not found; an unreadable file throws instead
        // and is reported above.
        found = report_.LoadFromFile(fileName);
    } catch (const std::exception& failure) {
        showError(failure.what());
        return false;
    }
    if (!found) {
        showError(fmt::format("File \"{}\" not found", text::gbkToUtf8(fileName)));
        return false;
    }
    // The designer always works on at least one page.
    if (report_.Pages.Count() == 0) report_.Pages.Add();
    // A partly read template remembers its path, so saveAs refuses to write over that file.
    unreadableSource_ = report_.LoadFailed ? fileName : std::string();
    resetForNewTemplate();
    changed(true);
    return true;
}

// Writes through the host hook, or else SaveToFile. Only on success does the document take the new
// name and drop its failure and modified state; observers are told directly.
bool DesignerDocument::writeTo(const std::string& fileName, bool saveAs)
{
    engine().CurrentReport = &report_;
    if (hooks_.OnSaveReport) {
        if (!hooks_.OnSaveReport(report_, fileName, saveAs)) return false;
    } else {
        try {
            report_.SaveToFile(fileName);
        } catch (const std::exception& failure) {
            showError(failure.what());
            return false;
        }
    }
    documentName_ = fileName;
    report_.TemplateFileName = fileName;
    // The file now holds this template whole.
    report_.LoadFailed = false;
    loadFailed_ = false;
    unreadableSource_.clear();
    modified_ = false;
    // Makes mayClose report Ok, even if later edits are discarded.
    savedThisSession_ = true;
    for (DocumentObserver* o : observers_) o->documentChanged();
    return true;
}

bool DesignerDocument::save()
{
    // An untitled or partly read template always goes through the name dialog.
    if (documentName_ == kUntitled || loadFailed_) return saveAs();
    return writeTo(documentName_, false);
}

bool DesignerDocument::saveAs()
{
    // The path that must not be written over: the unreadable source first, otherwise the current
    // name when the last load failed. It is empty when nothing needs protecting.
    const std::string source = !unreadableSource_.empty() ? unreadableSource_
        : (loadFailed_ && documentName_ != kUntitled ? documentName_ : std::string());
    // The host's save handler chooses the name itself, except for a template
    // that was not read whole: it gets a name other than the file's.
    if (hooks_.OnSaveReport && source.empty()) return writeTo(documentName_, true);
    if (!dialogs_) return false;
    // A person answers the dialog; the bound only keeps a dialog that always
    // gives the refused name from asking for ever.
    for (int attempt = 0; attempt < 20; ++attempt) {
        // Proposes the current name, except that "Untitled" proposes nothing.
        const std::string proposed = documentName_ == kUntitled ? std::string() : documentName_;
        std::optional<std::string> chosen = dialogs_->saveFileName(hooks_.SaveDir, proposed);
        if (!chosen) return false;
        const std::string fileName = withTemplateExtension(std::move(*chosen));
        // A name whose form is not recognised is treated as a template.
        const ReportFileForm form = FileFormOf(fileName).value_or(ReportFileForm::Template);
        // Other forms are exported as copies; the document keeps its name.
        if (form != ReportFileForm::Template) return exportAs(fileName, form);
        if (!source.empty() && sameFile(fileName, source)) {
            ui::services().message(
                QCoreApplication::translate("DesignerDocument",
                                            "The template was not read whole from \"%1\". Choose another file "
                                            "name: that file is left as it is.")
                    .arg(QString::fromStdString(text::gbkToUtf8(withoutFolder(source))))
                    .toStdString(),
                translated("DesignerDocument", "Save as"), ui::Icon::Warning);
            continue;
        }
        return writeTo(fileName, true);
    }
    // Twenty refused names in a row end the save as if it had been cancelled.
    return false;
}

bool DesignerDocument::exportAs(const std::string& fileName, ReportFileForm form)
{
    // The other forms are copies: the document keeps its name and its
    // modified flag.
    engine().CurrentReport = &report_;
    try {
        switch (form) {
        case ReportFileForm::XmlExport: SaveXmlExportToFile(report_, fileName); break;
        case ReportFileForm::Dictionary: SaveDictionaryToFile(report_.Dictionary, fileName); break;
        case ReportFileForm::NewReportTemplate: {
            std::optional<std::string> description =
                ui::services().input("New template", "Description of the template:", std::string());
            // Cancelling the description abandons the export without writing anything.
            if (!description) return false;
            NewReportTemplateInfo info;
            std::string gbk;
            // The description must convert to GBK; an empty one leaves info.Description unset.
            if (!text::tryUtf8ToGbk(*description, gbk)) {
                showError("The description holds characters GBK cannot hold");
                return false;
            }
            if (!gbk.empty()) info.Description = {gbk};
            // Templates of new reports are kept together in the template folder.
            const std::string target = hooks_.TemplateDir.empty() ? fileName
                                                                  : inFolder(hooks_.TemplateDir, withoutFolder(fileName));
            SaveNewReportTemplateToFile(report_, info, target);
            break;
        }
        // The template form renames the document through writeTo, like an ordinary save as.
        case ReportFileForm::Template: return writeTo(fileName, true);
        }
    } catch (const std::exception& failure) {
        showError(failure.what());
        return false;
    }
    return true;
}

// The result says whether anything was saved this session, even when no question is asked. The
// question comes only for a modified template when the host set CloseQuery: Yes gives Ok after a
// successful save, No gives Cancel, and dismissing the question keeps the window open.
bool DesignerDocument::mayClose(ModalResult& result)
{
    result = savedThisSession_ ? ModalResult::Ok : ModalResult::Cancel;
    if (!modified_ || !hooks_.CloseQuery) return true;
    const std::string text = saveQuestion(text::gbkToUtf8(withoutFolder(documentName_)));
    switch (ui::services().question(text, translated("DesignerDocument", "Confirm"), ui::Buttons::YesNoCancel)) {
    case ui::Answer::Yes:
        if (!save()) return false;
        result = ModalResult::Ok;
        return true;
    case ui::Answer::No: result = ModalResult::Cancel; return true;
    default: return false;
    }
}

} // namespace pemvora::report
