// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
// XLS through libfreexl, in a child process.
//
// libfreexl sets up a cell for every position of every sheet's stated size
// as it opens a file: a sheet that names the cell IV65536 costs 256 MiB
// before a single cell is read, and a file of a few kilobytes can name it on
// many sheets. A damaged file may also take a C library somewhere no one has
// looked. So the file is read in a forked child with a limit on the memory it
// may add and on its time; it writes the sheets it read into a pipe, and the
// parent rebuilds them. Whatever befalls the child becomes a SheetError.
#include "platform/sheets/sheet_parts.h"

#include <fmt/format.h>
#include <freexl.h>

#include <csignal>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PEMVORA_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define PEMVORA_ADDRESS_SANITIZER 1
#endif
#ifdef PEMVORA_ADDRESS_SANITIZER
#include <sanitizer/common_interface_defs.h>
#endif

namespace pemvora::sheets::detail {

namespace {

constexpr std::string_view kEncryptedPackage{"E\0n\0c\0r\0y\0p\0t\0e\0d\0P\0a\0c\0k\0a\0g\0e\0", 32};

// The reply on the pipe: 'E', kind, message for an error; 'W', then each sheet
// as its name, then its rows, each as its count of cells and each cell as its
// kind, text and serial. Counts are 64 bits, texts their length then their bytes.
class Writer {
public:
    void byte(std::uint8_t b) { out_ += char(b); }
    void number(std::uint64_t n)
    {
        for (int i = 0; i < 8; ++i) out_ += char(n >> (8 * i) & 0xFF);
    }
    void text(std::string_view s)
    {
        number(s.size());
        out_ += s;
    }
    const std::string& bytes() const { return out_; }

private:
    std::string out_;
};

class Reader {
public:
    Reader(std::string_view in, const std::string& fileName) : in_(in), fileName_(fileName) {}
    std::uint8_t byte()
    {
        need(1);
        return std::uint8_t(in_[at_++]);
    }
    std::uint64_t number()
    {
        need(8);
        std::uint64_t n = 0;
        for (int i = 0; i < 8; ++i) n |= std::uint64_t(std::uint8_t(in_[at_ + i])) << (8 * i);
        at_ += 8;
        return n;
    }
    std::string text()
    {
        const std::uint64_t size = number();
        need(size);
        std::string s(in_.substr(at_, size));
        at_ += size;
        return s;
    }
    bool atEnd() const { return at_ == in_.size(); }

private:
    void need(std::uint64_t n) const
    {
        if (n > in_.size() - at_)
            fail(SheetErrorKind::Damaged, fileName_, "could not be read: the XLS reader's answer was cut short");
    }
    std::string_view in_;
    std::size_t at_ = 0;
    const std::string& fileName_;
};

std::string describeFreexlError(int code)
{
    switch (code) {
    case FREEXL_INVALID_CHARACTER:
    case FREEXL_UNSUPPORTED_CHARSET: return "its text is in an encoding that cannot be read";
    case FREEXL_BIFF_INVALID_BOF:
    case FREEXL_BIFF_INVALID_SST:
    case FREEXL_BIFF_ILLEGAL_SST_INDEX:
    case FREEXL_ILLEGAL_RK_VALUE:
    case FREEXL_CRAFTED_FILE: return fmt::format("the records of its workbook do not hold together (libfreexl error {})", code);
    default: return fmt::format("its OLE2 container does not hold together (libfreexl error {})", code);
    }
}

// The cell libfreexl read, as a cell of ours.
Cell toCell(const FreeXL_CellValue& value, bool date1904)
{
    Cell cell;
    switch (value.type) {
    case FREEXL_CELL_INT:
        cell.kind = CellKind::Number;
        cell.text = std::to_string(value.value.int_value);
        break;
    case FREEXL_CELL_DOUBLE:
        cell.kind = CellKind::Number;
        cell.text = shortestDecimal(value.value.double_value);
        break;
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
    case FREEXL_CELL_TIME:
        if (value.value.text_value && *value.value.text_value) {
            cell.kind = CellKind::Text;
            cell.text = value.value.text_value;
        }
        break;
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME: {
        std::string iso = value.value.text_value ? value.value.text_value : "";
        if (iso.size() == 19 && iso.ends_with(" 00:00:00")) iso.resize(10);
        if (iso.size() == 19) iso[10] = 'T';
        if (std::optional<std::string> serial = isoToSerial(iso, date1904)) {
            cell.kind = CellKind::Date;
            cell.text = std::move(iso);
            cell.serial = std::move(*serial);
        } else if (!iso.empty()) {
            cell.kind = CellKind::Text;
            cell.text = std::move(iso);
        }
        break;
    }
    default: break;
    }
    return cell;
}

// The child's work: the workbook read by libfreexl from a memory file.
Workbook readInChild(std::string_view bytes, const std::string& fileName, const ReadOptions& options)
{
    const int fd = memfd_create("xls", MFD_CLOEXEC);
    if (fd < 0) fail(SheetErrorKind::CannotOpen, fileName, fmt::format("cannot be read: {}", std::strerror(errno)));
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) fail(SheetErrorKind::CannotOpen, fileName, fmt::format("cannot be read: {}", std::strerror(errno)));
        done += std::size_t(n);
    }
    const std::string path = fmt::format("/proc/self/fd/{}", fd);
    const void* handle = nullptr;
    errno = 0;
    const int opened = freexl_open(path.c_str(), &handle);
    // libfreexl may give up on a sheet it has no room for and still answer
    // FREEXL_OK, with no sheets; the failed allocation leaves ENOMEM behind.
    const bool outOfRoom = errno == ENOMEM;
    struct Closer {
        const void* handle;
        ~Closer() { freexl_close(handle); }
    } closer{handle};
    if (opened != FREEXL_OK) {
        if (opened == FREEXL_BIFF_WORKBOOK_NOT_FOUND) {
            // An encrypted XLSX is an OLE2 file too, with the zip inside as "EncryptedPackage".
            if (bytes.find(kEncryptedPackage) != std::string_view::npos)
                fail(SheetErrorKind::PasswordProtected, fileName, "is protected by a password");
            fail(SheetErrorKind::NotASpreadsheet, fileName,
                 "is an OLE2 file without a workbook in it (a document of another program)");
        }
        if (opened == FREEXL_INSUFFICIENT_MEMORY)
            fail(SheetErrorKind::TooLarge, fileName, "claims more room than a spreadsheet may take");
        fail(SheetErrorKind::Damaged, fileName, fmt::format("is damaged or cut short: {}", describeFreexlError(opened)));
    }
    unsigned info = 0;
    if (freexl_get_info(handle, FREEXL_BIFF_VERSION, &info) != FREEXL_OK || info == FREEXL_UNKNOWN) {
        if (outOfRoom) fail(SheetErrorKind::TooLarge, fileName, "claims more room than a spreadsheet may take");
        fail(SheetErrorKind::Damaged, fileName, "is damaged: no workbook could be read from it");
    }
    if (freexl_get_info(handle, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK && info == FREEXL_BIFF_OBFUSCATED)
        fail(SheetErrorKind::PasswordProtected, fileName, "is protected by a password");
    bool date1904 = freexl_get_info(handle, FREEXL_BIFF_DATEMODE, &info) == FREEXL_OK && info == FREEXL_BIFF_DATEMODE_1904;
    unsigned sheetCount = 0;
    freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &sheetCount);
    std::vector<std::string> names;
    for (unsigned i = 0; i < sheetCount && i < 0xFFFF; ++i) {
        const char* name = nullptr;
        if (freexl_get_worksheet_name(handle, static_cast<unsigned short>(i), &name) != FREEXL_OK)
            fail(SheetErrorKind::Damaged, fileName, "is damaged: a sheet's name cannot be read");
        names.emplace_back(name ? name : "");
    }
    const ReadLimits& limits = options.limits;
    Workbook book;
    book.format = SheetFormat::Xls;
    std::size_t cellsUsed = 0;
    for (const std::size_t index : chooseSheets(names, options, fileName)) {
        Sheet& sheet = book.sheets.emplace_back();
        sheet.name = names[index];
        unsigned rows = 0;
        unsigned short columns = 0;
        if (freexl_select_active_worksheet(handle, static_cast<unsigned short>(index)) != FREEXL_OK
            || freexl_worksheet_dimensions(handle, &rows, &columns) != FREEXL_OK)
            fail(SheetErrorKind::Damaged, fileName, fmt::format("is damaged: its sheet '{}' cannot be read", sheet.name));
        if (rows > limits.rows)
            fail(SheetErrorKind::TooLarge, fileName,
                 fmt::format("has more than {} rows in the sheet '{}'", limits.rows, sheet.name));
        if (columns > limits.columns)
            fail(SheetErrorKind::TooLarge, fileName,
                 fmt::format("has more than {} columns in the sheet '{}'", limits.columns, sheet.name));
        SheetFiller filler(sheet, limits, cellsUsed, fileName);
        for (unsigned r = 0; r < rows; ++r)
            for (unsigned short c = 0; c < columns; ++c) {
                FreeXL_CellValue value;
                if (freexl_get_cell_value(handle, r, c, &value) != FREEXL_OK)
                    fail(SheetErrorKind::Damaged, fileName,
                         fmt::format("is damaged: the cell {} of its sheet '{}' cannot be read", cellName(r, c), sheet.name));
                filler.put(r, c, toCell(value, date1904));
            }
    }
    return book;
}

