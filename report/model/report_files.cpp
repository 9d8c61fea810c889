// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/model/report_files.h"

#include "platform/file/input_file.h"
#include "platform/file/safe_file.h"
#include "platform/text/gbk.h"
#include "report/data/dictionary.h"
#include "report/model/binary_stream.h"
#include "report/model/engine_context.h"
#include "report/model/picture_codec.h"
#include "report/model/report.h"
#include "report/model/report_dictionary_host.h"
#include "report/model/template_codec.h"
#include "report/model/template_pages.h"

#include <QFile>

#include <fmt/format.h>

#include <limits>

namespace pemvora::report {

namespace {

// Gives the index where the extension begins: the last dot, unless that dot lies before the last
// slash or backslash (a dot in a folder name). Otherwise, and when there is no dot, it gives the
// name's length, so the extension is empty. For "dir.v2/report" it gives 13; for "a/b.frf" it
// gives 3.
std::size_t extensionStart(std::string_view fileName)
{
    const std::size_t slash = fileName.find_last_of("/\\");
    const std::size_t dot = fileName.rfind('.');
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return fileName.size();
    return dot;
}

// File names are held as GBK bytes, and messages show them converted to UTF-8.
std::string displayName(const std::string& fileName) { return text::gbkToUtf8(fileName); }

// Runs `read`; whatever the bytes make it raise (a read past the end, a
// position outside the file, a record that makes no sense, a picture that
// does not decode) becomes a TemplateFormatError that names what was read.
template <class Read>
auto readingAs(std::string_view what, Read&& read)
{
    try {
        return read();
    } catch (const std::exception& e) {
        // The first message is kept in parentheses after the name of what was being read.
        throw TemplateFormatError(fmt::format("The {} is damaged ({})", what, e.what()));
    }
}

// A file function's failure, with the file's name in front.
template <class Run>
auto naming(const std::string& fileName, Run&& run)
{
    // Only TemplateFormatError gets the file name in front. A TemplateFileError from
    // LoadBytesFromFile already names the file, which is why those calls sit outside naming.
    try {
        return run();
    } catch (const TemplateFormatError& e) {
        throw TemplateFormatError(fmt::format("Cannot read \"{}\": {}", displayName(fileName), e.what()));
    }
}

} // namespace

std::optional<ReportFileForm> FileFormOf(std::string_view fileName)
{
    // The extension keeps its dot, so it compares directly against the dotted strings of
    // ExtensionOf.
    const std::string_view extension = fileName.substr(extensionStart(fileName));
    // These four forms are tried in order, and the first whose extension matches without regard to
    // case is returned.
    for (ReportFileForm form : {ReportFileForm::Template, ReportFileForm::XmlExport,
                                ReportFileForm::NewReportTemplate, ReportFileForm::Dictionary})
        if (text::equalsNoCase(extension, ExtensionOf(form))) return form;
    return std::nullopt;
}

std::string_view ExtensionOf(ReportFileForm form)
{
    switch (form) {
    case ReportFileForm::Template: return ".frf";
    case ReportFileForm::XmlExport: return ".fr3";
    case ReportFileForm::NewReportTemplate: return ".frt";
    case ReportFileForm::Dictionary: return ".frd";
    }
    // Reached only for a value outside the enumeration; gives an empty extension.
    return {};
}

std::string WithExtension(std::string_view fileName, std::string_view extension)
{
    // Everything before the extension is kept, so "a.b/report" with ".frd" becomes
    // "a.b/report.frd" and "x.FRF" becomes "x.frd".
    return std::string(fileName.substr(0, extensionStart(fileName))) + std::string(extension);
}

void SaveBytesToFile(const std::string& fileName, std::string_view bytes)
{
    try {
        file::writeWholeFile(text::toQString(fileName), bytes);
    } catch (const file::FileWriteError& e) {
        // Write failures are raised again as TemplateFileError with the writer's message, so
        // callers catch one error type for saving and loading.
        throw TemplateFileError(e.what());
    }
}

std::string LoadBytesFromFile(const std::string& fileName)
{
    try {
        // The GBK name becomes a QString and then the byte path in QFile's file-system encoding,
        // which is what readInputFile takes.
        return file::readInputFile(QFile::encodeName(text::toQString(fileName)).toStdString());
    } catch (const file::InputFileError& e) {
        // A missing file gets its own message; any other read fault carries the reader's reason.
        if (e.fault() == file::InputFault::Missing)
            throw TemplateFileError(fmt::format("File \"{}\" not found", displayName(fileName)));
        throw TemplateFileError(fmt::format("Cannot read file \"{}\": {}", displayName(fileName), e.reason()));
    }
}

// ---------------------------------------------------------------- the dictionary file

std::string SaveDictionaryToBytes(const TfrDataDictionary& dictionary)
{
    BinaryWriter out;
    TemplateWriter w(out);
    // The dictionary file is this version byte followed by the dictionary block, written with the
    // current encodings.
    out.u8(kTemplateVersion);
    SaveDictionary(w, dictionary);
    return out.take();
}

void SaveDictionaryToFile(const TfrDataDictionary& dictionary, const std::string& fileName)
{
    SaveBytesToFile(fileName, SaveDictionaryToBytes(dictionary));
}

namespace {

// Reads a dictionary file into `into` (emptied first), with the report's
// data sets for the load-time clean-up.
void readDictionaryFile(const TfrReport& report, std::string_view bytes, TfrDataDictionary& into)
{
    readingAs("dictionary file", [&] {
        BinaryReader in(bytes);
        // The first byte is the version of the writer; the encodings follow it
        // for the versions we know, and are the current ones otherwise.
        const int stored = in.u8();
        const int version = stored >= kOldestTemplateVersion && stored <= kTemplateVersion ? stored : kTemplateVersion;
        TemplateReader r(in, version);
        // LoadDictionary clears `into` before reading. The host is a temporary bound to
        // LoadDictionary's const reference and lives until that call returns.
        LoadDictionary(r, into, ReportDictionaryHost(report));
        // The block is the whole file; more bytes mean this is not a
        // dictionary file, or a damaged one.
        if (!in.atEnd())
            throw TemplateFormatError(fmt::format("{} more bytes after the dictionary", in.remaining()));
    });
}

} // namespace

void LoadDictionaryFromBytes(TfrReport& report, std::string_view bytes)
{
    // Reading into a separate dictionary means a throw leaves report.Dictionary untouched; its
    // three lists are replaced only after a complete read.
    TfrDataDictionary loaded;
    readDictionaryFile(report, bytes, loaded);
    TfrDataDictionary& d = report.Dictionary;
    // The cache is emptied before the lists are replaced, so nothing derived from the old lists
    // remains.
    d.EmptyCache();
    d.VarList.Assign(loaded.VarList);
    d.AliasList.Assign(loaded.AliasList);
    d.SourceAliasList.Assign(loaded.SourceAliasList);
}

void LoadDictionaryFromFile(TfrReport& report, const std::string& fileName)
{
    const std::string bytes = LoadBytesFromFile(fileName);
    // The bytes are read outside naming, because file errors already name the file; only format
    // errors get the name added here.
    naming(fileName, [&] { LoadDictionaryFromBytes(report, bytes); });
}

void MergeDictionaryFromFile(TfrReport& report, const std::string& fileName)
{
    const std::string bytes = LoadBytesFromFile(fileName);
    TfrDataDictionary loaded;
    naming(fileName, [&] { readDictionaryFile(report, bytes, loaded); });
    // The merge starts only once the whole file has been read without error, so a damaged file
    // leaves the report's dictionary unchanged.
    MergeDictionary(report.Dictionary, loaded);
}

namespace {

// In the variable list, a name starting with a space is a category heading; any other name is an
// ordinary variable.
bool isCategory(std::string_view name) { return !name.empty() && name[0] == ' '; }

// Where a new variable of `category` goes in `vars`: after the category's last
// variable; before the first category for variables of no category.
int endOfCategory(const TfrVariables& vars, const std::string& category)
{
    // With vars [" A", "x", " B", "y"], category " A" starts at index 1 and stops at " B", giving
    // 2. An empty category scans from 0 and stops at the first heading, giving 0 here.
    int i = 0;
    if (!category.empty()) {
        i = vars.IndexOf(category);
        // A category not present sends the variable to the end of the list.
        if (i < 0) return vars.Count();
        ++i;
    }
    while (i < vars.Count() && !isCategory(vars.NameAt(i))) ++i;
    return i;
}

void mergeAliases(TfrVariables& into, const TfrVariables& from)
{
    // Aliases have no categories, so each pair of `from` is set by name in `into`, in the order of
    // `from`.
    for (int i = 0; i < from.Count(); ++i) into.SetVariable(from.NameAt(i), from.ValueAt(i));
}

} // namespace

void MergeDictionary(TfrDataDictionary& into, const TfrDataDictionary& from)
{
    TfrVariables& vars = into.VarList;
    // Holds the last category heading seen in `from`; variables before any heading are placed with
    // an empty category.
    std::string category;
    for (int i = 0; i < from.VarList.Count(); ++i) {
        const std::string name = from.VarList.NameAt(i);
        if (isCategory(name)) {
            category = name;
            // A missing heading is added before its variables are reached, so endOfCategory finds
            // it for the variables that follow.
            if (!vars.Contains(name)) vars.SetVariable(name, from.VarList.ValueAt(i));
            continue;
        }
        const int at = vars.IndexOf(name);
        // An existing variable keeps its position, even under another category in `into`; only its
        // value changes.
        if (at >= 0) {
            vars.SetValueAt(at, from.VarList.ValueAt(i));
        } else {
            // InsertAt takes only the name, so the value is set through a fresh IndexOf lookup
            // afterwards.
            vars.InsertAt(endOfCategory(vars, category), name);
            vars.SetValueAt(vars.IndexOf(name), from.VarList.ValueAt(i));
        }
    }
    mergeAliases(into.AliasList, from.AliasList);
    mergeAliases(into.SourceAliasList, from.SourceAliasList);
    // Emptied once all three lists have changed.
    into.EmptyCache();
}

// ---------------------------------------------------------------- the new-report template file

namespace {

// The flag byte value meaning a bitmap follows; the reader takes any other value as no picture.
constexpr std::uint8_t kWithPicture = 1;

struct NewReportTemplateHead {
    NewReportTemplateInfo Info;
    // Absolute offset in the bytes where the pages section begins, as stored in the head.
    std::size_t PagesAt = 0;
};

NewReportTemplateHead readHead(BinaryReader& in)
{
    // A new-report template has no version byte, so its head is always read with the current
    // encodings.
    TemplateReader r(in, kTemplateVersion);
    NewReportTemplateHead head;
    head.Info.Description = r.ReadStringList();
    const std::uint32_t pagesAt = in.u32();
    const bool withPicture = in.u8() == kWithPicture;
    // The stored offset must lie between the end of the flag byte and the end of the file; it
    // cannot point back into the head.
    if (pagesAt < in.position() || pagesAt > in.size())
        throw TemplateFormatError("The pages do not start within the file");
    head.PagesAt = pagesAt;
    // The picture is every byte from after the flag up to the pages offset. Without the flag,
    // those bytes are not read here.
    if (withPicture) head.Info.PreviewBitmap = std::string(in.bytes(pagesAt - in.position()));
    return head;
}

void checkBitmap(std::string_view bitmap)
{
    // The bitmap is decoded only to prove that it is one, and the result is discarded; an empty
    // picture passes.
    if (!bitmap.empty()) decodeGraphic(GraphicKind::Bitmap, bitmap);
}

} // namespace

std::string SaveNewReportTemplateToBytes(const TfrReport& report, const NewReportTemplateInfo& info)
{
    try {
        // The picture is checked before anything is written, and a non-bitmap is reported as
        // TemplateSaveError rather than GraphicError.
        checkBitmap(info.PreviewBitmap);
    } catch (const GraphicError& e) {
        throw TemplateSaveError(fmt::format("Cannot save the template: its picture is not a bitmap ({})", e.what()));
    }
    BinaryWriter out;
    TemplateWriter w(out);
    w.WriteStringList(info.Description, "description");
    // Leaves room for the u32 pages offset, which patchHere fills in once the picture's length is
    // known.
    const std::size_t pagesAt = out.reserveU32();
    out.u8(info.PreviewBitmap.empty() ? 0 : kWithPicture);
    out.bytes(info.PreviewBitmap);
    // The offset is a u32, so a head and picture longer than that type can count are refused
    // before patching.
    if (out.position() > std::numeric_limits<std::uint32_t>::max())
        throw TemplateSaveError("Cannot save the template: its picture is too large");
    out.patchHere(pagesAt);
    // The pages section runs to the end of the bytes, and no length is stored for it.
    WritePagesSection(w, report);
    return out.take();
}

void SaveNewReportTemplateToFile(const TfrReport& report, const NewReportTemplateInfo& info,
                                 const std::string& fileName)
{
    SaveBytesToFile(fileName, SaveNewReportTemplateToBytes(report, info));
}

NewReportTemplateInfo ReadNewReportTemplateInfo(std::string_view bytes)
{
    return readingAs("new-report template", [&] {
        BinaryReader in(bytes);
        // Only the head is read and the pages are never touched, so a template whose pages are
        // damaged can still be listed.
        NewReportTemplateInfo info = readHead(in).Info;
        checkBitmap(info.PreviewBitmap);
        return info;
    });
}

NewReportTemplateInfo ReadNewReportTemplateInfoFromFile(const std::string& fileName)
{
    const std::string bytes = LoadBytesFromFile(fileName);
    return naming(fileName, [&] { return ReadNewReportTemplateInfo(bytes); });
}

NewReportTemplateInfo LoadNewReportTemplate(TfrReport& report, std::string_view bytes)
{
    EngineContext& e = engine();
    // Engine state is reset and the report is emptied before reading. LoadFailed stays true until
    // the very end, so an exit by exception leaves the report marked as failed.
    e.Running = 0;
    e.CurrentReport = &report;
    e.MissingClasses.clear();
    report.Clear();
    report.Dictionary.Clear();
    report.Dictionary.EmptyCache();
    report.TemplateFileName = "Untitled";
    report.PasswordRefused = false;
    report.LoadFailed = true;
    report.LoadedVersion = 0;
    // Leaves the report with an empty dictionary and one blank page, the state promised on
    // failure.
    auto leaveEmpty = [&] {
        report.Clear();
        report.Dictionary.Clear();
        report.Pages.Add();
    };
    NewReportTemplateInfo info;
    try {
        info = readingAs("new-report template", [&] {
            BinaryReader in(bytes);
            NewReportTemplateHead head = readHead(in);
            // Jumps over the picture, and any gap after it, to the stored pages offset.
            in.seek(head.PagesAt);
            TemplateReader r(in, kTemplateVersion);
            // Objects of classes that cannot be made are gathered in the engine's MissingClasses,
            // cleared above, and turned into an error below.
            ReadPagesSection(r, report, PagesSectionEnd::EndOfStream);
            return std::move(head.Info);
        });
    } catch (...) {
        leaveEmpty();
        throw;
    }
    if (!e.MissingClasses.empty()) {
        // The message is built first, and only then is the report emptied.
        const std::string message = MissingClassesMessage(e.MissingClasses);
        leaveEmpty();
        throw TemplateFormatError(message);
    }
    NotifyReportLoaded(report);
    // The load is marked successful only after the loaded notification has run.
    report.LoadFailed = false;
    report.LoadedVersion = kTemplateVersion;
    return info;
}

NewReportTemplateInfo LoadNewReportTemplateFromFile(TfrReport& report, const std::string& fileName)
{
    const std::string bytes = LoadBytesFromFile(fileName);
    return naming(fileName, [&] { return LoadNewReportTemplate(report, bytes); });
}

} // namespace pemvora::report
