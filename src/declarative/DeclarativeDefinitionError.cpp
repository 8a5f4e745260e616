/*
 * Renders a definition error as a textual form: the case name followed by that case's payload,
 * either as a bare value or as labelled fields, such as `tooManyOutputs(step: "fetch", maximum:
 * 8)`. `caseName` maps each Kind to its identifier. `description` chooses which of the text, the
 * number or the transform kind each case prints. Cases without a payload add no value or label.
 */
#include "declarative/DeclarativeDefinitionError.h"

#include "platform/TextualForm.h"

namespace karvel {

namespace {

// Each name is spelled like its enumerator; a Kind without a case here describes itself as
// "unknown".
std::string_view caseName(DeclarativeDefinitionError::Kind kind) {
    using Kind = DeclarativeDefinitionError::Kind;
    switch (kind) {
        case Kind::unsupportedSchema: return "unsupportedSchema";
        case Kind::tooManyRequests: return "tooManyRequests";
        case Kind::invalidStepID: return "invalidStepID";
        case Kind::duplicateStepID: return "duplicateStepID";
        case Kind::invalidOutputName: return "invalidOutputName";
        case Kind::duplicateOutputName: return "duplicateOutputName";
        case Kind::tooManyOutputs: return "tooManyOutputs";
        case Kind::outputShadowsInput: return "outputShadowsInput";
        case Kind::tooManyTransforms: return "tooManyTransforms";
        case Kind::invalidTransform: return "invalidTransform";
        case Kind::requiresSchema4: return "requiresSchema4";
        case Kind::requiresSchema5: return "requiresSchema5";
        case Kind::requiresSchema6: return "requiresSchema6";
        case Kind::preflightRequiresSchema2: return "preflightRequiresSchema2";
        case Kind::transformsRequireSchema2: return "transformsRequireSchema2";
        case Kind::invalidEndpoint: return "invalidEndpoint";
        case Kind::formRequiresPOST: return "formRequiresPOST";
        case Kind::endpointRequiresSchema3: return "endpointRequiresSchema3";
        case Kind::extractionRequiresSchema3: return "extractionRequiresSchema3";
        case Kind::invalidAttributeFallback: return "invalidAttributeFallback";
        case Kind::invalidQueryItems: return "invalidQueryItems";
        case Kind::invalidExtractionRule: return "invalidExtractionRule";
        case Kind::invalidDateParsing: return "invalidDateParsing";
        case Kind::invalidPageSize: return "invalidPageSize";
        case Kind::invalidFilterDefinition: return "invalidFilterDefinition";
        case Kind::invalidCollection: return "invalidCollection";
    }
    // Reached only for a value outside the enumerators, such as one cast from an integer.
    return "unknown";
}

}  // namespace

std::string DeclarativeDefinitionError::description() const {
    TextualForm form(caseName(kind_));
    switch (kind_) {
        case Kind::unsupportedSchema:
            // The schema version is printed unlabelled, as in `unsupportedSchema(7)`.
            form.value(TextualForm::integer(number_));
            break;
        case Kind::tooManyRequests:
            form.labelled("operation", TextualForm::quoted(text_));
            form.labelled("maximum", TextualForm::integer(number_));
            break;
        case Kind::tooManyOutputs:
            form.labelled("step", TextualForm::quoted(text_));
            form.labelled("maximum", TextualForm::integer(number_));
            break;
        case Kind::invalidStepID:
        case Kind::duplicateStepID:
        case Kind::invalidOutputName:
        case Kind::duplicateOutputName:
        case Kind::outputShadowsInput:
            // These five cases print their text quoted and unlabelled.
            form.value(TextualForm::quoted(text_));
            break;
        case Kind::tooManyTransforms:
            form.labelled("maximum", TextualForm::integer(number_));
            break;
        case Kind::invalidTransform:
            // The transform's raw value is printed qualified by "DocumentParsing" and
            // "ExtractionTransformKind". Trim is the fallback when no kind is stored, which can
            // happen only for an `invalidTransform` built through the public Kind constructor.
            form.value(TextualForm::qualified("DocumentParsing", "ExtractionTransformKind",
                                              rawValue(transformKind_.value_or(ExtractionTransformKind::trim))));
            break;
        case Kind::requiresSchema4:
        case Kind::requiresSchema5:
        case Kind::requiresSchema6:
            form.labelled("feature", TextualForm::quoted(text_));
            break;
        // The remaining cases carry no payload, so only the name is printed.
        default:
            break;
    }
    return form.str();
}

}  // namespace karvel
