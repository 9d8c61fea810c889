// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/text/collation.h"

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <memory>
#include <stdexcept>

namespace pemvora::text {

namespace {

// One per thread (a collator is not to be shared between threads), made once:
// building it reads ICU's rule data.
icu::Collator& chineseCollator()
{
    thread_local std::unique_ptr<icu::Collator> instance = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Collator> c(icu::Collator::createInstance(icu::Locale::getChinese(), status));
        if (U_FAILURE(status) || !c)
            throw std::runtime_error(std::string("ICU has no collation for Chinese: ") + u_errorName(status));
        return c;
    }();
    return *instance;
}

} // namespace

std::string chineseSortKey(std::string_view utf8)
{
    const icu::UnicodeString text =
        icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
    icu::Collator& collator = chineseCollator();
    std::string key(static_cast<std::size_t>(collator.getSortKey(text, nullptr, 0)), '\0');
    collator.getSortKey(text, reinterpret_cast<uint8_t*>(key.data()), static_cast<int32_t>(key.size()));
    // The key ends in a 0 byte, which would only make comparisons longer.
    if (!key.empty() && key.back() == '\0') key.pop_back();
    return key;
}

} // namespace pemvora::text
