// The main window's costs, measured on the real widgets (offscreen): one tick at a
// short and a long list, the GUI thread's stall for an autosaving tick at 1,000,000
// and 10,000,000 sessions, opening an empty and a long project by a click in the
// project list, and what a million sessions add to the window's resident memory.
// The closing lines set the medians beside each other.

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <QAccessible>
#include <QApplication>
#include <QListWidget>
#include <QLoggingCategory>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/ProjectFile.h"
#include "core/SessionList.h"
#include "platform/Autostart.h"
#include "platform/FileSystem.h"
#include "platform/FormatSettings.h"
#include "storage/Settings.h"
#include "tests/support/FakeClock.h"
#include "tests/support/TempDir.h"
#include "ui/SessionGridAccessible.h"
#include "ui/SessionGridView.h"
#include "ui/VelMainForm.h"

namespace vel {
namespace {

constexpr TDateTime kNow = 46000.5;
constexpr double kMiB = 1024.0 * 1024.0;
// Ticks before the clock is set back to the session's begin: well under the minute
// after which a tick saves.
constexpr int kSecondsPerRound = 50;

// count sessions, all before kNow, written a block at a time so that no large
// buffer is left in the allocator before memory is measured.
void WriteProject(const test::TempDir& dir, const std::string& name, int count) {
    std::ofstream out(dir.Path() + name + ".velp", std::ios::binary | std::ios::trunc);
    constexpr int kBlock = 4096;
    std::vector<TSession> block;
    block.reserve(kBlock);
    for (int i = 0; i < count; ++i) {
        // One a quarter-hour apart, ending a day before now.
        block.push_back({kNow - 1 - (count - i) / 96.0, 0.001 * (i % 97)});
        if (static_cast<int>(block.size()) == kBlock || i == count - 1) {
            const std::string bytes = EncodeSessions(block);
            out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            block.clear();
        }
    }
    if (!out.flush()) throw std::runtime_error("cannot write project " + name);
}

// No prompt on exit, the grid shown, lastProject opened at start.
void WriteSettings(const test::TempDir& dir, const std::string& lastProject) {
    TSettings settings;
    settings.PromptOnExit = 0;
    settings.AllSessions = 1;
    settings.WindowLeft = 100;
    settings.WindowTop = 80;
    settings.SetLastProject(lastProject);
    std::ofstream out(dir.Path() + "settings", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(&settings), sizeof settings);
    if (!out.flush()) throw std::runtime_error("cannot write settings");
}

class NoAutostart final : public AutostartStore {
public:
    void SetEntry(const std::string&, const std::string&, const std::string&) override {}
    void RemoveEntry(const std::string&) override {}
};

// The window as the program shows it, over dir and a fake clock at kNow.
class ShownWindow {
public:
    explicit ShownWindow(const test::TempDir& dir)
        : form_(MainFormServices{DefaultFileSystem(), clock_, autostart_, dir.Path(),
                                 dir.Path() + "veltrum", DefaultFormatSettings(),
                                 [] { return true; }}) {
        form_.show();
        if (!QTest::qWaitForWindowExposed(&form_)) throw std::runtime_error("window not exposed");
        QCoreApplication::processEvents();
    }

    TMainForm& Form() { return form_; }
    test::FakeClock& Clock() { return clock_; }

    // Why the window is not as every measurement needs it; empty when it is.
    std::string Unready(const std::string& project) const {
        if (form_.ClientWidth() != TMainForm::kFullWidth) return "the grid is not shown";
        if (form_.List().CurrentProject() != project) return project + " did not open";
        return "";
    }

    void Click(const char* button) {
        auto* widget = form_.findChild<QPushButton*>(QString::fromLatin1(button));
        if (!widget) throw std::runtime_error(std::string("no button ") + button);
        QTest::mouseClick(widget, Qt::LeftButton);
    }

