#pragma once
// TapvertSearchBar: the live search bar of the search screen. A real, editable search field
// sits right of the ad's picture as a bevelled tile, on a strip that repeats the field's own
// leftmost column, so the screen continues the look of the search banner. Without a tile
// picture it is a plain search field filling the frame. Either way the field shows its Cancel
// button, corrects nothing and capitalises nothing.
//
// The keyboard focus, the delegate, the text and the placeholder all belong to the field; the
// bar passes them through.
//
// Ownership: the bar owns the tile picture view and the field (as subviews); the delegate is
// not owned. Create with create(). Main thread only.

#include "platform/graphics/Color.h"
#include "platform/graphics/Image.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/SearchField.h"
#include "platform/ui/core/View.h"

#include <memory>
#include <string>

namespace tapvert {

class TapvertSearchBar : public platform::View {
public:
    // `tileImage` may be null: then there is no tile.
    static std::shared_ptr<TapvertSearchBar> create(const platform::Rect& frame, const platform::Image& tileImage,
                                                    const platform::Color& tintColor);
    explicit TapvertSearchBar(const platform::Rect& frame);

    // The strip behind the field, `frame`-sized: the field's leftmost column repeated across the
    // whole width, with `image` bevelled where a tile goes in `frame`.
    static std::shared_ptr<platform::ImageView> tileImageViewWithFrame(const platform::Rect& frame,
                                                                       const platform::Image& image,
                                                                       platform::SearchField& searchBar);

    const std::shared_ptr<platform::ImageView>& tileImageView() const { return tileImageView_; }
    const std::shared_ptr<platform::SearchField>& searchBar() const { return searchBar_; }

    std::shared_ptr<platform::SearchFieldDelegate> delegate() const { return searchBar_->delegate(); }
    void setDelegate(std::weak_ptr<platform::SearchFieldDelegate> delegate) { searchBar_->setDelegate(std::move(delegate)); }
    const std::string& text() const { return searchBar_->text(); }
    void setText(const std::string& text) { searchBar_->setText(text); }
    const std::string& placeholder() const { return searchBar_->placeholder(); }
    void setPlaceholder(const std::string& placeholder) { searchBar_->setPlaceholder(placeholder); }

    bool canBecomeFirstResponder() const override { return true; }
    bool becomeFirstResponder() override { return searchBar_->becomeFirstResponder(); }
    bool resignFirstResponder() override { return searchBar_->resignFirstResponder(); }

private:
    std::shared_ptr<platform::ImageView> tileImageView_;
    std::shared_ptr<platform::SearchField> searchBar_;
};

} // namespace tapvert
