// "call" and "contact" clicks against the local ad server, on the manual clock: the alerts
// and their localized titles, the acquisition reports, the call handed on only after its
// report, and the entries the contact alert writes into the address book (contacts.vcf in the
// test's documents, read back with python3-vobject).

#include "tests/ads/AdTestEnvironment.h"
#include "tests/contacts/VobjectReader.h"

#include "ads/core/TapvertController.h"
#include "ads/core/TapvertView.h"
#include "ads/core/TapvertViewInternal.h"
#include "ads/landing/TapvertClickToCallAlert.h"
#include "ads/landing/TapvertClickToContactsAlert.h"
#include "ads/views/TapvertSingleAdView.h"
#include "platform/contacts/AddressBook.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/Log.h"
#include "platform/ui/controls/AlertView.h"
#include "platform/ui/core/Application.h"

#include <gmock/gmock.h>

#include <sys/resource.h>

#include <filesystem>
#include <fstream>

using namespace adtest;
using namespace tapvert;
using contactstest::readWithVobject;
using ::testing::ElementsAre;

namespace {

// Drives click-to-call and click-to-contacts ads end to end: a real banner is loaded from the
// local ad server and clicked, then the tests press the alert's buttons and check the URLs the
// application opened, the requests the server logged and the vCard file. clickAd is the path most
// tests take: it requests a banner, waits for its ad, clicks the ad view, waits for the ad to be
// ready again and hands back the topmost alert. The tests share state only through the
// application, the server's request log and contacts.vcf in documents_. Most tests clear the
// request log between the click and the button press, so only requests caused by the press are
// counted. Publishers and banners are kept in the fixture for the whole test.
class ClickToCallAndContactsTest : public AdTest {
protected:
    // Clicks a banner showing the ad `selector` picks and answers the alert the click showed,
    // or null when none showed.
    std::shared_ptr<platform::AlertView> clickAd(const std::string& selector) {
        auto publisher = std::make_shared<TestPublisher>();
        publisher->testAction = selector;
        // Stored in the fixture so the publisher and banner outlive this call and are still there
        // when the test presses the alert.
        publishers_.push_back(publisher);
        auto banner = TapvertView::requestAdWithDelegate(publisher);
        banners_.push_back(banner);
        // Waits for either outcome, so a selector whose ad fails still returns and is then caught
        // by the missing-view check below.
        waitFor([&] { return publisher->receivedAds + publisher->failedAds > 0; });
        auto controller = std::static_pointer_cast<TapvertViewInternal>(banner)->controller();
        std::shared_ptr<TapvertSingleAdView> adView;
        // The ad view is found by its tag; if several subviews carry tag 1, the last one wins.
        for (const auto& subview : banner->subviews())
            if (subview->tag() == 1) adView = std::dynamic_pointer_cast<TapvertSingleAdView>(subview);
        EXPECT_TRUE(adView);
        if (!adView) return nullptr;
        // Two touch records that differ only in their first and last fields, sent as the click's
        // interactions.
        json::JSONArray touches{json::JSONValue::fromUTF8("0,160,24,1.000000"), json::JSONValue::fromUTF8("1,160,24,1.100000")};
        controller->click(*adView, json::JSONDictionary{{"interactions", json::JSONValue::fromArray(touches)}});
        // The ad goes back to ready once the click's answer has been handled, so any alert it
        // causes is on screen after this wait.
        waitFor([&] { return controller->currentlyDisplayedAd()->state() == TapvertAd::kStateReady; });
        auto panels = platform::ModalPanel::shownPanels();
        // The newest shown panel is taken; this is null when no panel is shown or when the newest
        // panel is not an AlertView.
        return panels.empty() ? nullptr : std::dynamic_pointer_cast<platform::AlertView>(panels.back());
    }
    static void press(const std::shared_ptr<platform::AlertView>& alert, const std::string& title) {
        for (int i = 0; i < alert->numberOfButtons(); ++i) {
            // The first button whose title matches exactly is clicked; a missing title is a
            // non-fatal failure, and the test goes on.
            if (alert->buttonTitleAtIndex(i) == title) return alert->clickButtonAtIndex(i);
        }
        ADD_FAILURE() << "no button " << title;
    }
    static const std::vector<std::string>& opened() { return platform::Application::shared().openedURLs(); }

