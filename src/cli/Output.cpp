#include "cli/Output.h"

#include <cerrno>
#include <exception>
#include <unistd.h>

#include "platform/Files.h"
#include "platform/Text.h"

namespace karvel::cli {

void FileDescriptorStream::write(std::string_view bytes) {
    const char* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = ::write(descriptor_, data, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw FileError(FileError::Kind::system, name_, errno);
        }
        data += n;
        left -= static_cast<std::size_t>(n);
    }
}

void Output::printLine(std::string_view line) {
    text::appendEscapingControls(pending_, line);
    pending_ += '\n';
    flushWhenFull();
}

void Output::printJSON(const JSONValue& value, const JSONWriteOptions& options) {
    // The writer escapes what JSON needs and produces only UTF-8; the repair is
    // for text that reached a value as raw bytes (a file name, a revision).
    text::appendReplacingInvalidUTF8(pending_, formatJSONDocument(value, options));
    flushWhenFull();
}

void Output::flushWhenFull() noexcept {
    if (pending_.size() < flushThreshold) return;
    try {
        flush();
    } catch (...) {
        // Kept in `failure_`; reported when the run ends.
    }
}

void Output::flush() {
    if (!failure_ && !pending_.empty()) {
        try {
            out_->write(pending_);
        } catch (...) {
            failure_ = std::current_exception();
        }
    }
    pending_.clear();
    if (failure_) std::rethrow_exception(failure_);
}

void Output::printErrorLine(std::string_view line) {
    flush();
    std::string text;
    text.reserve(line.size() + 1);
    text::appendEscapingControls(text, line);
    text += '\n';
    err_->write(text);
}

void Output::writeErrorLine(std::string_view description) noexcept {
    try {
        flush();
    } catch (...) {
        // The error line is what is left to say.
    }
    try {
        std::string line;
        line.reserve(description.size() + 8);
        line += "error: ";
        text::appendEscapingControls(line, description);
        line += '\n';
        err_->write(line);
    } catch (...) {
    }
}

std::string formatJSONDocument(const JSONValue& value, const JSONWriteOptions& options) {
    std::string text = writeJSON(value, options);
    text += '\n';
    return text;
}

std::optional<std::string> isoDateString(std::optional<Date> date) {
    if (!date) return std::nullopt;
    return formatISO8601(*date);
}

}  // namespace karvel::cli
