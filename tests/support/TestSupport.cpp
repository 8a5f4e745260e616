/*
 * Provides file, directory and process helpers for tests: temporary directories, fixture paths,
 * whole-file reads and writes, sorted directory listings, permission bits, and runs of the built
 * karvel binary. Binary and fixture locations come from KARVEL_BINARY and KARVEL_FIXTURES, with
 * relative defaults when the build defines neither. runKarvel forks, wires the child's three
 * standard streams to pipes and serves them with poll. runKarvelWithStandardOutput sends standard
 * output to a given file and reads only standard error.
 */
#include "support/TestSupport.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#ifndef KARVEL_FIXTURES
#define KARVEL_FIXTURES "tests/fixtures"
#endif
#ifndef KARVEL_BINARY
#define KARVEL_BINARY "build/karvel"
#endif

namespace karvel::testing {

TemporaryDirectory::TemporaryDirectory() {
    // mkdtemp replaces the six X characters in place, so the array must be writable and path_ is
    // read back from it.
    char pattern[] = "/tmp/karvel-test-XXXXXX";
    if (!mkdtemp(pattern)) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TemporaryDirectory::~TemporaryDirectory() {
    std::error_code ignored;
    // Tests may leave read-only or link entries; remove_all copes with both.
    std::filesystem::remove_all(path_, ignored);
}

std::string TemporaryDirectory::file(std::string_view name) const {
    return path_ + "/" + std::string(name);
}

std::string TemporaryDirectory::write(std::string_view name, std::string_view contents) const {
    auto full = file(name);
    // A nested name such as "a/b.txt" gets its missing parent directories created first.
    std::filesystem::create_directories(std::filesystem::path(full).parent_path());
    writeFile(full, contents);
    return full;
}

std::string fixturePath(std::string_view name) {
    return std::string(KARVEL_FIXTURES) + "/" + std::string(name);
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void writeFile(const std::string& path, std::string_view contents) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error("cannot write " + path);
    out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
}

std::vector<std::string> pathsBelow(const std::string& root) {
    std::vector<std::string> paths;
    // Directory iteration order is unspecified, so the sort makes results comparable across runs;
    // a missing root throws filesystem_error.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
        paths.push_back(std::filesystem::relative(entry.path(), root).string());
    std::sort(paths.begin(), paths.end());
    return paths;
}

mode_t modeOf(const std::string& path) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) return 0;
    // Keeps the permission, setuid, setgid and sticky bits and drops the file-type bits; a failed
    // lstat yields 0.
    return status.st_mode & 07777;
}

ProcessResult runKarvel(const std::vector<std::string>& arguments,
                        const std::string& workingDirectory, std::string_view input) {
    int outPipe[2], errPipe[2], inPipe[2];
    if (pipe(outPipe) || pipe(errPipe) || pipe(inPipe)) throw std::runtime_error("pipe failed");
    // Resolved in the parent before fork, against the current directory, so the child's chdir does
    // not change which binary runs.
    std::string binary = std::filesystem::absolute(KARVEL_BINARY).string();
    pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        dup2(inPipe[0], 0);
        dup2(outPipe[1], 1);
        dup2(errPipe[1], 2);
        // Closing the originals matters most for inPipe[1]: a write end left open in the child
        // would stop it from ever seeing end of input.
        for (int fd : {outPipe[0], outPipe[1], errPipe[0], errPipe[1], inPipe[0], inPipe[1]}) close(fd);
        // Exit code 127 from the child marks a failed chdir or exec.
        if (!workingDirectory.empty() && chdir(workingDirectory.c_str()) != 0) _exit(127);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(binary.c_str()));
        for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(binary.c_str(), argv.data());
        _exit(127);
    }
    close(outPipe[1]);
    close(errPipe[1]);
    close(inPipe[0]);
    // Feed standard input without blocking the reads of the two output pipes.
    std::size_t written = 0;
    // Empty input closes standard input at once, so the child sees end of file. Otherwise the
    // write end is made non-blocking, so a full pipe cannot stall the loop while output waits to
    // be read.
    if (input.empty()) close(inPipe[1]);
    else fcntl(inPipe[1], F_SETFL, O_NONBLOCK);
    bool inputOpen = !input.empty();
    ProcessResult result;
    bool outOpen = true, errOpen = true;
    char buffer[65536];
    while (outOpen || errOpen) {
        pollfd fds[3] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}, {inPipe[1], POLLOUT, 0}};
        // Standard input's entry is polled only while input remains; closed output pipes are set
        // to -1, which poll ignores.
        nfds_t count = inputOpen ? 3 : 2;
        if (!outOpen) fds[0].fd = -1;
        if (!errOpen) fds[1].fd = -1;
        if (poll(fds, count, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (inputOpen && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP))) {
            ssize_t n = write(inPipe[1], input.data() + written, input.size() - written);
            if (n > 0) written += static_cast<std::size_t>(n);
            // A write error or the last byte closes the pipe and gives the child end of input; for
            // example, 100000 bytes may take several partial writes before written reaches 100000.
            if (n < 0 || written == input.size()) {
                close(inPipe[1]);
                inputOpen = false;
            }
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            // A read of 0 (end of file) or an error closes that pipe, and the loop ends once both
            // outputs are closed.
            ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) (i == 0 ? result.out : result.err).append(buffer, static_cast<std::size_t>(n));
            else {
                close(fds[i].fd);
                (i == 0 ? outOpen : errOpen) = false;
            }
        }
    }
    // Covers a child that closed both outputs before taking all of its input.
    if (inputOpen) close(inPipe[1]);
    int status = 0;
    waitpid(pid, &status, 0);
    // A normal exit gives its code and a signal gives 128 plus the signal number, for example 137
    // for SIGKILL.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

ProcessResult runKarvelWithStandardOutput(const std::string& outputPath,
                                          const std::vector<std::string>& arguments) {
    int errPipe[2];
    if (pipe(errPipe)) throw std::runtime_error("pipe failed");
    std::string binary = std::filesystem::absolute(KARVEL_BINARY).string();
    pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        // Opened without O_CREAT, so outputPath must already exist, as a device such as /dev/full
        // does; standard input comes from /dev/null.
        int out = open(outputPath.c_str(), O_WRONLY);
        int in = open("/dev/null", O_RDONLY);
        if (out < 0 || in < 0) _exit(127);
        dup2(in, 0);
        dup2(out, 1);
        dup2(errPipe[1], 2);
        for (int fd : {errPipe[0], errPipe[1], out, in}) close(fd);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(binary.c_str()));
        for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(binary.c_str(), argv.data());
        _exit(127);
    }
    close(errPipe[1]);
    ProcessResult result;
    char buffer[65536];
    // Standard error is read to end of file, retrying on EINTR, before waitpid, so a child that
    // fills the pipe is never left blocked while the parent waits.
    for (;;) {
        ssize_t n = read(errPipe[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        result.err.append(buffer, static_cast<std::size_t>(n));
    }
    close(errPipe[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

}  // namespace karvel::testing
