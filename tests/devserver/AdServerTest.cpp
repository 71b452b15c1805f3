/*
 * Exercises the devserver's /ad_source.php endpoint through the fixture's in-process server and
 * blocking client. Each test asks for an ad by a selector in test_action, or by rotation with
 * s=pub. It then checks the JSON keys of the answer and fetches the images, icons and pixels the
 * answer names. Click tests go on to post to the ad's jsonp_url and inspect or follow what comes
 * back. Table-driven tests loop over a Case array under SCOPED_TRACE so a failure names its
 * selector. mediumOf, imageURL and iconURL derive from an answer the values the checks compare
 * against.
 */
#include "DevServerFixture.h"

#include <functional>

namespace devserver::test {
namespace {

// The medium the ad library derives from an answer: "banner" makes an image banner,
// "20" a search ad whatever else is there.
int mediumOf(const nlohmann::json& ad)
{
    int medium = ad.contains("banner") ? 1 : 0;
    // A "20" key wins over "banner": an answer with both yields 2, one with only "banner" yields
    // 1, one with neither yields 0.
    return ad.contains("20") ? 2 : medium;
}

class AdServerTest : public DevServerFixture {
protected:
    std::string imageURL(const nlohmann::json& ad) const
    {
        // A "banner" value is used as a full URL, while "204" holds a path that is joined to the
        // server's base URL; an answer with neither gives an empty string.
        if (ad.contains("banner"))
            return ad["banner"].get<std::string>();
        return ad.contains("204") ? server_->baseURL() + ad["204"].get<std::string>() : std::string();
    }
    std::string iconURL(const nlohmann::json& ad) const
    {
        // The icon name comes from "18" if present, else from "6", else is empty; e.g. an ad with
        // "6" set to "call" and no "18" gives <base>/static/iphone/img/call.png.
        std::string name = ad.value("18", ad.value("6", std::string()));
        return server_->baseURL() + "/static/iphone/img/" + name + ".png";
    }
};

TEST_F(AdServerTest, EverySelectorServesAnAdWhoseKeysAndPicturesLoad)
{
    struct Case {
        std::string selector;
        std::string action;
        int medium;
        int imageWidth, imageHeight;
    };
    // Each row gives the selector, the "6" value the answer must carry, the medium mediumOf must
    // derive, and the decoded image size: 320x48 when a banner is asked for, 38x38 otherwise. A
    // compound selector such as "banner:canvas" asks for a medium and an action together, and the
    // last row expects an unknown action to come back unchanged.
    const Case cases[] = {
        {"text", "url", 0, 38, 38},
        {"banner", "url", 1, 320, 48},
        {"search", "url", 2, 38, 38},
        {"url", "url", 0, 38, 38},
        {"app", "app", 0, 38, 38},
        {"itunes", "itunes", 0, 38, 38},
        {"canvas", "canvas", 0, 38, 38},
        {"call", "call", 0, 38, 38},
        {"contact", "contact", 0, 38, 38},
        {"system", "system", 0, 38, 38},
        {"banner:canvas", "canvas", 1, 320, 48},
        {"frobnicate", "frobnicate", 0, 38, 38}, // an action the library does not know
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.selector);
        nlohmann::json ad = adFor(c.selector);
        ASSERT_TRUE(ad.is_object());
        EXPECT_EQ(ad.value("6", ""), c.action);
        EXPECT_EQ(mediumOf(ad), c.medium);
        // rfind with position 0 is a starts-with check: the click URL must begin with this
        // server's own /click? path.
        EXPECT_EQ(ad.value("jsonp_url", "").rfind(server_->baseURL() + "/click?", 0), 0u);
        // Only ads of medium 0 must carry a non-empty text.
        if (c.medium == 0) {
            EXPECT_FALSE(ad.value("text", "").empty());
        }
        // Search ads must carry suggestion_url, "21" and "22", each as a string.
        if (c.medium == 2) {
            EXPECT_TRUE(ad["suggestion_url"].is_string());
            EXPECT_TRUE(ad["21"].is_string());
            EXPECT_TRUE(ad["22"].is_string());
        }
        // Canvas ads must carry a non-empty "8".
        if (c.action == "canvas") {
            EXPECT_FALSE(ad.value("8", "").empty());
        }

        // imageURL picks the banner or the "204" path, which is why the expected size follows the
        // medium.
        DecodedImage image = decodeImage(client_.fetch(imageURL(ad)).body);
        EXPECT_TRUE(image.ok);
        EXPECT_EQ(image.width, c.imageWidth);
        EXPECT_EQ(image.height, c.imageHeight);
        DecodedImage icon = decodeImage(client_.fetch(iconURL(ad)).body);
        EXPECT_EQ(icon.format, "png");
        EXPECT_EQ(icon.width, 20);
        // Both pixels are optional; each one present must decode as a GIF one pixel wide.
        for (const char* pixel : {"cpm_url", "tracking_pixel"}) {
            if (!ad.contains(pixel))
                continue;
            DecodedImage gif = decodeImage(client_.fetch(ad[pixel].get<std::string>()).body);
            EXPECT_EQ(gif.format, "gif") << pixel;
            EXPECT_EQ(gif.width, 1) << pixel;
        }
    }
    // Every ad got a number of its own, so clicks can be told apart.
    auto first = adFor("text"), second = adFor("text");
    EXPECT_NE(first["jsonp_url"], second["jsonp_url"]);
}

TEST_F(AdServerTest, MarkupAdNamesAssetsThatLoad)
{
    nlohmann::json ad = adFor("markup:canvas");
    EXPECT_EQ(ad.value("6", ""), "canvas");
    EXPECT_TRUE(ad["jsonp_url"].is_string());
    // The markup answer holds a "v" array of elements and a "$" table of assets keyed by name.
    const nlohmann::json& markup = ad["markup"];
    ASSERT_TRUE(markup.is_object());
    ASSERT_TRUE(markup["v"].is_array());
    ASSERT_TRUE(markup["$"].is_object());
    for (const auto& [key, asset] : markup["$"].items()) {
        SCOPED_TRACE(key);
        // A missing "u" turns into an empty URL here, and the PNG check then fails for that key.
        DecodedImage image = decodeImage(client_.fetch(asset.value("u", "")).body);
        EXPECT_EQ(image.format, "png");
    }
    // Every image element names an asset of the table.
    for (const auto& element : markup["v"]) {
        if (element.value("t", "") == "i") {
            EXPECT_TRUE(markup["$"].contains(element.value("$", ""))) << element.dump();
        }
    }
}

TEST_F(AdServerTest, AdFaultsBreakTheAdAsTheyNameIt)
{
    struct Case {
        std::string selector;
        std::function<void(const HttpResult&, const nlohmann::json&)> check;
    };
    // Each check gets both the raw HttpResult and its parsed JSON, so faults in status or
    // transport and faults in the ad's content share one table.
    const Case cases[] = {
        {"no_action", [](const HttpResult&, const nlohmann::json& ad) { EXPECT_FALSE(ad.contains("6")); EXPECT_TRUE(ad.contains("jsonp_url")); }},
        {"no_click_url", [](const HttpResult&, const nlohmann::json& ad) { EXPECT_FALSE(ad.contains("jsonp_url")); EXPECT_TRUE(ad.contains("6")); }},
        {"no_text", [](const HttpResult&, const nlohmann::json& ad) { EXPECT_FALSE(ad.contains("text")); EXPECT_TRUE(ad.contains("204")); }},
        {"no_image", [](const HttpResult&, const nlohmann::json& ad) { EXPECT_FALSE(ad.contains("204") || ad.contains("banner")); }},
        {"bad_image", [this](const HttpResult&, const nlohmann::json& ad) {
             // The image is served with status 200, so only decoding tells the bad image apart.
             HttpResult image = client_.fetch(imageURL(ad));
             EXPECT_EQ(image.status, 200u);
             EXPECT_FALSE(decodeImage(image.body).ok);
         }},
        {"banner:bad_image", [this](const HttpResult&, const nlohmann::json& ad) { EXPECT_FALSE(decodeImage(client_.fetch(imageURL(ad)).body).ok); }},
        {"bad_icon", [this](const HttpResult&, const nlohmann::json& ad) { EXPECT_FALSE(decodeImage(client_.fetch(iconURL(ad)).body).ok); }},
        {"http_500", [](const HttpResult& result, const nlohmann::json&) { EXPECT_EQ(result.status, 500u); }},
        {"not_json", [](const HttpResult& result, const nlohmann::json& ad) { EXPECT_EQ(result.status, 200u); EXPECT_TRUE(ad.is_discarded()); }},
        {"empty", [](const HttpResult& result, const nlohmann::json&) { EXPECT_EQ(result.status, 200u); EXPECT_TRUE(result.body.empty()); }},
        {"truncated", [](const HttpResult& result, const nlohmann::json& ad) {
             // libsoup hands over what came before the close; the length header tells.
             EXPECT_TRUE(ad.is_discarded());
             // Prepending "0" keeps stoul from throwing when the header is absent; the limit then
             // becomes 0 and the check fails instead of aborting the test.
             EXPECT_LT(result.body.size(), std::stoul("0" + result.header("content-length")));
         }},
        {"click_500", [this](const HttpResult&, const nlohmann::json& ad) { EXPECT_EQ(post(ad["jsonp_url"].get<std::string>(), "{}").status, 500u); }},
        {"click_empty", [this](const HttpResult&, const nlohmann::json& ad) {
             HttpResult click = post(ad["jsonp_url"].get<std::string>(), "{}");
             EXPECT_EQ(click.status, 200u);
             EXPECT_TRUE(click.body.empty());
         }},
        {"click_not_json", [this](const HttpResult&, const nlohmann::json& ad) { EXPECT_TRUE(post(ad["jsonp_url"].get<std::string>(), "{}").json().is_discarded()); }},
        {"no_click_url:click_500", [](const HttpResult& result, const nlohmann::json& ad) {
             EXPECT_EQ(result.status, 200u);
             EXPECT_FALSE(ad.contains("jsonp_url"));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.selector);
        HttpResult result = get("/ad_source.php?test_action=" + c.selector);
        // The not_json and truncated checks expect json() to give a discarded value for a body
        // that does not parse.
        c.check(result, result.json());
    }
}

TEST_F(AdServerTest, RotationAdvancesOnlyWhenItChoosesTheAd)
{
    DevServerOptions options;
    options.adRotation = {"text", "banner", "search"};
    startServer(options);
    auto medium = [this](const std::string& query) { return mediumOf(get("/ad_source.php?" + query).json()); };
    EXPECT_EQ(medium("s=pub"), 0);
    EXPECT_EQ(medium("s=pub"), 1);
    // With rotation text, banner, search, each s=pub request takes the next entry and wraps
    // around. The test_action=call request names its ad directly and must not advance the
    // rotation, so the third s=pub still gets search (2) and the fourth wraps to text (0).
    EXPECT_EQ(get("/ad_source.php?test_action=call").json().value("6", ""), "call");
    EXPECT_EQ(medium("s=pub"), 2);
    EXPECT_EQ(medium("s=pub"), 0);
}

TEST_F(AdServerTest, UnreadableSelectorsAreRefused)
{
    // Two mediums, two actions and a percent-encoded name with a space: each must be refused with
    // 400 rather than served.
    for (const std::string selector : {"text:banner", "url:canvas", "Bad%20Name"}) {
        SCOPED_TRACE(selector);
        EXPECT_EQ(get("/ad_source.php?test_action=" + selector).status, 400u);
    }
    DevServerOptions options;
    options.adRotation = {"text", "no such ad!"};
    std::string error;
    // A bad rotation entry is caught when the server starts, and the error text must name that
    // entry.
    EXPECT_FALSE(DevServerThread::start(options, error));
    EXPECT_NE(error.find("no such ad!"), std::string::npos) << error;
}

TEST_F(AdServerTest, ClickAnswersNameEachActionsDestination)
{
    struct Case {
        std::string selector;
        std::string body;
        std::function<void(const nlohmann::json&)> check;
    };
    // Follows redirects from the answer's redirect_url and requires an HTML page with status 200
    // at the end.
    auto pageLoads = [this](const nlohmann::json& answer) {
        HttpOptions follow;
        follow.followRedirects = true;
        HttpResult page = client_.fetch(answer.value("redirect_url", ""), follow);
        EXPECT_EQ(page.status, 200u);
        EXPECT_NE(page.header("content-type").find("text/html"), std::string::npos);
    };
    // Two interaction records as comma-separated strings, posted as the click body for every
    // action but search.
    const std::string interactions = R"({"interactions":["0,160,24,1.500000","1,160,24,1.600000"]})";
    const Case cases[] = {
        {"url", interactions, [&](const nlohmann::json& answer) { pageLoads(answer); EXPECT_FALSE(answer.contains("acquisition_url")); }},
        {"system", interactions, pageLoads},
        {"canvas", interactions, [&](const nlohmann::json& answer) {
             EXPECT_NE(answer.value("redirect_url", "").find("/static/pages/canvas-content.html"), std::string::npos);
             pageLoads(answer);
         }},
        {"itunes", interactions, [&](const nlohmann::json& answer) { pageLoads(answer); }},
        {"call", interactions, [&](const nlohmann::json& answer) {
             // rfind at 0 requires the destination to start with tel:, and the acquisition_url
             // must answer 200 on its own.
             EXPECT_EQ(answer.value("redirect_url", "").rfind("tel:", 0), 0u);
             EXPECT_EQ(client_.fetch(answer.value("acquisition_url", "")).status, 200u);
         }},
        {"contact", interactions, [&](const nlohmann::json& answer) {
             const auto& contact = answer["contact"];
             ASSERT_TRUE(contact.is_object());
             EXPECT_EQ(contact.value("organization", ""), "Tollywump Pizza");
             for (const char* key : {"phonenums", "emails", "addresses", "links"})
                 EXPECT_TRUE(contact[key].is_object()) << key;
             EXPECT_EQ(contact["phonenums"].value("Sales", ""), "+1 555 0100");
             EXPECT_TRUE(decodeImage(client_.fetch(contact.value("image", "")).body).ok);
             EXPECT_EQ(client_.fetch(answer.value("acquisition_url", "")).status, 200u);
         }},
        {"search", R"({"query":"pizza & pie","d[pc]":"94000"})", [&](const nlohmann::json& answer) {
             // The typed query is percent-encoded into the search page URL: each space becomes %20
             // and the & becomes %26.
             EXPECT_NE(answer.value("redirect_url", "").find("/static/pages/search.html?q=pizza%20%26%20pie"), std::string::npos);
             pageLoads(answer);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.selector);
        nlohmann::json ad = adFor(c.selector);
        HttpResult click = post(ad.value("jsonp_url", ""), c.body);
        // ASSERT stops this case early, because every check below reads the answer's JSON.
        ASSERT_EQ(click.status, 200u);
        nlohmann::json answer = click.json();
        ASSERT_TRUE(answer.is_object());
        EXPECT_TRUE(answer["redirect_url"].is_string());
        c.check(answer);
    }
    // A click without data (a GET) is answered too.
    EXPECT_TRUE(client_.fetch(adFor("url").value("jsonp_url", "")).json().contains("redirect_url"));
}

TEST_F(AdServerTest, CallAndContactAnswersComeInEveryShapeTheLibraryMustHandle)
{
    struct Case {
        std::string selector;
        std::function<void(const nlohmann::json&)> check;
    };
    const Case cases[] = {
        {"call", [](const nlohmann::json& a) { EXPECT_EQ(a.value("redirect_url", ""), "tel://5550100"); EXPECT_TRUE(a.contains("acquisition_url")); }},
        {"call:plain_tel:no_acquisition", [](const nlohmann::json& a) {
             EXPECT_EQ(a.value("redirect_url", ""), "tel:5550100");
             EXPECT_FALSE(a.contains("acquisition_url"));
         }},
        {"call:no_redirect", [](const nlohmann::json& a) { EXPECT_FALSE(a.contains("redirect_url")); }},
        {"contact:no_redirect:no_picture", [](const nlohmann::json& a) {
             EXPECT_FALSE(a.contains("redirect_url"));
             EXPECT_EQ(a["contact"].value("organization", ""), "Tollywump Pizza");
             EXPECT_FALSE(a["contact"].contains("image"));
         }},
        {"contact:no_organization", [](const nlohmann::json& a) { EXPECT_FALSE(a["contact"].contains("organization")); }},
        {"contact:no_contact", [](const nlohmann::json& a) { EXPECT_FALSE(a.contains("contact")); }},
        {"contact:hostile_contact", [this](const nlohmann::json& a) {
             // The hostile contact carries oversized and ill-formed values: thousands of phone
             // numbers, a CR LF inside the organization, and a very large image body.
             const auto& contact = a["contact"];
             EXPECT_EQ(contact["phonenums"].size(), 10003u);
             EXPECT_NE(contact.value("organization", "").find("\r\n"), std::string::npos);
             EXPECT_EQ(client_.fetch(contact.value("image", "")).body.size(), 20971520u);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.selector);
        HttpResult click = post(adFor(c.selector).value("jsonp_url", ""), "{}");
        ASSERT_EQ(click.status, 200u);
        nlohmann::json answer = click.json();
        ASSERT_TRUE(answer.is_object());
        c.check(answer);
    }
}

TEST_F(AdServerTest, SuggestionsFollowTheTypedText)
{
    std::string suggestionURL = adFor("search").value("suggestion_url", "");
    ASSERT_FALSE(suggestionURL.empty());
    struct Case {
        std::string query;
        std::vector<std::string> expected;
    };
    // Matching is by prefix and ignores case: "piz" gives the three pizza entries, "PIE" gives
    // "pie", the encoded space in "sound%20e" is matched as a space, and an unmatched or empty
    // query gives an empty array.
    const Case cases[] = {
        {"piz", {"pizza", "pizza delivery", "pizza near me"}},
        {"PIE", {"pie"}},
        {"sound%20e", {"sound effects"}},
        {"zzz", {}},
        {"", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        // The library appends its demographic parameters after the query.
        nlohmann::json answer = client_.fetch(suggestionURL + "&query=" + c.query + "&d%5Bpc%5D=94000").json();
        ASSERT_TRUE(answer.is_object());
        EXPECT_EQ(answer["data"], nlohmann::json(c.expected));
    }
}

// Each variant drops one key and keeps the other; without suggestion_url the medium stays 2,
// because mediumOf looks only at "20".
TEST_F(AdServerTest, SearchAdsWithoutHelpPageOrSuggestionURL)
{
    nlohmann::json noHelp = adFor("search:no_help");
    EXPECT_FALSE(noHelp.contains("22"));
    EXPECT_TRUE(noHelp["suggestion_url"].is_string());
    nlohmann::json noSuggestions = adFor("search:no_suggestions");
    EXPECT_FALSE(noSuggestions.contains("suggestion_url"));
    EXPECT_TRUE(noSuggestions["22"].is_string());
    EXPECT_EQ(mediumOf(noSuggestions), 2);
}

TEST_F(AdServerTest, SlowSuggestionsAreAnsweredAfterTheFasterOnes)
{
    // slow=pi with slow_delay=1 delays only the query "pi"; "piz" shares its prefix yet must still
    // answer fast.
    std::string base = adFor("search").value("suggestion_url", "") + "&slow=pi&slow_delay=1";
    double start = g_get_monotonic_time() / 1e6;
    nlohmann::json fast = client_.fetch(base + "&query=piz").json();
    double fastSeconds = g_get_monotonic_time() / 1e6 - start;
    nlohmann::json slow = client_.fetch(base + "&query=pi").json();
    // The fast request's time is subtracted, so each duration measures only its own request.
    double slowSeconds = g_get_monotonic_time() / 1e6 - start - fastSeconds;
    EXPECT_EQ(fast["data"], nlohmann::json({"pizza", "pizza delivery", "pizza near me"}));
    EXPECT_EQ(slow["data"], nlohmann::json({"piano", "pie", "pinball", "pizza", "pizza delivery", "pizza near me"}));
    // Only the named query waits.
    EXPECT_GE(slowSeconds, 1.0);
    // 0.9 rather than 1.0 leaves room for scheduling while still catching a fast request that
    // waited the full delay.
    EXPECT_LT(fastSeconds, 0.9);
}

} // namespace
} // namespace devserver::test
