// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A character device of the machine (the null, full, zero or random device) as a node
// of its own in a test's folder. A writer that wrongly replaced its target
// then replaces only this node: run as root, it would otherwise replace
// /dev/null itself. Where no node can be made (not root, a folder on a
// filesystem without devices), the real device is used, which such a user
// cannot replace.

#include <QFile>
#include <QString>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace pemvora::test {

inline QString deviceNode(const QString& folder, const char* name, unsigned major, unsigned minor)
{
    const QString node = folder + "/" + QString::fromLatin1(name);
    const QByteArray local = QFile::encodeName(node);
    if (::mknod(local.constData(), S_IFCHR | 0666, makedev(major, minor)) == 0) {
        const int fd = ::open(local.constData(), O_WRONLY | O_CLOEXEC);
        if (fd >= 0) {
            ::close(fd);
            return node;
        }
        ::unlink(local.constData());
    }
    return "/dev/" + QString::fromLatin1(name);
}

inline QString nullDevice(const QString& folder) { return deviceNode(folder, "null", 1, 3); }
inline QString fullDevice(const QString& folder) { return deviceNode(folder, "full", 1, 7); }
// Devices that never end when read.
inline QString zeroDevice(const QString& folder) { return deviceNode(folder, "zero", 1, 5); }
inline QString randomDevice(const QString& folder) { return deviceNode(folder, "urandom", 1, 9); }

} // namespace pemvora::test
