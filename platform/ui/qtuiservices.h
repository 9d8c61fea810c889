#pragma once
// UiServices over QMessageBox, QInputDialog and QFileDialog, owned by the
// application's active window.

#include "platform/ui/uiservices.h"

class QWidget;

namespace pemvora::ui {

// The language of the buttons and dialogs the services show for the program
// (boxes over a window of the report engine always speak the locale's).
enum class ProgramLanguage {
    Locale,    // Qt's texts as the locale gives them ("Yes", "否"...)
    Chinese,   // 是, 否, 取消, 确定 whatever the locale: the cheque program
};

class QtUiServices : public UiServices {
public:
    explicit QtUiServices(ProgramLanguage language = ProgramLanguage::Locale) : language_(language) {}
    void setLanguage(ProgramLanguage language) { language_ = language; }

    Answer message(const std::string& text, const std::string& caption, Icon icon, Buttons buttons) override;
    void error(const std::string& text) override;
    std::optional<std::string> password(const std::string& caption, const std::string& prompt) override;
    std::optional<std::string> input(const std::string& caption, const std::string& prompt,
                                     const std::string& initial) override;
    std::optional<std::string> saveFileName(const std::string& caption, const std::string& proposed,
                                            const std::vector<std::string>& filters) override;
    std::optional<std::string> openFileName(const std::string& caption, const std::string& folder,
                                            const std::vector<std::string>& filters) override;

private:
    // Whether a box over `parent` speaks Chinese.
    bool chinese(const QWidget* parent) const;

    ProgramLanguage language_;
};

// Makes the Qt message boxes the program's services, speaking `language` (the
// windowed program calls it at start-up, after creating its QApplication).
void useQtServices(ProgramLanguage language = ProgramLanguage::Locale);

} // namespace pemvora::ui
