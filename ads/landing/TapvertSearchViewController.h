#pragma once
// TapvertSearchViewController: the search screen a search ad opens. At the top, a live search
// bar continuing the banner's look (the ad's picture as its tile, the ad's colour as its tint,
// the ad's placeholder); below it the ad's help page, if it names one, or the screen's dark
// grey; and, while the user types, a table of suggestions fetched from the ad's suggestion URL
// for each new text. Choosing a suggestion, or the search key, sends the query to the ad
// server as the ad's click (the demographics plus "query") and shows a spinner while the
// controller opens what the click leads to. Cancel gives the screen back with the banner's
// picture sliding home.
//
// Suggestion answers may arrive out of order: only the one whose text is still in the bar is
// shown. Failed or unreadable answers show nothing.
//
// Ownership: the banner's controller owns the screen (the latest one) and sets its appearance
// before presenting it. The screen owns the ad, its bar, table, page, spinner and suggestion
// downloads, and holds the banner view weakly (the banner owns the controller that owns the
// screen; while shown, the modal presentation holds the banner); the downloads, the bar and the table report to it
// weakly. Keyboard notices are heard from appearance to disappearance. Main thread only.

#include "ads/core/TapvertAd.h"
#include "ads/core/TapvertURLDownload.h"
#include "ads/landing/TapvertModalViewController.h"
#include "ads/views/TapvertSearchBar.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Image.h"
#include "platform/ui/controls/ActivityIndicatorView.h"
#include "platform/ui/controls/Keyboard.h"
#include "platform/ui/controls/SearchField.h"
#include "platform/ui/controls/TableView.h"
#include "platform/web/WebView.h"

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tapvert {

class TapvertSearchViewController : public TapvertModalViewController,
                                    public platform::SearchFieldDelegate,
                                    public platform::TableViewDataSource,
                                    public platform::TableViewDelegate {
public:
    static constexpr double kSpinnerSize = 25.0;
    static constexpr size_t kSuggestionURLCapacity = 512;
    static const platform::Color kBackgroundColor; // the platform's dark grey, 1/3
    static platform::Font suggestionFont() { return platform::Font("Helvetica", 15.0); }

    static std::shared_ptr<TapvertSearchViewController> create();
    ~TapvertSearchViewController() override;

    // The suggestion request for `text`: the ad's suggestion URL, "&query=" and the text, then
    // "&key=value" for each demographic entry, each part percent-escaped from UTF-8 (a blank
    // becomes %20; "&", "+" and "#" are escaped too, so that the text stays one value; "=" stays).
    static std::string suggestionRequestURL(const std::string& suggestionUrl, const std::string& text,
                                            const TapvertAd::Parameters& demographics);

    // Appearance, set before presenting.
    const std::optional<std::string>& webpageURL() const { return webpageURL_; }
    void setWebpageURL(std::optional<std::string> url) { webpageURL_ = std::move(url); }
    const std::string& placeholderText() const { return placeholderText_; }
    void setPlaceholderText(const std::string& text) { placeholderText_ = text; }
    const platform::Image& tileImage() const { return tileImage_; }
    void setTileImage(const platform::Image& image) { tileImage_ = image; }
    const platform::Color& tintColor() const { return tintColor_; }
    void setTintColor(const platform::Color& color) { tintColor_ = color; }
    double searchBarHeight() const { return searchBarHeight_; }
    void setSearchBarHeight(double height) { searchBarHeight_ = height; }

    // Keeps the banner view and the ad, then takes the screen with the banner's picture
    // sliding to the top.
    void presentFromView(const std::shared_ptr<platform::View>& bannerView, const std::shared_ptr<TapvertAd>& ad);

    void loadViewWithBounds(const platform::Rect& bounds) override;
    // The bar takes the keyboard focus.
    void landingPageDidAppear() override;
    void landingPageDidDisappear() override;
    void didReceiveMemoryWarning() override;

    // The table ends above the keyboard while it is up, and at the bottom once it hides.
    void keyboardDidShow(const platform::KeyboardNotification& notification);
    void keyboardWillHide(const platform::KeyboardNotification& notification);

    // platform::SearchFieldDelegate
    void searchFieldTextDidChange(platform::SearchField& field, const std::string& text) override;
    void searchFieldSearchButtonClicked(platform::SearchField& field) override;
    void searchFieldCancelButtonClicked(platform::SearchField& field) override;

    void suggestionDownloadDidSucceed(const std::shared_ptr<TapvertURLDownload>& download);
    void suggestionDownloadDidFail(const std::shared_ptr<TapvertURLDownload>& download);

    // platform::TableViewDataSource and TableViewDelegate
    int numberOfSectionsInTableView(platform::TableView& tableView) override { return 1; }
    int numberOfRowsInSection(platform::TableView& tableView, int section) override;
    std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& tableView,
                                                                   const platform::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(platform::TableView& tableView, const platform::IndexPath& indexPath) override;

    // Sends `query` as the ad's click and waits for where it leads; nothing without a query.
    void performSearch(const std::string& query);
    // Who sends the query's click: the banner's controller, so that its answer still reaches
    // the controller when a fresh ad has replaced the searched one meanwhile. Without one the
    // ad sends it itself.
    using ClickSender = std::function<void(const std::shared_ptr<TapvertAd>& ad, const json::JSONDictionary& data)>;
    void setClickSender(ClickSender sender) { clickSender_ = std::move(sender); }

    const std::shared_ptr<TapvertAd>& originalAd() const { return originalAd_; }
    std::shared_ptr<platform::View> originalAdView() const { return originalAdView_.lock(); }
    const std::shared_ptr<TapvertSearchBar>& searchBar() const { return searchBar_; }
    const std::shared_ptr<platform::TableView>& suggestionTable() const { return suggestionTable_; }
    const std::optional<std::vector<std::string>>& suggestionList() const { return suggestionList_; }
    const std::set<std::shared_ptr<TapvertURLDownload>>& activeSuggestionDownloads() const {
        return activeSuggestionDownloads_;
    }
    const std::shared_ptr<platform::WebView>& webView() const { return webView_; }
    const std::shared_ptr<platform::ActivityIndicatorView>& spinner() const { return spinner_; }

protected:
    TapvertSearchViewController() = default;

private:
    void observeKeyboard();
    void stopObservingKeyboard();
    void finishSuggestionDownload(const std::shared_ptr<TapvertURLDownload>& download);
    void clearSuggestions();

    std::shared_ptr<TapvertSearchBar> searchBar_;
    double searchBarHeight_ = 48;
    platform::Color tintColor_ = TapvertAd::kDefaultBackgroundColor;
    platform::Image tileImage_;
    std::string placeholderText_;
    std::shared_ptr<platform::TableView> suggestionTable_;
    std::optional<std::vector<std::string>> suggestionList_;
    std::set<std::shared_ptr<TapvertURLDownload>> activeSuggestionDownloads_;
    std::shared_ptr<platform::WebView> webView_;
    std::optional<std::string> webpageURL_;
    std::shared_ptr<TapvertAd> originalAd_;
    // Weak: the banner owns the controller that owns this screen.
    std::weak_ptr<platform::View> originalAdView_;
    std::shared_ptr<platform::ActivityIndicatorView> spinner_;
    std::vector<platform::Keyboard::ObserverId> keyboardObservers_;
    ClickSender clickSender_;
};

} // namespace tapvert
