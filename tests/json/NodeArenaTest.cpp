// Values whose memory is cut from per-thread blocks: they must stay whole when they outlive the
// thread that made them, when another thread frees them while their maker goes on cutting from
// the same block, and when a block is given back and reused for the next document.

#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "CanonicalForm.h"
#include "json/JSONDeserializer.h"
#include "json/JSONValue.h"

using json::JSONArray;
using json::JSONDeserializer;
using json::JSONDictionary;
using json::JSONValue;

namespace {

std::string documentNumbered(int n) {
    return "{\"n\":" + std::to_string(n) + ",\"name\":\"value number " + std::to_string(n) +
           "\",\"list\":[1,\"two\",[3],{\"four\":4}]}";
}

std::string expectedForm(int n) {
    return "{\"list\":[1,\"two\",[3],{\"four\":4}],\"n\":" + std::to_string(n) + ",\"name\":\"value number " +
           std::to_string(n) + "\"}";
}

TEST(NodeArenaTest, ValuesOutliveTheThreadThatMadeThem) {
    std::vector<JSONValue> kept;
    std::thread maker([&] {
        for (int n = 0; n < 300; ++n) {
            const JSONValue document = JSONDeserializer::deserialize(documentNumbered(n), nullptr);
            // Keep only parts: the rest of each document dies in the thread, around what is kept.
            kept.push_back(n % 2 ? document["name"] : document["list"]);
        }
        JSONArray built{JSONValue::fromUTF8("built"), JSONValue::fromNumber(1)};
        built.push_back(JSONValue::fromDictionary(JSONDictionary{{"k", JSONValue::fromUTF8("v")}}));
        kept.push_back(JSONValue::fromArray(std::move(built)));
    });
    maker.join();
    ASSERT_EQ(kept.size(), 301u);
    for (int n = 0; n < 300; ++n) {
        EXPECT_EQ(canonicalForm(kept[n]), n % 2 ? "\"value number " + std::to_string(n) + "\""
                                                : "[1,\"two\",[3],{\"four\":4}]");
    }
    EXPECT_EQ(canonicalForm(kept.back()), "[\"built\",1,{\"k\":\"v\"}]");
}

TEST(NodeArenaTest, ValuesFreedOnOtherThreadsWhileTheirMakerGoesOn) {
    std::mutex mutex;
    std::condition_variable ready;
    std::deque<std::pair<int, JSONValue>> queue;
    bool done = false;
    constexpr int kMakers = 2, kPerMaker = 2000;

    std::vector<std::thread> makers;
    for (int m = 0; m < kMakers; ++m) {
        makers.emplace_back([&, m] {
            for (int i = 0; i < kPerMaker; ++i) {
                const int n = m * kPerMaker + i;
                JSONValue document = JSONDeserializer::deserialize(documentNumbered(n), nullptr);
                std::lock_guard lock(mutex);
                queue.emplace_back(n, std::move(document));
                ready.notify_one();
            }
        });
    }
    std::vector<std::string> mismatches;
    int checked = 0;
    std::thread freer([&] {
        for (;;) {
            std::unique_lock lock(mutex);
            ready.wait(lock, [&] { return !queue.empty() || done; });
            if (queue.empty()) return;
            auto [n, document] = std::move(queue.front());
            queue.pop_front();
            lock.unlock();
            if (canonicalForm(document) != expectedForm(n)) mismatches.push_back(canonicalForm(document));
            ++checked;
            // `document` is freed here, on this thread, while its maker may still cut from its block.
        }
    });
    for (auto& maker : makers) maker.join();
    {
        std::lock_guard lock(mutex);
        done = true;
    }
    ready.notify_all();
    freer.join();
    EXPECT_EQ(checked, kMakers * kPerMaker);
    EXPECT_TRUE(mismatches.empty()) << mismatches.front();
}

// Made on a thread before its first value, so destroyed after the arena has retired the thread:
// what it makes and frees then takes the arena's late path.
struct MadeLate {
    ~MadeLate() {
        const JSONValue late = JSONValue::fromDictionary(JSONDictionary{{"late", JSONValue::fromUTF8("value")}});
        made = canonicalForm(late);
    }
    std::string made;
};

TEST(NodeArenaTest, ValuesMadeAsTheirThreadEndsLeaveBlocksFitForReuse) {
    for (int round = 0; round < 20; ++round) {
        std::thread([] {
            thread_local MadeLate late;
            late.made.clear();
            const JSONValue document = JSONDeserializer::deserialize(documentNumbered(1), nullptr);
            EXPECT_EQ(canonicalForm(document), expectedForm(1));
        }).join();
    }
    // The late values' blocks went back to the pool; documents now fill whole blocks from it.
    std::string large = "[";
    for (int i = 0; i < 5000; ++i) large += documentNumbered(i) + ",";
    large += "null]";
    const JSONValue document = JSONDeserializer::deserialize(large, nullptr);
    ASSERT_EQ(document.array().size(), 5001u);
    EXPECT_EQ(canonicalForm(document[4999]), expectedForm(4999));
}

TEST(NodeArenaTest, DocumentsReadAfterLargerOnesFreedReuseTheirBlocks) {
    // Enough values to go through many blocks, freed, then read again with parts kept across.
    std::string large = "[";
    for (int i = 0; i < 20000; ++i) large += documentNumbered(i) + ",";
    large += "null]";
    JSONValue kept;
    for (int round = 0; round < 3; ++round) {
        const JSONValue document = JSONDeserializer::deserialize(large, nullptr);
        ASSERT_EQ(document.array().size(), 20001u);
        EXPECT_EQ(canonicalForm(document[19999]), expectedForm(19999));
        if (kept.hasValue()) {
            EXPECT_EQ(canonicalForm(kept), expectedForm(12345));
        }
        kept = document[12345];
    }
}

} // namespace
