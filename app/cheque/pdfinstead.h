// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where a print cannot go out because no printer is installed, the operator
// is told so and offered a PDF file instead, in every window that prints
// (批量打印, 打印校准, the register; the preview of the report engine does the
// same in its own language).

#include "platform/ui/uiservices.h"

#include <optional>
#include <string>

namespace pemvora::app {

namespace pdftext {
// {0}: what would have been printed ("选中的 6 张支票").
inline constexpr const char* kNoPrinter = "没有安装打印机,{0}无法打印。\n是否改为打印到 PDF 文件?";
inline constexpr const char* kCaption = "提示";
inline constexpr const char* kDialogCaption = "打印到 PDF 文件";
inline constexpr const char* kFilter = "PDF 文件 (*.pdf)";
} // namespace pdftext

// Says that no printer is installed, so `what` cannot be printed, and asks
// whether to print into a PDF file instead; then asks for the file, proposing
// `name` in the home folder. The full path (ending in .pdf), or nothing when
// the operator declines or cancels.
std::optional<std::string> offerPdfInstead(ui::UiServices& ui, const std::string& what, const std::string& name);

} // namespace pemvora::app
