// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// SafeFile: the one way Pemvora writes a file. The bytes go to a temporary
// file beside the target ("NAME.tmp-PID-XXXXXXXX"); every write is checked,
// the last buffered bytes too, the file is synced to the disk and closed, and
// only then renamed over the target. On any failure the temporary goes, the
// target is byte for byte what it was (or still absent), and a FileWriteError
// names the file and the system's reason ("No space left on device").
//
// Writers that take a file name rather than bytes (QPrinter's PDF output, a
// database engine) write into temporaryPath() and publish it with commit();
// writers that take a device (QPdfWriter) write into a SafeFileDevice.
//
// A target that is not a regular file (a device such as /dev/full, a FIFO,
// /dev/stdout) is never replaced: the temporary is then made in the system's
// temporary folder and its bytes are written into the target at commit(),
// every write, the sync and the close checked.
//
// No output is ever written over a file that a program of ours holds as its
// database, nor over a backup of it: the data module names those files to
// ProtectedFile while it has them open, and SafeFile refuses them.
// Nor does an output replace a file that holds a database, open or not: a
// file named *.mdb (our encrypted databases and their backups, which show no
// header; SQLite's companions "*.mdb-wal" and the like too), or one that
// begins as a plain SQLite database or a Jet file does. An older output of the
// same kind (a PDF over a PDF) is replaced as usual.
//
// Every system call goes through a FileLayer, so that tests can make any one
// of them fail.

#include <QIODevice>
#include <QString>

#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace pemvora::file {

class FileWriteError : public std::runtime_error {
public:
    FileWriteError(const std::string& message, int code) : std::runtime_error(message), code_(code) {}
    // The errno value of the call that failed (0 when no call did).
    int code() const { return code_; }

private:
    int code_;
};

// The system calls a SafeFile makes. Each returns 0 or an errno value.
class FileLayer {
public:
    virtual ~FileLayer() = default;
    // Creates a new file for writing; fails with EEXIST when the name is taken.
    virtual int create(const std::string& path, unsigned mode, int& fd) = 0;
    // Opens a file another writer wrote, to sync it.
    virtual int openToSync(const std::string& path, int& fd) = 0;
    virtual int write(int fd, const char* data, std::size_t size, std::size_t& written) = 0;
    virtual int sync(int fd) = 0;
    virtual int close(int fd) = 0;
    // Moves `from` over `to`, replacing what was there.
    virtual int rename(const std::string& from, const std::string& to) = 0;
    // Gives `from` the name `to` as well; fails with EEXIST when `to` exists.
    virtual int link(const std::string& from, const std::string& to) = 0;
    virtual int remove(const std::string& path) = 0;
    // Opens a target that is not a regular file (a device, a FIFO) to write
    // into it, without waiting for a reader that is not there (ENXIO).
    virtual int openTarget(const std::string& path, int& fd);
};

// The operating system's calls.
FileLayer& systemFileLayer();
// The layer every SafeFile made from now on uses (the system's by default).
FileLayer& currentFileLayer();

// Puts another layer in place for its lifetime (tests).
class ScopedFileLayer {
public:
    explicit ScopedFileLayer(FileLayer& layer);
    ~ScopedFileLayer();
    ScopedFileLayer(const ScopedFileLayer&) = delete;
    ScopedFileLayer& operator=(const ScopedFileLayer&) = delete;

private:
    FileLayer* previous_;
};

// While it lives, no SafeFile writes over `databaseFile` (the same file by any
// name, or SQLite's journal and write-ahead companions of it), over a file in
// `backupFolder`, or over a file named as a backup of it ("banck-....mdb"
// for banck.mdb) anywhere.
class ProtectedFile {
public:
    ProtectedFile(const std::string& databaseFile, const std::string& backupFolder);
    ~ProtectedFile();
    ProtectedFile(const ProtectedFile&) = delete;
    ProtectedFile& operator=(const ProtectedFile&) = delete;

private:
    std::size_t id_;
};

