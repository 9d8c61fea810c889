// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The backups the cheque program takes of its database: one each time it
// ends (after the operator confirmed the quit) and one whenever the operator
// asks for it in the user-unit window. Failures are told, never thrown: the
// database itself is never touched by a backup.

#include "platform/ui/uiservices.h"

#include <exception>
#include <string>

namespace pemvora::app {

namespace backuptext {
inline constexpr const char* kCaption = "提示";
inline constexpr const char* kButton = "备份数据库(&B)";
inline constexpr const char* kDone = "数据库已备份到：\n{}\n\n备份文件夹只保留最新的 {} 份备份。";
inline constexpr const char* kDoneKeepingAll = "数据库已备份到：\n{}\n\n备份文件夹保留所有备份。";
inline constexpr const char* kFailed = "数据库备份失败：\n{}\n\n数据库本身没有改变。";
inline constexpr const char* kFailedOnExit = "退出前备份数据库失败：\n{}\n\n数据库本身没有改变。";
// Why, when it was the backup folder: {0} the folder.
inline constexpr const char* kFolderIsAFile =
    "无法建立备份文件夹“{0}”:那里已有一个同名的文件,备份没有完成!\n请把该文件改名或移走后再备份。";
inline constexpr const char* kFolderNotMade =
    "无法建立备份文件夹“{0}”,备份没有完成!\n请检查数据库所在的文件夹是否可以写入。";
inline constexpr const char* kFolderNotWritten =
    "无法把备份写入备份文件夹“{0}”,备份没有完成!\n请检查该文件夹是否可以写入。";
inline constexpr const char* kFolderDiskFull =
    "备份文件夹“{0}”所在的磁盘已满,备份没有完成!\n请清理该磁盘的空间后再备份。";
// Why, when another program holds the database: {0} the database.
inline constexpr const char* kDatabaseLocked =
    "数据库文件“{0}”正被另一个程序使用,无法备份,备份没有完成!\n"
    "请稍候再备份;若一直如此,请关闭其他正在使用该数据库的程序(另一个 Pemvora,或正在恢复、检查它的 "
    "pemvora-cli)后再备份。";
// The system's words, after the message.
inline constexpr const char* kDetails = "\n\n详细信息:{0}";
} // namespace backuptext

class DatabaseBackup {
public:
    // `keep`: how many backups stay in the folder "backup" beside the database.
    DatabaseBackup(std::string databasePath, ui::UiServices& ui, int keep);

    // "备份数据库": backs up and says where the backup went, or why it failed.
    bool onRequest();
    // On the way out: backs up silently; only a failure is shown.
    bool onExit();

private:
    bool run(bool tellSuccess, const char* failure);
    // The operator's words for why the backup failed.
    static std::string reason(const std::exception& error);

    std::string databasePath_;
    ui::UiServices& ui_;
    int keep_;
};

} // namespace pemvora::app