    std::string contactsFile() const { return platform::FileSystem::joinPath(documents_, "contacts.vcf"); }
    nlohmann::json cards() {
        // With no file yet, this is an empty array, so the tests can count cards before anything
        // has been written.
        if (!std::filesystem::exists(contactsFile())) return nlohmann::json::array();
        return readWithVobject(contactsFile());
    }
    // The organization cards of `name` in the address book.
    std::vector<nlohmann::json> organizationCards(const std::string& name) {
        std::vector<nlohmann::json> found;
        for (const auto& card : cards())
            if (card["showas"] == "COMPANY" && card["org"] == name) found.push_back(card);
        return found;
    }
    // The bytes the server serves at `path`.
    std::string fetch(const std::string& path) {
        auto download = TapvertURLDownload::create();
        // The delegate is held only weakly, so this token keeps it valid until the function
        // returns.
        auto token = std::make_shared<int>();
        bool done = false;
        download->setDelegate(std::weak_ptr<void>(token));
        download->setSuccessSelector([&](auto&) { done = true; });
        // Failure also ends the wait, and the empty data then becomes an empty string that the
        // caller can assert on.
        download->setFailureSelector([&](auto&) { done = true; });
        download->loadContentsOfURLAtString(server().baseURL() + path);
        waitFor([&] { return done; });
        return download->data().value_or("");
    }

    std::vector<std::shared_ptr<TestPublisher>> publishers_;
    std::vector<std::shared_ptr<TapvertView>> banners_;
};

// ---- click to call ----

TEST_F(ClickToCallAndContactsTest, TheNumberShownIsTheURLWithoutTelAndSlashes) {
    struct Case {
        const char* url;
        const char* shown; // empty: no alert
    };
    const Case cases[] = {
        {"tel://5550100", "5550100"}, {"tel:+1-555-0100", "+1-555-0100"}, {"tel:tel://55//50", "5550"},
        {"tel:", ""},                 {"tel://", ""},                     {"tel:////", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        // A new capture for each case, so ElementsAre checks that this case logged exactly one
        // message.
        platform::LogCapture log;
        auto url = platform::URL::parse(c.url);
        ASSERT_TRUE(url);
        // The second argument is left empty here; the last test below passes a server address
        // there for the acquisition report.
        auto alert = TapvertClickToCallAlert::create(url, std::nullopt);
        if (*c.shown) {
            ASSERT_TRUE(alert);
            // No ad has fetched the French strings yet: the English title.
            EXPECT_EQ(alert->alert()->title(), std::string("Call ") + c.shown + "?");
        } else {
            EXPECT_FALSE(alert);
            EXPECT_THAT(log.messages(), ElementsAre("Empty phone number in click response."));
        }
    }
    // A URL that is missing altogether logs a different message from one that parses but holds no
    // digits.
    platform::LogCapture log;
    EXPECT_FALSE(TapvertClickToCallAlert::create(std::nullopt, std::nullopt));
    EXPECT_THAT(log.messages(), ElementsAre("No phone number in click response."));
}

TEST_F(ClickToCallAndContactsTest, CallReportsTheAcquisitionFirstAndThenHandsTheNumberOn) {
    auto alert = clickAd("call");
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "Appeler 5550100 ?");
    EXPECT_EQ(alert->buttonTitleAtIndex(alert->cancelButtonIndex()), "Annuler");
    // Cleared only after the alert is shown, so the single acquisition request counted below can
    // only come from pressing Appeler.
    server().clearRequestLog();
    press(alert, "Appeler");
    // The number is handed on only once the report has been answered, so right after the press
    // nothing has been opened yet.
    EXPECT_TRUE(opened().empty()) << "the call waits for the report";
    ASSERT_TRUE(waitFor([] { return !opened().empty(); }));
    EXPECT_THAT(opened(), ElementsAre("tel://5550100"));
    auto reports = requestsTo("/acquisition");
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].method, "GET");
    EXPECT_EQ(reports[0].query["action"], "call");
}

