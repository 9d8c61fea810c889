// One seat of the cheque window, without a screen, for the two-seat tests:
//
//   seat_writer ADDRESS FIRST:COUNT [FIRST:COUNT...]
//   seat_writer ADDRESS book:COUNT
//
// saves COUNT cheques numbered FIRST, FIRST + 1, ... (eight digits), range by
// range, through the cheque window's own steps (增加, the boxes, 保存) on the
// database at ADDRESS,
// and prints one line per cheque as soon as it is settled:
//   saved NUMBER | duplicate NUMBER | message NUMBER TEXT | error NUMBER TEXT
// A duplicate is given up (the next 增加 discards it), as an operator would.
// With book:COUNT the seat saves COUNT cheques under the number the window
// proposes from the account's cheque book, taking the next blank number it
// is offered when another seat took the proposed one first:
//   offered TAKEN NEXT | saved NUMBER | message - TEXT | error - TEXT

#include "app/cheque/chequecontroller.h"
#include "tests/support/recording_ui.h"

#include <fmt/format.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace pemvora;

namespace {

int fromBook(const std::string& address, long count)
{
    try {
        testsupport::RecordingUi ui;
        data::TData data(address);
        app::ChequeController form(ui, [] { return encodeDateTime({2026, 12, 13}, {10, 0, 0, 0}); });
        form.attachData(data);
        form.show();
        for (long i = 0; i < count; ++i) {
            const std::size_t messages = ui.shown.size();
            const std::size_t errors = ui.errors.size();
            form.newCheque();
            form.typeTyped("转帐");
            form.purposeTyped("货款");
            form.bankTyped("工商银行北京海淀支行");
            form.amountTyped(static_cast<double>(i) + 1.0);
            form.setPayee("北京华联商厦有限公司");
            const std::string proposed = form.chequeNumber();
            // The next blank number, each time it is offered (the other seat may take it first again).
            ui.answers.assign(50, ui::Answer::Yes);
            const bool saved = form.save();
            for (std::size_t m = messages; m < ui.shown.size(); ++m) {
                if (ui.shown[m].text.find("是否改用支票簿中下一个空白号码") != std::string::npos)
                    std::printf("offered %s\n", proposed.c_str());   // the number first proposed
                else if (ui.shown[m].text.find("只剩") == std::string::npos)
                    std::printf("message - %s\n", ui.shown[m].text.c_str());
            }
            if (ui.errors.size() > errors) std::printf("error - %s\n", ui.errors.back().c_str());
            if (saved) std::printf("saved %s\n", form.chequeNumber().c_str());
            std::fflush(stdout);
            ui.answers.clear();
            if (!saved) ui.answers.push_back(ui::Answer::No);
        }
    } catch (const std::exception& e) {
        std::printf("error - %s\n", e.what());
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: seat_writer ADDRESS FIRST:COUNT [FIRST:COUNT...]\n");
        return 2;
    }
    const std::string address = argv[1];
    if (std::string(argv[2]).rfind("book:", 0) == 0) return fromBook(address, std::atol(argv[2] + 5));
    std::vector<long> numbers;
    for (int arg = 2; arg < argc; ++arg) {
        char* colon = nullptr;
        const long first = std::strtol(argv[arg], &colon, 10);
        const long count = colon && *colon == ':' ? std::atol(colon + 1) : 0;
        for (long n = first; n < first + count; ++n) numbers.push_back(n);
    }
    try {
        testsupport::RecordingUi ui;
        data::TData data(address);
        app::ChequeController form(ui, [] { return encodeDateTime({2026, 12, 13}, {10, 0, 0, 0}); });
        form.attachData(data);
        form.show();
        for (const long n : numbers) {
            const std::string number = fmt::format("{:08}", n);
            const std::size_t messages = ui.shown.size();
            const std::size_t errors = ui.errors.size();
            form.newCheque();
            form.typeTyped("转帐");
            form.purposeTyped("货款");
            form.bankTyped("工商银行北京海淀支行");
            form.amountTyped(static_cast<double>(n % 100000) / 100.0 + 1.0);
            form.setPayee("北京华联商厦有限公司");
            form.chequeNumberTyped(number);
            const bool saved = form.save();
            std::string line;
            if (ui.errors.size() > errors) line = fmt::format("error {} {}", number, ui.errors.back());
            else if (saved) line = "saved " + number;
            else if (ui.shown.size() > messages && ui.shown.back().text == app::chequetext::kNumberDuplicate)
                line = "duplicate " + number;
            else if (ui.shown.size() > messages) line = fmt::format("message {} {}", number, ui.shown.back().text);
            else line = "message " + number + " (not saved, no message)";
            std::printf("%s\n", line.c_str());
            std::fflush(stdout);
            if (!saved) ui.answers.push_back(ui::Answer::No);   // the next 增加 discards it
        }
    } catch (const std::exception& e) {
        std::printf("error - %s\n", e.what());
        return 1;
    }
    return 0;
}
