/*
 * Turns any exception into the text shown after "error: ", and gives Error a what() built from its
 * description.
 */
#include "platform/Error.h"

#include <new>

namespace karvel {

const char* Error::what() const noexcept {
    try {
        // Kept in a member so the returned pointer stays valid after the call; building the string
        // may throw, hence the fallback.
        what_ = description();
    } catch (...) {
        return "error";
    }
    return what_.c_str();
}

std::string describeError(const std::exception& error) {
    if (auto* own = dynamic_cast<const Error*>(&error)) return own->description();
    if (dynamic_cast<const std::bad_alloc*>(&error)) return "out of memory";
    std::string text = error.what();
    return text.empty() ? "unexpected failure" : text;
}

std::string describeCurrentException() {
    try {
        throw;
    } catch (const std::exception& error) {
        return describeError(error);
    } catch (...) {
        return "unexpected failure";
    }
}

}  // namespace karvel
