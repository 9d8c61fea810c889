// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/designer/designer_session.h"

#include "platform/text/gbk.h"

#include <algorithm>

namespace pemvora::report {

namespace {

DesignerSession& sessionStorage()
{
    // A function-local static is built on first use and lives for the whole process.
    static DesignerSession session;
    return session;
}

} // namespace

DesignerSession& designerSession() { return sessionStorage(); }

// Assigning a default-built session clears all three parts, the clipboard included.
void resetDesignerSession() { sessionStorage() = DesignerSession{}; }

void resetNewObjectFont(const std::vector<std::string>& installedFamilies)
{
    LastUsedValues& last = designerSession().LastUsed;
    const bool hasArial = std::any_of(installedFamilies.begin(), installedFamilies.end(),
                                      [](const std::string& f) { return text::equalsNoCase(f, "Arial"); });
    // The match ignores case, so "arial" counts; an empty family list still gives "Arial".
    if (hasArial || installedFamilies.empty()) last.FontName = "Arial";
    else last.FontName = installedFamilies.front();
    last.FontSize = 10;
}

} // namespace pemvora::report
