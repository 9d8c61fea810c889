// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The desktop's link opener over QDesktopServices, for programs.

#include "report/engine/link_opener.h"

namespace pemvora::report {

class DesktopLinkOpener : public LinkOpener {
public:
    bool open(const QUrl& url) override;
};

// Installs one DesktopLinkOpener in the engine context (kept for the process).
void installDesktopLinkOpener();

} // namespace pemvora::report
