// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/templates/chequeform.h"

#include "platform/file/safe_file.h"
#include "platform/text/gbk.h"
#include "report/model/memo.h"
#include "report/model/report.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <set>

namespace pemvora::app::templates {

// The bytes of app/templates/cheque-form.json (generated at build time).
extern const char kReferenceDescription[];
// The text is read as a string_view of exactly this many bytes, so it need not end in a null byte.
extern const std::size_t kReferenceDescriptionSize;
// And of app/templates/deposit-slip.json.
extern const char kReferenceSlipDescription[];
extern const std::size_t kReferenceSlipDescriptionSize;

namespace {

using nlohmann::json;
using namespace pemvora::report;

// Design pixels per inch: 93 / 1.015 is 91.6256..., the figure the header gives. Both conversions
// below use it, so converting to pixels and back moves a length by at most the half pixel that
// rounding takes.
constexpr double kDesignPixelsPerInch = 93 / 1.015;
// This limit is counted in GBK bytes after conversion, not in UTF-8 bytes or characters (see
// readText).
constexpr int kMaxTextLength = 1000;
// The upper bound of a digit row's "count". Each box of the row becomes an object of its own.
constexpr int kMaxDigitBoxes = 20;

// Every reading failure passes through here, so a DescriptionError reads "where: what". When
// `where` is empty, as for the top-level checks, it reads just "what".
[[noreturn]] void fail(const std::string& where, const std::string& what)
{
    throw DescriptionError(where.empty() ? what : where + ": " + what);
}

// The keys an object may have: a typing error should not pass unnoticed.
void checkKeys(const json& object, std::initializer_list<const char*> allowed, const std::string& where)
{
    // Each key must equal one of the allowed ones. The first unknown key in the object's iteration
    // order is the one reported.
    for (const auto& item : object.items()) {
        bool known = false;
        for (const char* key : allowed) known = known || item.key() == key;
        if (!known) fail(where, fmt::format("unknown key \"{}\"", item.key()));
    }
}

// Looks the key up without changing the object. A missing key fails with the key named, so callers
// can use the reference directly.
const json& member(const json& object, const char* key, const std::string& where)
{
    const auto it = object.find(key);
    if (it == object.end()) fail(where, fmt::format("\"{}\" is missing", key));
    return *it;
}

// Integers are accepted too and come back as double. NaN and infinities are refused with the same
// message.
double number(const json& value, const std::string& where)
{
    if (!value.is_number()) fail(where, "a number is expected");
    const double v = value.get<double>();
    if (!std::isfinite(v)) fail(where, "a number is expected");
    return v;
}

int integer(const json& value, int least, int most, const std::string& where)
{
    // Only a JSON integer passes, so 3.0 is refused even though its value is whole.
    if (!value.is_number_integer()) fail(where, "a whole number is expected");
    const long long v = value.get<long long>();
    // The range is checked on the long long before narrowing, so a value beyond int cannot wrap
    // into range.
    if (v < least || v > most) fail(where, fmt::format("{} is not between {} and {}", v, least, most));
    return static_cast<int>(v);
}

// Returns the UTF-8 text unchanged. The GBK form is made only to prove the text converts and to
// measure it against kMaxTextLength. addTextObject converts again when the template is built.
std::string readText(const json& value, const std::string& where)
{
    if (!value.is_string()) fail(where, "a text is expected");
    std::string s = value.get<std::string>();
    std::string gbk;
    if (!text::tryUtf8ToGbk(s, gbk)) fail(where, fmt::format("\"{}\" has characters a template cannot hold", s));
    if (gbk.size() > kMaxTextLength) fail(where, "the text is too long");
    return s;
}

// The paper size in millimetres as read, kept in doubles for the box checks. The description
// itself stores it in tenths.
struct Paper {
    double width = 0, height = 0;
};

// A box touching an edge of the paper passes (right == width is allowed), but a box with zero
// width or height does not. Example on 200 x 90 paper: [10, 5, 60, 15] passes, while [10, 5, 10,
// 15] fails as having no area.
MillimetreBox readBox(const json& value, const Paper& paper, const std::string& where)
{
    if (!value.is_array() || value.size() != 4) fail(where, "a box is [left, top, right, bottom]");
    MillimetreBox b{number(value[0], where), number(value[1], where), number(value[2], where),
                    number(value[3], where)};
    if (!(b.left < b.right && b.top < b.bottom)) fail(where, "the box has no area");
    if (b.left < 0 || b.top < 0 || b.right > paper.width || b.bottom > paper.height)
        fail(where, "the box is not on the paper");
    return b;
}

// Only the exact lowercase words match. fail never returns, so nothing follows it.
std::uint32_t horizontalAlignment(const std::string& name, const std::string& where)
{
    if (name == "left") return textalign::Left;
    if (name == "right") return textalign::Right;
    if (name == "center") return textalign::Center;
    fail(where, fmt::format("\"{}\" is not left, center or right", name));
}

std::uint32_t verticalAlignment(const std::string& name, const std::string& where)
{
    // "top" maps to no bit at all, so text aligned to the top carries only its horizontal bits.
    if (name == "top") return 0;
    if (name == "middle") return textalign::Middle;
    if (name == "bottom") return textalign::Bottom;
    fail(where, fmt::format("\"{}\" is not top, middle or bottom", name));
}

bool isName(const std::string& s)
{
    // A name must start with a letter or underscore and continue with letters, digits or
    // underscores; the empty string is refused. Bytes are passed to isalpha and isalnum as
    // unsigned char so that high bytes never arrive as negative values.
    if (s.empty() || !(std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_')) return false;
    for (char c : s)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
    return true;
}

// One entry of a part: a text object, or a row of digit boxes (one object each).
std::vector<TemplateText> readObject(const json& entry, const std::map<std::string, MillimetreBox>& boxes,
                                     const std::string& where)
{
    if (!entry.is_object()) fail(where, "an object is expected");
    TemplateText t;
    t.name = readText(member(entry, "name", where), where + ", name");
    if (!isName(t.name)) fail(where, fmt::format("\"{}\" is not a name (letters, digits, _)", t.name));
    // Keys are checked only after the name is read, so messages can carry the name, as in "part p,
    // object 3 (n)".
    const std::string at = where + " (" + t.name + ")";
    checkKeys(entry, {"name", "box", "text", "digits", "count", "font", "size", "align", "valign", "wrap", "gap"}, at);

    // "box" names an entry of the description's "boxes". The object receives a copy of that box's
    // millimetres.
    const json& boxValue = member(entry, "box", at);
    if (!boxValue.is_string()) fail(at, "\"box\" names one of the form's boxes");
    const auto found = boxes.find(boxValue.get<std::string>());
    if (found == boxes.end()) fail(at, fmt::format("there is no box \"{}\"", boxValue.get<std::string>()));
    t.box = found->second;

    t.font = readText(member(entry, "font", at), at + ", font");
    t.size = integer(member(entry, "size", at), 1, 100, at + ", size");
    // Without "align" a text is left-aligned, and without "valign" it is centred vertically. The
    // two sets of bits are OR-ed together.
    const std::uint32_t h = entry.contains("align") ? horizontalAlignment(readText(entry["align"], at), at) : textalign::Left;
    const std::uint32_t v = entry.contains("valign") ? verticalAlignment(readText(entry["valign"], at), at) : textalign::Middle;
    t.alignment = h | v;
    // When "wrap" or "gap" is absent, the TemplateText defaults (false and 2) stay.
    if (entry.contains("wrap")) {
        if (!entry["wrap"].is_boolean()) fail(at + ", wrap", "true or false is expected");
        t.wrap = entry["wrap"].get<bool>();
    }
    if (entry.contains("gap")) t.gap = integer(entry["gap"], 0, 20, at + ", gap");

    const bool digits = entry.contains("digits");
    // Exactly one of "text" and "digits" must be present; having both or neither fails.
    if (digits == entry.contains("text")) fail(at, "an object has either \"text\" or \"digits\"");
    if (!digits) {
        if (entry.contains("count")) fail(at, "\"count\" belongs to \"digits\"");
        t.text = readText(entry["text"], at + ", text");
        return {t};
    }

    const std::string variable = readText(entry["digits"], at + ", digits");
    if (!isName(variable)) fail(at, fmt::format("\"{}\" is not a variable name", variable));
    const int count = integer(member(entry, "count", at), 1, kMaxDigitBoxes, at + ", count");
    // Example: a box from 100 to 160 mm with count 3 gives step 20 and cells 100–120, 120–140 and
    // 140–160.
    const double step = (t.box.right - t.box.left) / count;
    std::vector<TemplateText> row;
    for (int i = 0; i < count; ++i) {
        TemplateText cell = t;
        // Suffixes are 1-based from the left (n1, n2, ...). The duplicate-name check in
        // parseDescription sees these expanded names.
        cell.name = t.name + std::to_string(i + 1);
        cell.box.left = t.box.left + i * step;
        // The last cell takes the box's own right edge, so rounding in the step can neither leave
        // a gap nor overshoot at the end of the row.
        cell.box.right = i + 1 == count ? t.box.right : t.box.left + (i + 1) * step;
        // The leftmost cell shows the character farthest from the end. With count 3, cell 1 gets
        // fromRight 2 and cell 3 gets fromRight 0, the last digit.
        cell.text = fmt::format("[{}]", digitBoxText(variable, count - 1 - i));
        // Each box holds a single character, so wrapping is switched off whatever the entry said.
        cell.wrap = false;
        row.push_back(cell);
    }
    return row;
}

} // namespace

int millimetresToPixels(double millimetres)
{
    // Rounds to the nearest pixel. For example, 10 mm is 10 / 25.4 * 91.6256 = 36.07, giving 36;
    // 25.4 mm is 91.63, giving 92.
    return static_cast<int>(std::lround(millimetres / 25.4 * kDesignPixelsPerInch));
}

double pixelsToMillimetres(int pixels)
{
    // Not rounded, so pixels to millimetres and back returns the same count: 36 pixels is 9.98 mm,
    // which millimetresToPixels maps back to 36.
    return pixels * 25.4 / kDesignPixelsPerInch;
}

std::string digitBoxText(std::string_view variable, int fromRight)
{
    // The variable is engine text: the sign "￥" takes two bytes, each digit one.
    // LENGTH and COPY count bytes.
    const std::string v(variable);
    // The number of digits is the byte length minus the sign's two bytes. Example for "￥123":
    // LENGTH is 5, so there are 3 digits. fromRight 0 gives COPY(v, 5, 1) = "3", fromRight 2 gives
    // COPY(v, 3, 1) = "1", fromRight 3 equals the count and gives "￥", and fromRight 4 gives ''.
    const std::string digitCount = fmt::format("(LENGTH({}) - 2)", v);
    return fmt::format("IF({0} > {1}, COPY({2}, LENGTH({2}) - {1}, 1), IF({0} = {1}, '￥', ''))", digitCount,
                       fromRight, v);
}

ChequeFormDescription parseDescription(std::string_view jsonText)
{
    // A cheque description must describe every family of kTemplateFamilies.
    return parseDescription(jsonText, {std::begin(kTemplateFamilies), std::end(kTemplateFamilies)});
}

ChequeFormDescription parseSlipDescription(std::string_view jsonText)
{
    // A slip description may describe only the deposit family; any cheque family in it fails.
    return parseDescription(jsonText, {TemplateFamily::Deposit});
}

ChequeFormDescription parseDescription(std::string_view jsonText, const std::vector<TemplateFamily>& wanted)
{
    // Lets the families loop refuse a family that exists by name but is not expected in this kind
    // of description.
    const auto describedHere = [&](TemplateFamily f) { return std::find(wanted.begin(), wanted.end(), f) != wanted.end(); };
    // "carry, acarry and cash".
    std::string familyNames;
    // The joined names appear only in the message for an unknown or unwanted family.
    for (std::size_t i = 0; i < wanted.size(); ++i)
        familyNames += (i == 0 ? "" : i + 1 == wanted.size() ? " and " : ", ") + std::string(familyName(wanted[i]));
    json root;
    try {
        root = json::parse(jsonText.begin(), jsonText.end(), nullptr, true, true);
    } catch (const json::parse_error& e) {
        throw DescriptionError(fmt::format("The description is not valid JSON: {}", e.what()));
    }
    if (!root.is_object()) fail("", "The description is not a JSON object");
    checkKeys(root, {"paper", "boxes", "parts", "families"}, "description");

    const json& paperValue = member(root, "paper", "description");
    if (!paperValue.is_object()) fail("paper", "an object with width and height is expected");
    checkKeys(paperValue, {"width", "height"}, "paper");
    Paper paper{number(member(paperValue, "width", "paper"), "paper, width"),
                number(member(paperValue, "height", "paper"), "paper, height")};
    // Both dimensions must lie between 10 and 1000 mm inclusive. They are checked before any box
    // is measured against them.
    if (!(paper.width >= 10 && paper.width <= 1000 && paper.height >= 10 && paper.height <= 1000))
        fail("paper", "width and height are millimetres between 10 and 1000");

    // Boxes are read before parts, whatever order the keys have in the file, because readObject
    // resolves box names against this map.
    std::map<std::string, MillimetreBox> boxes;
    const json& boxValues = member(root, "boxes", "description");
    if (!boxValues.is_object()) fail("boxes", "an object of named boxes is expected");
    for (const auto& item : boxValues.items())
        boxes[item.key()] = readBox(item.value(), paper, "box " + item.key());

    // Each part is a named list of objects with digit rows already expanded. Families copy parts
    // by name, so one part can serve several families.
    std::map<std::string, std::vector<TemplateText>> parts;
    const json& partValues = member(root, "parts", "description");
    if (!partValues.is_object()) fail("parts", "an object of named lists is expected");
    for (const auto& item : partValues.items()) {
        const std::string where = "part " + item.key();
        if (!item.value().is_array()) fail(where, "a list of objects is expected");
        std::vector<TemplateText>& objects = parts[item.key()];
        int index = 0;
        for (const json& entry : item.value()) {
            // The counter is 1-based and counts JSON entries, not expanded digit cells, so a
            // message points at the entry as written.
            for (TemplateText& t : readObject(entry, boxes, fmt::format("{}, object {}", where, ++index)))
                objects.push_back(std::move(t));
        }
    }

    ChequeFormDescription d;
    // Stored in tenths of a millimetre, so a width of 210.04 becomes 2100.
    d.paperWidth = static_cast<int>(std::lround(paper.width * 10));
    d.paperHeight = static_cast<int>(std::lround(paper.height * 10));
    const json& familyValues = member(root, "families", "description");
    if (!familyValues.is_object()) fail("families", "an object of part lists is expected");
    for (const auto& item : familyValues.items()) {
        const std::string where = "family " + item.key();
        const auto family = familyByName(item.key());
        // An unknown family name and a known family outside `wanted` both fail, with the list of
        // expected families.
        if (!family || !describedHere(*family)) fail(where, "the families are " + familyNames);
        if (!item.value().is_array()) fail(where, "a list of part names is expected");
        std::vector<TemplateText>& objects = d.families[*family];
        // The name set is per family. The same name may appear in different families, but not
        // twice within one family. That also makes listing a part twice in one family fail.
        std::set<std::string> names;
        for (const json& partName : item.value()) {
            const std::string name = readText(partName, where);
            const auto part = parts.find(name);
            if (part == parts.end()) fail(where, fmt::format("there is no part \"{}\"", name));
            for (const TemplateText& t : part->second) {
                if (!names.insert(t.name).second) fail(where, fmt::format("two objects are named {}", t.name));
                objects.push_back(t);
            }
        }
    }
    // A wanted family absent from "families" fails here, after all the others have been read.
    for (TemplateFamily f : wanted)
        if (!d.families.count(f)) fail("families", fmt::format("the family {} is missing", familyName(f)));
    return d;
}

std::string_view referenceDescriptionText()
{
    return {kReferenceDescription, kReferenceDescriptionSize};
}

const ChequeFormDescription& referenceDescription()
{
    // Parsed once, on the first call, with thread-safe initialisation as C++ guarantees. If
    // parsing throws, the static stays uninitialised and the next call tries again.
    static const ChequeFormDescription description = parseDescription(referenceDescriptionText());
    return description;
}

std::string_view referenceSlipDescriptionText()
{
    return {kReferenceSlipDescription, kReferenceSlipDescriptionSize};
}

const ChequeFormDescription& referenceSlipDescription()
{
    static const ChequeFormDescription description = parseSlipDescription(referenceSlipDescriptionText());
    return description;
}

void buildTemplate(const ChequeFormDescription& description, TemplateFamily family, TfrReport& report)
{
    report.Clear();
    // A cheque prints on the printer selected at the moment, never on one the
    // template happened to be made on (nor on the virtual printer).
    report.Printer.PrintToDefault = true;
    // The page gets the description's custom paper size, in tenths of a millimetre.
    const int index = report.Pages.Add(PaperRequest{kCustomPaper, description.paperWidth, description.paperHeight,
                                                    0, kDefaultBin});
    TfrPage& page = report.Pages[index];
    // Objects are added in the family's order, which becomes their drawing order, all unshifted.
    // at() throws std::out_of_range for a family the description lacks.
    for (const TemplateText& t : description.families.at(family)) addTextObject(page, t, 0, 0);
}

PixelBox pixelBox(const MillimetreBox& box)
{
    const int left = millimetresToPixels(box.left);
    const int top = millimetresToPixels(box.top);
    // Width and height are differences of rounded edges, not rounded lengths, so neighbouring
    // boxes share an edge. A cell ending at 20 mm ends at pixel 72, and the next cell starting at
    // 20 mm starts at 72 too.
    return {left, top, millimetresToPixels(box.right) - left, millimetresToPixels(box.bottom) - top};
}

void addTextObject(TfrPage& page, const TemplateText& t, int shiftX, int shiftY)
{
    auto& memo = page.Add<TfrMemoView>();
    memo.Name = text::utf8ToGbk(t.name);
    const PixelBox at = pixelBox(t.box);
    // The shift moves the position only; the size stays that of the description's box.
    // buildTemplate passes 0, 0, while addMissingObjects passes a measured shift.
    memo.PlaceAt(at.left + shiftX, at.top + shiftY, at.width, at.height);
    // Texts are stored in GBK. readText has already checked that every text of a parsed
    // description converts.
    memo.Memo = {text::utf8ToGbk(t.text)};
    memo.Font.Name = text::utf8ToGbk(t.font);
    memo.Font.Size = t.size;
    memo.Alignment = t.alignment;
    memo.GapX = t.gap;
    memo.FrameTyp = 0;
    // The box does not grow: a value that fitted the form keeps its place.
    memo.Flags = t.wrap ? flag::WordWrap : std::uint16_t{0};
}

void writeTemplate(const ChequeFormDescription& description, TemplateFamily family,
                   const std::filesystem::path& file)
{
    TfrReport report;
    // The whole template is built and saved into memory before the file is touched.
    buildTemplate(description, family, report);
    // The program reads templates by names in GBK: one it could not name is not written.
    std::string gbkName;
    // Checked before saving, so a file the program could not open by its GBK name is never
    // created.
    if (!text::tryUtf8ToGbk(file.string(), gbkName))
        throw TemplateWriteError("The file name cannot be held in GBK: " + file.string());
    std::string bytes;
    try {
        bytes = report.SaveToBytes();
    } catch (const std::exception& e) {
        // A failed save becomes a TemplateWriteError with no file and code 0, unlike a refused
        // disk write.
        throw TemplateWriteError(e.what());
    }
    // Written by its name as given, the way every file is (the disk's reason kept).
    try {
        file::writeWholeFile(QString::fromStdString(file.string()), bytes);
    } catch (const file::FileWriteError& e) {
        // Keeps the disk's message, the file name as given and the errno.
        throw TemplateWriteError(e.what(), file.string(), e.code());
    }
}

namespace {

std::vector<MadeTemplate> makeFamilies(const ChequeFormDescription& description, const std::vector<TemplateFamily>& families,
                                       const std::filesystem::path& folder, bool overwrite)
{
    std::vector<MadeTemplate> made;
    for (const char* bank : kTemplateBanks) {
        for (TemplateFamily family : families) {
            // Dereferenced without a check, so every bank of kTemplateBanks must have a file name
            // for each family passed in.
            const std::string name = *templateFileName(bank, family);
            const std::filesystem::path file = folder / name;
            std::error_code ec;
            // The error_code keeps exists from throwing. When the check itself fails, the file
            // counts as absent and is written.
            if (!overwrite && std::filesystem::exists(file, ec)) {
                made.push_back({name, false});
                continue;
            }
            // A write error propagates out of the loop. Files already written stay on disk, but
            // the caller does not get the list built so far.
            writeTemplate(description, family, file);
            made.push_back({name, true});
        }
    }
    // Results come bank by bank, each bank with its families in the order given.
    return made;
}

} // namespace

std::vector<MadeTemplate> makeTemplates(const ChequeFormDescription& description,
                                        const std::filesystem::path& folder, bool overwrite)
{
    return makeFamilies(description, {std::begin(kTemplateFamilies), std::end(kTemplateFamilies)}, folder, overwrite);
}

std::vector<MadeTemplate> makeSlipTemplates(const ChequeFormDescription& slipDescription,
                                            const std::filesystem::path& folder, bool overwrite)
{
    return makeFamilies(slipDescription, {TemplateFamily::Deposit}, folder, overwrite);
}

} // namespace pemvora::app::templates
