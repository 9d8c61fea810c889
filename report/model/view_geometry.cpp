// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
// The device-scale geometry every kind's Paint works in, and hit regions.

#include "report/model/engine_context.h"
#include "report/model/pixel_limits.h"
#include "report/model/view.h"

#include "platform/value/numbertext.h"

#include <algorithm>
#include <limits>

namespace pemvora::report {

namespace {

using pixels::clampToInt;
using pixels::roundi;

} // namespace

void TfrView::ApplyDeviceScale()
{
    // Saved is taken before any field is overwritten, so RestoreGeometry can put the template
    // values back.
    Saved = {Left, Top, Width, Height, GapX, GapY, FrameWidth};
    // The designer always draws at scale 1 with no offset, whatever the caller set.
    if (engine().Running == 0) {
        DeviceScaleX = DeviceScaleY = 1.0;
        DeviceOffsetX = DeviceOffsetY = 0;
    }
    const double sx = DeviceScaleX, sy = DeviceScaleY;
    const int ox = DeviceOffsetX, oy = DeviceOffsetY;

    // With sx 2, ox 10 and a template Left of 5, Left becomes 20.
    Left = roundi(Saved.Left * sx + ox);
    Top = roundi(Saved.Top * sy + oy);
    Width = roundi(Saved.Width * sx);
    Height = roundi(Saved.Height * sy);

    const double w = Saved.FrameWidth;
    // a1 and b1 are how far the left and top frame lines reach inward, a2 and b2 the right and
    // bottom ones; a scaled width of 2.2 gives a1 1 and a2 1.
    const int a1 = roundi((w * sx - 1) / 2);
    const int a2 = roundi(w * sx / 2);
    const int b1 = roundi((w * sy - 1) / 2);
    const int b2 = roundi(w * sy / 2);

    FrameWidth = static_cast<float>(w * sx);
    GapX = clampToInt(static_cast<long long>(roundi(Saved.GapX * sx)) + a2);
    // The vertical gap gets only half of b2 (integer division), the horizontal gap all of a2.
    GapY = clampToInt(static_cast<long long>(roundi(Saved.GapY * sy)) + b2 / 2);

    // The far edges come from the scaled sum, not from Left + Width, so they match scaledFarCorner
    // used in painting.
    long long right = roundi((static_cast<double>(Saved.Left) + Saved.Width) * sx + ox);
    long long bottom = roundi((static_cast<double>(Saved.Top) + Saved.Height) * sy + oy);
    long long left = Left;
    long long top = Top;
    if (FrameTyp & frame::Right) right -= a2;
    if (FrameTyp & frame::Bottom) bottom -= b2;
    if (FrameTyp & frame::Left) left += a1;
    if (FrameTyp & frame::Top) top += b1;
    // The far coordinates are stored one past the right and bottom edges after the frame insets.
    PaintRect = {clampToInt(left), clampToInt(top), clampToInt(right + 1), clampToInt(bottom + 1)};
}

void TfrView::RestoreGeometry()
{
    // Only these seven are put back; PaintRect and the device scale and offset keep their device
    // values.
    Left = Saved.Left;
    Top = Saved.Top;
    Width = Saved.Width;
    Height = Saved.Height;
    GapX = Saved.GapX;
    GapY = Saved.GapY;
    FrameWidth = Saved.FrameWidth;
}

HitRegion TfrView::CreateHitRegion(bool widened) const
{
    const double w = FrameWidth;
    int d1, d2;
    // A double line reaches further out, so its hit area grows by 1.5 widths outward and slightly
    // more past the far edges.
    if (FrameStyle == penstyle::Double) {
        d1 = roundi(w * 1.5);
        d2 = roundi(w + (w - 1) / 2);
    } else {
        d1 = roundi(w / 2);
        d2 = roundi((w - 1) / 2);
    }
    long long left = Left, top = Top;
    long long right = static_cast<long long>(Left) + Width + 1, bottom = static_cast<long long>(Top) + Height + 1;
    if (FrameTyp & frame::Left) left -= d1;
    if (FrameTyp & frame::Top) top -= d1;
    if (FrameTyp & frame::Right) right += d2;
    if (FrameTyp & frame::Bottom) bottom += d2;
    // A widened region grows 10 pixels on every side.
    const int widen = widened ? 10 : 0;
    return {Rect{clampToInt(left - widen), clampToInt(top - widen), clampToInt(right + widen), clampToInt(bottom + widen)}};
}

} // namespace pemvora::report
