// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/templates/addmissing.h"

#include "platform/text/gbk.h"
#include "platform/ui/uiservices.h"
#include "report/model/engine_context.h"
#include "report/model/page.h"
#include "report/model/report.h"

#include <cmath>

namespace pemvora::app::templates {

namespace {

// The loader's messages while a template is read without a window: they say
// why it could not be read. A password is never given.
class GatheringUi : public ui::UiServices {
public:
    std::vector<std::string> messages;
    // Every prompt is answered Ok at once, so loading never waits on a window; only the text is
    // kept.
    ui::Answer message(const std::string& text, const std::string&, ui::Icon, ui::Buttons) override
    {
        messages.push_back(text);
        return ui::Answer::Ok;
    }
    void error(const std::string& text) override { messages.push_back(text); }
};

const std::vector<TemplateText>& objectsOf(const ChequeFormDescription& description, TemplateFamily family)
{
    return description.families.at(family);
}

// Reads a template file; the reason when it cannot be read.
std::string load(report::TfrReport& report, const std::filesystem::path& file)
{
    std::string gbkName;
    // A name that GBK cannot hold fails before any services are installed.
    if (!text::tryUtf8ToGbk(file.string(), gbkName)) return "the file name cannot be held in GBK";
    GatheringUi gathering;
    // The Uninstall guard installs nullptr on every way out of this function, including the
    // returns from inside the catch and any exception.
    ui::installServices(&gathering);
    struct Uninstall {
        ~Uninstall() { ui::installServices(nullptr); }
    } uninstall;
    // The engine is pointed at this local report for the load; callers clear the pointer
    // afterwards if it still points here, because the report dies with their scope.
    report::engine().CurrentReport = &report;
    try {
        if (!report.LoadFromFile(gbkName)) return "the file does not exist";
    } catch (const std::exception& e) {
        return text::gbkToUtf8(e.what());
    }
    // Any gathered message counts as a failure even when LoadFailed is not set, and the first
    // message is given as the reason.
    if (report.LoadFailed || !gathering.messages.empty())
        return gathering.messages.empty() ? "the file could not be read" : text::gbkToUtf8(gathering.messages.front());
    // Later steps work on Pages[0], so a template without pages is refused here.
    if (report.Pages.Count() == 0) return "the template has no page";
    return {};
}

std::vector<const TemplateText*> missingFrom(const ChequeFormDescription& description, TemplateFamily family,
                                             const report::TfrReport& report)
{
    std::vector<const TemplateText*> missing;
    // The returned pointers point into the description's own list, so the description must outlive
    // them.
    for (const TemplateText& t : objectsOf(description, family))
        if (!report.FindObject(text::utf8ToGbk(t.name))) missing.push_back(&t);
    return missing;
}

} // namespace

AddedObjects measuredShift(const ChequeFormDescription& description, TemplateFamily family,
                           const report::TfrReport& report)
{
    AddedObjects shift;
    if (report.Pages.Count() == 0) return shift;
    const report::TfrPage& page = report.Pages[0];
    // Averages, over the described objects the page already has, how far each sits from its
    // described box. For example, offsets (3, 5) and (4, 5) give sumX = 7, and 7 / 2 = 3.5 rounds
    // to 4, while Y gives 5.
    double sumX = 0, sumY = 0;
    for (const TemplateText& t : objectsOf(description, family)) {
        const report::TfrView* view = page.FindObject(text::utf8ToGbk(t.name));
        if (!view) continue;
        const PixelBox reference = pixelBox(t.box);
        sumX += view->Left - reference.left;
        sumY += view->Top - reference.top;
        ++shift.measuredOn;
    }
    // With no object found, the shift stays as AddedObjects starts it.
    if (shift.measuredOn > 0) {
        shift.shiftX = static_cast<int>(std::lround(sumX / shift.measuredOn));
        shift.shiftY = static_cast<int>(std::lround(sumY / shift.measuredOn));
    }
    return shift;
}

AddedObjects addMissingObjects(const ChequeFormDescription& description, TemplateFamily family,
                               report::TfrReport& report)
{
    // Missing objects are placed at their described boxes moved by the measured shift, so they sit
    // as the template's existing objects have been moved.
    AddedObjects added = measuredShift(description, family, report);
    if (report.Pages.Count() == 0) return added;
    for (const TemplateText* t : missingFrom(description, family, report)) {
        addTextObject(report.Pages[0], *t, added.shiftX, added.shiftY);
        added.names.push_back(t->name);
    }
    return added;
}

std::vector<CompletedTemplate> addMissingToTemplates(const ChequeFormDescription& cheques,
                                                     const ChequeFormDescription& slips,
                                                     const std::filesystem::path& folder)
{
    std::vector<CompletedTemplate> done;
    // Each family is tried for each bank, and deposit slips take the slip description. done gets
    // one entry per pair, in this order.
    for (TemplateFamily family :
         {TemplateFamily::Carry, TemplateFamily::ACarry, TemplateFamily::Cash, TemplateFamily::Deposit}) {
        const ChequeFormDescription& description = family == TemplateFamily::Deposit ? slips : cheques;
        for (const char* bank : kTemplateBanks) {
            CompletedTemplate c;
            c.fileName = *templateFileName(bank, family);
            const std::filesystem::path file = folder / c.fileName;
            try {
                std::error_code ec;
                // The error_code form does not throw; when existence cannot be checked, it returns
                // false and a fresh template is written.
                if (!std::filesystem::exists(file, ec)) {
                    writeTemplate(description, family, file);
                    c.outcome = CompletedTemplate::Outcome::Written;
                } else {
                    report::TfrReport report;
                    const std::string failure = load(report, file);
                    // A file that cannot be read is reported and left untouched.
                    if (!failure.empty()) {
                        c.outcome = CompletedTemplate::Outcome::Failed;
                        c.failure = failure;
                    } else if (missingFrom(description, family, report).empty()) {
                        c.outcome = CompletedTemplate::Outcome::Complete;
                    } else {
                        c.added = addMissingObjects(description, family, report);
                        // The completed report is written back over the same file.
                        report.SaveToFile(text::utf8ToGbk(file.string()));
                        c.outcome = CompletedTemplate::Outcome::Completed;
                    }
                    // Cleared so the engine does not keep a pointer to the report destroyed at the
                    // end of this block.
                    if (report::engine().CurrentReport == &report) report::engine().CurrentReport = nullptr;
                }
            } catch (const std::exception& e) {
                c.outcome = CompletedTemplate::Outcome::Failed;
                c.failure = text::gbkToUtf8(e.what());
            }
            done.push_back(std::move(c));
        }
    }
    return done;
}

// Only reads and changes no file: files that do not exist are skipped, and files that cannot be
// read are not listed.
std::vector<std::string> templatesLackingObjects(const ChequeFormDescription& cheques,
                                                 const ChequeFormDescription& slips,
                                                 const std::filesystem::path& folder)
{
    std::vector<std::string> lacking;
    for (TemplateFamily family :
         {TemplateFamily::Carry, TemplateFamily::ACarry, TemplateFamily::Cash, TemplateFamily::Deposit}) {
        const ChequeFormDescription& description = family == TemplateFamily::Deposit ? slips : cheques;
        for (const char* bank : kTemplateBanks) {
            const std::string name = *templateFileName(bank, family);
            std::error_code ec;
            if (!std::filesystem::exists(folder / name, ec)) continue;
            report::TfrReport report;
            const bool readable = load(report, folder / name).empty();
            if (report::engine().CurrentReport == &report) report::engine().CurrentReport = nullptr;
            // Lists a readable template that lacks at least one described object.
            if (readable && !missingFrom(description, family, report).empty()) lacking.push_back(name);
        }
    }
    return lacking;
}

} // namespace pemvora::app::templates
