#include "mihon-migration/MihonOperationCoverage.h"

namespace karvel {

MihonOperationCoverage MihonOperationCoverage::fromJSON(const JSONField& field) {
    MihonOperationCoverage coverage;
    coverage.search = field["search"].boolean();
    coverage.mangaDetails = field["mangaDetails"].boolean();
    coverage.chapters = field["chapters"].boolean();
    coverage.pages = field["pages"].boolean();
    coverage.evidence = field["evidence"].strings();
    return coverage;
}

JSONValue MihonOperationCoverage::toJSON() const {
    JSONValue::Array names;
    names.reserve(evidence.size());
    for (const auto& name : evidence) names.emplace_back(name);
    return JSONValue::object({
        {"search", search},
        {"mangaDetails", mangaDetails},
        {"chapters", chapters},
        {"pages", pages},
        {"evidence", JSONValue(std::move(names))},
    });
}

}  // namespace karvel
