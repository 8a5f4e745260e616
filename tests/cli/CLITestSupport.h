#pragma once

#include <exception>
#include <string>

#include "platform/Error.h"

namespace karvel::testing {

/// The description of the error `action` throws, or "<no error>".
template <class Action>
std::string failureOf(Action&& action) {
    try {
        action();
    } catch (const karvel::Error& error) {
        return error.description();
    } catch (const std::exception& error) {
        return std::string("<std::exception> ") + error.what();
    }
    return "<no error>";
}

}  // namespace karvel::testing
