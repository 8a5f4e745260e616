/*
 * Builds health outcomes through three factories, and each factory fills only the optional fields
 * its kind uses: a failure sets its code and details, and a skip sets its reason. Encoding writes
 * only the fields that are set. Decoding reads each optional key back whatever the kind, so a
 * round trip keeps exactly the fields that were present.
 */
#include "health/SourceHealthOutcome.h"

#include "contract/RecordEquality.h"
#include "platform/JSONDecoding.h"
#include "platform/JSONEncoding.h"

namespace karvel {

std::string_view SourceHealthOutcome::rawValue(Kind kind) noexcept {
    switch (kind) {
    case Kind::passed: return "passed";
    case Kind::failed: return "failed";
    case Kind::skipped: return "skipped";
    }
    // Reached only for a Kind value outside the three enumerators.
    return {};
}

std::optional<SourceHealthOutcome::Kind> SourceHealthOutcome::kindFromRaw(std::string_view text) noexcept {
    if (text == "passed") return Kind::passed;
    if (text == "failed") return Kind::failed;
    if (text == "skipped") return Kind::skipped;
    return std::nullopt;
}

const SourceHealthOutcome& SourceHealthOutcome::passed() {
    // A single shared instance, built on first use; the runner compares outcomes against it with
    // operator==, which checks every field.
    static const SourceHealthOutcome outcome(Kind::passed);
    return outcome;
}

SourceHealthOutcome SourceHealthOutcome::failed(std::string code, std::optional<std::string> details) {
    SourceHealthOutcome outcome(Kind::failed);
    outcome.code_ = std::move(code);
    outcome.details_ = std::move(details);
    return outcome;
}

SourceHealthOutcome SourceHealthOutcome::skipped(std::string reason) {
    SourceHealthOutcome outcome(Kind::skipped);
    outcome.reason_ = std::move(reason);
    return outcome;
}

bool SourceHealthOutcome::operator==(const SourceHealthOutcome& other) const {
    return kind_ == other.kind_ && sameText(code_, other.code_) && sameText(details_, other.details_) &&
           sameText(reason_, other.reason_);
}

SourceHealthOutcome SourceHealthOutcome::fromJSON(const JSONField& field) {
    // The kind is required. Code, details and reason are each read only when their key is present,
    // with no check that they suit the kind.
    SourceHealthOutcome outcome(field["kind"].enumeration<Kind>(kindFromRaw));
    if (auto code = field.optional("code")) outcome.code_ = code->string();
    if (auto details = field.optional("details")) outcome.details_ = details->string();
    if (auto reason = field.optional("reason")) outcome.reason_ = reason->string();
    return outcome;
}

JSONValue SourceHealthOutcome::toJSON() const {
    JSONObjectBuilder object({{"kind", rawValue(kind_)}});
    object.setIfPresent("code", code_);
    object.setIfPresent("details", details_);
    object.setIfPresent("reason", reason_);
    return std::move(object).build();
}

}  // namespace karvel
