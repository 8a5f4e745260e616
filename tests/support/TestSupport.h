#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

namespace karvel::testing {

/// A fresh directory under /tmp, removed with everything in it on destruction.
class TemporaryDirectory {
public:
    TemporaryDirectory();
    ~TemporaryDirectory();
    TemporaryDirectory(const TemporaryDirectory&) = delete;
    TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;

    const std::string& path() const { return path_; }
    /// `path()/name`.
    std::string file(std::string_view name) const;
    /// Writes `contents` to `path()/name` (creating parents) and returns the full path.
    std::string write(std::string_view name, std::string_view contents) const;

private:
    std::string path_;
};

struct ProcessResult {
    std::string out;
    std::string err;
    int status = -1;
};

/// Runs the real `karvel` binary with these arguments (not including the
/// program name), in `workingDirectory` when given, with `input` on standard input.
ProcessResult runKarvel(const std::vector<std::string>& arguments,
                        const std::string& workingDirectory = "", std::string_view input = {});

/// Runs the real `karvel` binary with standard output on the file or device at
/// `outputPath` (such as /dev/full); `out` stays empty.
ProcessResult runKarvelWithStandardOutput(const std::string& outputPath,
                                          const std::vector<std::string>& arguments);

/// Path of a file under tests/fixtures.
std::string fixturePath(std::string_view name);
std::string readFile(const std::string& path);
void writeFile(const std::string& path, std::string_view contents);
/// Every path below `root`, relative to it and sorted (directories by name, their
/// contents after them), so a run can be shown to have made nothing.
std::vector<std::string> pathsBelow(const std::string& root);
/// The permission bits of what is at `path`, its last link not followed; 0 when
/// nothing is there.
mode_t modeOf(const std::string& path);

}  // namespace karvel::testing
