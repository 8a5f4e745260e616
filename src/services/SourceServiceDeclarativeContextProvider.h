#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "declarative/DeclarativeExecutionContext.h"
#include "services/PreferenceBinding.h"
#include "services/PreferenceValue.h"
#include "services/SourcePreferencesStore.h"

namespace karvel {

/// The host's context provider: a source's stored preferences under the
/// context names they are bound to, and a session fixed when the provider is
/// made. Keeps no state; the declarative source holds the context to its own
/// limits.
class SourceServiceDeclarativeContextProvider final : public DeclarativeContextProviding {
public:
    static constexpr std::size_t maximumBindings = 64;

    /// Nothing is checked until a context is made.
    SourceServiceDeclarativeContextProvider(std::shared_ptr<SourcePreferencesStore> preferences,
                                            std::vector<PreferenceBinding> bindings,
                                            std::optional<std::string> sessionID);

    const std::vector<PreferenceBinding>& bindings() const noexcept { return bindings_; }
    const std::optional<std::string>& sessionID() const noexcept { return sessionID_; }

    /// Asks the store once, for every bound key; a binding whose preference is
    /// not stored adds nothing. Throws `SourceError` or the store's errors.
    DeclarativeExecutionContext context(const SourceManifest& manifest) override;

    /// The text a value stands for in a context: integers in decimal, `true` or
    /// `false`, lists joined with "," and nothing escaped.
    static std::string text(const PreferenceValue& value);

private:
    std::shared_ptr<SourcePreferencesStore> preferences_;
    std::vector<PreferenceBinding> bindings_;
    std::optional<std::string> sessionID_;
};

}  // namespace karvel
