#pragma once
// TableViewCell: one row of a TableView: a text label on white, a thin separator along the
// bottom, blue while selected. A cell carries the reuse identifier it was made with, so a table
// can hand it out again for another row of the same kind (TableView::dequeueReusableCell).
// Create with std::make_shared. Main thread only.

#include "platform/ui/controls/Label.h"
#include "platform/ui/core/View.h"

#include <memory>
#include <string>

namespace platform {

class TableViewCell : public View {
public:
    explicit TableViewCell(const std::string& reuseIdentifier, const Rect& frame = {});

    const std::string& reuseIdentifier() const { return reuseIdentifier_; }
    // The label, put into the cell on first use.
    const std::shared_ptr<Label>& textLabel();

    bool isSelected() const { return selected_; }
    void setSelected(bool selected);
    // Called when the table takes the cell back for reuse.
    virtual void prepareForReuse() { setSelected(false); }

    void layoutSubviews() override;
    void drawRect(GraphicsContext& context, const Rect& rect) override;

private:
    std::string reuseIdentifier_;
    std::shared_ptr<Label> textLabel_;
    bool selected_ = false;
};

} // namespace platform
