#pragma once

#include <functional>
#include <string>

#include "contract/SourceManifest.h"
#include "platform/JSONDecoding.h"
#include "platform/JSONReader.h"
#include "platform/JSONWriter.h"
#include "support/TestSupport.h"

namespace karvel::testing {

/// The valid manifest of tests/fixtures/contract/m.json as a JSON tree.
inline JSONValue manifestFixtureJSON() {
    return readJSON(readFile(fixturePath("contract/m.json")));
}

/// The fixture with `change` applied, decoded.
inline SourceManifest manifestFixture(const std::function<void(JSONValue&)>& change = {}) {
    auto json = manifestFixtureJSON();
    if (change) change(json);
    return SourceManifest::fromJSON(JSONField(json));
}

}  // namespace karvel::testing
