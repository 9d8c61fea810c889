// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the text layer's test asks libqpdf about a PDF file. libqpdf's headers
// are seen by pdf_structure.cpp alone, compiled as C++17 (they do not compile
// as C++20 with clang 14, see report/canvas/pdf_unicode_maps.h).

class QString;

namespace pemvora::report::testing {

// Writes the PDF file at `path` again with its objects, fonts among them,
// in compressed object streams.
void packIntoObjectStreams(const QString& path);

// Whether libqpdf reads every object of the file at `path` through its
// cross-references without a warning (a reader that finds them wrong looks
// for the objects itself, and says so).
bool crossReferencesRight(const QString& path);

} // namespace pemvora::report::testing
