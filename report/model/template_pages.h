// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The pages section of a template: the printer choice, the pages, their
// objects and the dictionary. It is the body of a template file (between the
// version byte and the end tag 0xFC) and of a new-report template file (after
// its preview picture, up to the end of the file).

#include "report/model/template_codec.h"

#include <string>
#include <vector>

namespace pemvora::report {

class TfrReport;
class TemplateReader;
class TemplateWriter;

enum class PagesSectionEnd {
    EndTag,        // a template file: the section ends with 0xFC
    EndOfStream,   // a new-report template file: the section runs to the end
};

// Writes the section without an end tag. An object on a page beyond the
// 256th, or a text too long for its length field, raise TemplateSaveError.
void WritePagesSection(TemplateWriter& w, const TfrReport& report);

// A record of a known object class that does not read; the text names the
// object (its name, or its class and where its entry starts) and its page.
class DamagedObjectError : public TemplateFormatError {
public:
    using TemplateFormatError::TemplateFormatError;
};

// Reads a section into `report`, which the caller has cleared. Object entries
// of classes that are not registered are skipped and their names left in the
// engine's missing-class list; an object whose record does not read raises
// DamagedObjectError and is not added; anything else that does not read
// raises (StreamError, TemplateFormatError).
void ReadPagesSection(TemplateReader& r, TfrReport& report, PagesSectionEnd end);

// The message about missing object classes (UTF-8, lines ended by CR).
std::string MissingClassesMessage(const std::vector<std::string>& classNames);

// Tells every object of every page that its template has been read.
void NotifyReportLoaded(TfrReport& report);

} // namespace pemvora::report