TEST_F(ClickToCallAndContactsTest, CallWithoutAReportGoesAtOnceAndAFailedReportDoesNotStopIt) {
    auto alert = clickAd("call:plain_tel:no_acquisition");
    ASSERT_TRUE(alert);
    press(alert, "Appeler");
    // With no report to make, the URL is opened during the press itself, and it keeps the form it
    // had, with no slashes added.
    EXPECT_THAT(opened(), ElementsAre("tel:5550100"));
    settle();
    EXPECT_TRUE(requestsTo("/acquisition").empty());

    // Clears the opened URLs from the first half, so the check below sees only the second call.
    platform::Application::shared().resetForTesting();
    platform::LogCapture log;
    // The report is sent to a loopback port where nothing listens, so it fails; the call must
    // still be placed.
    auto call = TapvertClickToCallAlert::create(platform::URL::parse("tel:5550123"),
                                                "http://127.0.0.1:" + std::to_string(testsupport::closedLoopbackPort()) + "/");
    ASSERT_TRUE(call);
    std::weak_ptr<TapvertClickToCallAlert> weak = call;
    call->show();
    // The only strong reference the test holds is dropped, so the weak pointer shows whether the
    // shown alert keeps itself alive.
    call.reset();
    ASSERT_FALSE(weak.expired()) << "a shown alert keeps itself alive";
    press(weak.lock()->alert(), "Appeler");
    ASSERT_TRUE(waitFor([] { return !opened().empty(); }));
    EXPECT_THAT(opened(), ElementsAre("tel:5550123"));
    EXPECT_TRUE(log.contains("Failed to record click-to-call acquisition."));
    settle();
    EXPECT_TRUE(weak.expired()) << "gone once the call is placed";
}

TEST_F(ClickToCallAndContactsTest, CancelledCallDoesNothing) {
    auto alert = clickAd("call");
    ASSERT_TRUE(alert);
    server().clearRequestLog();
    press(alert, "Annuler");
    settle();
    EXPECT_TRUE(opened().empty());
    EXPECT_TRUE(requestsTo("/acquisition").empty());
    // Cancelling also takes the alert off screen.
    EXPECT_TRUE(platform::ModalPanel::shownPanels().empty());

    platform::LogCapture log;
    // An answer without a redirect gives no number, so the click shows no alert and clickAd
    // returns null.
    EXPECT_FALSE(clickAd("call:no_redirect"));
    EXPECT_TRUE(log.contains("No phone number in click response."));
}

// ---- contacts ----

TEST_F(ClickToCallAndContactsTest, AddWritesTheEntryReportsAndThenAddsThePicture) {
    auto alert = clickAd("contact");
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "Ajouter Tollywump Pizza à votre carnet d'adresses ?");
    EXPECT_EQ(alert->buttonTitleAtIndex(0), "Annuler");
    EXPECT_EQ(alert->buttonTitleAtIndex(1), "Ajouter");
    server().clearRequestLog();
    platform::LogCapture log;
    press(alert, "Ajouter");

    // Written at once, without the picture.
    auto first = organizationCards("Tollywump Pizza");
    ASSERT_EQ(first.size(), 1u);
    EXPECT_FALSE(first[0].contains("photo_bytes"));
    // Then the report and the picture, and the entry written again with it.
    ASSERT_TRUE(waitFor([&] { return requestsTo("/static/iphone/img/contact_logo.png").size() == 1; }));
    settle();
    auto entries = organizationCards("Tollywump Pizza");
    ASSERT_EQ(entries.size(), 1u);
    const auto& card = entries[0];
    // The logo is fetched a second time so the photo size on the card can be compared with the
    // bytes the server actually serves.
    std::string logo = fetch("/static/iphone/img/contact_logo.png");
    ASSERT_FALSE(logo.empty());
    EXPECT_EQ(card["photo_bytes"], logo.size());
    // Each entry is label, number and types, in the order the reader gives them.
    EXPECT_EQ(card["tel"], nlohmann::json::parse(R"([["Fax", "+1 555 0199", ["FAX"]], ["Sales", "+1 555 0100", ["WORK", "VOICE"]]])"));
    EXPECT_EQ(card["email"][0][0], "work");
    EXPECT_EQ(card["email"][0][1], "hello@tollywump.example");
    EXPECT_EQ(card["adr"][0][0], "Shop");
    EXPECT_EQ(card["adr"][0][1]["street"], "1 Loopback Lane");
    EXPECT_EQ(card["adr"][0][2], "us");
    EXPECT_EQ(card["url"][0][0], "home");
    EXPECT_EQ(card["note"], "Pizza with sound effects.");
    EXPECT_EQ(requestsTo("/acquisition").size(), 1u);
    // Two adds, the first without the picture and the second with it; the second first erases the
    // first entry, which gives the one erase message.
    EXPECT_EQ(log.count("Added contact Tollywump Pizza to the address book."), 2u);
    EXPECT_EQ(log.count("Address Tollywump Pizza is already in the address book.  Erasing the old entry before adding "
                        "the new one."),
              1u);
}

