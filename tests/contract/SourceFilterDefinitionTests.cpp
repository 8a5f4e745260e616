/*
 * Tests JSON decoding and encoding of the filter definition and of several small records:
 * settings, filters, collections, listings, authentication results and home sections. It uses the
 * same decode and decodes helpers as the other record tests. The checks cover defaults for missing
 * or null keys, kind values matched exactly by case, which optional keys the encoder writes or
 * omits, and equality after a round trip.
 */
#include <gtest/gtest.h>

#include <string>

#include "contract/AuthenticationResult.h"
#include "contract/SourceCollection.h"
#include "contract/SourceFilter.h"
#include "contract/SourceFilterDefinition.h"
#include "contract/SourceHomeSection.h"
#include "contract/SourceListing.h"
#include "contract/SourceSetting.h"
#include "platform/JSONDecoding.h"
#include "platform/JSONWriter.h"

namespace karvel {
namespace {

// Sends the text through decodeJSON to T's static fromJSON and lets any decoding exception
// propagate.
template <class T>
T decode(std::string_view text) {
    return decodeJSON(text, [](const JSONField& f) { return T::fromJSON(f); });
}

// Reports a JSONDecodingError as false; other exceptions still fail the test.
template <class T>
bool decodes(std::string_view text) {
    try {
        decode<T>(text);
        return true;
    } catch (const JSONDecodingError&) {
        return false;
    }
}

TEST(SourceFilterDefinitionTests, DefaultsAndHowTheyArePrinted) {
    // With options, defaultValue and isHidden all missing, they default to empty, absent and
    // false.
    const auto definition = decode<SourceFilterDefinition>(R"({"id":"genre","title":"Genre","kind":"select"})");
    EXPECT_EQ(definition.kind, SourceFilterDefinition::Kind::select);
    EXPECT_TRUE(definition.options.empty());
    EXPECT_FALSE(definition.defaultValue.has_value());
    EXPECT_FALSE(definition.isHidden);
    // The encoder writes options and isHidden even at their defaults but leaves out an absent
    // defaultValue. Pretty output uses two-space indentation and " : " between key and value.
    EXPECT_EQ(writeJSON(definition.toJSON(), {.pretty = true}),
              "{\n"
              "  \"id\" : \"genre\",\n"
              "  \"title\" : \"Genre\",\n"
              "  \"kind\" : \"select\",\n"
              "  \"options\" : [],\n"
              "  \"isHidden\" : false\n"
              "}");
    // Explicit nulls for options and isHidden give the same defaults as leaving them out.
    EXPECT_EQ(decode<SourceFilterDefinition>(
                  R"({"id":"genre","title":"Genre","kind":"select","options":null,"isHidden":null})"),
              definition);
}

TEST(SourceFilterDefinitionTests, DecodingFailures) {
    // A string "true" for isHidden fails even though null is accepted. kind is required and exact
    // in case, each option needs a title, and options must be an array.
    const char* failing[] = {
        R"({"id":"g","title":"G","kind":"text","isHidden":"true"})",
        R"({"id":"g","title":"G","kind":"Select"})",
        R"({"id":"g","title":"G"})",
        R"({"id":"g","title":"G","kind":"select","options":[{"value":"a"}]})",
        R"({"id":"g","title":"G","kind":"select","options":{}})",
    };
    for (const char* text : failing) EXPECT_FALSE(decodes<SourceFilterDefinition>(text)) << text;
}

TEST(SourceFilterDefinitionTests, RoundTripAndEquality) {
    const auto definition = decode<SourceFilterDefinition>(
        R"({"id":"sort","title":"Sort","kind":"toggle","options":[{"value":"a","title":"A"},{"value":"b","title":"B"}],)"
        R"("defaultValue":"b","isHidden":true})");
    // Options keep their array order, so index 1 is the "b" entry.
    EXPECT_EQ(definition.options[1], (SourceFilterDefinition::Option{"b", "B"}));
    EXPECT_EQ(decode<SourceFilterDefinition>(writeJSON(definition.toJSON(), {})), definition);
    auto shown = definition;
    shown.isHidden = false;
    // isHidden takes part in equality, so flipping it alone makes the values unequal.
    EXPECT_NE(shown, definition);
    EXPECT_EQ(SourceFilterDefinition::kindFromRaw("toggle"), SourceFilterDefinition::Kind::toggle);
    // kindFromRaw matches raw values exactly; a different case gives nullopt rather than an error.
    EXPECT_EQ(SourceFilterDefinition::kindFromRaw("Toggle"), std::nullopt);
}

TEST(SourceSettingTests, DefaultValueIsOptional) {
    const auto setting = decode<SourceSetting>(R"({"key":"k","title":"K"})");
    EXPECT_FALSE(setting.defaultValue.has_value());
    EXPECT_EQ(writeJSON(setting.toJSON(), {}), R"({"key":"k","title":"K"})");
    const auto withDefault = decode<SourceSetting>(R"({"key":"k","title":"K","defaultValue":"v"})");
    EXPECT_EQ(writeJSON(withDefault.toJSON(), {}), R"({"key":"k","title":"K","defaultValue":"v"})");
    EXPECT_FALSE(decodes<SourceSetting>(R"({"key":"k"})"));
}

TEST(SmallRecordTests, RequiredKeysAndRoundTrips) {
    EXPECT_EQ(decode<SourceFilter>(R"({"id":"q","value":"x"})"), (SourceFilter{"q", "x"}));
    // value must be a string; null fails.
    EXPECT_FALSE(decodes<SourceFilter>(R"({"id":"q","value":null})"));
    EXPECT_EQ(decode<SourceCollection>(R"({"id":"pop","title":"Popular"})"), (SourceCollection{"pop", "Popular"}));
    EXPECT_FALSE(decodes<SourceCollection>(R"({"id":"pop"})"));
    EXPECT_EQ(writeJSON(SourceListing{"new", "New"}.toJSON(), {}), R"({"id":"new","name":"New"})");
    EXPECT_FALSE(decodes<SourceListing>(R"({"id":"new","title":"New"})"));

    const auto auth = decode<AuthenticationResult>(R"({"sessionID":"s"})");
    EXPECT_FALSE(auth.expiresAt.has_value());
    EXPECT_EQ(writeJSON(auth.toJSON(), {}), R"({"sessionID":"s"})");
    const auto expiring = decode<AuthenticationResult>(R"({"sessionID":"s","expiresAt":60})");
    // A numeric expiresAt goes through Date::fromReference, as chapter dates do.
    EXPECT_EQ(expiring.expiresAt, Date::fromReference(60));
    EXPECT_EQ(decode<AuthenticationResult>(writeJSON(expiring.toJSON(), {})), expiring);
    EXPECT_FALSE(decodes<AuthenticationResult>(R"({"expiresAt":60})"));

    const std::string manga =
        R"({"id":"m1","title":"T","alternativeTitles":[],"authors":[],"artists":[],"status":"ongoing","tags":[],"contentRating":"teen"})";
    const auto section = decode<SourceHomeSection>(R"({"title":"Hot","items":[)" + manga + "]}");
    EXPECT_EQ(section.items.size(), 1u);
    EXPECT_EQ(decode<SourceHomeSection>(writeJSON(section.toJSON(), {})), section);
    EXPECT_FALSE(decodes<SourceHomeSection>(R"({"title":"Hot","items":[{"id":"m1"}]})"));
}

}  // namespace
}  // namespace karvel
