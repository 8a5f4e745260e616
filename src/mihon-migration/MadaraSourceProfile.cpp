/*
 * Reads and writes a source profile as a JSON object. Optional fields are written only when
 * present and read only when present, so a round trip keeps their absence. The enums travel as
 * their raw case names and are decoded through the exact-match lookups.
 */
#include "mihon-migration/MadaraSourceProfile.h"

#include "platform/JSONEncoding.h"

namespace karvel {

MadaraSourceProfile MadaraSourceProfile::fromJSON(const JSONField& field) {
    MadaraSourceProfile profile;
    profile.inputPaths = field["inputPaths"].strings();
    // className and supertype are optional, so a missing key leaves them nullopt rather than
    // empty.
    if (auto className = field.optional("className")) profile.className = className->string();
    if (auto supertype = field.optional("supertype")) profile.supertype = supertype->string();
    profile.overrideNames = field["overrideNames"].strings();
    profile.compatibility = field["compatibility"].enumeration<MadaraCompatibility>(madaraCompatibilityFromRaw);
    // Each reason is decoded on its own, in the stored order; the order is not re-sorted here.
    profile.reasons = field["reasons"].list<MadaraCompatibilityReason>([](const JSONField& element) {
        return element.enumeration<MadaraCompatibilityReason>(madaraCompatibilityReasonFromRaw);
    });
    // Read as stored, not derived from compatibility.
    profile.canGenerateBaselineDefinition = field["canGenerateBaselineDefinition"].boolean();
    return profile;
}

JSONValue MadaraSourceProfile::toJSON() const {
    JSONValue::Array reasonNames;
    reasonNames.reserve(reasons.size());
    // Reasons are written as their raw names, in stored order.
    for (auto reason : reasons) reasonNames.emplace_back(rawValue(reason));
    JSONValue::Object members;
    members.emplace_back("inputPaths", encodeTexts(inputPaths));
    if (className) members.emplace_back("className", *className);
    if (supertype) members.emplace_back("supertype", *supertype);
    members.emplace_back("overrideNames", encodeTexts(overrideNames));
    members.emplace_back("compatibility", rawValue(compatibility));
    members.emplace_back("reasons", JSONValue(std::move(reasonNames)));
    members.emplace_back("canGenerateBaselineDefinition", canGenerateBaselineDefinition);
    return JSONValue::object(std::move(members));
}

}  // namespace karvel
