// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The offer at start-up: the database file (banck.mdb of the data folder, or
// the one --db names) is a Jet file, the old cheque program's database. The
// program says what it is and asks whether to bring its data into a new
// Pemvora file. 是: the data is imported into a new banck.mdb that takes the
// old file's place, the old file is kept beside it under another name
// (banck-旧版-20261213.mdb), byte for byte, and the report is shown and kept
// as a text file beside them. 否: nothing is touched and the program ends.

#include "app/oldfile/isolatedread.h"
#include "platform/value/datetime.h"

#include <filesystem>
#include <functional>

namespace pemvora::ui {
class UiServices;
}

namespace pemvora::app {

namespace offertext {
// {0}: the file, {1}: its format, {2}: the name the old file will get.
inline constexpr const char* kQuestion =
    "数据库文件“{0}”是旧版支票程序的数据库({1}),本程序不能直接使用。\n\n"
    "是否把其中的数据导入一个新的数据库文件?\n"
    "“是”:导入;旧文件原样保留,改名为“{2}”。\n"
    "“否”:不导入,旧文件不作任何改动,程序退出。";
// {0}: why, {1}: the old file.
inline constexpr const char* kFailed = "旧版数据没有导入:{0}\n旧文件“{1}”没有改动!";
// A fault of writing the new file, said in the operator's words, the
// system's or the engine's words on a last line. {0}: the folder, {1}: the old file.
inline constexpr const char* kDiskFull =
    "文件夹“{0}”所在的磁盘已满,新的数据库文件写不下,旧版数据没有导入!\n旧文件“{1}”没有改动。"
    "请清理该磁盘的空间后再启动本程序。";
inline constexpr const char* kNotWritable =
    "文件夹“{0}”不能写入,无法在那里建立新的数据库文件,旧版数据没有导入!\n旧文件“{1}”没有改动。"
    "请检查该文件夹的权限(本程序须能写入它)后再启动本程序。";
inline constexpr const char* kNotImported =
    "导入旧版数据时出错,旧版数据没有导入!\n旧文件“{1}”没有改动。"
    "请再启动本程序重试;若仍然出错,请把下面的详细信息告诉技术支持。";
inline constexpr const char* kDetails = "\n\n详细信息:{0}";
// {0}: the report (its first lines), {1}: kKept or kNotKept.
inline constexpr const char* kDone = "旧版数据已导入!\n\n{0}\n{1}";
inline constexpr const char* kKept = "完整的报告已保存为“{0}”。";
// {0}: the folder, {1}: the system's words.
inline constexpr const char* kNotKept =
    "报告文件没能保存到文件夹“{0}”,请记下上面的报告。\n详细信息:{1}";
// {0}: how many more flagged lines the file has.
inline constexpr const char* kMoreInFile = "……另有 {0} 行,见报告文件。\n";
} // namespace offertext

enum class OfferOutcome { Imported, Declined, Failed };

// Asks and, on 是, imports. `database` is the Jet file (absolute).
OfferOutcome offerOldFileImport(const std::filesystem::path& database, ui::UiServices& ui,
                                const oldfile::ReadingProcess& reader = {},
                                const std::function<DateTime()>& now = localDateTimeNow);

} // namespace pemvora::app
