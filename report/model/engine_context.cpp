// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/model/engine_context.h"

#include "report/canvas/painter_canvas.h"

namespace pemvora::report {

namespace {
EngineContext& instance()
{
    // Made on first call; resetEngine assigns over it, so references from engine() stay valid.
    static EngineContext context;
    return context;
}
} // namespace

EngineContext& engine() { return instance(); }

Canvas& scratchCanvas()
{
    EngineContext& e = instance();
    // Null again after resetEngine, so the next call makes a fresh canvas.
    if (!e.Scratch) e.Scratch = std::make_shared<ScratchCanvas>();
    return *e.Scratch;
}

void resetEngine() { instance() = EngineContext{}; }

} // namespace pemvora::report