    // A mouse click on the project's item, as the user makes it.
    void ClickProject(const std::string& name) {
        auto* list = form_.findChild<QListWidget*>(QStringLiteral("ProjectList"));
        if (!list) throw std::runtime_error("no project list");
        const QList<QListWidgetItem*> items =
            list->findItems(QString::fromStdString(name), Qt::MatchExactly);
        if (items.size() != 1) throw std::runtime_error(name + " is not listed once");
        const QRect rect = list->visualItemRect(items.first());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    }

private:
    test::FakeClock clock_{kNow};
    NoAutostart autostart_;
    TMainForm form_;
};

// One tick of a running session in a project of range(0) sessions, with its repaint.
void BM_Tick(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    test::TempDir dir;
    WriteProject(dir, "Work", count);
    WriteSettings(dir, "Work");
    ShownWindow window(dir);
    TMainForm& form = window.Form();
    if (const std::string why = window.Unready("Work"); !why.empty()) {
        state.SkipWithError(why.c_str());
        return;
    }
    window.Click("ButtonBeginEnd");
    // Each tick comes from the loop, never from the real one-second timer.
    if (auto* timer = form.findChild<QTimer*>(QStringLiteral("Timer"))) timer->stop();
    QCoreApplication::processEvents();
    const int index = form.Counter().CurrentIndex();
    if (!form.Counter().Counting() || index != count) {
        state.SkipWithError("the session did not start at the end of the list");
        return;
    }

    const TDateTime begin = window.Clock().Now();
    const SteadyTime steadyBegin = window.Clock().Steady();
    const TDateTime lastSave = form.List().LastSave();
    int second = 0;
    for (auto _ : state) {
        second = second % kSecondsPerRound + 1;
        // The same stretch of time over again, so no tick reaches the autosave.
        window.Clock().Set(begin + second * kOneSecond);
        window.Clock().SetSteady(steadyBegin + std::chrono::seconds(second));
        form.TimerTimer();
        QCoreApplication::processEvents();
    }

    const double length = form.List().Sessions()[static_cast<std::size_t>(index)].SessionLength;
    if (form.List().LastSave() != lastSave) {
        state.SkipWithError("a tick saved");
    } else if (std::abs(length - second * kOneSecond) > kOneSecond / 1000) {
        state.SkipWithError("the tick did not count the session");
    }
}

// A tick whose autosave is due, through the window's own tick handler, in a project of
// range(0) sessions: how long the GUI thread stands still for it (its write in place
// goes on behind, waited for untimed before the next). longest_ms: the longest stall.
void BM_AutosavingTick(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    test::TempDir dir;
    WriteProject(dir, "Work", count);
    WriteSettings(dir, "Work");
    ShownWindow window(dir);
    TMainForm& form = window.Form();
    if (const std::string why = window.Unready("Work"); !why.empty()) {
        state.SkipWithError(why.c_str());
        return;
    }
    window.Click("ButtonBeginEnd");
    if (auto* timer = form.findChild<QTimer*>(QStringLiteral("Timer"))) timer->stop();
    QCoreApplication::processEvents();
    if (!form.Counter().Counting()) {
        state.SkipWithError("the session did not start");
        return;
    }
    SessionList& list = form.Control().List();
    const TDateTime lastSave = list.LastSave();
    std::chrono::steady_clock::duration longest{0};
    for (auto _ : state) {
        window.Clock().AdvanceSeconds(61);
        const auto start = std::chrono::steady_clock::now();
        form.TimerTimer();
        QCoreApplication::processEvents();
        longest = std::max(longest, std::chrono::steady_clock::now() - start);
        state.PauseTiming();
        list.FinishBackgroundSave();
        state.ResumeTiming();
    }
    if (list.LastSave() == lastSave) state.SkipWithError("no tick saved");
    state.counters["longest_ms"] = std::chrono::duration<double, std::milli>(longest).count();
}

// The project total summed whole, as opening a project does (a tick only takes
// its session's old length out and puts the new one in).
void BM_ProjectTotal(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    test::TempDir dir;
    WriteProject(dir, "Work", count);
    test::FakeClock clock(kNow);
    SessionList list(DefaultFileSystem(), clock, dir.Path());
    list.LoadProject("Work");
    const SessionVector& sessions = list.Sessions();
    for (auto _ : state) benchmark::DoNotOptimize(SumOfLengths(sessions).Value());
}

// The user's click on a project of range(0) sessions; before each, outside the
// timing, a click on another (empty) project.
void BM_OpenProject(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    test::TempDir dir;
    WriteProject(dir, "Other", 0);
    WriteProject(dir, "Target", count);
    WriteSettings(dir, "Other");
    ShownWindow window(dir);
    if (const std::string why = window.Unready("Other"); !why.empty()) {
        state.SkipWithError(why.c_str());
        return;
    }
    const SessionList& list = window.Form().List();
    for (auto _ : state) {
        state.PauseTiming();
        window.ClickProject("Other");
        QCoreApplication::processEvents();
        const bool away = list.CurrentProject() == "Other";
        state.ResumeTiming();
        window.ClickProject("Target");
        QCoreApplication::processEvents();
        if (!away || list.CurrentProject() != "Target" || list.SessionCount() != count) {
            state.SkipWithError("the click did not open the project");
            break;
        }
    }
}

// Resident bytes, after the allocator has handed back what it holds free: what
// counts is the memory the window keeps, not what earlier measurements left behind.
double ResidentMiB() {
    malloc_trim(0);
    std::ifstream statm("/proc/self/statm");
    long size = 0;
    long resident = 0;
    if (!(statm >> size >> resident)) throw std::runtime_error("cannot read /proc/self/statm");
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / kMiB;
}

// The shown, widened window with an empty project open, then with a project of
// range(0) sessions: the difference in resident memory.
void BM_WindowMemory(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    test::TempDir dir;
    WriteProject(dir, "Empty", 0);
    WriteProject(dir, "Large", count);
    WriteSettings(dir, "Empty");
    ShownWindow window(dir);
    if (const std::string why = window.Unready("Empty"); !why.empty()) {
        state.SkipWithError(why.c_str());
        return;
    }
    const SessionList& list = window.Form().List();
    double emptyMiB = 0;
    double largeMiB = 0;
    for (auto _ : state) {
        emptyMiB = ResidentMiB();
        window.ClickProject("Large");
        QCoreApplication::processEvents();
        largeMiB = ResidentMiB();
    }
    if (list.CurrentProject() != "Large" || list.SessionCount() != count) {
        state.SkipWithError("the large project did not open");
        return;
    }
    const double listMiB = static_cast<double>(count) * sizeof(TSession) / kMiB;
    state.counters["MiB_above_empty"] = largeMiB - emptyMiB;
    state.counters["MiB_list"] = listMiB;
    state.counters["MiB_beside_list"] = largeMiB - emptyMiB - listMiB;
}

// The widened window with range(0) sessions open, read as a screen reader reads
// the grid: the table, then rows spread over the whole list (the middle one
// first), each row's two cells: the resident memory that the reading adds.
void BM_GridReadingMemory(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    constexpr int kRowsRead = 10'000;
    test::TempDir dir;
    WriteProject(dir, "Large", count);
    WriteSettings(dir, "Large");
    ShownWindow window(dir);
    if (const std::string why = window.Unready("Large"); !why.empty()) {
        state.SkipWithError(why.c_str());
        return;
    }
    auto* grid = window.Form().findChild<SessionGridView*>(QStringLiteral("GridSessions"));
    if (!grid) {
        state.SkipWithError("no grid");
        return;
    }
    double beforeMiB = 0;
    double afterMiB = 0;
    int rows = 0;
    for (auto _ : state) {
        beforeMiB = ResidentMiB();
        QAccessibleTableInterface* table =
            QAccessible::queryAccessibleInterface(grid)->tableInterface();
        rows = table ? table->rowCount() : 0;
        for (int i = 0; table && i < kRowsRead; ++i) {
            const int row = (count / 2 + i * 997) % count;
            for (int column = 0; column < 2; ++column) {
                QAccessibleInterface* cell = table->cellAt(row, column);
                if (cell) benchmark::DoNotOptimize(cell->text(QAccessible::Name));
            }
        }
        afterMiB = ResidentMiB();
    }
    if (rows != count) {
        state.SkipWithError("the grid's table does not have a row per session");
        return;
    }
    state.counters["MiB_for_reading"] = afterMiB - beforeMiB;
    state.counters["cells_kept"] = LiveSessionGridCells();
}

BENCHMARK(BM_Tick)->Arg(100)->Arg(100'000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ProjectTotal)->Arg(100)->Arg(100'000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AutosavingTick)
    ->Arg(1'000'000)
    ->Arg(10'000'000)
    ->Iterations(200)
    ->Unit(benchmark::kMicrosecond);
// 100 sessions fill the grid's page as 100,000 do: the difference is what the
// list's length costs.
BENCHMARK(BM_OpenProject)->Arg(0)->Arg(100)->Arg(100'000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WindowMemory)->Arg(1'000'000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridReadingMemory)->Arg(1'000'000)->Iterations(1)->Unit(benchmark::kMillisecond);

// The console's table, then each target's ratio from the medians (or from the
// single runs when there are no repetitions).
class TargetReporter final : public benchmark::ConsoleReporter {
public:
    TargetReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred) continue;
            const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (!single && !median) continue;
            const std::string key = run.run_name.function_name + "/" + run.run_name.args;
            times_[key] = run.GetAdjustedRealTime();
            for (const auto& [name, counter] : run.counters) counters_[key + ":" + name] = counter;
        }
    }

