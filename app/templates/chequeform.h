// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The cheque templates on the reference cheque form: the description in
// app/templates/cheque-form.json (built into the program), the report template
// each family gets from it, and the writing of the fifteen template files; the
// deposit-slip templates likewise from app/templates/deposit-slip.json.

#include "app/templates/templatechoice.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pemvora::report {
class TfrPage;
class TfrReport;
}

namespace pemvora::app::templates {

// The characters the stub's note (附加信息) holds: one line of the stub.
inline constexpr int kStubNoteCharacters = 40;

// A description that cannot be read or used; the message names the place.
class DescriptionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A template file that could not be written.
class TemplateWriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    // The disk refused the write: the file (UTF-8, as it was named) and the
    // errno of the call that failed (ENOSPC for a full disk).
    TemplateWriteError(const std::string& message, std::string file, int code)
        : std::runtime_error(message), file_(std::move(file)), code_(code) {}
    // Empty and 0 when no write failed (a name, a template that cannot be saved).
    const std::string& file() const { return file_; }
    int code() const { return code_; }

private:
    std::string file_;
    int code_ = 0;
};

// Millimetres from the form's top-left corner.
struct MillimetreBox {
    double left = 0, top = 0, right = 0, bottom = 0;
};

// One text object of a template. Texts are UTF-8.
struct TemplateText {
    std::string name;
    MillimetreBox box;
    std::string text;                 // with bracketed expressions
    std::string font;
    int size = 10;                    // points
    std::uint32_t alignment = 0;      // text alignment bits (horizontal | vertical)
    bool wrap = false;
    int gap = 2;                      // inner margin left and right, design pixels
};

struct ChequeFormDescription {
    int paperWidth = 0;    // tenths of a millimetre
    int paperHeight = 0;
    // Every family's objects in drawing order, digit rows already one object per box.
    std::map<TemplateFamily, std::vector<TemplateText>> families;
};

// Reads a description (JSON with comments) that describes every family of
// `families` (the cheque families, unless given). Anything it cannot use fails
// with DescriptionError: unknown keys, boxes outside the paper, missing names,
// a family missing or not of the form.
ChequeFormDescription parseDescription(std::string_view json);
ChequeFormDescription parseDescription(std::string_view json, const std::vector<TemplateFamily>& families);
// The description built into the program (app/templates/cheque-form.json).
std::string_view referenceDescriptionText();
const ChequeFormDescription& referenceDescription();
// The deposit slip's (app/templates/deposit-slip.json): the family deposit.
std::string_view referenceSlipDescriptionText();
const ChequeFormDescription& referenceSlipDescription();
ChequeFormDescription parseSlipDescription(std::string_view json);

// Design pixels of a length in millimetres, as page geometry converts paper
// sizes (91.6256 design pixels per inch), so that the printed page puts each
// object where the millimetres say.
int millimetresToPixels(double millimetres);
double pixelsToMillimetres(int pixels);

// The expression of digit box `fromRight` (0 = the last box) of a row that
// shows `variable`: its character counted from the end, the currency sign
// "￥" one box before the first digit, nothing further left.
std::string digitBoxText(std::string_view variable, int fromRight);

// A box in design pixels, as a template object holds it.
struct PixelBox {
    int left = 0, top = 0, width = 0, height = 0;
};
PixelBox pixelBox(const MillimetreBox& box);

// Adds the text object `t` to the page, its box moved by the shift (design pixels).
void addTextObject(report::TfrPage& page, const TemplateText& t, int shiftX, int shiftY);

// Fills `report` (cleared first) with the family's page: the custom paper and
// one text object per entry.
void buildTemplate(const ChequeFormDescription& description, TemplateFamily family, report::TfrReport& report);

// Writes the family's template to `file` through the template writer;
// TemplateWriteError when it cannot.
void writeTemplate(const ChequeFormDescription& description, TemplateFamily family,
                   const std::filesystem::path& file);

struct MadeTemplate {
    std::string fileName;
    bool written = false;   // false: the file existed and was left alone
};

// Writes the fifteen template files into `folder` (which must exist). An
// existing file is kept unless `overwrite`: operators move fields to fit their
// printer and must not lose that.
std::vector<MadeTemplate> makeTemplates(const ChequeFormDescription& description, const std::filesystem::path& folder,
                            bool overwrite);
// The same for the five deposit-slip templates (deposit.frf ... deposit4.frf)
// of a slip description.
std::vector<MadeTemplate> makeSlipTemplates(const ChequeFormDescription& slipDescription,
                                            const std::filesystem::path& folder, bool overwrite);

} // namespace pemvora::app::templates
