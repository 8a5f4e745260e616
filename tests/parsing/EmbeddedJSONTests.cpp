#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "parsing/EmbeddedJSON.h"

namespace karvel {
namespace {

TEST(EmbeddedJSONTests, CutsTheBracketedValueAfterTheMarker) {
    const std::optional<std::string> nothing;
    const std::string object = R"({"a":[1,{"b":"}\"\\"}]})";
    struct Case {
        std::string text;
        std::string marker;
        std::int64_t maximum;
        std::optional<std::string> expected;
    } cases[] = {
        {"var x = {}", "y=", 100, nothing},
        {"var x = {}", "", 100, nothing},
        {"var x=", "x=", 100, nothing},
        {"var x= \n\t ", "x=", 100, nothing},
        {"x=  \n" + object + " tail", "x=", 100, object},
        {"x=\r\n[1,[2]],3]", "x=", 100, "[1,[2]]"},
        {"x=1; x={}", "x=", 100, nothing},  // only the first occurrence counts
        {"x=\u00a0\u3000{}", "x=", 100, "{}"},  // Unicode white space
        {"x=\u200b{}", "x=", 100, nothing},     // not White_Space
        {"x=(", "x=", 100, nothing},
        {R"(x={"a":1])", "x=", 100, R"({"a":1])"},  // brackets of any kind close
        {R"(x={"a":[1})", "x=", 100, nothing},     // unclosed
        {R"(x={"a":"]}"})", "x=", 100, R"({"a":"]}"})"},
        {R"(x={'a':'}'})", "x=", 100, R"({'a':'})"},  // single quotes are ordinary
        {R"(x={\"}"}})", "x=", 100, R"({\"}"})"},           // no escapes outside strings
        {"x={\"a\":1}", "x=", 9, "{\"a\":1}"},   // 7 bytes
        {"x={\"a\":1}", "x=", 7, "{\"a\":1}"},
        {"x={\"a\":1}", "x=", 6, nothing},
        {"x={\"\u00e9\":1}", "x=", 8, "{\"\u00e9\":1}"},  // é counts 2 bytes
        {"x={\"\u00e9\":1}", "x=", 7, nothing},
        {"x={}", "x=", 0, nothing},
        {"x=\"{\":{}", "x=", 100, nothing},
        // A quote or brace followed by a combining mark is another character.
        {"x={\"a\u0301\"\u0301}\"}", "x=", 100, "{\"a\u0301\"\u0301}\"}"},
        {"x={\u0301}", "x=", 100, nothing},
        {"x=\u0301{}", "x=", 100, nothing},
        // Canonically equivalent markers match; the cut keeps the original bytes.
        {"caf\u00e9={\"k\":\"e\u0301\"}", "cafe\u0301=", 100, "{\"k\":\"e\u0301\"}"},
        {"cafe\u0301={}", "caf\u00e9=", 100, "{}"},
        {"cafe\u0301 = x; \u00e9={}", "e", 100, nothing},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EmbeddedJSON::extract(c.text, c.marker, c.maximum), c.expected) << c.text << " / " << c.marker;
    }
}

TEST(EmbeddedJSONTests, WalksNoFurtherThanTheLimit) {
    const std::string text = "data=" + std::string(4 * 1024 * 1024, '[');
    EXPECT_EQ(EmbeddedJSON::extract(text, "data=", 1048576), std::nullopt);
    std::string big = "data=[\"" + std::string(1048576 - 4, 'x') + "\"]";
    EXPECT_EQ(EmbeddedJSON::extract(big, "data=", 1048576)->size(), 1048576u);
    EXPECT_EQ(EmbeddedJSON::extract(big, "data=", 1048575), std::nullopt);
}

}  // namespace
}  // namespace karvel
