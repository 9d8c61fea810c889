// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
// pemvora: the cheque program.
#include "app/startup/startup.h"

int main(int argc, char** argv) { return pemvora::app::runPemvora(argc, argv); }
