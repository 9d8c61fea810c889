// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A scanned picture of the blank form behind the designer's page, so that the
// operator moves the fields over the form's own boxes. It is shown at true
// size (its resolution turns its pixels into millimetres) and moved by an
// offset until the scan lies on the paper as the form will lie in the
// printer. It is never printed, never exported and never part of the
// template: the template file keeps its bytes, and the picture and its
// placement live beside it, in one PNG file named after it
// ("carry.frf.background.png": the picture, its resolution and the offset in
// the PNG's own fields), which other programs open as a plain picture.

#include <QImage>
#include <QRectF>

#include <optional>
#include <stdexcept>
#include <string>

namespace pemvora::report {

class BackgroundError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct BackgroundPicture {
    QImage image;
    double dotsPerInchX = 0, dotsPerInchY = 0;
    double offsetX = 0, offsetY = 0;   // millimetres, right and down
};

// The file that keeps a template's background: its name with ".background.png".
// Names are GBK, as the model holds them.
std::string backgroundFileOf(const std::string& templateFile);

// The background kept beside the template; nothing when there is none, or the
// file is no picture of ours (it is then left alone).
std::optional<BackgroundPicture> readBackground(const std::string& templateFile);
// Keeps the background beside the template (written whole, or not at all);
// BackgroundError with the reason.
void writeBackground(const std::string& templateFile, const BackgroundPicture& background);
// Removes it; false when there was none.
bool removeBackground(const std::string& templateFile);

// A scanned picture (PNG or JPEG, by its content) as a background. Its
// resolution comes from the file, or from `dotsPerInch` when given (asked
// from the operator when the file has none: `needsResolution`).
struct PictureReading {
    std::optional<BackgroundPicture> picture;
    bool needsResolution = false;
    std::string error;   // why it cannot be used
};
PictureReading readPicture(const std::string& file, std::optional<double> dotsPerInch);

// Resolutions a scan may have.
inline constexpr double kLeastDotsPerInch = 30, kMostDotsPerInch = 2400;

// Where the picture lies on the page, in design pixels (93/1.015 per inch).
QRectF backgroundRect(const BackgroundPicture& background);

} // namespace pemvora::report
