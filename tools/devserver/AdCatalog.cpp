/*
 * Loads JSON ad templates for kinds and actions from the content directory, turns a
 * colon-separated selector into a kind, an action and a list of faults, and builds ad, click and
 * suggestion answers from them. load must run first: resolve, adResponse and clickResponse look up
 * kinds_ and actions_ and rely on the "text" kind and "system" action it insists on. adResponse
 * picks a selector from the request, the rotation or "text", expands the kind and action templates
 * with per-request variables, then applies ad faults. Transport faults go back through Faults;
 * click faults and answer changes ride on the ad's click URL, which clickResponse reads back to
 * rebuild the matching answer.
 */
#include "tools/devserver/AdCatalog.h"

#include "tools/devserver/QueryString.h"
#include "tools/devserver/StaticContent.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace devserver {

// The variables substituted into template strings as ${NAME}; a name absent from the map is left
// in the text unchanged.
struct AdCatalog::Expansion {
    std::map<std::string, std::string> variables;
};

namespace {

// Accepts only non-empty names of lower-case ASCII letters, digits, '_' and '-', so "Call" or "a
// b" are rejected as action names.
bool isWord(const std::string& name)
{
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    });
}

// Converting through unsigned char keeps bytes above 0x7F from reaching tolower as negative
// values.
std::string lowerASCII(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// Parses every ".json" file in the directory into `out`, keyed by file stem, so "banner.json"
// becomes "banner"; other files are skipped. It stops at the first file that is not a JSON object,
// with earlier files already in `out`, and fails too if the directory cannot be read.
bool loadTemplates(const std::filesystem::path& directory, std::map<std::string, nlohmann::json>& out, std::string& error)
{
    std::error_code code;
    for (const auto& entry : std::filesystem::directory_iterator(directory, code)) {
        if (entry.path().extension() != ".json")
            continue;
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        // With exceptions off, bad JSON yields a discarded value instead of throwing.
        nlohmann::json value = nlohmann::json::parse(text.str(), nullptr, false);
        if (value.is_discarded() || !value.is_object()) {
            error = entry.path().string() + " is not a JSON object";
            return false;
        }
        out[entry.path().stem().string()] = std::move(value);
    }
    // directory_iterator reports a missing or unreadable directory through `code` and then
    // iterates nothing, so the error is checked after the loop.
    if (code) {
        error = "cannot read " + directory.string() + ": " + code.message();
        return false;
    }
    return true;
}

} // namespace

const std::vector<std::string>& AdCatalog::faultNames()
{
    // The last eight names must match isAnswerChange's list: resolve recognises a fault only if it
    // is listed here, and a name missing from here would be taken as an unknown action instead.
    static const std::vector<std::string> names = {
        "no_action", "no_click_url", "no_text", "no_image", "bad_image", "bad_icon", "no_help", "no_suggestions",
        "http_500", "not_json", "empty", "truncated", "large",
        "click_500", "click_empty", "click_not_json",
        // Changes to the click answer of call and contact ads.
        "no_acquisition", "no_redirect", "plain_tel", "no_contact", "no_organization", "no_picture",
        "huge_picture", "hostile_contact"};
    return names;
}

// Both directories are read into temporaries first, so a parse failure returns before kinds_ or
// actions_ change. The "text" kind and the "url" and "system" actions are required because resolve
// defaults to "text", clickResponse defaults to "url" and action() falls back to "system".
bool AdCatalog::load(const std::string& contentDir, std::string& error)
{
    std::map<std::string, nlohmann::json> kinds, actions;
    if (!loadTemplates(std::filesystem::path(contentDir) / "ads" / "kinds", kinds, error)
        || !loadTemplates(std::filesystem::path(contentDir) / "ads" / "actions", actions, error))
        return false;
    // Fields of the wrong JSON type are ignored and keep Template's defaults: empty objects, an
    // empty label and "url" as the default action.
    auto toTemplate = [](const nlohmann::json& file) {
        Template t;
        if (auto it = file.find("ad"); it != file.end() && it->is_object())
            t.ad = *it;
        if (auto it = file.find("click"); it != file.end() && it->is_object())
            t.click = *it;
        if (auto it = file.find("label"); it != file.end() && it->is_string())
            t.label = *it;
        if (auto it = file.find("default_action"); it != file.end() && it->is_string())
            t.defaultAction = *it;
        return t;
    };
    for (const auto& [name, file] : kinds)
        kinds_[name] = toTemplate(file);
    for (const auto& [name, file] : actions)
        actions_[name] = toTemplate(file);
    if (!kinds_.count("text") || !actions_.count("url") || !actions_.count("system")) {
        error = "the ads in " + contentDir + " lack the text kind or the url or system action";
        return false;
    }
    return true;
}

