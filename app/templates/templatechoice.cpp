// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/templates/templatechoice.h"

#include <string>

namespace pemvora::app {

namespace {

// Maps cheque types, print modes and template banks to template families and bare .frf file names,
// and maps file names back to families. printFamily chooses by comparing the type text with the
// cash text, and designFamily accepts only the cash and transfer texts before passing on to it.
// templateFileName builds a name from the family's name and the bank's index in kTemplateBanks,
// and templateFileFamily reverses this by trying every bank and family pair.
constexpr const char* kCash = "现金";
constexpr const char* kTransfer = "转帐";

} // namespace

const char* familyName(TemplateFamily family)
{
    switch (family) {
    case TemplateFamily::Carry: return "carry";
    case TemplateFamily::ACarry: return "acarry";
    case TemplateFamily::Cash: return "cash";
    case TemplateFamily::Deposit: return "deposit";
    }
    // Reached only with a value outside the four enumerators, which falls back to carry.
    return "carry";
}

std::optional<TemplateFamily> familyByName(std::string_view name)
{
    for (TemplateFamily f : kTemplateFamilies)
        if (name == familyName(f)) return f;
    // kTemplateFamilies holds only the three cheque families, so the deposit name needs a check of
    // its own.
    if (name == familyName(TemplateFamily::Deposit)) return TemplateFamily::Deposit;
    return std::nullopt;
}

TemplateFamily printFamily(std::string_view chequeType, int printMode)
{
    if (chequeType == kCash) return TemplateFamily::Cash;
    return printMode == 1 ? TemplateFamily::ACarry : TemplateFamily::Carry;
}

std::optional<TemplateFamily> designFamily(std::string_view chequeType, int printMode)
{
    if (chequeType != kCash && chequeType != kTransfer) return std::nullopt;
    return printFamily(chequeType, printMode);
}

std::optional<std::string> templateFileName(std::string_view templateBank, TemplateFamily family)
{
    for (int i = 0; i < kTemplateBankCount; ++i) {
        if (templateBank != kTemplateBanks[i]) continue;
        // The first bank's files carry no number; the others 1 to 4.
        const std::string number = i == 0 ? std::string() : std::to_string(i);
        return std::string(familyName(family)) + number + ".frf";
    }
    return std::nullopt;
}

} // namespace pemvora::app

namespace pemvora::app {

std::optional<TemplateFamily> templateFileFamily(std::string_view fileName)
{
    for (TemplateFamily family : {TemplateFamily::Carry, TemplateFamily::ACarry, TemplateFamily::Cash,
                                  TemplateFamily::Deposit})
        for (const char* bank : kTemplateBanks)
            if (fileName == *templateFileName(bank, family)) return family;
    return std::nullopt;
}

} // namespace pemvora::app
