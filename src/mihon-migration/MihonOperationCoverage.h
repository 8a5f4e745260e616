#pragma once

#include <string>
#include <vector>

#include "platform/JSONValue.h"

namespace karvel {

class JSONField;

/// Which of the four source operations a Mihon source class implements.
struct MihonOperationCoverage {
    bool search = false;
    bool mangaDetails = false;
    bool chapters = false;
    bool pages = false;
    /// The recognised function names behind the flags, unique, sorted.
    std::vector<std::string> evidence;

    bool operator==(const MihonOperationCoverage&) const = default;

    static MihonOperationCoverage fromJSON(const JSONField& field);
    JSONValue toJSON() const;
};

}  // namespace karvel