std::vector<std::string> AdCatalog::kindNames() const
{
    std::vector<std::string> names;
    for (const auto& entry : kinds_)
        names.push_back(entry.first);
    return names;
}

std::vector<std::string> AdCatalog::actionNames() const
{
    std::vector<std::string> names;
    for (const auto& entry : actions_)
        names.push_back(entry.first);
    return names;
}

// Each ':'-separated part is tried as a kind first, then as a fault name, then as any other word,
// which becomes the action; a kind file named like a fault therefore wins. Faults may repeat and
// keep their order; a second kind or action is an error. "banner:canvas:no_text" gives kind
// "banner", action "canvas" and faults {"no_text"}, while "no_text" alone gives kind "text" and
// that kind's default_action. An empty part, as in "text::url", fails as not a word.
bool AdCatalog::resolve(const std::string& selector, AdChoice& choice, std::string& error) const
{
    // Resets the output so a reused AdChoice carries nothing over.
    choice = AdChoice();
    std::stringstream parts(selector);
    std::string part;
    std::string unknownAction;
    while (std::getline(parts, part, ':')) {
        const auto& faults = faultNames();
        if (kinds_.count(part)) {
            if (!choice.kind.empty()) {
                error = "'" + selector + "' names two kinds";
                return false;
            }
            choice.kind = part;
        } else if (std::find(faults.begin(), faults.end(), part) != faults.end()) {
            choice.faults.push_back(part);
        } else if (isWord(part)) {
            if (!choice.action.empty()) {
                error = "'" + selector + "' names two actions";
                return false;
            }
            choice.action = part;
        } else {
            error = "'" + part + "' is not a kind, an action or an ad fault";
            return false;
        }
    }
    if (choice.kind.empty())
        choice.kind = "text";
    if (choice.action.empty())
        choice.action = kinds_.at(choice.kind).defaultAction;
    return true;
}

// Every selector is checked before anything changes, so a bad list leaves the old rotation and
// index in place; an empty list turns rotation off.
bool AdCatalog::setRotation(const std::vector<std::string>& selectors, std::string& error)
{
    for (const auto& selector : selectors) {
        AdChoice choice;
        if (!resolve(selector, choice, error))
            return false;
    }
    rotation_ = selectors;
    rotationIndex_ = 0;
    return true;
}

// Unknown action names fall back to the "system" template, which load requires to exist.
const AdCatalog::Template* AdCatalog::action(const std::string& name) const
{
    auto it = actions_.find(name);
    return it != actions_.end() ? &it->second : &actions_.at("system");
}

nlohmann::json AdCatalog::expand(const nlohmann::json& value, const Expansion& expansion)
{
    if (value.is_string()) {
        std::string text = value.get<std::string>();
        for (size_t start = text.find("${"); start != std::string::npos; start = text.find("${", start)) {
            size_t end = text.find('}', start);
            if (end == std::string::npos)
                break;
            auto it = expansion.variables.find(text.substr(start + 2, end - start - 2));
            if (it == expansion.variables.end()) {
                start = end + 1;
                continue;
            }
            text.replace(start, end - start + 1, it->second);
            start += it->second.size();
        }
        return text;
    }
    if (value.is_object() || value.is_array()) {
        nlohmann::json copy = value;
        for (auto& element : copy)
            element = expand(element, expansion);
        return copy;
    }
    return value;
}

