#pragma once

#include <optional>
#include <string>
#include <vector>

#include "declarative/DeclarativeExecutionContext.h"
#include "declarative/RequestStepDefinition.h"

namespace karvel {

class DeclarativeMangaSource;

/// Runs an operation's preflight steps in order, each one request whose record
/// yields named outputs for the later steps and the main request. Outputs run in
/// byte order of their names; an output may not replace a value, must give a
/// non-empty scalar text of at most 4,096 bytes. Returns `values` with every
/// output added; throws the first failure (SourceError or the network's error).
OperationValues runPreflight(const DeclarativeMangaSource& source,
                             const std::optional<std::vector<RequestStepDefinition>>& steps, OperationValues values,
                             const std::optional<std::string>& sessionID);

}  // namespace karvel
