// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/model/binary_stream.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace pemvora::report {

// Every failed bounds check in need() ends here, as a StreamError.
void BinaryReader::throwPastTheEnd() { throw StreamError("Unexpected end of stream"); }

void BinaryReader::seek(std::size_t pos)
{
    // A position equal to size() is accepted: the reader then stands at the end, atEnd() is true
    // and the next read throws.
    if (pos > data_.size()) throw StreamError("Position beyond the end of stream");
    pos_ = pos;
}

double BinaryReader::f64()
{
    need(8);
    std::uint64_t bits = 0;
    // Bytes are taken from the last to the first, so the byte at pos_ lands in the lowest eight
    // bits: little-endian whatever the host order.
    for (int i = 7; i >= 0; --i)
        bits = (bits << 8) | static_cast<unsigned char>(data_[pos_ + std::size_t(i)]);
    pos_ += 8;
    return std::bit_cast<double>(bits);
}

BinaryReader BinaryReader::endingAt(std::size_t end) const
{
    // The cut is clamped to size() but never below pos_, so the new reader never starts past its
    // end; e.g. size 100, pos 40, end 30 gives a 40-byte view already at its end.
    BinaryReader r(data_.substr(0, std::max(std::min(end, data_.size()), pos_)));
    r.pos_ = pos_;
    return r;
}

void BinaryWriter::f64(double v)
{
    const auto bits = std::bit_cast<std::uint64_t>(v);
    for (int i = 0; i < 8; ++i) u8(static_cast<std::uint8_t>(bits >> (8 * i)));
}

std::size_t BinaryWriter::reserveU32()
{
    const std::size_t place = data_.size();
    u32(0);
    return place;
}

void BinaryWriter::patchHere(std::size_t place)
{
    // The stream length at this moment goes into the placeholder's four bytes, low byte first, as
    // u32() writes them.
    const auto v = static_cast<std::uint32_t>(data_.size());
    for (int i = 0; i < 4; ++i) data_[place + std::size_t(i)] = static_cast<char>(v >> (8 * i));
}

} // namespace pemvora::report