DevResponse AdCatalog::adResponse(const DevRequest& request, const std::string& storeBase, Faults& faults)
{
    std::string selector = request.param("test_action");
    if (selector.empty() && !rotation_.empty())
        selector = rotation_[rotationIndex_++ % rotation_.size()];
    if (selector.empty())
        selector = "text";
    AdChoice choice;
    std::string error;
    if (!resolve(selector, choice, error))
        return DevResponse::json({{"error", error}}, 400);

    const Template& kind = kinds_.at(choice.kind);
    const Template& act = *action(choice.action);
    // Numbers start at 1 and are taken only after the selector resolves, so a 400 answer uses
    // none.
    const uint64_t id = nextAdId_++;
    Expansion expansion;
    // ${ICON} falls back to "system" for an action without a template, matching the template
    // action() returns.
    expansion.variables = {
        {"BASE", request.baseURL},
        {"STORE_BASE", storeBase},
        {"STORE_URL", storeBase + storeAppPath()},
        {"AD", std::to_string(id)},
        {"KIND", choice.kind},
        {"ACTION", choice.action},
        {"LABEL", act.label},
        {"ICON", actions_.count(choice.action) ? choice.action : "system"},
    };
    nlohmann::json ad = expand(kind.ad, expansion);
    // JSON merge patch: the action's values win over the kind's, and a null in the action template
    // deletes the kind's key.
    ad.merge_patch(expand(act.ad, expansion));
    // The selector's action name is written after the merge, so it overrides any template value
    // for this key.
    ad["6"] = choice.action;
    if (!actions_.count(choice.action) && !ad.contains("18"))
        ad["18"] = "system"; // an action we have no icon for still needs one to load
    // The click URL carries kind and action so clickResponse can rebuild the answer without
    // remembering the ad; faults below only extend its query.
    ad["jsonp_url"] = request.baseURL + "/click?ad=" + std::to_string(id) + "&kind=" + QueryString::escape(choice.kind)
        + "&action=" + QueryString::escape(choice.action);

    // Click faults ride on the click URL; "no_click_url:click_500" simply has none to carry them.
    auto appendToClickURL = [&ad](const std::string& faultQuery) {
        if (auto it = ad.find("jsonp_url"); it != ad.end() && it->is_string())
            *it = it->get<std::string>() + faultQuery;
    };
    bool truncateHalf = false;
    std::string answerChanges;
    for (const auto& fault : choice.faults) {
        if (isAnswerChange(fault)) {
            // Answer changes are gathered into one comma-separated list, so
            // "call:plain_tel:no_contact" ends the click URL with "&answer=plain_tel,no_contact".
            answerChanges += (answerChanges.empty() ? "" : ",") + fault;
            continue;
        }
        if (fault == "no_action")
            ad.erase("6");
        else if (fault == "no_click_url")
            ad.erase("jsonp_url");
        else if (fault == "no_text")
            ad.erase("text");
        else if (fault == "no_image") {
            // Both image keys are removed, whichever one the kind used.
            ad.erase("204");
            ad.erase("banner");
        } else if (fault == "bad_image") {
            // A banner gets an absolute URL, while key "204" gets only the server path.
            if (ad.contains("banner"))
                ad["banner"] = request.baseURL + StaticContent::notAnImagePath;
            else
                ad["204"] = StaticContent::notAnImagePath;
        } else if (fault == "no_help")
            ad.erase("22");
        else if (fault == "no_suggestions")
            ad.erase("suggestion_url");
        else if (fault == "bad_icon")
            ad["18"] = "not_an_image";
        else if (fault == "http_500")
            faults.status = 500;
        else if (fault == "not_json")
            faults.malformed = true;
        else if (fault == "empty")
            faults.empty = true;
        else if (fault == "truncated")
            truncateHalf = true;
        else if (fault == "large")
            faults.large = largeAdBytes;
        else if (fault == "click_500")
            appendToClickURL("&status=500");
        else if (fault == "click_empty")
            appendToClickURL("&empty=1");
        else if (fault == "click_not_json")
            appendToClickURL("&malformed=1");
    }
    if (!answerChanges.empty())
        appendToClickURL("&answer=" + answerChanges);
    DevResponse response = DevResponse::json(ad);
    // The size is known only once DevResponse::json has serialized the ad; a 300-byte ad is cut
    // after 150 bytes.
    if (truncateHalf)
        faults.truncate = response.body.size() / 2;
    return response;
}

// The templates merge in the opposite order from adResponse: the action's "click" object is
// expanded first and the kind's is merged over it, so kind values win. A missing kind or action
// parameter means "text" or "url"; an unknown action uses the "system" template, and an unknown
// kind adds nothing. ${LABEL} and ${ICON} are not defined here and stay literal.
DevResponse AdCatalog::clickResponse(const DevRequest& request, const std::string& storeBase) const
{
    std::string kindName = request.param("kind", "text");
    std::string actionName = request.param("action", "url");
    std::string query;
    // The body counts only when it is a JSON object with a string "query"; anything else leaves
    // the query empty without failing.
    nlohmann::json body = nlohmann::json::parse(request.body, nullptr, false);
    if (!body.is_discarded() && body.is_object() && body.contains("query") && body["query"].is_string())
        query = body["query"].get<std::string>();

    Expansion expansion;
    expansion.variables = {
        {"BASE", request.baseURL},
        {"STORE_BASE", storeBase},
        {"STORE_URL", storeBase + storeAppPath()},
        {"AD", request.param("ad", "0")},
        {"KIND", kindName},
        {"ACTION", actionName},
        {"QUERY", QueryString::escape(query)},
    };
    nlohmann::json answer = expand(action(actionName)->click, expansion);
    if (auto kind = kinds_.find(kindName); kind != kinds_.end())
        answer.merge_patch(expand(kind->second.click, expansion));
    std::stringstream changes(request.param("answer"));
    // Each comma-separated name from the click URL's "answer" parameter is applied in order;
    // unknown names change nothing.
    for (std::string change; std::getline(changes, change, ',');)
        applyAnswerChange(change, request.baseURL, answer);
    return DevResponse::json(answer);
}

