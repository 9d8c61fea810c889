// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The --printer NAME option of the commands that print: the printer is named
// by its own name, as `pemvora-cli printers` lists it (한국 stays 한국; its
// engine text would be "??", which another printer may share).

#include "tools/pemvora-cli/command.h"

#include "report/printer/printing_context.h"

#include <QString>

#include <string>

namespace pemvora::cli {

// Makes the printer named `name` (case aside) the engine's current printer;
// fails naming it when there is none of that name. The virtual printer is a
// printer only where `virtualToo`.
inline void selectNamedPrinter(const std::string& name, bool virtualToo)
{
    report::TfrPrinter& printer = report::printing().printer();
    const int index = printer.IndexOfPlatformName(QString::fromStdString(name));
    if (index < 0 || (index == printer.VirtualPrinterIndex && !virtualToo))
        throw CommandFailure("There is no printer named " + name + " (pemvora-cli printers lists them)");
    printer.SelectPrinter(index);
}

} // namespace pemvora::cli