TEST_F(ClickToCallAndContactsTest, ASecondAddLeavesOneEntryAndPeopleOfThatCompanyStay) {
    // Another program's book: a person working at Tollywump Pizza, an older organization entry
    // of the same name, and an unrelated organization.
    std::string foreign;
    {
        std::ifstream in(TOLLYWUMP_SOURCE_DIR "/tests/contacts/fixtures/foreign.vcf", std::ios::binary);
        foreign.assign(std::istreambuf_iterator<char>(in), {});
    }
    // The leading CRLF keeps the appended card from running into the fixture's last line.
    foreign += "\r\nBEGIN:VCARD\r\nVERSION:3.0\r\nFN:Tollywump Pizza\r\nORG:Tollywump Pizza\r\nX-ABShowAs:COMPANY\r\nEND:VCARD\r\n";
    std::ofstream(contactsFile(), std::ios::binary) << foreign;

    platform::LogCapture log;
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        auto alert = clickAd("contact:no_picture");
        ASSERT_TRUE(alert);
        press(alert, "Ajouter");
        settle();
        // Each round erases the older company card first: the seeded one in the first round, the
        // first add's card in the second.
        EXPECT_EQ(organizationCards("Tollywump Pizza").size(), 1u);
    }
    EXPECT_EQ(log.count("Address Tollywump Pizza is already in the address book.  Erasing the old entry before adding "
                        "the new one."),
              2u);
    auto all = cards();
    // Three foreign cards plus the one company card for Tollywump Pizza; the seeded company card
    // is gone.
    ASSERT_EQ(all.size(), 4u) << all.dump();
    EXPECT_EQ(all[0]["fn"], "Ada Lovelace");
    // The person's card keeps its place and its org, because matching also needs the company
    // display.
    EXPECT_EQ(all[0]["org"], "Tollywump Pizza") << "a person's entry is never taken for the organization's";
    EXPECT_EQ(all[1]["fn"], "Charles Babbage");
    EXPECT_EQ(all[2]["org"], "Other Org");
    EXPECT_EQ(requestsTo("/acquisition").size(), 2u);
}

TEST_F(ClickToCallAndContactsTest, CancelWritesNothingAndReportsNothing) {
    auto alert = clickAd("contact");
    ASSERT_TRUE(alert);
    server().clearRequestLog();
    press(alert, "Annuler");
    settle();
    EXPECT_FALSE(std::filesystem::exists(contactsFile()));
    EXPECT_TRUE(requestsTo("/acquisition").empty());
    // No picture request either, so nothing at all is fetched for a cancelled add.
    EXPECT_TRUE(requestsTo("/static/iphone/img/contact_logo.png").empty());
}

