// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The ToUnicode maps of a PDF file's fonts, rewritten through libqpdf.
//
// The only file that includes libqpdf's headers is pdf_unicode_maps.cpp, and
// it is compiled as C++17: libqpdf 11's JSON.hh does not compile as C++20
// with clang 14 and libstdc++ 12 (a vector of a class still incomplete is
// destroyed in a constant expression), and the fuzzing build uses clang.
// This header keeps libqpdf out of everything else.

#include <QByteArray>

#include <map>
#include <unordered_map>

class QIODevice;
class QString;

namespace pemvora::report::pdfunicode {

// Per font, by its comparable name: the character the file names a glyph by
// -> the character the glyph was drawn for.
using Corrections = std::map<QByteArray, std::unordered_map<char16_t, char16_t>>;

// A font's name as the file and Qt may spell it, reduced to what both keep:
// letters, digits and '-'.
QByteArray comparableName(QByteArray name);

// Copies the PDF file `source` into `target` with the corrections made in
// its fonts' ToUnicode maps; the pages themselves are copied as they are.
// A file as Qt writes it (fonts as plain objects, a cross-reference table)
// is copied byte for byte with an update after it that holds the new maps;
// any other is read and written again whole. Throws std::runtime_error when
// the file cannot be read or written.
void rewrite(const QString& source, QIODevice& target, const Corrections& corrections);

} // namespace pemvora::report::pdfunicode
