#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "parsing/ExtractionTransformKind.h"
#include "platform/Error.h"

namespace karvel {

/// The first rule of a definition that the validator found broken. Holds no
/// message text: it describes itself by its textual form, e.g.
/// `tooManyRequests(operation: "search", maximum: 4)`.
class DeclarativeDefinitionError : public Error {
public:
    enum class Kind {
        unsupportedSchema,         // integer: the schema version found
        tooManyRequests,           // operation: text, maximum: integer
        invalidStepID,             // text
        duplicateStepID,           // text
        invalidOutputName,         // text
        duplicateOutputName,       // text
        tooManyOutputs,            // step: text, maximum: integer
        outputShadowsInput,        // text
        tooManyTransforms,         // maximum: integer
        invalidTransform,          // the transform's kind
        requiresSchema4,           // feature: text
        requiresSchema5,           // feature: text
        requiresSchema6,           // feature: text
        preflightRequiresSchema2,
        transformsRequireSchema2,
        invalidEndpoint,
        formRequiresPOST,
        endpointRequiresSchema3,
        extractionRequiresSchema3,
        invalidAttributeFallback,
        invalidQueryItems,
        invalidExtractionRule,
        invalidDateParsing,
        invalidPageSize,
        invalidFilterDefinition,
        invalidCollection,
    };

    static DeclarativeDefinitionError unsupportedSchema(std::int64_t version) {
        return {Kind::unsupportedSchema, {}, version};
    }
    static DeclarativeDefinitionError tooManyRequests(std::string operation, std::int64_t maximum) {
        return {Kind::tooManyRequests, std::move(operation), maximum};
    }
    static DeclarativeDefinitionError invalidStepID(std::string id) { return {Kind::invalidStepID, std::move(id)}; }
    static DeclarativeDefinitionError duplicateStepID(std::string id) {
        return {Kind::duplicateStepID, std::move(id)};
    }
    static DeclarativeDefinitionError invalidOutputName(std::string name) {
        return {Kind::invalidOutputName, std::move(name)};
    }
    static DeclarativeDefinitionError duplicateOutputName(std::string name) {
        return {Kind::duplicateOutputName, std::move(name)};
    }
    static DeclarativeDefinitionError tooManyOutputs(std::string step, std::int64_t maximum) {
        return {Kind::tooManyOutputs, std::move(step), maximum};
    }
    static DeclarativeDefinitionError outputShadowsInput(std::string name) {
        return {Kind::outputShadowsInput, std::move(name)};
    }
    static DeclarativeDefinitionError tooManyTransforms(std::int64_t maximum) {
        return {Kind::tooManyTransforms, {}, maximum};
    }
    static DeclarativeDefinitionError invalidTransform(ExtractionTransformKind kind) {
        DeclarativeDefinitionError error(Kind::invalidTransform);
        error.transformKind_ = kind;
        return error;
    }
    static DeclarativeDefinitionError requiresSchema4(std::string feature) {
        return {Kind::requiresSchema4, std::move(feature)};
    }
    static DeclarativeDefinitionError requiresSchema5(std::string feature) {
        return {Kind::requiresSchema5, std::move(feature)};
    }
    static DeclarativeDefinitionError requiresSchema6(std::string feature) {
        return {Kind::requiresSchema6, std::move(feature)};
    }
    /// A case without a payload.
    explicit DeclarativeDefinitionError(Kind kind) : DeclarativeDefinitionError(kind, {}) {}

    Kind kind() const noexcept { return kind_; }
    /// The text of the cases that carry one: operation, step, identifier, name or feature.
    const std::string& text() const noexcept { return text_; }
    /// The integer of the cases that carry one: the schema version or a maximum.
    std::int64_t number() const noexcept { return number_; }
    /// The kind carried by `invalidTransform`.
    std::optional<ExtractionTransformKind> transformKind() const noexcept { return transformKind_; }

    std::string description() const override;

    bool operator==(const DeclarativeDefinitionError& other) const noexcept {
        return kind_ == other.kind_ && text_ == other.text_ && number_ == other.number_ &&
               transformKind_ == other.transformKind_;
    }

private:
    DeclarativeDefinitionError(Kind kind, std::string text, std::int64_t number = 0)
        : kind_(kind), text_(std::move(text)), number_(number) {}

    Kind kind_;
    std::string text_;
    std::int64_t number_;
    std::optional<ExtractionTransformKind> transformKind_;
};

}  // namespace karvel
