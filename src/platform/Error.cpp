#include "platform/Error.h"

namespace karvel {

const char* Error::what() const noexcept {
    try {
        what_ = description();
    } catch (...) {
        return "error";
    }
    return what_.c_str();
}

}  // namespace karvel
