// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The operator's words for a fault of the database itself: damaged, not
// writable, a full disk, a disk fault, a server that refuses changes or cannot
// be reached. The windows show these in Chinese, saying what happened and what
// to do, with the engine's own words on a last line for support; the command
// line keeps the English of DatabaseError::what().

#include <exception>
#include <string>

namespace pemvora::data {

namespace faulttext {
inline constexpr const char* kDamaged =
    "数据库文件“{0}”已损坏,无法读取或保存!\n"
    "请退出本程序,用最近的备份恢复数据库:备份在数据库所在文件夹的 backup 文件夹中"
    "(每次退出时自动备份,也可用“使用单位”窗口的“备份数据库”按钮备份),"
    "恢复命令为 pemvora-cli restore 备份文件。";
inline constexpr const char* kNotADatabase =
    "数据库文件“{0}”无法打开:它不是支票数据库,或已经损坏!\n"
    "若它是本程序的数据库,请用 backup 文件夹中最近的备份恢复(pemvora-cli restore 备份文件)。";
inline constexpr const char* kReadOnly =
    "数据库文件“{0}”或它所在的文件夹不能写入,修改没有保存!\n"
    "请检查该文件和文件夹的权限(本程序须能写入两者),或把数据库放到可以写入的文件夹。";
inline constexpr const char* kDiskFull =
    "数据库“{0}”所在的磁盘已满,修改没有保存!\n请清理磁盘空间后再试(网络数据库请与数据库管理员联系)。";
inline constexpr const char* kDiskFault =
    "读写数据库文件“{0}”时磁盘出错,修改没有保存!\n"
    "请检查磁盘(或网络文件夹)是否可用后再试;若仍然出错,请用 backup 文件夹中最近的备份恢复数据库。";
inline constexpr const char* kWriteRefused =
    "数据库服务器拒绝修改数据库“{0}”,修改没有保存!\n"
    "该数据库或登录用户可能是只读的,请与数据库管理员联系。";
inline constexpr const char* kConnectionLost =
    "与数据库服务器“{0}”的连接中断或无法建立!\n"
    "请检查网络和数据库服务器后再试;中断时正在进行的修改没有保存,请按 F5 查看已保存的内容。";
inline constexpr const char* kLocked =
    "数据库文件“{0}”正被另一个程序使用,暂时无法读取或写入,这次操作没有完成!\n"
    "请稍候再试;若一直如此,请关闭其他正在使用该数据库的程序(另一个 Pemvora,或正在备份、恢复、检查它的 "
    "pemvora-cli)后再试。";
inline constexpr const char* kServerBusy =
    "数据库“{0}”正忙于另一座席的修改,这次操作没有完成!\n请稍候再试。";
// A server that cannot be reached when the database is opened (the start, the
// first setup): nothing was being changed yet.
inline constexpr const char* kCannotConnect =
    "无法连接数据库服务器“{0}”,数据库没有打开!\n"
    "请检查网络是否连通、数据库服务器是否已经启动、地址是否正确,然后再试。";
// The engine's own words, after the message.
inline constexpr const char* kEngineText = "\n\n详细信息:{0}";
} // namespace faulttext

// The text for the operator's error box: for a DatabaseError a driver reported
// with one of the kinds above, the Chinese message naming the database with
// the engine's words after it; for any other exception its own text.
std::string operatorText(const std::exception& error);

// Whether operatorText has the operator's words for `error` (a fault a driver
// reported) rather than the error's own text.
bool hasOperatorText(const std::exception& error);

// The same for a failure to open the database (at the start, in the first
// setup): a server that cannot be reached is said as such, with nothing of a
// change that was lost.
std::string openingText(const std::exception& error);

} // namespace pemvora::data