bool AdCatalog::isAnswerChange(const std::string& fault)
{
    static const std::vector<std::string> changes = {"no_acquisition", "no_redirect", "plain_tel", "no_contact",
        "no_organization", "no_picture", "huge_picture", "hostile_contact"};
    return std::find(changes.begin(), changes.end(), fault) != changes.end();
}

// Builds a contact whose keys and values are full of ';', ',', '\\' and line breaks. It has ten
// thousand and three phone entries, values of the wrong JSON types (number, null, array, boolean,
// nested object) and a note padded with 2000 semicolons, for exercising a client's vCard
// conversion.
nlohmann::json AdCatalog::hostileContact(const std::string& base)
{
    // Every value carries the characters vCard must escape, and some values are not text.
    const std::string nasty = "a;b,c\\d\r\ne\nf";
    nlohmann::json phones = nlohmann::json::object();
    for (int i = 0; i < 10000; ++i)
        phones["Line " + std::to_string(i) + ";\n"] = "+1 555 " + std::to_string(100000 + i) + ";ext,9";
    phones["Number"] = 5550100;
    phones["Null"] = nullptr;
    phones["Array"] = nlohmann::json::array({"+1 555 0000"});
    return {
        {"organization", "Tollywump; Pizza, Ltd\\\r\nSecond line"},
        {"phonenums", phones},
        {"emails", {{"work;\n", "x;y,z@tollywump.example\n"}, {"Bool", true}}},
        {"addresses", {{"Shop;,", {{"Street", "1 Loop;back, Lane\nFlat 2"}, {"City", nasty}, {"ZIP", 94000},
                                   {"Country", {{"nested", "dictionary"}}}}},
                       {"Not an address", "just text"}}},
        {"links", {{"home", base + "/static/pages/landing.html?a=1;b=2,3"}}},
        {"note", nasty + std::string(2000, ';')},
        {"image", base + "/static/iphone/img/contact_logo.png?large=20971520"},
    };
}

void AdCatalog::applyAnswerChange(const std::string& change, const std::string& base, nlohmann::json& answer)
{
    if (change == "no_acquisition")
        answer.erase("acquisition_url");
    else if (change == "no_redirect")
        answer.erase("redirect_url");
    else if (change == "plain_tel") {
        std::string url = answer.value("redirect_url", "");
        if (url.rfind("tel://", 0) == 0)
            answer["redirect_url"] = "tel:" + url.substr(6);
    } else if (change == "no_contact")
        answer.erase("contact");
    else if (change == "no_organization" && answer.contains("contact"))
        answer["contact"].erase("organization");
    else if (change == "no_picture" && answer.contains("contact"))
        answer["contact"].erase("image");
    else if (change == "huge_picture" && answer.contains("contact"))
        answer["contact"]["image"] = base + "/static/iphone/img/contact_logo.png?large=20971520";
    else if (change == "hostile_contact")
        answer["contact"] = hostileContact(base);
}

// Matching is a case-insensitive prefix test against the fixed list, in list order and capped at
// eight: "PI" gives piano, pie, pinball, pizza, pizza delivery and pizza near me.
DevResponse AdCatalog::suggestions(const DevRequest& request, Faults& faults)
{
    static const std::vector<std::string> words = {
        "piano", "pie", "pinball", "pizza", "pizza delivery", "pizza near me", "sound effects",
        "soundboard", "sounds of the sea", "tollywump", "tollywump pro", "weird noises",
        "whoopee cushion", "wump"};
    std::string query = lowerASCII(request.param("query"));

    // slow=Q1,Q2 answers those queries late, so a client can see answers arrive out of order.
    std::stringstream slow(request.param("slow"));
    // Once a delay above zero is in `faults`, from an earlier slow query or from elsewhere, later
    // queries change nothing. slow_delay is read with strtod, so text that is not a number gives
    // 0, and the result is clamped to [0, FaultInjection::maxDelay].
    for (std::string slowQuery; std::getline(slow, slowQuery, ',');) {
        if (lowerASCII(slowQuery) != query || faults.delay > 0)
            continue;
        faults.delay = std::clamp(std::strtod(request.param("slow_delay", "1").c_str(), nullptr), 0.0, FaultInjection::maxDelay);
    }

    nlohmann::json data = nlohmann::json::array();
    if (!query.empty()) {
        for (const auto& word : words) {
            if (word.rfind(query, 0) == 0 && data.size() < 8)
                data.push_back(word);
        }
    }
    return DevResponse::json({{"data", data}});
}

} // namespace devserver
