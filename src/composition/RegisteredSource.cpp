/*
 * Converts a registered source record to and from JSON by field name, writing both dates and the
 * health report with the same reference-seconds coding that fromJSON reads back.
 */
#include "composition/RegisteredSource.h"

#include "platform/JSONDecoding.h"
#include "platform/JSONEncoding.h"

namespace karvel {

RegisteredSource RegisteredSource::fromJSON(const JSONField& field) {
    RegisteredSource record;
    record.sourceID = field["sourceID"].string();
    record.activeVersion = SemanticVersion::fromJSON(field["activeVersion"]);
    record.signingKeyID = field["signingKeyID"].string();
    record.isEnabled = field["isEnabled"].boolean();
    record.installedAt = field["installedAt"].date(DateCoding::referenceSeconds);
    record.updatedAt = field["updatedAt"].date(DateCoding::referenceSeconds);
    // An absent latestHealth key yields an empty optional, and toJSON omits the key when the
    // report is empty, so an empty report stays empty across a write and read.
    record.latestHealth = field.optional("latestHealth", [](const JSONField& report) {
        return SourceHealthReport::fromJSON(report, DateCoding::referenceSeconds);
    });
    return record;
}

JSONValue RegisteredSource::toJSON() const {
    JSONObjectBuilder object({{"sourceID", sourceID},
                              {"activeVersion", activeVersion.toJSON()},
                              {"signingKeyID", signingKeyID},
                              {"isEnabled", isEnabled},
                              {"installedAt", encodeDate(installedAt, DateCoding::referenceSeconds)},
                              {"updatedAt", encodeDate(updatedAt, DateCoding::referenceSeconds)}});
    // Every other field is always written, so a record produced here carries every key fromJSON
    // reads.
    if (latestHealth) object.set("latestHealth", latestHealth->toJSON(DateCoding::referenceSeconds));
    return std::move(object).build();
}

}  // namespace karvel
