// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The page offset: how far every printed page is moved on the paper, so that
// what a template places on a pre-printed form lands in the form's boxes on a
// printer that feeds the form a little off. It is applied where a page begins
// on a printer (QPrinterBackendBase::beginPage), never to the template or to
// what the preview shows.
//
// The program says what the offset of a printer is through one process-wide
// source; without one, or when it gives {0, 0}, pages print where they are.

#include "report/printer/printer_backend.h"

#include <functional>

namespace pemvora::report {

// Tenths of a millimetre: x to the right, y downwards.
struct PageOffset {
    int x = 0;
    int y = 0;
    friend bool operator==(const PageOffset&, const PageOffset&) = default;
};

// The offset of the printer a page is about to go to.
using PageOffsetSource = std::function<PageOffset(const DeviceIdentity& printer)>;

// Installs the source (an empty one: no offset); returns the one it replaces.
PageOffsetSource setPageOffsetSource(PageOffsetSource source);
// What the installed source says for `printer`; {0, 0} without a source.
PageOffset pageOffsetFor(const DeviceIdentity& printer);

// Installs a source for one scope and puts the previous one back after.
class ScopedPageOffsetSource {
public:
    explicit ScopedPageOffsetSource(PageOffsetSource source) : previous_(setPageOffsetSource(std::move(source))) {}
    ~ScopedPageOffsetSource() { setPageOffsetSource(std::move(previous_)); }
    ScopedPageOffsetSource(const ScopedPageOffsetSource&) = delete;
    ScopedPageOffsetSource& operator=(const ScopedPageOffsetSource&) = delete;

private:
    PageOffsetSource previous_;
};

} // namespace pemvora::report
