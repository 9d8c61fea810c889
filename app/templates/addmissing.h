// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Completing templates an operator has fitted: the boxes the reference form
// gained since a template was written (the payment password, the bank code,
// the stub's date and note) are added to it without touching what is there.
//
// An operator moves the fields of a template to fit a bank's form and a
// printer, mostly all by about the same amount. A new object is therefore
// placed where the reference puts it, moved by the mean shift of the
// template's objects from their reference places; an object the template has
// (by name) is never changed, whatever it holds.

#include "app/templates/chequeform.h"

#include <filesystem>
#include <string>
#include <vector>

namespace pemvora::app::templates {

struct AddedObjects {
    std::vector<std::string> names;   // UTF-8, in drawing order
    // The shift the new objects got, design pixels (right, down).
    int shiftX = 0, shiftY = 0;
    // How many of the template's objects the shift was measured on; 0: none
    // of them is the reference's, and the new ones stand where it puts them.
    int measuredOn = 0;
};

// The mean shift of the page's objects that the family has, from their
// reference places (rounded to whole design pixels), and on how many.
AddedObjects measuredShift(const ChequeFormDescription& description, TemplateFamily family,
                           const report::TfrReport& report);

// Adds to the template's first page each object of the family it lacks,
// moved by the measured shift, after the objects there.
AddedObjects addMissingObjects(const ChequeFormDescription& description, TemplateFamily family,
                               report::TfrReport& report);

struct CompletedTemplate {
    std::string fileName;
    enum class Outcome { Written, Completed, Complete, Failed } outcome = Outcome::Complete;
    AddedObjects added;    // Completed: what was added, and how it was moved
    std::string failure;   // Failed: why (the file is left as it was)
};

// For the twenty templates (fifteen cheques, five deposit slips) of `folder`:
// a template that is missing is written from its description, one that lacks
// objects gets them (addMissingObjects) and is saved, one that has them all is
// left untouched. A template that cannot be read or written is named with the
// reason and left as it was; the others are still done. The engine's current
// report is used for loading.
std::vector<CompletedTemplate> addMissingToTemplates(const ChequeFormDescription& cheques,
                                                     const ChequeFormDescription& slips,
                                                     const std::filesystem::path& folder);

// The cheque and slip templates of `folder` that exist and lack objects of
// their family (file names); unreadable files are not counted.
std::vector<std::string> templatesLackingObjects(const ChequeFormDescription& cheques,
                                                 const ChequeFormDescription& slips,
                                                 const std::filesystem::path& folder);

} // namespace pemvora::app::templates
