/*
 * Runs the program's four forms modally behind the MainFormDialogs interface, so that the caller
 * sees only a yes or no and a result. The Ask methods read their form back only after kModalOK; on
 * any other answer the caller's output argument keeps its value.
 */
#include "ui/MainFormDialogs.h"

#include "ui/ModalResult.h"
#include "ui/VelFormAbout.h"
#include "ui/VelFormProjectName.h"
#include "ui/VelFormSession.h"
#include "ui/VelSettings.h"

namespace vel {

namespace {

class FormDialogs final : public MainFormDialogs {
public:
    FormDialogs(TFormProjectName& projectName, TFormSession& session, TFormAbout& about,
                TFormSettings& settings)
        : projectName_(projectName), session_(session), about_(about), settings_(settings) {}

    bool AskProjectName(const std::string& text, std::string& name) override {
        // The same form object serves every call, so the name is set anew before each showing.
        projectName_.SetName(text);
        if (projectName_.ShowModal() != kModalOK) return false;
        name = projectName_.ProjectName();
        return true;
    }
    bool AskNewSession(TSession& session) override {
        if (session_.ShowForNew() != kModalOK) return false;
        session = session_.Session();
        return true;
    }
    bool AskEditedSession(const TSession& shown, TSession& session) override {
        if (session_.ShowForEdit(shown) != kModalOK) return false;
        session = session_.Session();
        return true;
    }
    // The modal result is dropped here and in ShowSettings: neither has anything to hand back.
    void ShowAbout() override { about_.ShowModal(); }
    void ShowSettings() override { settings_.ShowModal(); }

private:
    TFormProjectName& projectName_;
    TFormSession& session_;
    TFormAbout& about_;
    TFormSettings& settings_;
};

}  // namespace

// The caller owns the returned set but not the forms, which it holds by reference.
std::unique_ptr<MainFormDialogs> ProgramDialogs(TFormProjectName& projectName,
                                                TFormSession& session, TFormAbout& about,
                                                TFormSettings& settings) {
    return std::make_unique<FormDialogs>(projectName, session, about, settings);
}

}  // namespace vel
