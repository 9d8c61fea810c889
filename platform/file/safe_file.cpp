#include "platform/file/safe_file.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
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

} // namespace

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
    const std::optional<unsigned> mode = modeOf(path_);
    for (int attempt = 0;; ++attempt) {
        temporary_ = temporaryBeside(path_);
        const int code = layer_->create(local(temporary_), 0666, fd_);
        if (code == 0) break;
        if (code != EEXIST || attempt == 8) {
            fd_ = -1;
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
      open_(other.open_), buffer_(std::move(other.buffer_))
{
    other.open_ = false;
    other.fd_ = -1;
}

SafeFile::~SafeFile() { discard(); }

void SafeFile::discard() noexcept
{
    if (!open_) return;
    open_ = false;
    if (fd_ >= 0) layer_->close(fd_);
    fd_ = -1;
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
    if (!open_) throw FileWriteError(cannotWrite(path_, "the file is closed"), EBADF);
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

void SafeFile::commit(Publish publish)
{
    if (!open_) throw FileWriteError(cannotWrite(path_, "the file is closed"), EBADF);
    flush();
    if (const int code = layer_->sync(fd_); code != 0) failWith(code);
    const int closed = layer_->close(fd_);
    fd_ = -1;
    if (closed != 0) failWith(closed);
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
