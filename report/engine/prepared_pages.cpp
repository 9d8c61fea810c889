// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/engine/prepared_pages.h"

#include "platform/text/gbk.h"
#include "report/model/engine_context.h"
#include "report/model/memo.h"
#include "report/model/report.h"
#include "report/model/template_codec.h"
#include "report/model/view.h"

#include <fmt/format.h>

#include <algorithm>
#include <functional>

namespace pemvora::report {

namespace {

// PreparedMode for the length of one read or write, cleared on every way out.
class PreparedModeScope {
public:
    // The flag is set to false on the way out rather than restored, so a nested scope on the same
    // view ends prepared mode at its own end. Copying is barred so that no second copy clears the
    // flag early.
    explicit PreparedModeScope(TfrView& view) : view_(view) { view_.PreparedMode = true; }
    ~PreparedModeScope() { view_.PreparedMode = false; }
    PreparedModeScope(const PreparedModeScope&) = delete;
    PreparedModeScope& operator=(const PreparedModeScope&) = delete;

private:
    TfrView& view_;
};

std::string describe(const std::exception& e)
{
    // A StreamError gets a fixed wording about the record ending early; any other exception keeps
    // its own text.
    if (dynamic_cast<const StreamError*>(&e)) return "an object record ends early";
    return e.what();
}

PaperRequest requestOf(const TfrPreparedPage& page)
{
    // The request holds only the paper fields, not the metrics.
    return {page.Paper.size, page.Paper.width, page.Paper.height, page.Paper.orientation, page.Paper.bin};
}

} // namespace

void WritePreparedRecord(BinaryWriter& stream, TfrView& view)
{
    // A record is the kind byte, then the class name for a plug-in, then the object's own record,
    // all written in prepared mode. ReadPreparedObjects reads exactly this layout.
    PreparedModeScope prepared(view);
    TemplateWriter writer(stream);
    writer.Refusal = fmt::format("Cannot put the object \"{}\" on a prepared page", view.Name);
    stream.u8(view.ObjectKind);
    if (view.ObjectKind == kind::PlugIn) writer.WriteString(view.ClassName(), "class name");
    SaveObjectRecord(writer, view);
}

std::vector<std::unique_ptr<TfrView>> ReadPreparedObjects(std::string_view stream)
{
    std::vector<std::unique_ptr<TfrView>> objects;
    // A stream without even its version byte holds no objects.
    if (stream.empty()) return objects;
    BinaryReader in(stream);
    // Each page stream starts with one version byte, and a byte outside the template versions this
    // program reads rejects the whole stream.
    const int version = in.u8();
    if (version < kOldestTemplateVersion || version > kTemplateVersion)
        throw PreparedReportError(fmt::format("the objects are stored in an unknown format ({})", version));
    TemplateReader reader(in, version);
    // Records follow until the bytes run out. There is no count, so a stream cut off between two
    // records reads as fewer objects.
    while (!in.atEnd()) {
        const std::size_t start = in.position();
        std::string className;
        try {
            const std::uint8_t kindCode = in.u8();
            if (kindCode == kind::PlugIn) className = reader.ReadString();
            std::unique_ptr<TfrView> view = CreateObject(kindCode, className);
            // CreateObject returning nothing means an unknown kind code.
            if (!view) throw PreparedReportError(fmt::format("unknown object kind {}", kindCode));
            {
                // The scope ends before the view is kept, so no loaded object stays in prepared
                // mode.
                PreparedModeScope prepared(*view);
                LoadObjectRecord(reader, *view);
            }
            objects.push_back(std::move(view));
        } catch (const EClassNotFound&) {
            throw PreparedReportError(
                fmt::format("an object of class \"{}\", which this program does not know", text::gbkToUtf8(className)));
        } catch (const PreparedReportError&) {
            // Errors that are already worded, such as an unknown kind, pass on without the byte
            // offset.
            throw;
        } catch (const std::exception& e) {
            // Other errors name the record's first byte. A record at byte 57 that runs out gives
            // "object at byte 57: an object record ends early".
            throw PreparedReportError(fmt::format("object at byte {}: {}", start, describe(e)));
        }
    }
    return objects;
}

// ---------------------------------------------------------------- the list

void TfrEMFPages::Clear() { pages_.clear(); }

void TfrEMFPages::Add(const TfrPage& templatePage)
{
    // The page is appended, then the current report and, when it is a different report, the root
    // report are told that page PageNo begins. The root is not called twice when both are the same
    // report.
    Insert(Count(), templatePage);
    EngineContext& e = engine();
    const int pageNo = e.PageNo;
    TfrReport* current = e.CurrentReport;
    TfrReport* root = e.RootReport;
    if (current && current->OnBeginPage) current->OnBeginPage(pageNo);
    if (root && root != current && root->OnBeginPage) root->OnBeginPage(pageNo);
}

bool TfrEMFPages::Insert(int index, const TfrPage& templatePage)
{
    auto page = std::make_unique<TfrPreparedPage>();
    page->Paper = templatePage.Paper;
    // Only the low 16 bits of the size are kept, matching the u16 field the file stores.
    page->Paper.size &= 0xFFFF;
    page->UseMargins = templatePage.MarginsInUse;
    page->Margins = templatePage.Margins;
    // Every new stream starts with the version byte that ReadPreparedObjects expects.
    page->Stream.u8(kPreparedRecordVersion);
    const bool useMargins = page->UseMargins;
    // A negative index inserts first, and an index at or past the end appends: index 9 in a list
    // of 3 becomes 3.
    const std::size_t at = index < 0 ? 0 : std::min(static_cast<std::size_t>(index), pages_.size());
    pages_.insert(pages_.begin() + static_cast<std::ptrdiff_t>(at), std::move(page));
    // UseMargins is read before the page is moved into the list.
    return useMargins;
}

void TfrEMFPages::Delete(int index)
{
    // An index out of range is ignored.
    if (index < 0 || index >= Count()) return;
    pages_.erase(pages_.begin() + index);
}

void TfrEMFPages::PrintObject(int index, TfrView& view)
{
    BinaryWriter& stream = Page(index).Stream;
    PreparedModeScope prepared(view);
    // The view writes itself, so, unlike AppendObject, the bytes are whatever its Print puts out.
    view.Print(stream);
}

void TfrEMFPages::AppendObject(int index, TfrView& view) { WritePreparedRecord(Page(index).Stream, view); }

// ---------------------------------------------------------------- objects of a page

void TfrEMFPages::LoadPageObjects(int index)
{
    TfrPreparedPage& page = Page(index);
    // When the objects are already loaded they are kept as they are in memory, and the stream is
    // not read again.
    if (page.PageObjects) return;
    // Read first: a stream that fails leaves no half-built page behind.
    std::vector<std::unique_ptr<TfrView>> objects = ReadPreparedObjects(page.Stream.data());
    auto objectsPage = std::make_unique<TfrPage>(requestOf(page));
    objectsPage->Margins = page.Margins;
    objectsPage->MarginsInUse = page.UseMargins;
    EngineContext& e = engine();
    // The engine's current page is set to the new page before the objects are added, and it stays
    // so afterwards.
    e.CurrentPage = objectsPage.get();
    for (auto& view : objects) objectsPage->Add(std::move(view));
    page.PageObjects = std::move(objectsPage);

    // A text object with AutoWidth takes the width of its printed lines: it is
    // painted once, as a prepared page is, where nobody sees it.
    const int running = e.Running;
    // Running is forced to 1 for the measuring paints and is restored on every way out, exceptions
    // included.
    e.Running = 1;
    struct RestoreRunning {
        int& flag;
        int value;
        ~RestoreRunning() { flag = value; }
    } restore{e.Running, running};
    for (const auto& view : page.PageObjects->PageObjects) {
        // Only memos with AutoWidth are painted, at scale 1 and with no offset, on a scratch
        // canvas.
        if (!(view->Flags & flag::AutoWidth) || !dynamic_cast<TfrMemoView*>(view.get())) continue;
        view->DeviceScaleX = view->DeviceScaleY = 1.0;
        view->DeviceOffsetX = view->DeviceOffsetY = 0;
        view->ToPrinter = false;
        view->Paint(scratchCanvas());
    }
}

void TfrEMFPages::StorePageObjects(int index)
{
    TfrPreparedPage& page = Page(index);
    // With no objects loaded, the stream is kept as it is.
    if (!page.PageObjects) return;
    BinaryWriter stream;
    stream.u8(kPreparedRecordVersion);
    for (const auto& view : page.PageObjects->PageObjects) {
        // Each view's WorkLines is reset from its Memo before the view is written.
        view->WorkLines = view->Memo;
        WritePreparedRecord(stream, *view);
    }
    // The old stream is replaced only once every record has been written, so an object that fails
    // leaves it whole.
    page.Stream = std::move(stream);
}

void TfrEMFPages::ReleasePageObjects(int index)
{
    TfrPreparedPage& page = Page(index);
    // The engine must not keep pointing at a page that is gone.
    EngineContext& e = engine();
    // This also works on a page with no objects loaded; then it clears nothing.
    if (page.PageObjects && e.CurrentPage == page.PageObjects.get()) e.CurrentPage = nullptr;
    page.PageObjects.reset();
}

LoadedPageObjects::LoadedPageObjects(TfrEMFPages& pages, int index)
    : pages_(pages), index_(index), loadedBefore_(pages.Page(index).PageObjects != nullptr)
{
    pages_.LoadPageObjects(index_);
}

LoadedPageObjects::~LoadedPageObjects()
{
    if (!loadedBefore_) pages_.ReleasePageObjects(index_);
}

const std::vector<std::unique_ptr<TfrView>>& LoadedPageObjects::objects() const
{
    // The list is valid only while this object lives, because its destructor may free the page's
    // objects.
    return pages_.Page(index_).PageObjects->PageObjects;
}

namespace {

// The texts of the prepared pages' memos that `cut` finds printed in part or
// not at all, each once, in the order of the pages.
std::vector<std::string> cutTexts(TfrReport& report,
                                  const std::function<bool(TfrMemoView& memo, const TfrPreparedPage& page)>& cut)
{
    std::vector<std::string> texts;
    TfrEMFPages& pages = PreparedPages(report);
    for (int i = 0; i < pages.Count(); ++i) {
        const LoadedPageObjects page(pages, i);
        for (const auto& view : page.objects()) {
            auto* memo = dynamic_cast<TfrMemoView*>(view.get());
            if (memo == nullptr) continue;
            std::string text;
            // Lines are joined with no separator and paragraph ends are dropped. A memo whose text
            // comes out empty is never passed to cut.
            for (const std::string& line : memo->Memo) text += line;
            std::erase(text, kEndOfParagraph);
            if (text.empty() || !cut(*memo, pages.Page(i))) continue;
            // Each text is kept once: two memos printing "Total" on pages 1 and 3 give one entry.
            if (std::find(texts.begin(), texts.end(), text) == texts.end()) texts.push_back(std::move(text));
        }
    }
    return texts;
}

} // namespace

std::vector<std::string> TextsBeyondTheirBoxes(TfrReport& report)
{
    return cutTexts(report, [](TfrMemoView& memo, const TfrPreparedPage&) { return !memo.TextFitsItsBox(); });
}

std::vector<std::string> TextsOffTheirPage(TfrReport& report)
{
    return cutTexts(report, [](TfrMemoView& memo, const TfrPreparedPage& page) {
        const TfrPageMetrics& m = page.Paper.metrics;
        // When no paper size is known, no text counts as off its page.
        if (m.PaperWidth <= 0 || m.PaperHeight <= 0) return false;
        // Where the text may go: the box within its gaps. In 64 bits: a
        // file's boxes may be any 32-bit values.
        const long long left = static_cast<long long>(memo.Left) + memo.GapX;
        const long long top = static_cast<long long>(memo.Top) + memo.GapY;
        const long long right = static_cast<long long>(memo.Left) + memo.Width - memo.GapX;
        const long long bottom = static_cast<long long>(memo.Top) + memo.Height - memo.GapY;
        // Left 10 with GapX 2 gives a left edge of 12. A text area that starts before zero or
        // reaches past the paper's width or height counts.
        return left < 0 || top < 0 || right > m.PaperWidth || bottom > m.PaperHeight;
    });
}

// ---------------------------------------------------------------- the report's list

TfrEMFPages& PreparedPages(TfrReport& report)
{
    // The list is made on first use and bound to the report, and later calls return the same list.
    if (!report.EMFPages) report.EMFPages = std::make_shared<TfrEMFPages>(&report);
    return *report.EMFPages;
}

void LoadPreparedReport(TfrReport& report, const std::string& fileName)
{
    PreparedPages(report).LoadFromFile(fileName);
    // This is reached only when loading succeeded; a failed load leaves CanRebuild as it was.
    report.CanRebuild = false;
}

void SavePreparedReport(TfrReport& report, const std::string& fileName)
{
    // When the report has no list yet, an empty one is made first, and a file with no pages is
    // written.
    PreparedPages(report).SaveToFile(fileName);
}

} // namespace pemvora::report
