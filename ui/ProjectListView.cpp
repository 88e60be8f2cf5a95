/*
 * Lists project names, one selectable at a time, and emits chosen when the user picks one. A pick
 * arrives either as a selection change or as a click on the row already chosen, which changes no
 * selection. Filling and choosing from code set fromCode_ around their changes, so the selection
 * handler neither reports them nor puts a row back. Names are compared and returned as the bytes
 * stored with each item, not as the text shown.
 */
#include "ui/ProjectListView.h"

#include <QStyledItemDelegate>

namespace vel {

namespace {

// The project's name as the folder gave it; the shown text may have lost bytes that
// are not UTF-8.
constexpr int kProjectNameRole = Qt::UserRole;

// Items keep the list's fixed item height.
class FixedHeightDelegate final : public QStyledItemDelegate {
public:
    FixedHeightDelegate(int height, QObject* parent)
        : QStyledItemDelegate(parent), height_(height) {}
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // The width still follows the text; only the height is replaced.
        return QSize(QStyledItemDelegate::sizeHint(option, index).width(), height_);
    }

private:
    int height_;
};

std::string NameOf(const QListWidgetItem& item) {
    return item.data(kProjectNameRole).toByteArray().toStdString();
}

}  // namespace

ProjectListView::ProjectListView(int itemHeight, QWidget* parent) : QListWidget(parent) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    setItemDelegate(new FixedHeightDelegate(itemHeight, this));
    setUniformItemSizes(true);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection&, const QItemSelection& deselected) {
                if (fromCode_) return;
                if (!selectionModel()->hasSelection()) {
                    // A click below the items or a Ctrl+click: the item stays.
                    if (!deselected.isEmpty()) ChooseRow(deselected.indexes().first().row());
                    return;
                }
                emit chosen();
            });
    connect(this, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        const int row = this->row(item);
        // With row 2 chosen, a click on row 2 matches the row noted at the press and is reported
        // here. A click on row 3 finds 2 noted, so it is not reported a second time after the
        // selection change.
        const bool reclicked = row >= 0 && row == chosenAtPress_ && item->isSelected();
        chosenAtPress_ = -1;
        if (reclicked) emit chosen();
    });
}

void ProjectListView::mousePressEvent(QMouseEvent* event) {
    const QListWidgetItem* item = ChosenItem();
    // Must be noted before the base class handles the press, which may already move the selection
    // to the row clicked.
    chosenAtPress_ = item ? row(item) : -1;
    QListWidget::mousePressEvent(event);
}

void ProjectListView::Fill(const std::vector<std::string>& names) {
    // Clearing a list with a chosen row can change the selection; unmuted, the handler would try
    // to choose a row again.
    fromCode_ = true;
    clear();
    for (const std::string& name : names) {
        auto* item = new QListWidgetItem(QString::fromStdString(name), this);
        // Two names whose invalid bytes show as the same text still differ here.
        item->setData(kProjectNameRole, QByteArray::fromStdString(name));
        item->setToolTip(item->text());  // the list cuts a long name off
    }
    clearSelection();
    fromCode_ = false;
}

std::vector<std::string> ProjectListView::Names() const {
    std::vector<std::string> names;
    for (int i = 0; i < count(); ++i) names.push_back(NameOf(*item(i)));
    return names;
}

QListWidgetItem* ProjectListView::ChosenItem() const {
    const QList<QListWidgetItem*> selected = selectedItems();
    return selected.isEmpty() ? nullptr : selected.first();
}

std::optional<std::string> ProjectListView::Chosen() const {
    if (const QListWidgetItem* item = ChosenItem()) return NameOf(*item);
    return std::nullopt;
}

void ProjectListView::ChooseRow(int row) {
    fromCode_ = true;
    setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
    fromCode_ = false;
}

void ProjectListView::ChooseName(const std::string& name) {
    // An empty name skips the search and clears the selection, as an unknown name does; among
    // equal names the first row wins.
    for (int i = 0; !name.empty() && i < count(); ++i) {
        if (NameOf(*item(i)) == name) {
            ChooseRow(i);
            return;
        }
    }
    fromCode_ = true;
    clearSelection();
    fromCode_ = false;
}

}  // namespace vel
