#pragma once
// TableView: a scrolling list of rows of one height, asked of a data source. Only the rows in
// sight have cells; a cell that scrolls out (or every cell, on reloadData()) goes back to the
// table and is handed out again by dequeueReusableCell() for its reuse identifier. A drag
// scrolls the rows when scrolling is on; a tap that did not scroll selects the row under it and
// tells the delegate.
//
// Rows are addressed by (section, row); sections follow each other without headers.
//
// Ownership: the table owns its cells, shown and waiting for reuse; data source and delegate
// are not owned. Create with std::make_shared. Main thread only.

#include "platform/ui/controls/TableViewCell.h"
#include "platform/ui/core/View.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class TableView;

struct IndexPath {
    int section = 0;
    int row = 0;
    friend bool operator==(const IndexPath&, const IndexPath&) = default;
};

class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    virtual int numberOfSectionsInTableView(TableView& tableView) { return 1; }
    virtual int numberOfRowsInSection(TableView& tableView, int section) = 0;
    // The cell for a row; take one from dequeueReusableCell() when there is one.
    virtual std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& tableView, const IndexPath& indexPath) = 0;
};

class TableViewDelegate {
public:
    virtual ~TableViewDelegate() = default;
    virtual void didSelectRowAtIndexPath(TableView& tableView, const IndexPath& indexPath) {}
};

class TableView : public View {
public:
    static constexpr double kDefaultRowHeight = 44.0;
    // A finger that moves farther than this is scrolling, not tapping.
    static constexpr double kTapSlop = 6.0;

    explicit TableView(const Rect& frame = {});

    void setDataSource(std::weak_ptr<TableViewDataSource> dataSource);
    void setDelegate(std::weak_ptr<TableViewDelegate> delegate) { delegate_ = std::move(delegate); }
    double rowHeight() const { return rowHeight_; }
    void setRowHeight(double height);
    bool isScrollEnabled() const { return scrollEnabled_; }
    void setScrollEnabled(bool enabled) { scrollEnabled_ = enabled; }

    // Asks the data source again for everything; every cell goes back for reuse first.
    void reloadData();
    // A cell waiting for reuse with this identifier, or null.
    std::shared_ptr<TableViewCell> dequeueReusableCell(const std::string& identifier);

    int numberOfSections() const { return int(rowCounts_.size()); }
    int numberOfRowsInSection(int section) const;
    // The cell shown for a row, or null when the row is out of sight (or does not exist).
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(const IndexPath& indexPath) const;
    std::vector<std::shared_ptr<TableViewCell>> visibleCells() const;
    std::optional<IndexPath> indexPathForRowAtPoint(Point point) const;
    // The row's rectangle in the table's content (before scrolling).
    Rect rectForRowAtIndexPath(const IndexPath& indexPath) const;

    std::optional<IndexPath> indexPathForSelectedRow() const { return selectedRow_; }
    void selectRowAtIndexPath(const IndexPath& indexPath);
    void deselectRowAtIndexPath(const IndexPath& indexPath);

    // How far the content is scrolled; kept between 0 and the content's height less the bounds'.
    double contentOffset() const { return contentOffset_; }
    void setContentOffset(double offset);
    double contentHeight() const { return totalRows() * rowHeight_; }

    void layoutSubviews() override;
    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesMoved(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void touchesCancelled(const TouchSet& touches, const Event& event) override;

private:
    int totalRows() const;
    int flatIndex(const IndexPath& indexPath) const;
    std::optional<IndexPath> indexPathForFlatIndex(int index) const;
    void enqueue(const std::shared_ptr<TableViewCell>& cell);
    void tileCells();

    std::weak_ptr<TableViewDataSource> dataSource_;
    std::weak_ptr<TableViewDelegate> delegate_;
    double rowHeight_ = kDefaultRowHeight;
    bool scrollEnabled_ = true;
    double contentOffset_ = 0;
    std::vector<int> rowCounts_;
    std::map<int, std::shared_ptr<TableViewCell>> visibleCells_; // by flat row index
    std::map<std::string, std::vector<std::shared_ptr<TableViewCell>>> reusableCells_;
    std::optional<IndexPath> selectedRow_;
    // The finger now down: where it started and whether it has scrolled.
    std::optional<Point> touchStart_;
    double offsetAtTouchStart_ = 0;
    bool scrolling_ = false;
};

} // namespace platform
