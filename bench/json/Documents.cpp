/*
 * Builds three JSON texts for the JSON benchmarks: a fixed typical text-ad response, a generated
 * flex markup response of about 28 KB, and a generated mixed document of at least 5 MiB. Both
 * generated texts come from std::mt19937 with fixed seeds, so every run produces the same bytes.
 * The markup comes from element, which nests elements and attaches animation strings. The large
 * document comes from appendLargeValue, which recurses until a depth limit forces scalars.
 */
#include "Documents.h"

#include <cstdio>
#include <random>

std::string typicalAdResponse() {
    return R"({"text":"Get 20% off your first order \u2014 tap to shop now!","6":"url","18":"url_icon","8":"Offer",)"
           R"("jsonp_url":"http:\/\/127.0.0.1:8080\/click.php?id=8c2f41d0e7a94b1a&s=a14a2b3c4d5e6f7&v=20090605-iSDK-7419ab865dadbc75&isu=3f1e2d4c5b6a79880a1b2c3d4e5f6071&t=1244012345",)"
           R"("204":"\/static\/iphone\/img\/ads\/8c2f41d0e7a94b1a_text.png","suggestion_url":"http:\/\/127.0.0.1:8080\/suggest.php?id=8c2f41d0e7a94b1a",)"
           R"("21":"Search the store","22":"http:\/\/127.0.0.1:8080\/help.html",)"
           R"("cpm_url":"http:\/\/127.0.0.1:8080\/cpm.php?id=8c2f41d0e7a94b1a&price=0.0025&cur=USD&slot=bar",)"
           R"("tracking_pixel":"http:\/\/127.0.0.1:8080\/px.gif?id=8c2f41d0e7a94b1a&ts=1244012345.123456&r=0.8347",)"
           R"("ttl":60,"refresh":30.0,"rank":[1,2,3,5,8],"geo":{"lat":37.7749,"lon":-122.4194,"acc":65.0},)"
           R"("flags":{"animate":true,"sound":false,"fallback":null},)"
           R"("copy":"Caf\u00e9 \"Le Petit\" \u2013 fresh croissants\nevery morning, 7am\u201311am. Free Wi\u2011Fi \/ power outlets.",)"
           R"("developer":"ok"})";
}

namespace {

// Six significant digits, with exponent form for small magnitudes; for example -1.5e-5 prints as
// "-1.5e-05" and 1000000/997.0 prints as "1003.01".
std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", value);
    return text;
}

std::string animation(std::mt19937& random, int index) {
    // Indexes 0, 3, 6 and so on get a keyframe animation with fixed arrays; the rest get a basic
    // one whose from-value is random, between 0 and 0.99.
    const bool keyframe = index % 3 == 0;
    std::string a = std::string(R"({"t":")") + (keyframe ? "K" : "B") + R"(","kp":"opacity","vt":"F",)";
    if (keyframe) {
        a += R"("vs":[0,0.25,0.5,0.75,1.0],"kt":[0,0.2,0.4,0.8,1],"tfs":["ei","eo","eie","l"],)";
    } else {
        a += R"("fv":)" + number(random() % 100 / 100.0) + R"(,"tv":1.0,"tf":"eie",)";
    }
    // Begin time grows by 0.125 per index, and the duration is 0.25 plus 0 to 7 steps of 0.125, so
    // it ranges from 0.25 to 1.125.
    a += R"("bt":)" + number(index * 0.125) + R"(,"d":)" + number(0.25 + random() % 8 * 0.125) +
         R"(,"rc":1e3,"ar":true,"roc":false,"fm":"f","s":1.0})";
    return a;
}

std::string element(std::mt19937& random, int index, int depth) {
    static const char* types[] = {"l", "i", "bg", "P"};
    // Only depths 0 and 1 can yield a "p" (when index % 7 == 6), and its children are built one
    // level deeper, so nesting stops at depth 2.
    const char* type = depth > 1 ? types[index % 4] : (index % 7 == 6 ? "p" : types[index % 4]);
    std::string e = std::string(R"({"t":")") + type + R"(","f":"{{)" + std::to_string(random() % 320) + "," +
                    std::to_string(random() % 48) + "},{" + std::to_string(20 + random() % 200) + "," +
                    std::to_string(10 + random() % 38) + R"(}}","bgc":"0.1,0.2,0.3,0.5","ut":"el)" +
                    std::to_string(index) + R"(",)";
    // Dispatch is on the first character: "bg" lands in the 'b' branch, and "P" matches no branch,
    // so it carries only the shared fields and animations.
    if (type[0] == 'l') {
        e += R"("x":"Tap here \u2192 to see today\u2019s \"deal\" #)" + std::to_string(index) +
             R"(","fs":14.5,"fn":"Helvetica-Bold","fco":"1,1,1,1","afstfw":true,"mfs":9,"nol":2,)";
    } else if (type[0] == 'i') {
        e += R"("$":"img)" + std::to_string(index % 12) + R"(","b":true,"bw":0.5,"br":6.5,"bcmp":0.5,)";
    } else if (type[0] == 'b') {
        e += R"("bc":"0.443,0.514,0.631,1","ia":0.5,)";
    } else if (type[0] == 'p') {
        e += R"("ip":0,"pr":"s","p":[)";
        for (int page = 0; page < 3; ++page) {
            if (page) e += ",";
            e += R"({"v":[)";
            for (int child = 0; child < 2; ++child) {
                if (child) e += ",";
                // Child indexes are the parent's index times ten plus 0 or 1; element 6's children
                // are 60 and 61.
                e += element(random, index * 10 + child, depth + 1);
            }
            e += "]}";
        }
        e += "],";
    }
    e += R"("a":[)";
    // Each element gets one to three animations.
    const int animations = 1 + random() % 3;
    for (int i = 0; i < animations; ++i) {
        if (i) e += ",";
        e += animation(random, index + i);
    }
    e += R"(],"ag":{"d":2.5,"rc":1e100,"ar":false}})";
    return e;
}

} // namespace

