/*
 * Implements row recycling and scrolling for the table. reloadData() reads a row count per section
 * into rowCounts_, and rows are then counted across sections in order as flat indexes. tileCells()
 * keeps visibleCells_, keyed by flat index, matched to the rows between the content offset and the
 * bottom of the bounds. A cell leaving that range goes through enqueue() into a pool per reuse
 * identifier, which dequeueReusableCell() draws from. Touches turn a drag into setContentOffset()
 * calls and a still tap into a selection.
 */
#include "platform/ui/controls/TableView.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {
// Reused cells waiting per identifier; more than this is memory spent for nothing.
constexpr size_t kMaximumReusableCells = 16;
} // namespace

TableView::TableView(const Rect& frame) : View(frame) {
    setBackgroundColor(Color::white());
    // Rows are framed relative to the scroll offset, so the top and bottom rows can hang past the
    // bounds; clipping cuts them off there.
    setClipsToBounds(true);
}

void TableView::setDataSource(std::weak_ptr<TableViewDataSource> dataSource) {
    dataSource_ = std::move(dataSource);
    reloadData();
}

void TableView::setRowHeight(double height) {
    // Every row position is found by dividing by rowHeight_, so a height of 0 or less is raised to
    // 1 to keep those divisions finite.
    rowHeight_ = std::max(1.0, height);
    reloadData();
}

int TableView::numberOfRowsInSection(int section) const {
    return section >= 0 && section < int(rowCounts_.size()) ? rowCounts_[size_t(section)] : 0;
}

int TableView::totalRows() const {
    int total = 0;
    for (int count : rowCounts_) total += count;
    return total;
}

int TableView::flatIndex(const IndexPath& indexPath) const {
    if (indexPath.section < 0 || indexPath.section >= numberOfSections()) return -1;
    if (indexPath.row < 0 || indexPath.row >= rowCounts_[size_t(indexPath.section)]) return -1;
    int index = indexPath.row;
    // Adds the rows of every earlier section; with counts {3, 2}, (1, 1) gives 1 + 3 = 4.
    for (int section = 0; section < indexPath.section; ++section) index += rowCounts_[size_t(section)];
    return index;
}

std::optional<IndexPath> TableView::indexPathForFlatIndex(int index) const {
    if (index < 0) return std::nullopt;
    // Undoes flatIndex(); with counts {3, 2}, index 4 passes section 0 (4 − 3 = 1) and lands on
    // (1, 1). An index past the last row gives nullopt.
    for (int section = 0; section < numberOfSections(); ++section) {
        int count = rowCounts_[size_t(section)];
        if (index < count) return IndexPath{section, index};
        index -= count;
    }
    return std::nullopt;
}

Rect TableView::rectForRowAtIndexPath(const IndexPath& indexPath) const {
    int index = flatIndex(indexPath);
    if (index < 0) return {};
    return Rect(0, index * rowHeight_, bounds().width(), rowHeight_);
}

std::optional<IndexPath> TableView::indexPathForRowAtPoint(Point point) const {
    if (point.x < 0 || point.x >= bounds().width() || point.y < 0 || point.y >= bounds().height()) return std::nullopt;
    // Adds the offset to move from view to content coordinates; y 10 at offset 100 with 44-point
    // rows gives floor(110 / 44) = row 2.
    return indexPathForFlatIndex(int(std::floor((point.y + contentOffset_) / rowHeight_)));
}

void TableView::enqueue(const std::shared_ptr<TableViewCell>& cell) {
    cell->removeFromSuperview();
    // operator[] makes an empty pool for a new identifier; once a pool holds 16 cells, further
    // cells are not kept.
    auto& pool = reusableCells_[cell->reuseIdentifier()];
    if (pool.size() < kMaximumReusableCells) pool.push_back(cell);
}

std::shared_ptr<TableViewCell> TableView::dequeueReusableCell(const std::string& identifier) {
    auto found = reusableCells_.find(identifier);
    if (found == reusableCells_.end() || found->second.empty()) return nullptr;
    auto cell = found->second.back();
    found->second.pop_back();
    // A cell may come back from a selected row, so it is cleared before being handed to the data
    // source.
    cell->prepareForReuse();
    return cell;
}

void TableView::reloadData() {
    // Cells go back to the pools before the map is cleared; the selection is dropped because the
    // row may not exist after the reload.
    for (auto& [index, cell] : visibleCells_) enqueue(cell);
    visibleCells_.clear();
    rowCounts_.clear();
    selectedRow_.reset();
    if (auto source = dataSource_.lock()) {
        // Negative counts from the data source are treated as 0.
        int sections = std::max(0, source->numberOfSectionsInTableView(*this));
        for (int section = 0; section < sections; ++section)
            rowCounts_.push_back(std::max(0, source->numberOfRowsInSection(*this, section)));
    }
    setContentOffset(contentOffset_); // clamps to the new content
    tileCells();
}

void TableView::setContentOffset(double offset) {
    double maximum = std::max(0.0, contentHeight() - bounds().height());
    offset = std::clamp(offset, 0.0, maximum);
    // The early return needs visible cells; with none, as after a reload, the same offset still
    // tiles.
    if (offset == contentOffset_ && !visibleCells_.empty()) return;
    contentOffset_ = offset;
    tileCells();
}

