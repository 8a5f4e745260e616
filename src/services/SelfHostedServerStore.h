#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "networking/SelfHostedServerProviding.h"
#include "platform/Error.h"
#include "platform/FileSystem.h"
#include "platform/URL.h"
#include "services/CredentialHandle.h"
#include "services/SecureCredentialVault.h"

namespace karvel {

/// The server a user runs for each source: its address, an optional user name and
/// the vault handle of an optional password, kept in one JSON file. The password
/// itself never reaches the file.
class SelfHostedServerStore final : public SelfHostedServerProviding {
public:
    struct Configuration {
        URL baseURL;
        std::optional<std::string> username;
        std::optional<CredentialHandle> credential;

        bool operator==(const Configuration&) const = default;
    };

    class StoreError : public Error {
    public:
        enum class Kind { unusableAddress, persistenceFailed };
        static StoreError unusableAddress() { return StoreError(Kind::unusableAddress); }
        static StoreError persistenceFailed() { return StoreError(Kind::persistenceFailed); }
        Kind kind() const noexcept { return kind_; }
        std::string description() const override;
        bool operator==(const StoreError&) const = default;

    private:
        explicit StoreError(Kind kind) : kind_(kind) {}
        Kind kind_;
    };

    /// The most bytes of a table file that is read; a larger one is unusable.
    static constexpr std::int64_t maximumFileBytes = 1'048'576;

    /// Without `storagePath` the table lives in memory only; without `vault`
    /// passwords are not kept. The file system must outlive the store.
    SelfHostedServerStore(std::optional<std::string> storagePath, std::shared_ptr<SecureCredentialVault> vault,
                          FileSystem& fileSystem = systemFileSystem());

    /// A typed address as a server URL: "https://" put in front when no http(s)
    /// scheme is given, trailing "/" removed, query and fragment dropped; letter
    /// case kept. Throws `unusableAddress`.
    static URL normalise(std::string_view address);

    std::optional<SelfHostedServer> server(const std::string& sourceID) override;
    std::optional<Configuration> configuration(const std::string& sourceID);
    /// Stores the new password (when one is given and there is a vault), writes
    /// the table, and only then changes memory and removes the old password. An
    /// empty password keeps the current one; an empty user name is stored absent.
    Configuration setServer(std::string_view address, const std::optional<std::string>& username,
                            const std::optional<std::string>& password, const std::string& sourceID);
    /// Removes the entry and rewrites the table (also when there was no entry).
    void removeServer(const std::string& sourceID);
    /// "Basic " and the Base64 of "user:password", or nothing when any part is missing.
    std::optional<std::string> authorizationHeader(const std::string& sourceID);

private:
    using Table = std::map<std::string, Configuration>;

    /// What the first use found at the storage path.
    enum class FileState { notRead, usable, unusable };

    void loadIfNeeded();
    /// Writes `table` whole; throws `persistenceFailed`.
    void persist(const Table& table);
    /// Writes may not replace a file the store could not read: it would lose
    /// whatever the file held.
    void requireWritable() const;

    std::optional<std::string> storagePath_;
    std::shared_ptr<SecureCredentialVault> vault_;
    FileSystem* fileSystem_;
    std::mutex mutex_;
    Table servers_;
    FileState fileState_ = FileState::notRead;
};

}  // namespace karvel
