#pragma once
// PdfTextMap: the characters the glyphs of a PDF file were drawn for, so that
// copying, searching and reading the file aloud give the printed text.
//
// Qt's PDF writer names each embedded glyph, in the font's ToUnicode map, by
// the first character of the font's character map that shows that glyph. CJK
// fonts show an ideograph and its radical with one glyph (工 and ⼯ U+2F2F,
// 角 and ⻆ U+2EC6), and the radicals come first: the file said "⼯" where "工"
// was printed. A PainterCanvas given a map notes every glyph it draws with the
// character it was drawn for; once Qt has written the file, rewrite() puts
// those characters into the fonts' ToUnicode maps (pdf_unicode_maps.h). The
// pages themselves are not touched.

#include "report/canvas/pdf_unicode_maps.h"

#include <QByteArray>
#include <QRawFont>

#include <cstdint>
#include <map>
#include <unordered_map>

class QIODevice;
class QString;

namespace pemvora::report {

class PdfTextMap {
public:
    PdfTextMap();

    // A number no other map has had: the canvas uses it to note each
    // character of a font once per file.
    std::uint64_t serial() const { return serial_; }

    // `glyph` of `font` (named `postscriptName` in the PDF) was drawn for `ch`.
    // When one glyph stood for several characters, an ideograph wins over its
    // radical or compatibility form, otherwise the first noted.
    void note(const QRawFont& font, const QByteArray& postscriptName, quint32 glyph, char16_t ch);

    // Whether Qt's file names any glyph noted here by another character.
    bool needsRewrite();

    // Copies the PDF file `source` into `target` with the characters noted
    // here in its fonts' ToUnicode maps. Throws std::runtime_error when the
    // file cannot be read or written.
    void rewrite(const QString& source, QIODevice& target);
    // The same in place: `path` is replaced by the rewritten file only when
    // the whole of it has been written (file::SafeFile; its FileWriteError is
    // a std::runtime_error). Nothing is done when nothing needs it.
    void rewriteFile(const QString& path);

    // The PostScript name of a font as Qt's PDF writer names it (BaseFont).
    static QByteArray postscriptNameOf(const QRawFont& font);

private:
    struct Face {
        QRawFont font;
        std::unordered_map<quint32, char16_t> drawn;   // glyph -> character
    };
    // Per font, as named in the file: the character Qt names a glyph by ->
    // the character it was drawn for (only where they differ).
    using Corrections = pdfunicode::Corrections;
    const Corrections& corrections();

    std::uint64_t serial_;
    std::map<QByteArray, Face> faces_;
    Corrections corrections_;
    bool changed_ = false;   // notes since the corrections were worked out
};

} // namespace pemvora::report