std::string flexMarkupResponse() {
    // A fixed seed makes the element sequence, and so the markup's size, identical on every run.
    std::mt19937 random(4242);
    std::string markup = R"({"6":"url","jsonp_url":"http:\/\/127.0.0.1:8080\/click.php?id=flex01","markup":{"$":{)";
    for (int i = 0; i < 12; ++i) {
        if (i) markup += ",";
        markup += R"("img)" + std::to_string(i) + R"(":{"u":"http:\/\/127.0.0.1:8080\/static\/iphone\/img\/flex\/a)" +
                  std::to_string(i) + R"(.png"})";
    }
    markup += R"(},"ta":"{{0,0},{320,48}}","itid":0.25,"ucat":true,"v":[)";
    // The loop stops once the text reaches 27,972 bytes; the last element appended can overshoot
    // that, and the closing "]}}" adds three more bytes.
    for (int i = 0; markup.size() < 28 * 1024 - 700; ++i) {
        if (i) markup += ",";
        markup += element(random, i, 0);
    }
    markup += "]}}";
    return markup;
}

namespace {

void appendLargeValue(std::mt19937& random, int depth, std::string& out) {
    static const char* words[] = {"alpha", "beta", "gamma \\\"quoted\\\"", "path\\/to\\/file", "tab\\tand\\nline",
                                  "caf\\u00e9", "\\ud83d\\ude00 smile", "plain text of moderate length", "x", ""};
    // At depth 6 and below, only strings, numbers and literals are chosen, which ends the
    // recursion; above that, kind 3 makes an array and kinds 4 and up make an object.
    const int kind = depth >= 6 ? static_cast<int>(random() % 3) : static_cast<int>(random() % 5);
    switch (kind) {
    case 0:
        out += '"';
        out += words[random() % 10];
        if (random() % 2) {
            out += ' ';
            out += words[random() % 10];
        }
        out += '"';
        return;
    case 1: {
        switch (random() % 4) {
        case 0: out += std::to_string(static_cast<int>(random() % 100000) - 50000); return;
        case 1: out += number((random() % 1000000) / 997.0); return;
        case 2: out += number(-((random() % 1000) * 1.5e-5)); return;
        // Integer mantissa with an exponent, such as "417e13", which keeps this number form in the
        // document.
        default: out += std::to_string(random() % 1000) + "e" + std::to_string(random() % 20); return;
        }
    }
    case 2:
        out += random() % 3 == 0 ? "null" : (random() % 2 ? "true" : "false");
        return;
    case 3: {
        out += '[';
        const int count = 1 + random() % 8;
        for (int i = 0; i < count; ++i) {
            if (i) out += ',';
            appendLargeValue(random, depth + 1, out);
        }
        out += ']';
        return;
    }
    default: {
        out += '{';
        const int count = 1 + random() % 8;
        for (int i = 0; i < count; ++i) {
            if (i) out += ',';
            // The "_i" suffix keeps keys distinct within one object, even when the random part
            // repeats.
            out += "\"key" + std::to_string(random() % 40) + "_" + std::to_string(i) + "\":";
            appendLargeValue(random, depth + 1, out);
        }
        out += '}';
        return;
    }
    }
}

} // namespace

std::string largeMixedDocument() {
    std::mt19937 random(1244012345);
    std::string out = "[";
    // Each record holds an id, a payload started at depth 1 and four items started at depth 2;
    // records are added until the text reaches 5,242,880 bytes.
    for (int i = 0; out.size() < 5 * 1024 * 1024; ++i) {
        if (i) out += ',';
        out += '{';
        out += "\"id\":" + std::to_string(i) + ",\"payload\":";
        appendLargeValue(random, 1, out);
        out += ",\"items\":[";
        for (int j = 0; j < 4; ++j) {
            if (j) out += ',';
            appendLargeValue(random, 2, out);
        }
        out += "]}";
    }
    out += "]";
    return out;
}
