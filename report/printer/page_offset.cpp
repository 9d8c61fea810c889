// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/printer/page_offset.h"

namespace pemvora::report {

namespace {
PageOffsetSource& installedSource()
{
    // Starts empty, so until a source is installed every printer gets the zero offset.
    static PageOffsetSource source;
    return source;
}
} // namespace

PageOffsetSource setPageOffsetSource(PageOffsetSource source)
{
    PageOffsetSource previous = std::move(installedSource());
    installedSource() = std::move(source);
    return previous;
}

PageOffset pageOffsetFor(const DeviceIdentity& printer)
{
    const PageOffsetSource& source = installedSource();
    // Calling an empty std::function throws bad_function_call, so the emptiness test comes first
    // and gives the default {0, 0} instead.
    return source ? source(printer) : PageOffset{};
}

} // namespace pemvora::report