void TableView::layoutSubviews() {
    setContentOffset(contentOffset_);
    tileCells();
}

void TableView::tileCells() {
    const int rows = totalRows();
    // With a 50-point offset, 44-point rows and a 200-point height, first is floor(50/44) = 1 and
    // last is ceil(250/44) − 1 = 5, capped at the last row. With no rows last is −1, so nothing is
    // tiled.
    int first = std::max(0, int(std::floor(contentOffset_ / rowHeight_)));
    int last = std::min(rows - 1, int(std::ceil((contentOffset_ + bounds().height()) / rowHeight_)) - 1);

    // Cells out of sight go back first, so that the rows coming in can reuse them.
    for (auto it = visibleCells_.begin(); it != visibleCells_.end();) {
        if (it->first < first || it->first > last) {
            enqueue(it->second);
            it = visibleCells_.erase(it);
        } else {
            ++it;
        }
    }
    auto source = dataSource_.lock();
    for (int index = first; index <= last; ++index) {
        auto found = visibleCells_.find(index);
        std::shared_ptr<TableViewCell> cell = found != visibleCells_.end() ? found->second : nullptr;
        auto indexPath = indexPathForFlatIndex(index);
        if (!cell) {
            // A row with no data source or no cell stays empty; the next tiling asks for it again.
            if (!source || !indexPath) continue;
            cell = source->cellForRowAtIndexPath(*this, *indexPath);
            if (!cell) continue;
            visibleCells_[index] = cell;
            addSubview(cell);
        }
        // Content y less the offset: row 1 at offset 50 sits at 44 − 50 = −6, partly above the
        // top.
        cell->setFrame(Rect(0, index * rowHeight_ - contentOffset_, bounds().width(), rowHeight_));
        // Applied on every pass, because a reused cell may now show a different row.
        cell->setSelected(selectedRow_ && indexPath && *selectedRow_ == *indexPath);
    }
    setNeedsDisplay();
}

std::shared_ptr<TableViewCell> TableView::cellForRowAtIndexPath(const IndexPath& indexPath) const {
    // An invalid path gives −1, which is never a key, so the result is null.
    auto found = visibleCells_.find(flatIndex(indexPath));
    return found != visibleCells_.end() ? found->second : nullptr;
}

std::vector<std::shared_ptr<TableViewCell>> TableView::visibleCells() const {
    std::vector<std::shared_ptr<TableViewCell>> cells;
    for (const auto& [index, cell] : visibleCells_) cells.push_back(cell);
    return cells;
}

void TableView::selectRowAtIndexPath(const IndexPath& indexPath) {
    if (flatIndex(indexPath) < 0) return;
    // Only cells in sight are recoloured here; a row out of sight gets its state from tileCells()
    // when it scrolls in.
    if (selectedRow_) {
        if (auto cell = cellForRowAtIndexPath(*selectedRow_)) cell->setSelected(false);
    }
    selectedRow_ = indexPath;
    if (auto cell = cellForRowAtIndexPath(indexPath)) cell->setSelected(true);
}

void TableView::deselectRowAtIndexPath(const IndexPath& indexPath) {
    if (!selectedRow_ || !(*selectedRow_ == indexPath)) return;
    if (auto cell = cellForRowAtIndexPath(indexPath)) cell->setSelected(false);
    selectedRow_.reset();
}

// ---- touches ----

void TableView::touchesBegan(const TouchSet& touches, const Event&) {
    if (touches.empty()) return;
    touchStart_ = touches.front()->locationInView(this);
    // The drag is measured from the starting point and offset, not step by step.
    offsetAtTouchStart_ = contentOffset_;
    scrolling_ = false;
}

void TableView::touchesMoved(const TouchSet& touches, const Event&) {
    if (touches.empty() || !touchStart_) return;
    Point location = touches.front()->locationInView(this);
    double dy = location.y - touchStart_->y;
    // Once the finger has gone past kTapSlop, the touch counts as a scroll even if it comes back;
    // a move of (3, 5) is 5.83 points and is still a tap.
    if (!scrolling_ && std::hypot(location.x - touchStart_->x, dy) > kTapSlop) scrolling_ = true;
    // Dragging up gives a negative dy and a larger offset. With scrolling off, the move still
    // stops the touch from being a tap.
    if (scrolling_ && scrollEnabled_) setContentOffset(offsetAtTouchStart_ - dy);
}

void TableView::touchesEnded(const TouchSet& touches, const Event&) {
    bool tapped = touchStart_ && !scrolling_ && !touches.empty();
    touchStart_.reset();
    if (!tapped) return;
    auto indexPath = indexPathForRowAtPoint(touches.front()->locationInView(this));
    if (!indexPath) return;
    // Holds the table alive through the delegate call.
    auto self = sharedAs<TableView>(); // the delegate may drop the table
    // The row is selected before the delegate hears of it, so indexPathForSelectedRow() already
    // returns it there.
    selectRowAtIndexPath(*indexPath);
    if (auto target = delegate_.lock()) target->didSelectRowAtIndexPath(*this, *indexPath);
}

void TableView::touchesCancelled(const TouchSet&, const Event&) {
    touchStart_.reset();
    scrolling_ = false;
}

} // namespace platform
