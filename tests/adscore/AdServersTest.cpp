// Where the two servers are, and how --ad-server moves both.

#include "ads/core/TapvertAdServers.h"

#include <gtest/gtest.h>

using tapvert::TapvertAdServers;

namespace {

// Restores the default servers after each case, so tests that run later in the binary do not
// inherit an address set here.
class AdServersTest : public ::testing::Test {
protected:
    void TearDown() override { TapvertAdServers::useDefaults(); }
};

TEST_F(AdServersTest, AdServerAddressMovesBothServers) {
    struct Case {
        const char* given;
        const char* staticBase;
        const char* endpoint;
    };
    const Case cases[] = {
        {"http://127.0.0.1:8080", "http://127.0.0.1:8080", "http://127.0.0.1:8080/ad_source.php"},
        {"http://127.0.0.1:8080/", "http://127.0.0.1:8080", "http://127.0.0.1:8080/ad_source.php"},
        {"https://ads.example.net//", "https://ads.example.net", "https://ads.example.net/ad_source.php"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        ASSERT_TRUE(TapvertAdServers::useAdServer(c.given));
        EXPECT_EQ(TapvertAdServers::staticContentBaseURL(), c.staticBase);
        EXPECT_EQ(TapvertAdServers::defaultRequestEndpoint(), c.endpoint);
        // A static path is simply appended to the base.
        EXPECT_EQ(TapvertAdServers::staticContentURL("/static/iphone/canvas.html"),
                  std::string(c.staticBase) + "/static/iphone/canvas.html");
    }
}

TEST_F(AdServersTest, RefusesAddressesThatAreNotHTTPAndKeepsTheOldOnes) {
    // Starts from a known good address, so the refused ones can be seen to leave it in place.
    ASSERT_TRUE(TapvertAdServers::useAdServer("http://127.0.0.1:9"));
    // Covers empty input, a missing scheme, file and ftp schemes, and a host containing a space;
    // each of the three setters must refuse them.
    for (const char* bad : {"", "127.0.0.1:8080", "file:///etc/passwd", "ftp://host/", "http://bad host/"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(TapvertAdServers::useAdServer(bad));
        EXPECT_FALSE(TapvertAdServers::setStaticContentBaseURL(bad));
        EXPECT_FALSE(TapvertAdServers::setDefaultRequestEndpoint(bad));
    }
    EXPECT_EQ(TapvertAdServers::staticContentBaseURL(), "http://127.0.0.1:9");
    EXPECT_EQ(TapvertAdServers::defaultRequestEndpoint(), "http://127.0.0.1:9/ad_source.php");

    // After useDefaults, both addresses read back as the built-in constants.
    TapvertAdServers::useDefaults();
    EXPECT_EQ(TapvertAdServers::staticContentBaseURL(), TapvertAdServers::kDefaultStaticContentBaseURL);
    EXPECT_EQ(TapvertAdServers::defaultRequestEndpoint(), TapvertAdServers::kDefaultRequestEndpoint);
}

} // namespace
