#pragma once
// Time away while a session counts: watches each tick of the main window's
// clock, asks in the away box when the user comes back, carries out the answer
// and keeps its options in options.ini.

#include <QObject>
#include <QPointer>
#include <memory>
#include <string>

#include "core/AwayWatch.h"
#include "platform/FormatSettings.h"
#include "storage/Options.h"

namespace vel {

class AwayBox;
class ResumeWatch;
class TMainForm;

class AwayPresence final : public QObject {
    Q_OBJECT
public:
    // Reads the options (defaults when the file is missing or damaged). idle may be
    // null: only sleep is seen then.
    AwayPresence(TMainForm& window, const Clock& clock, FileSystem& files,
                 const std::string& appDir, FormatSettings formats,
                 std::unique_ptr<IdleSource> idle);
    ~AwayPresence() override;

    TOptions& Options() { return options_; }
    // Writes options.ini and applies it; throws when the file cannot be written.
    void SaveOptions();

    const AwayWatch& Watch() const { return watch_; }
    AwayBox& Box();
    // Looks at the clock now, as each of its ticks does.
    void Tick();

private:
    void ShowFirstWaiting();
    void Answer(AwayChoice choice);

    TMainForm& window_;
    const Clock& clock_;
    OptionsStore store_;
    TOptions options_;
    FormatSettings formats_;
    std::unique_ptr<IdleSource> idle_;
    std::unique_ptr<ResumeWatch> resume_;  // a wake told at once
    AwayWatch watch_;
    QPointer<AwayBox> box_;
};

}  // namespace vel
