// Reading and writing JSON with our codec and with nlohmann/json side by side, on the three
// documents of Documents.h. Bytes per second are the document's size in UTF-8.

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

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

void BM_ParseOurs(benchmark::State& state) {
    const std::string& text = document(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        json::JSONError error;
        json::JSONValue value = json::JSONDeserializer::deserialize(text, &error);
        if (!value.hasValue()) state.SkipWithError("document did not read");
        benchmark::DoNotOptimize(value);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
    state.counters["bytes"] = static_cast<double>(text.size());
}

void BM_ParseNlohmann(benchmark::State& state) {
    const std::string& text = document(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        nlohmann::json value = nlohmann::json::parse(text);
        benchmark::DoNotOptimize(value);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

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

BENCHMARK(BM_ParseOurs)->Apply(nameDocument);
BENCHMARK(BM_ParseNlohmann)->Apply(nameDocument);
BENCHMARK(BM_SerializeOurs)->ArgName("doc")->Arg(0)->Arg(2);
BENCHMARK(BM_SerializeNlohmann)->ArgName("doc")->Arg(0)->Arg(2);

} // namespace

BENCHMARK_MAIN();
