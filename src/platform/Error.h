#pragma once

#include <exception>
#include <string>

namespace karvel {

/// The one base of every error the program throws. `description()` is the exact
/// text printed after "error: " when the error ends a command.
class Error : public std::exception {
public:
    virtual std::string description() const = 0;
    const char* what() const noexcept override;

private:
    mutable std::string what_;
};

/// The text printed after "error: " for any failure: an `Error`'s description,
/// "out of memory", another exception's message, or "unexpected failure".
std::string describeError(const std::exception& error);
/// The same for the exception being handled (call only inside a catch block).
std::string describeCurrentException();

}  // namespace karvel
