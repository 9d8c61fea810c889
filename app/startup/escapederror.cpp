// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/startup/escapederror.h"

#include "app/data/databaseerrortext.h"

#include <fmt/format.h>

namespace pemvora::app {

std::string escapedErrorText(const std::string& what)
{
    return kEscapedError + fmt::format(fmt::runtime(data::faulttext::kEngineText), what);
}

} // namespace pemvora::app
