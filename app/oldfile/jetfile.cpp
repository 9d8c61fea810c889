// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/oldfile/jetfile.h"

#include "platform/file/input_file.h"

#include <cstdint>

namespace pemvora::oldfile {

JetFormat jetFormatOf(std::string_view bytes)
{
    constexpr std::size_t kVersionAt = 0x14;
    // The data needs at least 0x18 bytes and must start with the 4-byte signature.
    if (bytes.size() < kVersionAt + 4 || bytes.substr(0, 4) != std::string_view("\0\1\0\0", 4)) return JetFormat::NotJet;
    // The 16 bytes after the signature name the engine.
    const std::string_view name = bytes.substr(4, 16);
    const auto version = static_cast<std::uint8_t>(bytes[kVersionAt]);
    if (name == std::string_view("Standard Jet DB\0", 16)) {
        // For a Jet name, version byte 0 is Jet 3 and 1 is Jet 4; any other version is NotJet. An
        // ACE name is accepted whatever its version byte.
        if (version == 0) return JetFormat::Jet3;
        if (version == 1) return JetFormat::Jet4;
        return JetFormat::NotJet;
    }
    if (name == std::string_view("Standard ACE DB\0", 16)) return JetFormat::Ace;
    return JetFormat::NotJet;
}

JetFormat jetFormatOfFile(const std::filesystem::path& file)
{
    // A device or a FIFO is not a Jet file, and is not waited on to say so.
    try {
        // Only the first 0x18 bytes are read.
        return jetFormatOf(file::readInputStart(file.string(), 0x18));
    } catch (const file::InputFileError&) {
        // Any input error counts as NotJet; readOldFileApart then tells a missing file apart from
        // one that is not Jet.
        return JetFormat::NotJet;
    }
}

std::string formatName(JetFormat format)
{
    switch (format) {
    case JetFormat::Jet3: return "Jet 3 (Access 97)";
    case JetFormat::Jet4: return "Jet 4.0 (Access 2000)";
    case JetFormat::Ace: return "ACE (Access 2007 或更新)";
    case JetFormat::NotJet: break;
    }
    // NotJet, and any value outside the enum, fall through to this text.
    return "不是 Jet 文件";
}

} // namespace pemvora::oldfile
