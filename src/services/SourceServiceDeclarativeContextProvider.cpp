/*
 * Builds a declarative context in one store call that fetches every bound preference of the
 * source. Each found value is rendered as text and put under its binding's context name, and the
 * fixed session id is added.
 */
#include "services/SourceServiceDeclarativeContextProvider.h"

#include <cassert>
#include <set>

#include "contract/SourceError.h"

namespace karvel {

SourceServiceDeclarativeContextProvider::SourceServiceDeclarativeContextProvider(
    std::shared_ptr<SourcePreferencesStore> preferences, std::vector<PreferenceBinding> bindings,
    std::optional<std::string> sessionID)
    : preferences_(std::move(preferences)), bindings_(std::move(bindings)), sessionID_(std::move(sessionID)) {
    assert(preferences_ != nullptr);
}

DeclarativeExecutionContext SourceServiceDeclarativeContextProvider::context(const SourceManifest& manifest) {
    if (bindings_.size() > maximumBindings) throw SourceError::parseFailed("Too many preference bindings");
    std::set<std::string> keys;
    // A set, so two bindings to one preference ask for it once.
    for (const auto& binding : bindings_) keys.insert(binding.preferenceKey);
    const auto stored = preferences_->values(keys, manifest);

    DeclarativeExecutionContext context;
    for (const auto& binding : bindings_) {
        // A name is rejected when an earlier binding already put a value under it.
        if (context.values.contains(binding.contextKey)) {
            throw SourceError::parseFailed("Duplicate preference context key");
        }
        if (const auto value = stored.find(binding.preferenceKey); value != stored.end()) {
            context.values.emplace(binding.contextKey, text(value->second));
        }
    }
    context.sessionID = sessionID_;
    return context;
}

// Integer -5 gives "-5", strings ["a","b"] gives "a,b" and an empty list gives an empty text.
// Because nothing is escaped, ["a,b"] and ["a","b"] give the same text.
std::string SourceServiceDeclarativeContextProvider::text(const PreferenceValue& value) {
    switch (value.payload.index()) {
    case 0: return std::get<0>(value.payload);
    case 1: return std::get<1>(value.payload) ? "true" : "false";
    case 2: return std::to_string(std::get<2>(value.payload));
    default: {
        const auto& texts = std::get<3>(value.payload);
        std::string joined;
        for (std::size_t index = 0; index < texts.size(); ++index) {
            if (index > 0) joined += ',';
            joined += texts[index];
        }
        return joined;
    }
    }
}

}  // namespace karvel
