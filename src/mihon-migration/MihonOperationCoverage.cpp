/*
 * Converts operation coverage to and from a JSON object. All five keys are always written: the
 * four operation flags and the evidence list of strings.
 */
#include "mihon-migration/MihonOperationCoverage.h"

#include "platform/JSONDecoding.h"
#include "platform/JSONEncoding.h"

namespace karvel {

MihonOperationCoverage MihonOperationCoverage::fromJSON(const JSONField& field) {
    MihonOperationCoverage coverage;
    coverage.search = field["search"].boolean();
    coverage.mangaDetails = field["mangaDetails"].boolean();
    coverage.chapters = field["chapters"].boolean();
    coverage.pages = field["pages"].boolean();
    // Evidence is taken as stored; its uniqueness and sorting are not rechecked here, and it is
    // not compared with the flags.
    coverage.evidence = field["evidence"].strings();
    return coverage;
}

JSONValue MihonOperationCoverage::toJSON() const {
    return JSONValue::object({
        {"search", search},
        {"mangaDetails", mangaDetails},
        {"chapters", chapters},
        {"pages", pages},
        {"evidence", encodeTexts(evidence)},
    });
}

}  // namespace karvel
