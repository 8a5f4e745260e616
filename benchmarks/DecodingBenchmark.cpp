// Times the decoding of large definition maps and the refusal of hostile JSON
// bodies. Each map size doubles: the time per entry should stay flat.
//
//     karvel_decoding_benchmark

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

#include "declarative/DeclarativeSourceDefinition.h"
#include "parsing/AppOwnedDocumentParser.h"
#include "parsing/ExtractionTransform.h"
#include "platform/Error.h"
#include "platform/JSONDecoding.h"
#include "platform/JSONReader.h"

using namespace karvel;

namespace {

// Runs work rounds times and returns the fastest duration in milliseconds, so slower runs
// disturbed by outside load are discarded.
double best(const std::function<void()>& work, int rounds = 3) {
    double fastest = 1e300;
    for (int i = 0; i < rounds; ++i) {
        auto start = std::chrono::steady_clock::now();
        work();
        auto end = std::chrono::steady_clock::now();
        fastest = std::min(fastest, std::chrono::duration<double, std::milli>(end - start).count());
    }
    return fastest;
}

// Builds object members without the enclosing braces, with keys numbered from k0 and a comma
// before every member but the first. For example, entries 2 with value "v" gives
// "k0":"v","k1":"v".
std::string members(std::size_t entries, std::string_view value) {
    std::string text;
    for (std::size_t i = 0; i < entries; ++i)
        text += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":" + std::string(value);
    return text;
}

void report(const char* label, std::size_t entries, double milliseconds) {
    std::printf("%-34s %8zu entries %9.1f ms %8.3f us/entry\n", label, entries, milliseconds,
                milliseconds * 1000 / static_cast<double>(entries));
}

}  // namespace

int main() {
    // Each size is twice the last, so a flat us/entry column across the four rows shows decoding
    // time growing linearly.
    for (std::size_t entries : {50'000u, 100'000u, 200'000u, 400'000u}) {
        const std::string transform = R"({"kind":"mapValue","mapping":{)" + members(entries, "\"v\"") + "}}";
        report("extraction transform mapping", entries, best([&] {
                   decodeJSON(transform, [](const JSONField& f) { return ExtractionTransform::fromJSON(f); });
               }));
        const std::string step =
            R"({"id":"s","endpoint":{},"format":"json","extract":{)" + members(entries, "{}") + "}}";
        report("request step extract map", entries, best([&] {
                   // readJSON runs inside the timed lambda, so this row and the headers row time
                   // reading plus decoding.
                   const JSONValue value = readJSON(step);
                   RequestStepDefinition::fromJSON(JSONField(value));
               }));
        const std::string endpoint = R"({"headers":{)" + members(entries, "\"v\"") + "}}";
        report("endpoint headers", entries, best([&] {
                   const JSONValue value = readJSON(endpoint);
                   EndpointTemplate::fromJSON(JSONField(value));
               }));
    }
    // half is 4 MiB. The first body is 8 MiB of '[' alone; the second is 4 MiB of '[' followed by
    // as many ']'.
    const std::size_t half = 4 * 1024 * 1024;
    const AppOwnedDocumentParser parser(DocumentParserLimits{});
    const std::pair<const char*, std::string> bodies[] = {
        {"8 MiB of unclosed arrays", std::string(2 * half, '[')},
        {"8 MiB of nested empty arrays", std::string(half, '[') + std::string(half, ']')},
    };
    for (const auto& [label, body] : bodies) {
        // A lambda cannot capture a structured binding before C++20, so body is bound by reference
        // through an init-capture.
        const double milliseconds = best([&, &document = body] {
            // Only Error is swallowed. A refusal therefore counts as a completed run, and the row
            // shows how long the parser takes to reach its verdict.
            try {
                parser.parse(document, DocumentFormat::json);
            } catch (const Error&) {
            }
        });
        std::printf("%-34s %9.1f ms\n", label, milliseconds);
    }
}
