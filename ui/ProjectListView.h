#pragma once
// The main window's project list: the folder's projects by name, at most one chosen.
// The user's choice (another item, or the chosen one clicked again to retry a project
// that failed to open) is told by chosen(); a choice made from code is not. As in a
// classic list box the user cannot clear the choice.

#include <QListWidget>
#include <optional>
#include <string>
#include <vector>

namespace vel {

class ProjectListView final : public QListWidget {
    Q_OBJECT

public:
    // Items itemHeight pixels high each.
    ProjectListView(int itemHeight, QWidget* parent);

    // Shows names in the order given, none chosen.
    void Fill(const std::vector<std::string>& names);
    std::vector<std::string> Names() const;
    // The chosen item's project as the folder names it (a name that is not UTF-8
    // shows altered); nothing when none is chosen.
    std::optional<std::string> Chosen() const;
    void ChooseRow(int row);
    // Chooses the item of name; none when name is empty or not listed.
    void ChooseName(const std::string& name);

signals:
    void chosen();

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    QListWidgetItem* ChosenItem() const;

    bool fromCode_ = false;  // selection changes made here are not the user's
    int chosenAtPress_ = -1;
};

}  // namespace vel
