// Reading and writing JSON with our codec beside three peers, on the three documents of
// Documents.h: nlohmann/json, RapidJSON (DOM parse with its default flags; Writer into a
// StringBuffer) and simdjson (reading only). Bytes per second are the document's size in UTF-8
// when reading and the size of the text written when writing.
//
// The peers do not do the same work as we do, and the figures should be read with that in mind:
// our reader makes UTF-16 strings, checks every string for UTF-8 and keeps dictionaries sorted
// and unique by key, where RapidJSON keeps UTF-8 strings and members in document order.
// simdjson's parser fills a flat tape rather than a tree of values; so that it does comparable
// work, its benchmark also walks the whole tape, visiting every value and reading every key,
// string and number out of it.

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <simdjson.h>

#include "Documents.h"
#include "json/JSONDeserializer.h"
#include "json/JSONSerializer.h"

namespace {

const std::string& document(int which) {
    static const std::string ad = typicalAdResponse();
    static const std::string flex = flexMarkupResponse();
    static const std::string large = largeMixedDocument();
    return which == 0 ? ad : which == 1 ? flex : large;
}

void nameDocument(benchmark::internal::Benchmark* b) {
    b->ArgName("doc")->Arg(0)->Arg(1)->Arg(2);
}

void countRead(benchmark::State& state, const std::string& text) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

// ---- reading ----

void BM_ParseOurs(benchmark::State& state) {
    const std::string& text = document(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        json::JSONError error;
        json::JSONValue value = json::JSONDeserializer::deserialize(text, &error);
        if (!value.hasValue()) state.SkipWithError("document did not read");
        benchmark::DoNotOptimize(value);
    }
    countRead(state, text);
    state.counters["bytes"] = static_cast<double>(text.size());
}

void BM_ParseNlohmann(benchmark::State& state) {
    const std::string& text = document(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        nlohmann::json value = nlohmann::json::parse(text);
        benchmark::DoNotOptimize(value);
    }
    countRead(state, text);
}

void BM_ParseRapidJSON(benchmark::State& state) {
    const std::string& text = document(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        rapidjson::Document value;
        value.Parse(text.data(), text.size());
        if (value.HasParseError()) state.SkipWithError("document did not read");
        benchmark::DoNotOptimize(value);
    }
    countRead(state, text);
}

// Visits every value of simdjson's tape, reading each key, string and number, and gives a sum
// that depends on all of them so that none of the reads can be left out.
std::size_t walk(simdjson::dom::element element) {
    using Type = simdjson::dom::element_type;
    switch (element.type()) {
    case Type::OBJECT: {
        std::size_t sum = 1;
        for (auto field : simdjson::dom::object(element)) sum += field.key.size() + walk(field.value);
        return sum;
    }
    case Type::ARRAY: {
        std::size_t sum = 1;
        for (auto child : simdjson::dom::array(element)) sum += walk(child);
        return sum;
    }
    case Type::STRING: return std::string_view(element).size();
    case Type::INT64: return static_cast<std::size_t>(int64_t(element));
    case Type::UINT64: return static_cast<std::size_t>(uint64_t(element));
    case Type::DOUBLE: return static_cast<std::size_t>(double(element) != 0.0);
    case Type::BOOL: return bool(element) ? 1 : 0;
    case Type::NULL_VALUE: return 0;
    }
    return 0;
}

void BM_ParseSimdjsonAndWalk(benchmark::State& state) {
    const std::string& text = document(static_cast<int>(state.range(0)));
    simdjson::dom::parser parser;  // reused, as simdjson intends: its buffers stay allocated
    const simdjson::padded_string padded(text);
    for (auto _ : state) {
        simdjson::dom::element root;
        if (parser.parse(padded).get(root) != simdjson::SUCCESS) {
            state.SkipWithError("document did not read");
            break;
        }
        benchmark::DoNotOptimize(walk(root));
    }
    countRead(state, text);
}

// ---- writing ----

void BM_SerializeOurs(benchmark::State& state) {
    const std::string& text = document(static_cast<int>(state.range(0)));
    const json::JSONValue value = json::JSONDeserializer::deserialize(text, nullptr);
    std::size_t written = 0;
    for (auto _ : state) {
        std::string out = json::JSONSerializer::serializeObject(value);
        written = out.size();
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * written));
}

void BM_SerializeNlohmann(benchmark::State& state) {
    const std::string& text = document(static_cast<int>(state.range(0)));
    const nlohmann::json value = nlohmann::json::parse(text);
    std::size_t written = 0;
    for (auto _ : state) {
        std::string out = value.dump();
        written = out.size();
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * written));
}

void BM_SerializeRapidJSON(benchmark::State& state) {
    const std::string& text = document(static_cast<int>(state.range(0)));
    rapidjson::Document value;
    value.Parse(text.data(), text.size());
    std::size_t written = 0;
    for (auto _ : state) {
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        value.Accept(writer);
        written = buffer.GetSize();
        benchmark::DoNotOptimize(buffer.GetString());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * written));
}

BENCHMARK(BM_ParseOurs)->Apply(nameDocument);
BENCHMARK(BM_ParseNlohmann)->Apply(nameDocument);
BENCHMARK(BM_ParseRapidJSON)->Apply(nameDocument);
BENCHMARK(BM_ParseSimdjsonAndWalk)->Apply(nameDocument);
BENCHMARK(BM_SerializeOurs)->Apply(nameDocument);
BENCHMARK(BM_SerializeNlohmann)->Apply(nameDocument);
BENCHMARK(BM_SerializeRapidJSON)->Apply(nameDocument);

} // namespace

BENCHMARK_MAIN();