// While it lives, no SafeFile writes over `path`, the same file by any name
// (a link, a hard link, "./" and ".."): a file the program is reading (a
// template, a prepared report, a payment list), which an output written over
// it would destroy. A name that names no file holds nothing.
class InputInUse {
public:
    explicit InputInUse(const QString& path);
    ~InputInUse();
    InputInUse(const InputInUse&) = delete;
    InputInUse& operator=(const InputInUse&) = delete;

private:
    std::size_t id_ = 0;
};

// Why no output may be written to `path` (it is an open database or a backup
// of one, or a file being read), in words; empty when it may be.
std::string protectedTargetReason(const QString& path);
// The same against one database file and its backup folder, open or not.
std::string targetReasonAgainst(const QString& path, const std::string& databaseFile, const std::string& backupFolder);

// Whether commit() may replace a file that exists at the target.
enum class Publish { Replace, KeepExisting };

class SafeFile {
public:
    // Creates the temporary beside `path` (a link is followed to the file it
    // names; a target that is not a regular file is opened at once and its
    // temporary made in the temporary folder). Throws FileWriteError, also
    // for a protected target.
    explicit SafeFile(const QString& path);
    // Takes over a temporary another writer made and wrote beside `path`:
    // commit() syncs and publishes it, a failure or discard() removes it.
    static SafeFile adopt(const QString& temporary, const QString& path);
    // Not committed: the temporary goes.
    ~SafeFile();
    SafeFile(SafeFile&& other) noexcept;
    SafeFile& operator=(SafeFile&&) = delete;

    const QString& path() const { return path_; }
    const QString& temporaryPath() const { return temporary_; }

    // Buffered; throws FileWriteError (the temporary is gone then).
    void write(std::string_view bytes);
    // Writes what is buffered, syncs and closes the temporary: every byte is
    // on the disk and only the rename is left, for a writer that must know the
    // file can be written before it stores what the file goes with. A device
    // or a FIFO gets its bytes here. Throws FileWriteError, the target
    // untouched (the temporary gone); nothing may be written after it.
    void finishWriting(Publish publish = Publish::Replace);
    // Finishes the writing if it is not finished, then renames the temporary
    // to the target. Throws FileWriteError, the target untouched.
    void commit(Publish publish = Publish::Replace);
    // Removes the temporary; the target stays as it was.
    void discard() noexcept;
    // For a writer that wrote the temporary by name and found it incomplete:
    // fails as a write fails, the temporary gone. The reason is the disk's
    // answer to a block written at the end of the temporary ("No space left
    // on device"), or `otherwise` when that block goes in.
    [[noreturn]] void failIncomplete(const std::string& otherwise);

private:
    SafeFile(const QString& path, const QString& temporary, FileLayer& layer, int fd);
    void flush();
    void copyIntoTarget();
    [[noreturn]] void failWith(int code);

    QString path_;
    QString temporary_;
    FileLayer* layer_;
    int fd_ = -1;
    int targetFd_ = -1;   // the device or FIFO written into; -1 for a regular file
    bool special_ = false;   // the target is a device or a FIFO
    bool open_ = false;
    bool finished_ = false;   // every byte written and synced; the rename is left
    std::string buffer_;
};

// The message of every failed write: Cannot write "FILE": REASON.
std::string cannotWrite(const QString& path, const std::string& reason);

// Writes `bytes` as the whole of the file at `path`.
void writeWholeFile(const QString& path, std::string_view bytes, Publish publish = Publish::Replace);

// A write-only device over a SafeFile, for writers that take a QIODevice.
// A failed write fails the device's writes from then on; commit() throws the
// first failure.
class SafeFileDevice : public QIODevice {
public:
    // Opens at once (throws FileWriteError).
    explicit SafeFileDevice(const QString& path);
    ~SafeFileDevice() override;
    void commit();
    bool isSequential() const override { return true; }
    // The failure of a write so far, with its errno, or null: a writer that
    // saw write() fail reports this rather than the device's error string.
    const FileWriteError* failure() const { return failure_.get(); }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override;

private:
    std::unique_ptr<SafeFile> file_;
    std::unique_ptr<FileWriteError> failure_;
};

} // namespace pemvora::file
