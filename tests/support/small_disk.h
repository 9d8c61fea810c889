// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A real full disk for a test that runs as root: a small tmpfs mounted on a
// temporary folder.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <sys/mount.h>
#include <unistd.h>

namespace pemvora::testsupport {

// A 256 KiB tmpfs in a temporary folder, filled up once the files a test needs
// are in it; unmounted at the end. Mounted read-only, it is a folder that
// nothing can be written into, whoever the user (root ignores a folder's
// rights, not a read-only disk).
class SmallDisk {
public:
    enum class Mount { ReadWrite, ReadOnly };
    explicit SmallDisk(Mount how = Mount::ReadWrite)
    {
        if (::geteuid() != 0) return;
        mounted_ = dir_.isValid() && ::mount("tmpfs", QFile::encodeName(dir_.path()).constData(), "tmpfs",
                                             how == Mount::ReadOnly ? MS_RDONLY : 0, "size=256k,mode=0755") == 0;
    }
    ~SmallDisk()
    {
        if (mounted_) ::umount2(QFile::encodeName(dir_.path()).constData(), MNT_DETACH);
    }
    bool mounted() const { return mounted_; }
    QString path(const QString& name) const { return dir_.filePath(name); }
    // Takes every free byte.
    void fill() const
    {
        QFile filler(dir_.filePath(".filler"));
        filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
        const QByteArray block(4096, 'x');
        while (filler.write(block) == block.size()) {
        }
        const QByteArray byte(1, 'x');
        while (filler.write(byte) == 1) {
        }
    }

private:
    QTemporaryDir dir_;
    bool mounted_ = false;
};

} // namespace pemvora::testsupport
