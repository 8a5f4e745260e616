/*
 * Converts a MangaThemesia source profile to and from a JSON object in which every member is
 * required. Enumerations travel as raw text: the verdict through the Madara raw values it shares,
 * the reasons through their own case names.
 */
#include "mihon-migration/MangaThemesiaSourceProfile.h"

#include "platform/JSONEncoding.h"

namespace karvel {

MangaThemesiaSourceProfile MangaThemesiaSourceProfile::fromJSON(const JSONField& field) {
    MangaThemesiaSourceProfile profile;
    profile.inputPaths = field["inputPaths"].strings();
    profile.className = field["className"].string();
    profile.supertype = field["supertype"].string();
    profile.overrideNames = field["overrideNames"].strings();
    profile.compatibility = field["compatibility"].enumeration<MangaThemesiaCompatibility>(madaraCompatibilityFromRaw);
    // Reasons are decoded one by one with the exact-match lookup, and the list keeps its stored
    // order; it is not re-sorted.
    profile.reasons = field["reasons"].list<MangaThemesiaCompatibilityReason>([](const JSONField& element) {
        return element.enumeration<MangaThemesiaCompatibilityReason>(mangaThemesiaCompatibilityReasonFromRaw);
    });
    profile.canGenerateBaselineDefinition = field["canGenerateBaselineDefinition"].boolean();
    return profile;
}

JSONValue MangaThemesiaSourceProfile::toJSON() const {
    return JSONValue::object({
        {"inputPaths", encodeTexts(inputPaths)},
        {"className", className},
        {"supertype", supertype},
        {"overrideNames", encodeTexts(overrideNames)},
        {"compatibility", rawValue(compatibility)},
        {"reasons", encodeList(reasons)},
        {"canGenerateBaselineDefinition", canGenerateBaselineDefinition},
    });
}

}  // namespace karvel
