// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Fen: a cheque amount as a whole number of fen (0.01 yuan).
//
// An amount travels from the database to the printed form as fen, never as a
// binary fraction: the digit boxes, the stub and the capitals are all written
// from the same whole number, so 12,345.67 cannot print as 1234566.99999 or
// lose a fen on the way. A stored value is read from its decimal text (the
// shortest text of a stored real), and a text with more than two decimals is
// not an amount a cheque can carry: it is reported, never rounded.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pemvora::app {

struct FenReading;

class Fen {
public:
    constexpr explicit Fen(std::int64_t count = 0) : count_(count) {}

    // Why a text is not an amount in fen.
    enum class Fault {
        None,
        NotADecimal,           // empty, letters, an exponent form, two points
        MoreThanTwoDecimals,   // 12.345: a third decimal that is not 0
        TooLarge,              // beyond what 64 bits of fen hold
    };
    using Reading = FenReading;
    // "[+|-]digits[.digits]" with blanks around allowed; ".5" and "5." too.
    // Zeros after the second decimal are no decimals ("12.3400" is 1234 fen).
    static Reading read(std::string_view decimalText);

    constexpr std::int64_t count() const { return count_; }
    // The shortest decimal form, as the capital routines take it: "2045.67",
    // "8", "0.5", "-5".
    std::string decimalText() const;
    // The count of fen as digits, for the form's digit boxes: 800000 for 8,000.00.
    std::string fenDigits() const;
    // As money: thousands separated, two decimals: "8,000.00", "-0.05".
    std::string moneyText() const;

    friend constexpr bool operator==(Fen, Fen) = default;
    friend constexpr auto operator<=>(Fen, Fen) = default;

private:
    std::int64_t count_;
};

struct FenReading {
    std::optional<Fen> fen;
    Fen::Fault fault = Fen::Fault::None;
};

// The first amount a cheque form cannot take: its eleven boxes hold "￥" and ten
// digits of fen, so 99,999,999.99 is the largest.
inline constexpr Fen kFenBeyondForm{10'000'000'000};

} // namespace pemvora::app
