#pragma once

#include <map>
#include <optional>
#include <string>

#include "contract/SourceManifest.h"

namespace karvel {

/// The named values one run of an operation reads: its inputs, then the context
/// values, then the preflight outputs; a later source never replaces a key.
using OperationValues = std::map<std::string, std::string>;

/// Values a declarative source takes from outside its definition, and the
/// network session its requests should carry.
struct DeclarativeExecutionContext {
    std::map<std::string, std::string> values;
    std::optional<std::string> sessionID;

    bool operator==(const DeclarativeExecutionContext&) const = default;
};

/// Where a declarative source gets its context, asked once per operation run.
class DeclarativeContextProviding {
public:
    virtual ~DeclarativeContextProviding() = default;
    virtual DeclarativeExecutionContext context(const SourceManifest& manifest) = 0;
};

/// The provider of sources that need nothing from outside: no values, no session.
class EmptyDeclarativeContextProvider final : public DeclarativeContextProviding {
public:
    DeclarativeExecutionContext context(const SourceManifest&) override { return {}; }
};

struct LoadedExecutionContext {
    OperationValues values;
    std::optional<std::string> sessionID;
};

/// Asks the provider and merges its values into `baseValues`: at most 64
/// values, keys of the placeholder grammar (64 characters at most), values of at
/// most 4,096 bytes, and no key the operation already set. Throws SourceError.
LoadedExecutionContext loadExecutionContext(const OperationValues& baseValues, const SourceManifest& manifest,
                                            DeclarativeContextProviding& provider);

}  // namespace karvel