std::string encode(const Workbook& book)
{
    Writer w;
    w.byte('W');
    w.number(book.sheets.size());
    for (const Sheet& sheet : book.sheets) {
        w.text(sheet.name);
        w.number(sheet.rows.size());
        for (const std::vector<Cell>& row : sheet.rows) {
            w.number(row.size());
            for (const Cell& cell : row) {
                w.byte(std::uint8_t(cell.kind));
                w.text(cell.text);
                w.text(cell.serial);
            }
        }
    }
    return w.bytes();
}

Workbook decode(std::string_view reply, const std::string& fileName, const ReadLimits& limits)
{
    Reader r(reply, fileName);
    const std::uint8_t tag = r.byte();
    if (tag == 'E') {
        const auto kind = static_cast<SheetErrorKind>(r.byte());
        throw SheetError(kind, r.text());
    }
    if (tag != 'W') fail(SheetErrorKind::Damaged, fileName, "could not be read: the XLS reader gave no answer");
    Workbook book;
    book.format = SheetFormat::Xls;
    std::size_t cellsUsed = 0;
    for (std::uint64_t sheets = r.number(); sheets > 0; --sheets) {
        Sheet& sheet = book.sheets.emplace_back();
        sheet.name = r.text();
        SheetFiller filler(sheet, limits, cellsUsed, fileName);
        const std::uint64_t rows = r.number();
        for (std::uint64_t row = 0; row < rows; ++row) {
            filler.touchRow(row);
            const std::uint64_t cells = r.number();
            for (std::uint64_t column = 0; column < cells; ++column) {
                Cell cell;
                const std::uint8_t kind = r.byte();
                if (kind > std::uint8_t(CellKind::FormulaWithoutValue))
                    fail(SheetErrorKind::Damaged, fileName, "could not be read: the XLS reader's answer is garbled");
                cell.kind = CellKind(kind);
                cell.text = r.text();
                cell.serial = r.text();
                filler.put(row, column, std::move(cell));
            }
        }
    }
    if (!r.atEnd()) fail(SheetErrorKind::Damaged, fileName, "could not be read: the XLS reader's answer is garbled");
    return book;
}

