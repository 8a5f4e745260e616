/*
 * Merges the values a context provider returns into an operation's own values, rejecting too many,
 * malformed, oversized or clashing entries with a SourceError.
 */
#include "declarative/DeclarativeExecutionContext.h"

#include "contract/SourceError.h"
#include "platform/Text.h"

namespace karvel {

namespace {

using text::isASCIIDigit;
using text::isASCIILetter;

// ^[a-zA-Z][a-zA-Z0-9_]{0,63}$
bool isContextKey(std::string_view key) {
    // One to 64 characters with a letter first: "a_1" passes, while "" and "_a" fail.
    if (key.empty() || key.size() > 64 || !isASCIILetter(key.front())) return false;
    for (char c : key.substr(1))
        if (!isASCIILetter(c) && !isASCIIDigit(c) && c != '_') return false;
    return true;
}

}  // namespace

LoadedExecutionContext loadExecutionContext(const OperationValues& baseValues, const SourceManifest& manifest,
                                            DeclarativeContextProviding& provider) {
    DeclarativeExecutionContext context = provider.context(manifest);
    // The count is tested before any key, so 65 well-formed values still fail.
    if (context.values.size() > 64) throw SourceError::parseFailed("Too many context values");
    LoadedExecutionContext loaded{baseValues, context.sessionID};
    for (auto& [key, value] : context.values) {
        // loaded.values starts as baseValues, so a provider key the operation already set, such as
        // "id" for manga, is rejected rather than replacing it.
        if (!isContextKey(key) || value.size() > 4096 || loaded.values.count(key))
            throw SourceError::parseFailed("Invalid declarative context");
        loaded.values.emplace(key, value);
    }
    return loaded;
}

}  // namespace karvel