TEST_F(ClickToCallAndContactsTest, AnswersWithoutACardShowNothingAndACardNeedsNoRedirect) {
    struct Case {
        const char* selector;
        bool alert;
        const char* logLine;
    };
    const Case cases[] = {
        {"contact:no_contact", false, "No contact information in click response."},
        {"contact:no_organization", false, "No organization name in the contact information in click response."},
        {"contact:no_redirect", true, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.selector);
        platform::LogCapture log;
        auto alert = clickAd(c.selector);
        EXPECT_EQ(bool(alert), c.alert);
        if (c.logLine) {
            EXPECT_TRUE(log.contains(c.logLine));
        }
        // A redirect URL is not needed for these answers, so none of them logs this complaint.
        EXPECT_FALSE(log.contains("Tapvert: click answer without a usable redirect_url"));
        // Removes any alert left by this case, so the next case's clickAd does not pick up a
        // leftover alert as its own.
        platform::ModalPanel::dismissAllForTesting();
    }
}

TEST_F(ClickToCallAndContactsTest, AHostileCardEndsWithoutLossCrashOrRunawayMemory) {
    // On Linux ru_maxrss is the peak resident size in kilobytes, so the check at the end bounds
    // growth to 300 × 1024 KB, or 300 MB.
    struct rusage before {};
    ::getrusage(RUSAGE_SELF, &before);
    platform::LogCapture log;
    auto alert = clickAd("contact:hostile_contact");
    ASSERT_TRUE(alert);
    // Semicolons, commas, a backslash and a CRLF, all of which are special in vCard text, are
    // shown unchanged in the title.
    const std::string organization = "Tollywump; Pizza, Ltd\\\r\nSecond line";
    EXPECT_EQ(alert->title(), "Ajouter " + organization + " à votre carnet d'adresses ?");
    press(alert, "Ajouter");
    // The 20 MB picture is more than a download takes: the entry stays without one.
    ASSERT_TRUE(waitFor([&] { return requestsTo("/static/iphone/img/contact_logo.png").size() == 1; }));
    settle();
    EXPECT_TRUE(log.contains("Tapvert: 5 contact values that are not text were left out"));

    // The CRLF in the organization comes back as a single line feed, so the name is looked up in
    // that form.
    auto entries = organizationCards("Tollywump; Pizza, Ltd\\\nSecond line"); // a CRLF is a line break
    ASSERT_EQ(entries.size(), 1u);
    const auto& card = entries[0];
    EXPECT_FALSE(card.contains("photo_bytes"));
    ASSERT_EQ(card["tel"].size(), 10001u) << "every number, the one given as a number too";
    int lines = 0;
    for (const auto& tel : card["tel"]) {
        std::string label = tel[0];
        // rfind with position 0 only matches at the start, so this is a prefix test for "Line ".
        if (label.rfind("Line ", 0) == 0) {
            ++lines;
            EXPECT_EQ(label.substr(label.size() - 2), ";\n");
            EXPECT_THAT(std::string(tel[1]), ::testing::EndsWith(";ext,9"));
        }
    }
    // 10000 labelled lines plus the one number, which together give the 10001 entries above.
    EXPECT_EQ(lines, 10000);
    EXPECT_EQ(card["email"][0], nlohmann::json::parse(R"(["work;\n", "x;y,z@tollywump.example\n", ["INTERNET"]])"));
    EXPECT_EQ(card["adr"][0][0], "Shop;,");
    EXPECT_EQ(card["adr"][0][1]["street"], "1 Loop;back, Lane\nFlat 2");
    EXPECT_EQ(card["adr"][0][1]["city"], "a;b,c\\d\ne\nf");
    EXPECT_EQ(card["adr"][0][1]["code"], "94000");
    // The note keeps all 2000 trailing semicolons and does not lose them to escaping.
    EXPECT_EQ(card["note"], "a;b,c\\d\ne\nf" + std::string(2000, ';'));

    struct rusage after {};
    ::getrusage(RUSAGE_SELF, &after);
    // Divided by 1024 to give the growth in megabytes for the failure message.
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 300 * 1024) << "peak memory grew by " << (after.ru_maxrss - before.ru_maxrss) / 1024 << " MB";
}

} // namespace
