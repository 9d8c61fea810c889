// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The report component the cheque window prints through: it loads a template
// file, takes the report variables, prepares the report into the modal preview
// (printing happens from there) and opens the designer on the template.
// Texts are UTF-8; the component speaks engine text behind this interface.

#include "app/cheque/chequejournal.h"

#include <functional>
#include <string>

namespace pemvora::app {

namespace templatetext {
// Why a template could not be read, where the loader says nothing.
inline constexpr const char* kNoPage = "文件中没有页面";
// {0}: the template bank, {1}: 支票 or 进账单, {2}: the file name, {3}: what
// did not happen (未打印, 不能修改), {4}: why, in the loader's words.
inline constexpr const char* kUnreadable =
    "{0}的{1}模板文件“{2}”已损坏,无法读取,{3}!\n请用备份中的同名文件替换它,或删除它后按“打印修改”按标准版式重新创建。"
    "\n\n详细信息:{4}";
inline constexpr const char* kCheque = "支票";
inline constexpr const char* kSlip = "进账单";
inline constexpr const char* kNotPrinted = "未打印";
inline constexpr const char* kNotOpened = "不能修改";
} // namespace templatetext

class ReportRunner {
public:
    enum class Load {
        Loaded,    // the template was read and the report remembers the file name
        Missing,   // there is no such file; nothing changed
        Failed,    // the file could not be read whole: loadFault() says why
    };

    virtual ~ReportRunner() = default;

    // Sets the report variable `name` to the text `value` (the entry of that
    // name takes the value, or is created).
    virtual void SetVariable(const std::string& name, const std::string& value) = 0;
    virtual Load LoadFromFile(const std::string& fileName) = 0;
    // Why the last load failed, in the loader's words, for the operator's
    // message; empty when the operator refused the template's password.
    virtual std::string loadFault() const { return {}; }
    // Prepares the loaded template and shows the pages in the modal preview.
    virtual void ShowReport() = 0;
    // Whether a designer is there to open; DesignReport opens it modally on
    // the loaded template, which saves back to the file it was loaded from.
    virtual bool CanDesign() const = 0;
    virtual void DesignReport() = 0;

    // Heard after every print of the prepared pages that went out whole (from
    // the preview, or at once where the program prints without one), with
    // what it put on paper; the number is left to the handler. An empty
    // handler: nobody listens. A component that cannot print never calls it.
    using PrintedHandler = std::function<void(PrintOut printed)>;
    virtual void setPrintedHandler(PrintedHandler handler) { (void)handler; }
    // Asked before the prepared pages go out (a print, or a file saved from
    // the preview): false keeps them in, the check having told the operator
    // why. Pages shown in a preview may no longer be the cheque stored when
    // the operator prints them. An empty check lets every output go.
    using OutputCheck = std::function<bool()>;
    virtual void setOutputCheck(OutputCheck check) { (void)check; }
};

} // namespace pemvora::app
