// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/file/safe_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <random>

namespace pemvora::file {

namespace {

class SystemFileLayer final : public FileLayer {
public:
    int create(const std::string& path, unsigned mode, int& fd) override
    {
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        return fd < 0 ? errno : 0;
    }
    int openToSync(const std::string& path, int& fd) override
    {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        return fd < 0 ? errno : 0;
    }
    int write(int fd, const char* data, std::size_t size, std::size_t& written) override
    {
        ssize_t n;
        do n = ::write(fd, data, size);
        while (n < 0 && errno == EINTR);
        written = n < 0 ? 0 : std::size_t(n);
        return n < 0 ? errno : 0;
    }
    int sync(int fd) override { return ::fsync(fd) == 0 ? 0 : errno; }
    int close(int fd) override { return ::close(fd) == 0 ? 0 : errno; }
    int rename(const std::string& from, const std::string& to) override
    {
        return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
    }
    int link(const std::string& from, const std::string& to) override
    {
        return ::link(from.c_str(), to.c_str()) == 0 ? 0 : errno;
    }
    int remove(const std::string& path) override { return ::unlink(path.c_str()) == 0 ? 0 : errno; }
};

struct FileIdentity {
    dev_t device;
    ino_t inode;
    bool operator==(const FileIdentity&) const = default;
};

std::optional<FileIdentity> identityOf(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    return FileIdentity{st.st_dev, st.st_ino};
}

struct Protection {
    std::string database;       // as the data module opened it
    std::string backupFolder;
};

std::mutex protectionsLock;
std::map<std::size_t, Protection>& protections()
{
    static std::map<std::size_t, Protection> all;
    return all;
}
std::size_t nextProtection = 1;

// The files being read, by identity, with the name they were read by.
struct Input {
    FileIdentity id;
    std::string shown;
};
std::map<std::size_t, Input>& inputs()
{
    static std::map<std::size_t, Input> all;
    return all;
}

// SQLite's companions of a database file, written while it is open.
const char* const kDatabaseCompanions[] = {"-journal", "-wal", "-shm"};

SystemFileLayer systemLayer;
FileLayer* current = &systemLayer;

// Bytes gathered before they go to the file: QPdfWriter writes a few bytes at a time.
constexpr std::size_t kBufferSize = 64 * 1024;

std::string local(const QString& path) { return QFile::encodeName(path).toStdString(); }

std::string reasonOf(int code) { return code == 0 ? std::string("unknown error") : std::strerror(code); }

// The file a link names, so that saving through a link keeps the link.
QString followLinks(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isSymLink()) return path;
    const QString target = info.canonicalFilePath();
    return target.isEmpty() ? info.symLinkTarget() : target;
}

// A name that stands for a device or for the program's own output
// (/dev/stdout), or a target that exists and is not a regular file: written
// into, never replaced.
bool isSpecialTarget(const QString& given, const QString& followed)
{
    struct stat st {};
    if (::stat(local(followed).c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return true;
    const QString absolute = QFileInfo(given).absoluteFilePath();
    return absolute.startsWith(QLatin1String("/dev/")) || absolute.startsWith(QLatin1String("/proc/"));
}

QString temporaryBeside(const QString& path)
{
    std::random_device random;
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, ".tmp-%ld-%08x", long(::getpid()), unsigned(random()));
    return path + QString::fromLatin1(suffix);
}

// The new file gets the permissions of the one it replaces; none when there is none.
std::optional<unsigned> modeOf(const QString& path)
{
    struct stat st {};
    if (::stat(local(path).c_str(), &st) == 0) return st.st_mode & 07777;
    return std::nullopt;
}

// Makes the rename last: the folder's entry goes to the disk as well. A
// failure here changes nothing any more (the file is in place), so it is not
// reported.
void syncFolderOf(const QString& path)
{
    const std::string folder = local(QFileInfo(path).absolutePath());
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// What says that a file holds a database. Our databases are encrypted and
// show no header, but they and their backups are always named *.mdb, as the
// old program's Jet file is; a plain SQLite database and a Jet file are known
// by their first bytes whatever their name.
constexpr std::string_view kDatabaseNameEndings[] = {".mdb", ".mdb-journal", ".mdb-wal", ".mdb-shm"};
constexpr std::string_view kSqliteHeader{"SQLite format 3\0", 16};
constexpr std::string_view kJetHeaders[] = {{"\0\1\0\0Standard Jet DB\0", 20}, {"\0\1\0\0Standard ACE DB\0", 20}};

// Why `followed`, an existing regular file, must not be replaced as a
// database; empty when it is no database.
std::string databaseFileReason(const QString& followed)
{
    const std::string name = local(followed);
    struct stat st {};
    if (::stat(name.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
    const QString fileName = QFileInfo(followed).fileName().toLower();
    for (std::string_view ending : kDatabaseNameEndings)
        if (fileName.endsWith(QLatin1String(ending.data(), qsizetype(ending.size()))))
            return "it is a database file (named *.mdb), which no output replaces";
    char start[20] = {};
    ssize_t got = 0;
    if (const int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC); fd >= 0) {
        got = ::read(fd, start, sizeof start);
        ::close(fd);
    }
    const std::string_view head(start, got > 0 ? std::size_t(got) : 0);
    if (head.starts_with(kSqliteHeader)) return "it is an SQLite database, which no output replaces";
    for (std::string_view jet : kJetHeaders)
        if (head.starts_with(jet)) return "it is a Jet database (the old cheque program's), which no output replaces";
    return {};
}

} // namespace

int FileLayer::openTarget(const std::string& path, int& fd)
{
    // Not blocking at the open: a FIFO without a reader is refused (ENXIO)
    // rather than waited for; the writes that follow block as usual.
    fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return errno;
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return 0;
}

ProtectedFile::ProtectedFile(const std::string& databaseFile, const std::string& backupFolder)
{
    const std::lock_guard<std::mutex> lock(protectionsLock);
    id_ = nextProtection++;
    protections().emplace(id_, Protection{databaseFile, backupFolder});
}

ProtectedFile::~ProtectedFile()
{
    const std::lock_guard<std::mutex> lock(protectionsLock);
    protections().erase(id_);
}

InputInUse::InputInUse(const QString& path)
{
    const std::optional<FileIdentity> identity = identityOf(local(path));
    if (!identity) return;
    const std::lock_guard<std::mutex> lock(protectionsLock);
    id_ = nextProtection++;
    inputs().emplace(id_, Input{*identity, path.toStdString()});
}

InputInUse::~InputInUse()
{
    if (id_ == 0) return;
    const std::lock_guard<std::mutex> lock(protectionsLock);
    inputs().erase(id_);
}

namespace {

// The target as the checks compare it: its file (links followed), its
// identity, its folder's and its bare name.
struct TargetFile {
    std::string name;
    std::optional<FileIdentity> id, folderId;
    std::string fileName;

    explicit TargetFile(const QString& path)
    {
        const QFileInfo target(QDir::cleanPath(QFileInfo(followLinks(path)).absoluteFilePath()));
        name = local(target.absoluteFilePath());
        id = identityOf(name);
        folderId = identityOf(local(target.absolutePath()));
        fileName = local(target.fileName());
    }
};

std::string reasonAgainst(const TargetFile& t, const std::string& databaseFile, const std::string& backupFolder)
{
    const QFileInfo database(QDir::cleanPath(QFileInfo(QFile::decodeName(databaseFile.c_str())).absoluteFilePath()));
    const std::string& shown = databaseFile;
    if (t.id && t.id == identityOf(databaseFile)) return "it is the database \"" + shown + "\" that is open";
    for (const char* suffix : kDatabaseCompanions) {
        const std::string companion = local(database.absoluteFilePath()) + suffix;
        if (t.name == companion || (t.id && t.id == identityOf(companion)))
            return "it belongs to the database \"" + shown + "\" that is open";
    }
    if (t.folderId && t.folderId == identityOf(backupFolder))
        return "it is in the folder of the backups of the database \"" + shown + "\"";
    // A backup kept elsewhere: STEM-20261213-180502.mdb and the like.
    const std::string stem = local(database.completeBaseName()) + "-";
    const std::string suffix = database.suffix().isEmpty() ? std::string() : fmt::format(".{}", local(database.suffix()));
    const std::string& fileName = t.fileName;
    if (fileName.size() > stem.size() + suffix.size() && fileName.compare(0, stem.size(), stem) == 0
        && fileName.compare(fileName.size() - suffix.size(), suffix.size(), suffix) == 0
        && std::isdigit(static_cast<unsigned char>(fileName[stem.size()])))
        return "it is named as a backup of the database \"" + shown + "\"";
    return {};
}

} // namespace

std::string protectedTargetReason(const QString& path)
{
    const TargetFile target(path);
    const std::lock_guard<std::mutex> lock(protectionsLock);
    for (const auto& [id, p] : protections())
        if (std::string reason = reasonAgainst(target, p.database, p.backupFolder); !reason.empty()) return reason;
    if (target.id)
        for (const auto& [id, input] : inputs())
            if (input.id == *target.id) return "it is the file \"" + input.shown + "\" that is being read";
    return {};
}

std::string targetReasonAgainst(const QString& path, const std::string& databaseFile, const std::string& backupFolder)
{
    return reasonAgainst(TargetFile(path), databaseFile, backupFolder);
}

FileLayer& systemFileLayer() { return systemLayer; }
FileLayer& currentFileLayer() { return *current; }

ScopedFileLayer::ScopedFileLayer(FileLayer& layer) : previous_(current) { current = &layer; }
ScopedFileLayer::~ScopedFileLayer() { current = previous_; }

std::string cannotWrite(const QString& path, const std::string& reason)
{
    return "Cannot write \"" + path.toStdString() + "\": " + reason;
}

SafeFile::SafeFile(const QString& path) : path_(followLinks(path)), layer_(current)
{
    if (const std::string reason = protectedTargetReason(path); !reason.empty())
        throw FileWriteError(cannotWrite(path, reason), EPERM);
    // The name is taken by a database: an output never replaces it.
    if (const std::string reason = databaseFileReason(path_); !reason.empty())
        throw FileWriteError(cannotWrite(path, reason), EEXIST);
    const bool special = isSpecialTarget(path, path_);
    special_ = special;
    if (special) {
        // Opened first, so that a target that cannot be written fails before
        // anything is prepared for it.
        if (const int code = layer_->openTarget(local(path_), targetFd_); code != 0) {
            targetFd_ = -1;
            throw FileWriteError(cannotWrite(path, reasonOf(code)), code);
        }
    }
    const QString besideOf = special ? QDir(QDir::tempPath()).filePath(QStringLiteral("pemvora-output")) : path_;
    const std::optional<unsigned> mode = special ? std::nullopt : modeOf(path_);
    for (int attempt = 0;; ++attempt) {
        temporary_ = temporaryBeside(besideOf);
        const int code = layer_->create(local(temporary_), special ? 0600 : 0666, fd_);
        if (code == 0) break;
        if (code != EEXIST || attempt == 8) {
            fd_ = -1;
            if (targetFd_ >= 0) layer_->close(targetFd_);
            targetFd_ = -1;
            throw FileWriteError(cannotWrite(path, reasonOf(code)), code);
        }
    }
    open_ = true;
    if (mode) ::fchmod(fd_, *mode);   // the umask applied at create
    buffer_.reserve(kBufferSize);
}

SafeFile::SafeFile(const QString& path, const QString& temporary, FileLayer& layer, int fd)
    : path_(path), temporary_(temporary), layer_(&layer), fd_(fd), open_(true)
{
}

SafeFile SafeFile::adopt(const QString& temporary, const QString& path)
{
    FileLayer& layer = *current;
    int fd = -1;
    if (const int code = layer.openToSync(local(temporary), fd); code != 0) {
        layer.remove(local(temporary));
        throw FileWriteError(cannotWrite(path, reasonOf(code)), code);
    }
    return SafeFile(path, temporary, layer, fd);
}

SafeFile::SafeFile(SafeFile&& other) noexcept
    : path_(std::move(other.path_)), temporary_(std::move(other.temporary_)), layer_(other.layer_), fd_(other.fd_),
      targetFd_(other.targetFd_), special_(other.special_), open_(other.open_), finished_(other.finished_),
      buffer_(std::move(other.buffer_))
{
    other.open_ = false;
    other.fd_ = -1;
    other.targetFd_ = -1;
}

SafeFile::~SafeFile() { discard(); }

void SafeFile::discard() noexcept
{
    if (!open_) return;
    open_ = false;
    if (fd_ >= 0) layer_->close(fd_);
    fd_ = -1;
    if (targetFd_ >= 0) layer_->close(targetFd_);
    targetFd_ = -1;
    layer_->remove(local(temporary_));
    buffer_.clear();
}

void SafeFile::failWith(int code)
{
    discard();
    throw FileWriteError(cannotWrite(path_, reasonOf(code)), code);
}

void SafeFile::failIncomplete(const std::string& otherwise)
{
    if (open_ && fd_ >= 0 && ::lseek(fd_, 0, SEEK_END) >= 0) {
        // Larger than the free end of the file's last block, so that the
        // disk must find room for it.
        const std::string probe(kBufferSize, '\0');
        std::size_t written = 0;
        if (const int code = layer_->write(fd_, probe.data(), probe.size(), written); code != 0) failWith(code);
    }
    discard();
    throw FileWriteError(cannotWrite(path_, otherwise), 0);
}

void SafeFile::write(std::string_view bytes)
{
    if (!open_ || finished_) throw FileWriteError(cannotWrite(path_, "the file is closed"), EBADF);
    if (buffer_.size() + bytes.size() > kBufferSize) flush();
    if (bytes.size() >= kBufferSize) {
        buffer_.assign(bytes);
        flush();
        return;
    }
    buffer_.append(bytes);
}

void SafeFile::flush()
{
    std::size_t done = 0;
    while (done < buffer_.size()) {
        std::size_t written = 0;
        const int code = layer_->write(fd_, buffer_.data() + done, buffer_.size() - done, written);
        if (code != 0) failWith(code);
        if (written == 0) failWith(EIO);
        done += written;
    }
    buffer_.clear();
}

void SafeFile::finishWriting(Publish publish)
{
    if (!open_) throw FileWriteError(cannotWrite(path_, "the file is closed"), EBADF);
    if (finished_) return;
    flush();
    if (const int code = layer_->sync(fd_); code != 0) failWith(code);
    const int closed = layer_->close(fd_);
    fd_ = -1;
    if (closed != 0) failWith(closed);
    if (targetFd_ >= 0) {
        // A device or a FIFO exists already: it is written into, never
        // replaced, and only when its writer may write over what is there.
        if (publish == Publish::KeepExisting) failWith(EEXIST);
        copyIntoTarget();
    }
    finished_ = true;
}

void SafeFile::commit(Publish publish)
{
    finishWriting(publish);
    if (special_) {
        open_ = false;
        layer_->remove(local(temporary_));
        return;
    }
    if (publish == Publish::Replace) {
        if (const int code = layer_->rename(local(temporary_), local(path_)); code != 0) failWith(code);
    } else {
        // A link never replaces a file that appeared meanwhile.
        if (const int code = layer_->link(local(temporary_), local(path_)); code != 0) failWith(code);
        layer_->remove(local(temporary_));
    }
    open_ = false;
    syncFolderOf(path_);
}

void SafeFile::copyIntoTarget()
{
    const int in = ::open(local(temporary_).c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) failWith(errno);
    std::string chunk(kBufferSize, '\0');
    for (;;) {
        ssize_t n;
        do n = ::read(in, chunk.data(), chunk.size());
        while (n < 0 && errno == EINTR);
        if (n < 0) {
            const int code = errno;
            ::close(in);
            failWith(code);
        }
        if (n == 0) break;
        std::size_t done = 0;
        while (done < std::size_t(n)) {
            std::size_t written = 0;
            int code = layer_->write(targetFd_, chunk.data() + done, std::size_t(n) - done, written);
            if (code == 0 && written == 0) code = EIO;
            if (code != 0) {
                ::close(in);
                failWith(code);
            }
            done += written;
        }
    }
    ::close(in);
    // A terminal or a pipe has nothing to sync; a device that has says so.
    if (const int code = layer_->sync(targetFd_); code != 0 && code != EINVAL && code != EROFS && code != ENOTSUP)
        failWith(code);
    const int closed = layer_->close(targetFd_);
    targetFd_ = -1;
    if (closed != 0) failWith(closed);
}

void writeWholeFile(const QString& path, std::string_view bytes, Publish publish)
{
    SafeFile file(path);
    file.write(bytes);
    file.commit(publish);
}

// ---------------------------------------------------------------- the device

SafeFileDevice::SafeFileDevice(const QString& path) : file_(std::make_unique<SafeFile>(path))
{
    QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

SafeFileDevice::~SafeFileDevice() = default;

qint64 SafeFileDevice::writeData(const char* data, qint64 size)
{
    if (failure_) return -1;
    try {
        file_->write(std::string_view(data, std::size_t(size)));
        return size;
    } catch (const FileWriteError& e) {
        failure_ = std::make_unique<FileWriteError>(e);
        setErrorString(QString::fromStdString(e.what()));
        return -1;
    }
}

void SafeFileDevice::commit()
{
    close();
    if (failure_) throw *failure_;
    file_->commit();
}

} // namespace pemvora::file
