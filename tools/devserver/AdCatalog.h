#pragma once
// The ad server's half of the devserver: canned ads, click answers and suggestions.
//
// An ad is chosen by a selector: one or more names joined by ":", each a kind (the files
// of CONTENT_DIR/ads/kinds: "text", "banner", "search", ...), an action (the files of
// CONTENT_DIR/ads/actions: "url", "app", "itunes", "canvas", "call", "contact", "system")
// or an ad fault ("no_action", "http_500", ... see faultNames()), in any order, e.g.
// "banner:canvas" or "text:no_text". A missing kind is "text"; a missing action is the
// kind's "default_action" or "url". Any other lower-case word is taken as an action the
// ad library does not know (it then hands the click URL to the system).
// The selector comes from the request's "test_action", else from the rotation (which
// advances only when it is used), so answers are deterministic.
//
// Ad and action files hold JSON templates; strings may use ${BASE} (the server as the
// client addressed it), ${STORE_BASE} (the same port on the store-like host "localhost"),
// ${STORE_URL} (the store-like app page), ${AD} (the ad's number), ${KIND}, ${ACTION},
// ${LABEL} (the action's "label"), ${ICON} (the action's icon name) and, in click answers, ${QUERY} (the escaped "query"
// of a search click). Adding an ad kind (a markup ad, say) is adding a file.
// Load once; then used on the DevServer's loop thread.

#include "tools/devserver/DevRequest.h"
#include "tools/devserver/DevResponse.h"
#include "tools/devserver/FaultInjection.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace devserver {

struct AdChoice {
    std::string kind;
    std::string action;
    std::vector<std::string> faults;
};

class AdCatalog {
public:
    static constexpr size_t largeAdBytes = 50u << 20;
    static const std::vector<std::string>& faultNames();

    bool load(const std::string& contentDir, std::string& error);
    bool setRotation(const std::vector<std::string>& selectors, std::string& error);
    bool resolve(const std::string& selector, AdChoice& choice, std::string& error) const;

    std::vector<std::string> kindNames() const;
    std::vector<std::string> actionNames() const;

    // GET /ad_source.php. Ad faults that are transport faults (http_500, not_json, ...)
    // come back in `faults` for the server to apply.
    DevResponse adResponse(const DevRequest& request, const std::string& storeBase, Faults& faults);
    // POST (or GET) /click?ad=N&kind=K&action=A.
    DevResponse clickResponse(const DevRequest& request, const std::string& storeBase) const;
    // GET /suggest?...&query=Q -> {"data": [...]}: the words of a fixed list that start
    // with Q (case-insensitive), at most eight; none for an empty query. With
    // slow=Q1,Q2[&slow_delay=SECONDS] the answers to those queries come late (1 s by default),
    // through `faults`.
    static DevResponse suggestions(const DevRequest& request, Faults& faults);

    static std::string storeAppPath() { return "/store/app/tollywump-pro/id284417350?mt=8"; }

private:
    struct Template {
        nlohmann::json ad = nlohmann::json::object();
        nlohmann::json click = nlohmann::json::object();
        std::string label;
        std::string defaultAction = "url";
    };
    struct Expansion;

    static nlohmann::json expand(const nlohmann::json& value, const Expansion& expansion);
    // Ad faults that change the click answer (they ride on the click URL as "answer=").
    static bool isAnswerChange(const std::string& fault);
    static void applyAnswerChange(const std::string& change, const std::string& base, nlohmann::json& answer);
    static nlohmann::json hostileContact(const std::string& base);
    const Template* action(const std::string& name) const;

    std::map<std::string, Template> kinds_;
    std::map<std::string, Template> actions_;
    std::vector<std::string> rotation_;
    size_t rotationIndex_ = 0;
    uint64_t nextAdId_ = 1;
};

} // namespace devserver
