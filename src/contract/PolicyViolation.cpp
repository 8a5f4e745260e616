/*
 * Builds policy violations and gives them equality and a textual description. Each case carries at
 * most one kind of payload: a capability, an actual and a maximum size, or a text. Two helper
 * predicates decide which payload fields count for comparison and description, so any new case
 * that carries a value must be added to the right predicate as well as to the case-name switch.
 */
#include "contract/PolicyViolation.h"

#include <utility>

#include "contract/RecordEquality.h"
#include "platform/TextualForm.h"

namespace karvel {

namespace {

// Lists the cases whose factories set an actual and a maximum size; it must stay in step with the
// size factories below.
bool carriesSizes(PolicyViolation::Case kind) {
    using Case = PolicyViolation::Case;
    return kind == Case::urlTooLong || kind == Case::tooManyQueryItems ||
           kind == Case::bodyTooLarge || kind == Case::responseTooLarge;
}

// Lists the cases whose factories set a text; it must stay in step with the text factories below.
bool carriesText(PolicyViolation::Case kind) {
    using Case = PolicyViolation::Case;
    return kind == Case::domainNotAllowed || kind == Case::methodNotAllowed ||
           kind == Case::headerNotAllowed || kind == Case::headerValueNotAllowed;
}

}  // namespace

PolicyViolation PolicyViolation::capabilityNotDeclared(SourceCapability capability) {
    PolicyViolation violation(Case::capabilityNotDeclared);
    violation.capability_ = capability;
    return violation;
}

// Each expansion defines a factory that stores both sizes; for example, urlTooLong(5000, 4096)
// holds actual 5000 and maximum 4096.
#define KARVEL_SIZE_CASE(name)                                                      \
    PolicyViolation PolicyViolation::name(std::int64_t actual, std::int64_t maximum) { \
        PolicyViolation violation(Case::name);                                      \
        violation.actual_ = actual;                                                 \
        violation.maximum_ = maximum;                                               \
        return violation;                                                           \
    }
KARVEL_SIZE_CASE(urlTooLong)
KARVEL_SIZE_CASE(tooManyQueryItems)
KARVEL_SIZE_CASE(bodyTooLarge)
KARVEL_SIZE_CASE(responseTooLarge)
#undef KARVEL_SIZE_CASE

#define KARVEL_TEXT_CASE(name)                                  \
    PolicyViolation PolicyViolation::name(std::string value) {  \
        PolicyViolation violation(Case::name);                  \
        violation.text_ = std::move(value);                     \
        return violation;                                       \
    }
KARVEL_TEXT_CASE(domainNotAllowed)
KARVEL_TEXT_CASE(methodNotAllowed)
KARVEL_TEXT_CASE(headerNotAllowed)
KARVEL_TEXT_CASE(headerValueNotAllowed)
#undef KARVEL_TEXT_CASE

std::string_view PolicyViolation::caseName() const noexcept {
    // The empty view is reached only for a value outside the declared cases.
    switch (case_) {
    case Case::capabilityNotDeclared: return "capabilityNotDeclared";
    case Case::urlTooLong: return "urlTooLong";
    case Case::domainNotAllowed: return "domainNotAllowed";
    case Case::methodNotAllowed: return "methodNotAllowed";
    case Case::headerNotAllowed: return "headerNotAllowed";
    case Case::headerValueNotAllowed: return "headerValueNotAllowed";
    case Case::tooManyQueryItems: return "tooManyQueryItems";
    case Case::bodyTooLarge: return "bodyTooLarge";
    case Case::responseTooLarge: return "responseTooLarge";
    case Case::invalidURL: return "invalidURL";
    case Case::insecureTransport: return "insecureTransport";
    case Case::queryItemNotAllowed: return "queryItemNotAllowed";
    case Case::timeoutOutOfRange: return "timeoutOutOfRange";
    case Case::tooManyRequests: return "tooManyRequests";
    case Case::redirectNotAllowed: return "redirectNotAllowed";
    }
    return {};
}

bool PolicyViolation::operator==(const PolicyViolation& other) const {
    // Payload fields outside the case's own kind are ignored, so leftover default values there
    // never affect equality.
    if (case_ != other.case_) return false;
    if (case_ == Case::capabilityNotDeclared) return capability_ == other.capability_;
    if (carriesSizes(case_)) return actual_ == other.actual_ && maximum_ == other.maximum_;
    if (carriesText(case_)) return sameText(text_, other.text_);
    return true;
}

std::string PolicyViolation::description() const {
    // A capability is written as its qualified type name with its raw value. Sized cases list
    // actual and then maximum, each labelled; text cases quote the text; all other cases are the
    // bare name.
    TextualForm form(caseName());
    if (case_ == Case::capabilityNotDeclared) {
        form.value(TextualForm::qualified("SourceAPI", "SourceCapability", rawValue(capability_)));
    } else if (carriesSizes(case_)) {
        form.labelled("actual", TextualForm::integer(actual_))
            .labelled("maximum", TextualForm::integer(maximum_));
    } else if (carriesText(case_)) {
        form.value(TextualForm::quoted(text_));
    }
    return form.str();
}

std::string PolicyViolation::qualifiedDescription() const {
    // Wraps the description in the SourceAPI and PolicyViolation qualifiers, for places that need
    // the fully qualified form.
    return TextualForm::qualified("SourceAPI", "PolicyViolation", description());
}

}  // namespace karvel