// The child: limits first, then the work; its answer into `out`, then _exit,
// so nothing of the parent's (buffers, atexit handlers) runs twice.
[[noreturn]] void runChild(std::string_view bytes, const std::string& fileName, const ReadOptions& options, int out)
{
#ifdef PEMVORA_ADDRESS_SANITIZER
    // The child's death is the parent's to report, as a SheetError: a fuzzer's
    // death callback, inherited with the fork, must not record it as its own.
    __sanitizer_set_death_callback(nullptr);
#endif
    std::signal(SIGALRM, SIG_DFL);
    sigset_t all;
    sigfillset(&all);
    sigprocmask(SIG_UNBLOCK, &all, nullptr);
    alarm(options.limits.xlsSeconds);
    // What the child has mapped at the fork, plus what it may add.
    long pages = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld", &pages) != 1) pages = 0;
        std::fclose(statm);
    }
    if (pages > 0) {
        const rlim_t limit = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + options.limits.xlsMemoryBytes;
        const rlimit memory{limit, limit};
        setrlimit(RLIMIT_AS, &memory);
    }
    std::string reply;
    try {
        reply = encode(readInChild(bytes, fileName, options));
    } catch (const SheetError& e) {
        Writer w;
        w.byte('E');
        w.byte(std::uint8_t(e.kind()));
        w.text(e.what());
        reply = w.bytes();
    } catch (const std::bad_alloc&) {
        Writer w;
        w.byte('E');
        w.byte(std::uint8_t(SheetErrorKind::TooLarge));
        w.text(fmt::format("The spreadsheet '{}' claims more room than a spreadsheet may take", fileName));
        reply = w.bytes();
    }
    for (std::size_t done = 0; done < reply.size();) {
        const ssize_t n = ::write(out, reply.data() + done, reply.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) _exit(2);
        done += std::size_t(n);
    }
    _exit(0);
}

} // namespace

Workbook readXls(std::string_view bytes, const std::string& fileName, const ReadOptions& options)
{
    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0)
        fail(SheetErrorKind::CannotOpen, fileName, fmt::format("cannot be read: {}", std::strerror(errno)));
    const pid_t child = fork();
    if (child < 0) {
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        fail(SheetErrorKind::CannotOpen, fileName, fmt::format("cannot be read: {}", std::strerror(errno)));
    }
    if (child == 0) {
        close(pipeEnds[0]);
        runChild(bytes, fileName, options, pipeEnds[1]);
    }
    close(pipeEnds[1]);
    // The answer, up to the memory the child had: a larger one is no answer it could give.
    std::string reply;
    bool tooLong = false;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(pipeEnds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        if (reply.size() + std::size_t(n) > options.limits.xlsMemoryBytes) {
            tooLong = true;
            break;
        }
        reply.append(buffer, std::size_t(n));
    }
    close(pipeEnds[0]);
    if (tooLong) kill(child, SIGKILL);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (tooLong) fail(SheetErrorKind::TooLarge, fileName, "holds more than a spreadsheet may");
    if (WIFSIGNALED(status)) {
        const int signal = WTERMSIG(status);
        if (signal == SIGALRM || signal == SIGXCPU)
            fail(SheetErrorKind::TooLarge, fileName,
                 fmt::format("could not be read within {} seconds", options.limits.xlsSeconds));
        fail(SheetErrorKind::Damaged, fileName,
             fmt::format("is damaged: the XLS reader stopped on it ({})", strsignal(signal)));
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || reply.empty())
        fail(SheetErrorKind::Damaged, fileName, "could not be read: the XLS reader gave no answer");
    return decode(reply, fileName, options.limits);
}

} // namespace pemvora::sheets::detail
