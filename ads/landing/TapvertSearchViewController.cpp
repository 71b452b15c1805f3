/*
 * Runs the search screen a search ad opens. loadViewWithBounds builds the bar, a hidden suggestion
 * table and, for an http or https page address, a web view under the bar, then starts listening to
 * the keyboard. Each new text in the bar starts a suggestion download tagged with that text. An
 * answer is shown only while its tag still equals the bar's text, and each download that succeeds
 * or fails is dropped from activeSuggestionDownloads_. Choosing a row or pressing search sends the
 * demographics plus the query as the ad's click, then swaps the table and page for a spinner.
 * presentFromView must have stored the ad first: without it, typing shows nothing and searching
 * does nothing.
 */
#include "ads/landing/TapvertSearchViewController.h"

#include "json/JSONDeserializer.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/URL.h"

namespace tapvert {

using namespace platform;

// Equal thirds of red, green and blue give a neutral grey, and alpha 1 keeps it opaque.
const Color TapvertSearchViewController::kBackgroundColor{1.0 / 3.0, 1.0 / 3.0, 1.0 / 3.0, 1.0};

std::shared_ptr<TapvertSearchViewController> TapvertSearchViewController::create() {
    // The constructor is protected, so std::make_shared cannot reach it; the class itself calls
    // new.
    return std::shared_ptr<TapvertSearchViewController>(new TapvertSearchViewController());
}

TapvertSearchViewController::~TapvertSearchViewController() {
    // Each pending suggestion download is cancelled before the set releases it.
    for (const auto& download : activeSuggestionDownloads_) download->cancel();
    activeSuggestionDownloads_.clear();
    stopObservingKeyboard();
    // An empty weak pointer, so a bar that lives on has no delegate pointing at this controller.
    if (searchBar_) searchBar_->setDelegate({});
}

std::string TapvertSearchViewController::suggestionRequestURL(const std::string& suggestionUrl, const std::string& text,
                                                              const TapvertAd::Parameters& demographics) {
    std::string url;
    // The reservation only spares early reallocations; longer addresses still grow the string.
    url.reserve(kSuggestionURLCapacity);
    // The ad's address goes in as given, with no '?' added, so the pairs below land in the query
    // only if that address already has one.
    url += suggestionUrl;
    // "fish & chips" must reach the server as one query, not "fish " and a stray pair.
    url += "&query=";
    url += addPercentEscapesForQueryComponent(text);
    // Example: base "…?id=7", text "fish & chips" and {age: 30} give
    // "…?id=7&query=fish%20%26%20chips&age=30".
    for (const auto& [key, value] : demographics) {
        url += "&";
        url += addPercentEscapesForQueryComponent(key);
        url += "=";
        url += addPercentEscapesForQueryComponent(value);
    }
    return url;
}

// ---------------------------------------------------------------- presenting

void TapvertSearchViewController::presentFromView(const std::shared_ptr<View>& bannerView,
                                                  const std::shared_ptr<TapvertAd>& ad) {
    // The banner view is held weakly, while the ad is held strongly, since typing and searching
    // read it later.
    originalAdView_ = bannerView;
    originalAd_ = ad;
    commandeerScreenFromAdView(bannerView, kTransitionAdMovesToTop);
}

void TapvertSearchViewController::loadViewWithBounds(const Rect& bounds) {
    // The bar and table get weak handles to this shared self, so they never keep the controller
    // alive.
    auto self = sharedAs<TapvertSearchViewController>();
    auto content = view();
    const double W = bounds.width(), H = bounds.height();
    content->setBackgroundColor(kBackgroundColor);

    searchBar_ = TapvertSearchBar::create(Rect(0, 0, W, searchBarHeight_), tileImage_, tintColor_);
    searchBar_->setDelegate(std::weak_ptr<SearchFieldDelegate>(self));
    searchBar_->setPlaceholder(placeholderText_);
    searchBar_->setAutoresizingMask(AutoresizingFlexibleWidth);
    content->addSubview(searchBar_);

    // The strip from the bar's bottom to the screen's bottom, shared by the table and the page.
    // Example: bounds 320×480 with a 48 bar give (0, 48, 320, 432).
    const Rect below(0, searchBarHeight_, W, H - searchBarHeight_);
    suggestionTable_ = std::make_shared<TableView>(below);
    suggestionTable_->setDataSource(std::weak_ptr<TableViewDataSource>(self));
    suggestionTable_->setDelegate(std::weak_ptr<TableViewDelegate>(self));
    suggestionTable_->setScrollEnabled(true);
    // The table stays hidden until an answer brings at least one suggestion.
    suggestionTable_->setHidden(true);
    suggestionTable_->setAutoresizingMask(AutoresizingFlexibleWidth);
    content->addSubview(suggestionTable_);

    // The freshly built view starts with no downloads tracked.
    activeSuggestionDownloads_.clear();

    if (webpageURL_) {
        // The page comes from the ad server: only a web page is shown, never a local file or
        // anything else a URL can name.
        auto url = URL::parse(*webpageURL_);
        // A failed parse and a non-web scheme both take the log branch, so the screen gets no web
        // view.
        if (!url || (url->scheme() != "http" && url->scheme() != "https")) {
            logf("Tapvert: search page %s is not a web page; the screen shows none", webpageURL_->c_str());
        } else if (!WebView::isAvailable()) {
            logf("Tapvert: no display for web pages; the search screen shows no page");
        } else {
            // The page is added after the table, so it covers the table until typing sends it
            // back.
            webView_ = std::make_shared<WebView>(below);
            webView_->setAutoresizingMask(AutoresizingFlexibleWidth);
            webView_->loadRequest(WebRequest{*url});
            content->addSubview(webView_);
        }
    }
    // Heard from now on, as the screen is about to appear.
    observeKeyboard();
}

void TapvertSearchViewController::landingPageDidAppear() {
    // Taking the focus brings up the keyboard, whose notice then shortens the table.
    if (searchBar_) searchBar_->becomeFirstResponder();
}

// Only loadViewWithBounds starts listening again.
void TapvertSearchViewController::landingPageDidDisappear() { stopObservingKeyboard(); }

void TapvertSearchViewController::didReceiveMemoryWarning() {
    // The page stays in the view tree; the screen just stops holding it.
    webView_.reset();
    TapvertModalViewController::didReceiveMemoryWarning();
}

// ---------------------------------------------------------------- keyboard

void TapvertSearchViewController::observeKeyboard() {
    // A second call while observers are registered adds no duplicates.
    if (!keyboardObservers_.empty()) return;
    auto& keyboard = Keyboard::shared();
    // The callbacks capture a weak handle: once the controller is gone, lock fails and the notice
    // is ignored.
    std::weak_ptr<TapvertSearchViewController> weak = sharedAs<TapvertSearchViewController>();
    keyboardObservers_.push_back(keyboard.addObserver(KeyboardEvent::DidShow, weak, [weak](const KeyboardNotification& n) {
        if (auto self = weak.lock()) self->keyboardDidShow(n);
    }));
    keyboardObservers_.push_back(keyboard.addObserver(KeyboardEvent::WillHide, weak, [weak](const KeyboardNotification& n) {
        if (auto self = weak.lock()) self->keyboardWillHide(n);
    }));
}

void TapvertSearchViewController::stopObservingKeyboard() {
    // Clearing the IDs lets observeKeyboard register afresh.
    for (auto id : keyboardObservers_) Keyboard::shared().removeObserver(id);
    keyboardObservers_.clear();
}

void TapvertSearchViewController::keyboardDidShow(const KeyboardNotification& notification) {
    // Notices that arrive before the view and its parts exist are ignored.
    if (!suggestionTable_ || !searchBar_ || !isViewLoaded()) return;
    const Rect area = view()->bounds();
    const double top = searchBar_->bounds().height();
    // Example: view 320×480, bar 48 and keyboard 216 tall give a table of (0, 48, 320, 216).
    suggestionTable_->setFrame(Rect(0, top, area.width(), area.height() - top - notification.bounds.height()));
}

void TapvertSearchViewController::keyboardWillHide(const KeyboardNotification&) {
    if (!suggestionTable_ || !searchBar_ || !isViewLoaded()) return;
    const Rect area = view()->bounds();
    const double top = searchBar_->bounds().height();
    // Same example without the keyboard: the table grows back to 432 tall.
    suggestionTable_->setFrame(Rect(0, top, area.width(), area.height() - top));
}

// ---------------------------------------------------------------- typing

void TapvertSearchViewController::searchFieldTextDidChange(SearchField&, const std::string& text) {
    auto self = sharedAs<TapvertSearchViewController>();
    // The page is reordered only when it exists and the view is loaded.
    if (webView_ && isViewLoaded()) {
        // While there is text the suggestions come first; without it the page is back in front.
        if (!text.empty())
            view()->sendSubviewToBack(webView_);
        else
            view()->bringSubviewToFront(webView_);
    }

    // With no ad, or an ad without a suggestion URL, there is nothing to ask.
    const auto& suggestionUrl = originalAd_ ? originalAd_->suggestionUrl() : std::nullopt;
    // Empty text sends no request and hides the table.
    if (!suggestionUrl || text.empty()) {
        clearSuggestions();
        return;
    }
    // Earlier requests are left to finish: their answers are dropped unless their text comes back.
    auto download = TapvertURLDownload::create();
    download->setDelegate(self, &TapvertSearchViewController::suggestionDownloadDidSucceed,
                          &TapvertSearchViewController::suggestionDownloadDidFail);
    // The tag is compared with the bar's text when the answer comes.
    download->setIdentifier(text);
    // The download is tracked before it starts, so finishSuggestionDownload finds it however soon
    // it reports.
    activeSuggestionDownloads_.insert(download);
    download->loadContentsOfURLAtString(suggestionRequestURL(*suggestionUrl, text, originalAd_->userDemographicInfo()));
}

void TapvertSearchViewController::clearSuggestions() {
    if (!suggestionTable_) return;
    suggestionTable_->setHidden(true);
    // nullopt makes numberOfRowsInSection report zero rows.
    suggestionList_.reset();
    suggestionTable_->reloadData();
}

void TapvertSearchViewController::suggestionDownloadDidSucceed(const std::shared_ptr<TapvertURLDownload>& download) {
    auto self = sharedAs<TapvertSearchViewController>();
    // Example: the user types "fi", then "fis". The answer for "fi" arrives while the bar reads
    // "fis", so it is skipped but still finished below.
    if (searchBar_ && suggestionTable_ && download->identifier() == searchBar_->text()) {
        suggestionList_.reset();
        json::JSONError error;
        // No data parses from "" and fails; the error is not read, and a missing or non-array
        // "data" simply yields no suggestions.
        json::JSONValue answer = json::JSONDeserializer::deserialize(download->data().value_or(""), &error);
        std::vector<std::string> suggestions;
        // The expected answer has the form {"data": ["pizza", "pizza hut", …]}.
        if (const json::JSONArray* data = answer["data"].asArray()) {
            // Only texts can be shown and searched for; anything else in the list is skipped.
            for (const auto& entry : *data)
                if (entry.isString()) suggestions.push_back(entry.stringUTF8());
        }
        // An empty result leaves the table's hidden state as it was, but with zero rows, since the
        // list was reset above.
        if (!suggestions.empty()) {
            suggestionTable_->setHidden(false);
            suggestionList_ = std::move(suggestions);
        }
        suggestionTable_->reloadData();
    }
    // Runs for current and stale answers alike.
    finishSuggestionDownload(download);
}

void TapvertSearchViewController::suggestionDownloadDidFail(const std::shared_ptr<TapvertURLDownload>& download) {
    finishSuggestionDownload(download);
}

void TapvertSearchViewController::finishSuggestionDownload(const std::shared_ptr<TapvertURLDownload>& download) {
    // Erasing a download not in the set has no effect.
    download->cancel();
    activeSuggestionDownloads_.erase(download);
}

// ---------------------------------------------------------------- the table

int TapvertSearchViewController::numberOfRowsInSection(TableView&, int) {
    // nullopt counts as zero rows.
    return suggestionList_ ? int(suggestionList_->size()) : 0;
}

std::shared_ptr<TableViewCell> TapvertSearchViewController::cellForRowAtIndexPath(TableView& tableView,
                                                                                  const IndexPath& indexPath) {
    // Negative or out-of-range rows get no cell.
    if (!suggestionList_ || indexPath.row < 0 || size_t(indexPath.row) >= suggestionList_->size()) return nullptr;
    const std::string& suggestion = (*suggestionList_)[size_t(indexPath.row)];
    // The suggestion is its own reuse identifier: a cell that showed it before shows it again.
    if (auto cell = tableView.dequeueReusableCell(suggestion)) return cell;
    auto cell = std::make_shared<TableViewCell>(suggestion);
    cell->textLabel()->setText(suggestion);
    cell->textLabel()->setFont(suggestionFont());
    return cell;
}

void TapvertSearchViewController::didSelectRowAtIndexPath(TableView& tableView, const IndexPath& indexPath) {
    // The query comes from the table's cell for that row; if the table gives back no cell, nothing
    // is searched.
    if (auto cell = tableView.cellForRowAtIndexPath(indexPath)) performSearch(cell->textLabel()->text());
}

// ---------------------------------------------------------------- searching

void TapvertSearchViewController::searchFieldSearchButtonClicked(SearchField&) {
    // performSearch ignores an empty bar.
    if (searchBar_) performSearch(searchBar_->text());
}

void TapvertSearchViewController::searchFieldCancelButtonClicked(SearchField&) {
    auto self = sharedAs<TapvertSearchViewController>();
    // The focus is given up before the screen is handed back.
    if (searchBar_) searchBar_->resignFirstResponder();
    relinquishScreen();
}

void TapvertSearchViewController::performSearch(const std::string& query) {
    if (query.empty() || !originalAd_) return;
    // Keeps this controller alive to the method's end, even if handling the click drops the
    // owner's reference.
    auto self = sharedAs<TapvertSearchViewController>();

    std::vector<json::JSONDictionary::Entry> entries;
    for (const auto& [key, value] : originalAd_->userDemographicInfo())
        entries.emplace_back(json::JSONValue::fromUTF8(key).string(), json::JSONValue::fromUTF8(value));
    entries.emplace_back(u"query", json::JSONValue::fromUTF8(query));
    json::JSONDictionary data(std::move(entries));
    // clickSender_, when set, takes precedence over the ad's own click.
    if (clickSender_)
        clickSender_(originalAd_, data);
    else
        originalAd_->clickWithData(data);

    // The centre is read before the table is removed; with no table the spinner centres on (0, 0).
    Point centre = suggestionTable_ ? suggestionTable_->frame().center() : Point{};
    if (suggestionTable_) suggestionTable_->removeFromSuperview();
    if (webView_) webView_->removeFromSuperview();
    // The bar shows what was searched, such as a chosen suggestion.
    if (searchBar_) searchBar_->setText(query);

    // An earlier spinner is removed, so repeated searches do not stack spinners.
    if (spinner_) spinner_->removeFromSuperview();
    spinner_ = std::make_shared<ActivityIndicatorView>(
        Rect(centre.x - kSpinnerSize / 2, centre.y - kSpinnerSize / 2, kSpinnerSize, kSpinnerSize));
    spinner_->setStyle(ActivityIndicatorViewStyle::White);
    spinner_->startAnimating();
    // The spinner is added only to a loaded view.
    if (isViewLoaded()) view()->addSubview(spinner_);
}

} // namespace tapvert
