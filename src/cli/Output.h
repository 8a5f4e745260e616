#pragma once

#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Date.h"
#include "platform/JSONValue.h"
#include "platform/JSONWriter.h"

namespace karvel::cli {

/// Pretty printed, keys sorted, "/" as is: the form of the reports.
inline constexpr JSONWriteOptions reportJSONOptions{
    .pretty = true, .sortedKeys = true, .unescapedSlashes = true};
/// The same with "/" written "\/", for the few reports printed that way.
inline constexpr JSONWriteOptions escapedSlashReportJSONOptions{
    .pretty = true, .sortedKeys = true, .unescapedSlashes = false};

/// Where the bytes of one of the program's two streams end up.
class OutputStream {
public:
    virtual ~OutputStream() = default;
    /// Writes all of `bytes`. Throws a FileError naming the stream when a byte
    /// cannot be written.
    virtual void write(std::string_view bytes) = 0;
};

/// A stream on an open file descriptor (the process's standard output or error).
class FileDescriptorStream final : public OutputStream {
public:
    /// `name` is what a write failure calls the stream, e.g. "standard output".
    FileDescriptorStream(int descriptor, std::string name)
        : descriptor_(descriptor), name_(std::move(name)) {}
    void write(std::string_view bytes) override;

private:
    int descriptor_;
    std::string name_;
};

/// A stream into a string, for running commands in-process.
class StringStream final : public OutputStream {
public:
    void write(std::string_view bytes) override { text_.append(bytes); }
    const std::string& text() const noexcept { return text_; }

private:
    std::string text_;
};

/// What a command prints: result lines and JSON documents on standard output,
/// and the one error line on standard error. Everything printed is UTF-8: this
/// is the one place where invalid sequences (a file name given as raw bytes)
/// become U+FFFD. A line holds text from the user, the file system or a
/// provider, so its control characters are written as escapes
/// (`text::appendEscapingControls`): a line feed in a title cannot split its
/// line, nor an ESC recolour the terminal. Standard output is buffered, so the
/// cost of a report does not hang on how its pieces were printed; a write that
/// fails is kept and reported by `flush()`/`finish()`, never dropped.
class Output {
public:
    Output(OutputStream& standardOutput, OutputStream& standardError)
        : out_(&standardOutput), err_(&standardError) {}
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;

    /// Appends `line`, its control characters escaped, and a newline.
    void printLine(std::string_view line);
    /// Appends a document and a newline. Records are handed in as their
    /// `toJSON()` value (dates already coded as the command wants them). Throws
    /// the writer's error (NaN, infinity) before anything is appended.
    void printJSON(const JSONValue& value, const JSONWriteOptions& options = reportJSONOptions);

    /// Hands everything printed so far to standard output. Throws the FileError
    /// of the first write that failed, now or earlier.
    void flush();
    /// The end of a successful run: `flush()`, so output that never arrived is
    /// reported instead of passing for success.
    void finish() { flush(); }

    /// Writes `line`, escaped as `printLine` does, and a newline to standard
    /// error as one piece, after handing standard output everything printed so
    /// far (printed lines stay ahead of it): a result line that belongs on
    /// standard error. Throws the FileError of a failed write, of either stream.
    void printErrorLine(std::string_view line);

    /// Writes "error: <description>\n", the description escaped as `printLine`
    /// does, to standard error as one piece, after whatever standard output can
    /// still take (printed lines stay ahead of it). Never throws: there is
    /// nowhere left to report its own failure.
    void writeErrorLine(std::string_view description) noexcept;

private:
    static constexpr std::size_t flushThreshold = 1 << 16;

    /// Hands the buffer to standard output once it is large; a failure is kept.
    void flushWhenFull() noexcept;

    OutputStream* out_;
    OutputStream* err_;
    std::string pending_;
    std::exception_ptr failure_;
};

/// The text `printJSON` appends, newline included.
std::string formatJSONDocument(const JSONValue& value,
                               const JSONWriteOptions& options = reportJSONOptions);

/// ISO 8601 internet date-time in UTC, whole seconds: 2024-05-06T07:08:09Z.
std::optional<std::string> isoDateString(std::optional<Date> date);

}  // namespace karvel::cli
