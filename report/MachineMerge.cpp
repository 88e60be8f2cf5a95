/*
 * Rewrites a report in place so that columns of the same name become one, in name order, and
 * sessions follow their project to its new index.
 */
#include "report/MachineMerge.h"

#include <algorithm>
#include <map>
#include <vector>

namespace vel {

void MergeProjectsByName(Report& report, std::span<const MachineOfProject> machines) {
    report.WithMachines = true;
    // The merged projects, sorted by name; where each report column goes.
    std::map<std::string, int> byName;
    for (const std::string& name : report.Projects) byName.emplace(name, 0);
    std::vector<std::string> names;
    for (auto& [name, index] : byName) {
        index = static_cast<int>(names.size());
        names.push_back(name);
    }
    std::vector<int> target(report.Projects.size());
    for (std::size_t p = 0; p < report.Projects.size(); ++p) target[p] = byName[report.Projects[p]];

    // Columns named b, a, b have the targets 1, 0, 1, so the values 1, 2, 3 fold into 2 for a and
    // 4 for b.
    const auto fold = [&](const std::vector<double>& perColumn) {
        std::vector<double> merged(names.size(), 0.0);
        for (std::size_t p = 0; p < perColumn.size(); ++p) merged[target[p]] += perColumn[p];
        return merged;
    };
    for (ReportGroup& group : report.Groups) group.PerProject = fold(group.PerProject);
    report.ProjectTotals = fold(report.ProjectTotals);

    for (ReportSession& session : report.Sessions) {
        // The old index finds the machine, so it is read before Project is overwritten with the
        // new one.
        const auto source = static_cast<std::size_t>(session.Project);
        if (source < machines.size()) {
            session.Machine = machines[source].Label;
            session.MachineId = machines[source].Id;
        }
        session.Project = target[source];
    }
    // Stable, so that sessions of one project keep the order they came in.
    std::stable_sort(
        report.Sessions.begin(), report.Sessions.end(),
        [](const ReportSession& a, const ReportSession& b) { return a.Project < b.Project; });
    report.Projects = std::move(names);
}

}  // namespace vel
