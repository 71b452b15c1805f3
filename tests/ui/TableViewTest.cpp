// The table view: rows from the data source, cells reused by identifier as rows scroll, taps
// that select and drags that scroll.

#include "UITestFixture.h"

#include "platform/ui/controls/TableView.h"

#include <set>

using namespace platform;

namespace {

// Serves as both data source and delegate: texts gives the row count and labels, cellsMade counts
// cells built because none could be dequeued, and selected logs selections in order.
class Rows : public TableViewDataSource, public TableViewDelegate {
public:
    std::vector<std::string> texts;
    bool oneIdentifier = true;
    int cellsMade = 0;
    std::vector<IndexPath> selected;

    int numberOfRowsInSection(TableView&, int) override { return int(texts.size()); }
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& table, const IndexPath& indexPath) override {
        const std::string& text = texts[size_t(indexPath.row)];
        // With oneIdentifier every row shares one identifier; otherwise each text is its own
        // identifier, so a cell can be reused only for the same text.
        std::string identifier = oneIdentifier ? "row" : text;
        auto cell = table.dequeueReusableCell(identifier);
        if (!cell) {
            cell = std::make_shared<TableViewCell>(identifier);
            ++cellsMade;
        }
        // The text is set on every call, so a reused cell shows its new row rather than its old
        // one.
        cell->textLabel()->setText(text);
        return cell;
    }
    void didSelectRowAtIndexPath(TableView&, const IndexPath& indexPath) override { selected.push_back(indexPath); }
};

class TableViewTest : public UITest {
protected:
    // A 320 x 220 table (five rows of 44 points) at y = 100 with `count` rows.
    std::shared_ptr<TableView> table(int count) {
        for (int i = 0; i < count; ++i) rows->texts.push_back("row " + std::to_string(i));
        // Each call shows a new window and places the table 100 points from its top.
        auto tableView = addView<TableView>(showWindow(), Rect(0, 100, 320, 220));
        tableView->setDelegate(rows);
        tableView->setDataSource(rows);
        return tableView;
    }
    // Texts of visibleCells in the order the table returns them; the tests expect top to bottom.
    static std::vector<std::string> shownTexts(TableView& tableView) {
        std::vector<std::string> texts;
        for (const auto& cell : tableView.visibleCells()) texts.push_back(cell->textLabel()->text());
        return texts;
    }

    std::shared_ptr<Rows> rows = std::make_shared<Rows>();
};

// 100 rows of 44 points make 4400 points. The largest offset is 4400 - 220 = 4180, and row 99, at
// content y 4356, then sits at 4356 - 4180 = 176 = 220 - 44. Scrolling in 17-point steps shows at
// most six partly visible rows, hence six cells. After reloading with three rows (132 points), the
// offset returns to 0.
TEST_F(TableViewTest, OnlyRowsInSightHaveCellsAndScrolledOutCellsAreReused) {
    auto tableView = table(100);
    EXPECT_EQ(tableView->numberOfRowsInSection(0), 100);
    EXPECT_EQ(shownTexts(*tableView), (std::vector<std::string>{"row 0", "row 1", "row 2", "row 3", "row 4"}));
    EXPECT_EQ(rows->cellsMade, 5);

    for (double offset = 0; offset <= 44 * 95; offset += 17) tableView->setContentOffset(offset);
    EXPECT_LE(rows->cellsMade, 6) << "scrolling through a hundred rows reuses the same few cells";
    tableView->setContentOffset(1e6);
    EXPECT_EQ(tableView->contentOffset(), 44 * 100 - 220) << "kept within the content";
    EXPECT_EQ(shownTexts(*tableView).back(), "row 99");
    auto last = tableView->cellForRowAtIndexPath({0, 99});
    ASSERT_TRUE(last);
    EXPECT_EQ(last->frame(), Rect(0, 220 - 44, 320, 44));
    EXPECT_FALSE(tableView->cellForRowAtIndexPath({0, 0}));

    // Fewer rows: the offset comes back into range and the rows come again from the top.
    rows->texts.resize(3);
    tableView->reloadData();
    EXPECT_EQ(tableView->contentOffset(), 0);
    EXPECT_EQ(shownTexts(*tableView), (std::vector<std::string>{"row 0", "row 1", "row 2"}));
}

TEST_F(TableViewTest, ACellIsReusedOnlyForItsOwnIdentifier) {
    rows->oneIdentifier = false;
    auto tableView = table(3);
    ASSERT_EQ(rows->cellsMade, 3);
    // Keeps the "row 0" cell, whose identifier is its own text.
    auto first = tableView->cellForRowAtIndexPath({0, 0});
    rows->texts = {"other", "row 0"};
    // "other" needs a new cell (the fourth), "row 0" takes its old cell, now at row 1 with minY
    // 44, and the unused "row 1" cell waits in its queue.
    tableView->reloadData();
    EXPECT_EQ(rows->cellsMade, 4) << "\"other\" is new; \"row 0\" gets its old cell";
    EXPECT_EQ(tableView->cellForRowAtIndexPath({0, 1}), first);
    EXPECT_EQ(first->frame().minY(), 44);
    EXPECT_FALSE(tableView->dequeueReusableCell("row 0"));
    EXPECT_TRUE(tableView->dequeueReusableCell("row 1")) << "waiting for reuse";
}

// The first tap is at window y 198, 98 points into the table, so in row 2 (88 to 132); the 2-point
// slip still counts as a tap. A 100-point drag sets the offset to 100. The tap at y 110 is 10
// points in plus 100 scrolled, so 110, again row 2. With scrolling disabled, a drag neither
// scrolls nor selects.
TEST_F(TableViewTest, ATapSelectsTheRowUnderItAndADragScrollsInstead) {
    auto tableView = table(20);
    app().sendTouch(TouchPhase::Began, {50, 100 + 44 * 2 + 10});
    app().sendTouch(TouchPhase::Ended, {52, 100 + 44 * 2 + 12});
    ASSERT_EQ(rows->selected.size(), 1u);
    EXPECT_EQ(rows->selected[0], (IndexPath{0, 2}));
    EXPECT_TRUE(tableView->cellForRowAtIndexPath({0, 2})->isSelected());

    app().sendTouch(TouchPhase::Began, {50, 300});
    app().sendTouch(TouchPhase::Moved, {50, 250});
    app().sendTouch(TouchPhase::Moved, {50, 200});
    app().sendTouch(TouchPhase::Ended, {50, 200});
    EXPECT_EQ(tableView->contentOffset(), 100);
    EXPECT_EQ(rows->selected.size(), 1u) << "a drag selects nothing";

    // The row under a tap counts the scrolling.
    app().sendTouch(TouchPhase::Began, {50, 110});
    app().sendTouch(TouchPhase::Ended, {50, 110});
    ASSERT_EQ(rows->selected.size(), 2u);
    EXPECT_EQ(rows->selected[1], (IndexPath{0, 2}));

    tableView->setScrollEnabled(false);
    app().sendTouch(TouchPhase::Began, {50, 300});
    app().sendTouch(TouchPhase::Moved, {50, 150});
    app().sendTouch(TouchPhase::Ended, {50, 150});
    EXPECT_EQ(tableView->contentOffset(), 100);
    EXPECT_EQ(rows->selected.size(), 2u);
}

} // namespace
