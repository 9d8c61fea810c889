// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Texts in the order a Chinese reader looks them up: Chinese characters by
// their pinyin readings (北京… before 中关村…, as a dictionary has them), with
// ICU's collation for Chinese (libicu); other letters and digits before them,
// in their usual order. Character codes would put 中 (U+4E2D) before 北
// (U+5317).

#include <string>
#include <string_view>

namespace pemvora::text {

// A key of `utf8` whose byte order (std::string's <) is the texts' order.
// Texts that read the same (differing only where collation sees no
// difference) may share a key. Bytes that are no UTF-8 count as U+FFFD.
std::string chineseSortKey(std::string_view utf8);

} // namespace pemvora::text
