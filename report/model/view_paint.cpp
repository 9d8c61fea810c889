// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
// Fill and frame: the drawing steps every kind's Paint is built from.

#include "report/canvas/frameline.h"
#include "report/model/engine_context.h"
#include "report/model/pixel_limits.h"
#include "report/model/view.h"

#include "platform/value/numbertext.h"

namespace pemvora::report {

namespace {

using pixels::roundi;

} // namespace

namespace {

// Right and bottom edge of the whole object in device pixels, from the saved geometry.
Point scaledFarCorner(const TfrView& v)
{
    return {roundi((double(v.Saved.Left) + v.Saved.Width) * v.DeviceScaleX + v.DeviceOffsetX),
            roundi((double(v.Saved.Top) + v.Saved.Height) * v.DeviceScaleY + v.DeviceOffsetY)};
}

} // namespace

void TfrView::PaintFill()
{
    const EngineContext& e = engine();
    // In a measuring pass or without a canvas nothing is drawn and no canvas state is changed.
    if (e.MeasuringPass || !canvas) return;
    // Brush and opaque background are set before the run check below, so they are in place on the
    // canvas even when no fill follows.
    canvas->setBrush({FillColor == kNoColor ? kWhite : FillColor, BrushStyle::Solid});
    canvas->setBackgroundMode(BackgroundMode::Opaque);
    // During a run an object without a fill colour leaves the page as it is; in the designer it is
    // filled white.
    if (e.Running != 0 && FillColor == kNoColor) return;
    if (e.Running == 0) {
        // The designer fills only the area inside the frame lines; a run fills the whole object up
        // to its scaled far corner.
        canvas->fillRect(PaintRect);
    } else {
        const Point far = scaledFarCorner(*this);
        canvas->fillRect({Left, Top, far.x, far.y});
    }
}

void TfrView::PaintBorder()
{
    const EngineContext& e = engine();
    if (e.MeasuringPass || !canvas) return;
    // During a run an object without frame bits draws nothing here; in the designer the corner
    // marks are still drawn.
    if (e.Running != 0 && (FrameTyp & frame::All) == 0) return;

    canvas->setBrush({FillColor == kNoColor ? kWhite : FillColor, BrushStyle::Solid});
    canvas->setPen({kBlack, 1, PenStyle::Solid});
    const Point far = scaledFarCorner(*this);
    const int R = far.x, B = far.y;

    // Each mark is a short L of about 4 pixels at a corner, drawn only for objects with positive
    // width and height.
    if (e.Running == 0 && Width > 0 && Height > 0) {
        // Corner marks of the designer.
        canvas->line(Left, Top + 3, Left, Top);
        canvas->lineTo(Left + 4, Top);
        canvas->line(Left, B - 3, Left, B);
        canvas->lineTo(Left + 4, B);
        canvas->line(R - 3, Top, R, Top);
        canvas->lineTo(R, Top + 4);
        canvas->line(R - 3, B, R, B);
        canvas->lineTo(R, B - 4);
    }

    FrameLineStyle style;
    style.frameColor = FrameColor;
    style.fillColor = FillColor;
    style.width = roundi(FrameWidth);
    // FrameStyle values 0 to 5 pass to PenStyle by number; anything larger is drawn solid.
    style.style = static_cast<PenStyle>(FrameStyle <= penstyle::Double ? FrameStyle : penstyle::Solid);

    // Each side is drawn only when its bit is set, between the object's Left/Top and the scaled
    // far corner.
    if (FrameTyp & frame::Right) drawFrameLine(*canvas, {R, Top}, {R, B}, style);
    if (FrameTyp & frame::Left) drawFrameLine(*canvas, {Left, Top}, {Left, B}, style);
    if (FrameTyp & frame::Bottom) drawFrameLine(*canvas, {Left, B}, {R, B}, style);
    if (FrameTyp & frame::Top) drawFrameLine(*canvas, {Left, Top}, {R, Top}, style);
}

} // namespace pemvora::report
