#pragma once

#include <cerrno>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "cli/CommandContext.h"
#include "cli/Dispatcher.h"
#include "platform/Files.h"

namespace karvel::testing {

/// Randomness that repeats: byte i of the stream is (first + i) mod 256.
class CountingRandom final : public RandomSource {
public:
    explicit CountingRandom(std::uint8_t first = 0) : next_(first) {}
    void fill(void* buffer, std::size_t size) override {
        auto* bytes = static_cast<std::uint8_t*>(buffer);
        for (std::size_t i = 0; i < size; ++i) bytes[i] = next_++;
    }

private:
    std::uint8_t next_;
};

/// A stream whose every write fails as a full device does.
class FullDeviceStream final : public cli::OutputStream {
public:
    explicit FullDeviceStream(std::string name = "standard output") : name_(std::move(name)) {}
    void write(std::string_view) override { throw FileError(FileError::Kind::system, name_, ENOSPC); }

private:
    std::string name_;
};

struct CommandRun {
    std::string out;
    std::string err;
    int status = -1;
};

/// Runs commands in-process the way `main` does, with a fixed clock, counting
/// randomness, the real file system unless replaced, and a transport only when a
/// test hands one in. Every run gets fresh output strings.
class CommandHarness {
public:
    /// 2026-12-13T09:30:00.75Z
    FixedClock clock{Date{1797154200.75}};
    CountingRandom random;
    FileSystem* fileSystem = &systemFileSystem();
    /// What the context's transport factory returns; none means a test that
    /// reaches the network fails loudly.
    std::shared_ptr<HTTPTransport> transport;
    /// When set, standard output fails every write (a full device).
    bool standardOutputFull = false;

    CommandRun run(const std::vector<std::string>& arguments) {
        cli::StringStream out, err;
        FullDeviceStream full;
        cli::Output output(standardOutputFull ? static_cast<cli::OutputStream&>(full) : out, err);
        cli::CommandContext context{output, clock, random, *fileSystem, transportFactory()};
        CommandRun result;
        result.status = cli::runCommandLine(arguments, context);
        result.out = out.text();
        result.err = err.text();
        return result;
    }

private:
    cli::HTTPTransportFactory transportFactory() {
        return [this](const URLSessionConfiguration&) -> std::shared_ptr<HTTPTransport> {
            if (!transport) throw std::logic_error("this test gave the command no transport");
            return transport;
        };
    }
};

/// One in-process run with the harness's defaults.
inline CommandRun runCommand(const std::vector<std::string>& arguments) {
    CommandHarness harness;
    return harness.run(arguments);
}

}  // namespace karvel::testing
