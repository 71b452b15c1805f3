/*
 * Tests UserLocale::fromEnvironment through a lookup over a map, so each case sees only its own
 * variables. The locale comes from LC_ALL, then LC_MESSAGES, then LANG, skipping empty or invalid
 * values. C and POSIX give no locale, and the codeset and @ modifier are dropped. LANGUAGE, a
 * colon list, puts its languages first.
 */
#include "platform/foundation/UserLocale.h"

#include <gtest/gtest.h>

#include <map>

using platform::UserLocale;

struct LocaleCase {
    std::map<std::string, std::string> environment;
    std::vector<std::string> languages;
    std::string locale;
};

class UserLocaleTest : public ::testing::TestWithParam<LocaleCase> {};

TEST_P(UserLocaleTest, ReadsTheVariablesAsGettextDoes) {
    const auto& environment = GetParam().environment;
    UserLocale locale = UserLocale::fromEnvironment([&](const char* name) -> const char* {
        auto it = environment.find(name);
        // nullptr means unset, as with getenv.
        return it == environment.end() ? nullptr : it->second.c_str();
    });
    EXPECT_EQ(locale.languages, GetParam().languages);
    EXPECT_EQ(locale.localeIdentifier, GetParam().locale);
}

// Languages lose their region and each appears once, in order: pt_BR:fr:pt with LANG en_US gives
// pt, fr, en. Entries with slashes are dropped, while es_419 keeps es.
INSTANTIATE_TEST_SUITE_P(
    Table, UserLocaleTest,
    ::testing::Values(
        LocaleCase{{{"LANG", "fr_FR.UTF-8"}}, {"fr"}, "fr_FR"},
        LocaleCase{{{"LANG", "de_DE.UTF-8"}, {"LC_MESSAGES", "es_ES.UTF-8"}}, {"es"}, "es_ES"},
        LocaleCase{{{"LANG", "de_DE"}, {"LC_MESSAGES", "es_ES"}, {"LC_ALL", "it_IT@euro"}}, {"it"}, "it_IT"},
        LocaleCase{{{"LANGUAGE", "pt_BR:fr:pt"}, {"LANG", "en_US.UTF-8"}}, {"pt", "fr", "en"}, "en_US"},
        LocaleCase{{{"LANG", "C"}}, {}, ""},
        LocaleCase{{{"LC_ALL", "POSIX"}, {"LANGUAGE", "de"}}, {"de"}, ""},
        LocaleCase{{{"LC_ALL", ""}, {"LANG", "sv_SE.UTF-8"}}, {"sv"}, "sv_SE"},
        LocaleCase{{}, {}, ""},
        // Only LANGUAGE is a list; a value that is no locale name counts as none.
        LocaleCase{{{"LANG", "fr:de"}}, {}, ""},
        LocaleCase{{{"LC_ALL", "fr:de"}, {"LANG", "it_IT.UTF-8"}}, {"it"}, "it_IT"},
        LocaleCase{{{"LC_MESSAGES", "../../etc/passwd"}, {"LANGUAGE", "de:x/y:es_419"}}, {"de", "es"}, ""},
        LocaleCase{{{"LANG", "sr_RS@latin"}}, {"sr"}, "sr_RS"},
        LocaleCase{{{"LANG", "fr FR"}}, {}, ""}));

TEST(UserLocaleOverride, ReplacesTheEnvironmentUntilCleared) {
    // The override replaces the environment until reset with nullopt; current then reads the real
    // environment, here LC_ALL.
    UserLocale::setOverride(UserLocale{{"de"}, "de_AT"});
    EXPECT_EQ(UserLocale::current().localeIdentifier, "de_AT");
    UserLocale::setOverride(std::nullopt);
    setenv("LC_ALL", "nl_NL.UTF-8", 1);
    EXPECT_EQ(UserLocale::current().localeIdentifier, "nl_NL");
    // LC_ALL is removed again so later tests do not see it.
    unsetenv("LC_ALL");
}
