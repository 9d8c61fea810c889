// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Every modal message and question of the program goes through this interface,
// so that tests can answer them. Texts are UTF-8. This library needs no Qt: the
// message boxes over Qt Widgets are in platform/ui/qtuiservices.h, which only
// the programs link and install.

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace pemvora::ui {

enum class Icon { None, Information, Warning, Error, Question };
// YesNo and YesNoCancel make 是 the button Enter presses; YesNoDefaultNo
// makes it 否, for a question whose 是 throws something away.
enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel, YesNoDefaultNo };
enum class Answer { Ok, Cancel, Yes, No };

class UiServices {
public:
    virtual ~UiServices() = default;
    // A message box with one button or several; returns the button pressed.
    virtual Answer message(const std::string& text, const std::string& caption, Icon icon,
                           Buttons buttons = Buttons::Ok) = 0;
    // The program's standard error box, for database and conversion errors.
    virtual void error(const std::string& text) = 0;

    // Asks for a password (the entry hides what is typed); nullopt when the user
    // cancels. Services that cannot ask answer as a cancel.
    virtual std::optional<std::string> password(const std::string& caption, const std::string& prompt)
    {
        (void)caption;
        (void)prompt;
        return std::nullopt;
    }

    // Asks for a line of text in an edit box that starts with `initial`;
    // nullopt when the user cancels. Services that cannot ask answer as a cancel.
    virtual std::optional<std::string> input(const std::string& caption, const std::string& prompt,
                                             const std::string& initial)
    {
        (void)caption;
        (void)prompt;
        (void)initial;
        return std::nullopt;
    }

    // Asks for the file to write, in a file dialog that starts at `proposed`
    // (a path: the folder shown and the name filled in) and offers `filters`
    // ("PDF 文件 (*.pdf)", the first chosen at first), asking before a file
    // that exists is replaced. The full path chosen, or nullopt when the user
    // cancels. Services that cannot ask answer as a cancel.
    virtual std::optional<std::string> saveFileName(const std::string& caption, const std::string& proposed,
                                                    const std::vector<std::string>& filters)
    {
        (void)caption;
        (void)proposed;
        (void)filters;
        return std::nullopt;
    }

    // Asks for a file to read, in a file dialog that starts in `folder` and
    // offers `filters` ("对账单 (*.csv *.xlsx *.xls)", the first chosen at
    // first). The full path chosen, or nullopt when the user cancels.
    // Services that cannot ask answer as a cancel.
    virtual std::optional<std::string> openFileName(const std::string& caption, const std::string& folder,
                                                    const std::vector<std::string>& filters)
    {
        (void)caption;
        (void)folder;
        (void)filters;
        return std::nullopt;
    }

    Answer question(const std::string& text, const std::string& caption, Buttons buttons = Buttons::YesNo)
    {
        return message(text, caption, Icon::Question, buttons);
    }
};

// Without a screen: messages and errors go to standard error, questions get
// the answer that does nothing (No, or Cancel where there is one), and a
// password is never given.
class HeadlessUiServices : public UiServices {
public:
    Answer message(const std::string& text, const std::string& caption, Icon icon, Buttons buttons) override;
    void error(const std::string& text) override;
};

// The Qt property (true) of a window of the report engine, which speaks the
// locale's language: the buttons of a message box over it, or over a window
// it owns, do too. Every other box speaks the program's language (the cheque
// program's is Chinese whatever the locale).
inline constexpr const char* kFollowsLocaleProperty = "pemvoraFollowsLocale";

// The services in force: those a test installed, else the program's (the Qt
// message boxes in the windowed program), else the headless services.
UiServices& services();
// Installs `replacement` (not owned) until it is uninstalled with nullptr;
// returns the services installed before, for a caller that puts them back.
UiServices* installServices(UiServices* replacement);
// The program's own services (not owned), set once at start-up; nullptr: headless.
void setProgramServices(UiServices* program);

} // namespace pemvora::ui