    void Finalize() override {
        std::ostream& out = GetOutputStream();
        out << "\nTargets (medians of this run)\n";
        Ratio(out, "tick 100,000 / 100 sessions", "BM_Tick/100000", "BM_Tick/100", 1.5);
        Ratio(out, "open 100,000 sessions / empty", "BM_OpenProject/100000", "BM_OpenProject/0",
              2.0);
        Ratio(out, "open 100,000 sessions / 100 (for scale)", "BM_OpenProject/100000",
              "BM_OpenProject/100", 0);
        const auto memory = counters_.find("BM_WindowMemory/1000000:MiB_beside_list");
        if (memory != counters_.end()) {
            char text[160];
            std::snprintf(text, sizeof text, "  %-44s %8.1f MiB  (target < 2)  %s\n",
                          "memory, 1,000,000 sessions beside the list", memory->second.value,
                          memory->second.value < 2 ? "met" : "MISSED");
            out << text;
        }
        const auto reading = counters_.find("BM_GridReadingMemory/1000000:MiB_for_reading");
        if (reading != counters_.end()) {
            char text[160];
            std::snprintf(text, sizeof text, "  %-44s %8.1f MiB  (target < 2)  %s\n",
                          "reading 1,000,000 rows' grid, beside the list", reading->second.value,
                          reading->second.value < 2 ? "met" : "MISSED");
            out << text;
        }
    }

private:
    std::map<std::string, double> times_;
    std::map<std::string, benchmark::Counter> counters_;

    bool Has(const std::string& key) const { return times_.count(key) != 0; }

    void Ratio(std::ostream& out, const char* what, const std::string& top,
               const std::string& bottom, double limit) {
        if (Has(top) && Has(bottom)) Line(out, what, times_[top] / times_[bottom], limit);
    }

    // A limit of 0: no target, shown for scale.
    static void Line(std::ostream& out, const char* what, double ratio, double limit) {
        char text[160];
        if (limit > 0) {
            std::snprintf(text, sizeof text, "  %-44s %8.2f x    (target < %.1f)  %s\n", what,
                          ratio, limit, ratio < limit ? "met" : "MISSED");
        } else {
            std::snprintf(text, sizeof text, "  %-44s %8.2f x\n", what, ratio);
        }
        out << text;
    }
};

}  // namespace
}  // namespace vel

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The offscreen platform has no tray: the icon's complaint would break up the table.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.core.qobject.connect.warning=false"));
    QApplication::setApplicationName(QStringLiteral("Veltrum"));
    QApplication::setQuitOnLastWindowClosed(false);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    vel::TargetReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
