/*
 * Keeps each source's self-hosted server address, optional user name and vault handle in a table
 * guarded by one mutex. The table is loaded lazily from a JSON file and rewritten whole on each
 * change. Writes refuse a file that loaded as unusable, persist an updated copy, and only then
 * swap it into memory. Passwords go to the vault and only their handles reach the file; vault
 * removals come after the write, and their failures are ignored.
 */
#include "services/SelfHostedServerStore.h"

#include <filesystem>

#include "platform/JSONDecoding.h"
#include "platform/JSONWriter.h"
#include "platform/Text.h"

namespace karvel {

namespace {

constexpr std::string_view credentialLabel = "self-hosted-server";

// Takes the stored address as parsed, without normalise. A missing username or credential member
// leaves that field absent, and a baseURL that does not parse fails the field.
SelfHostedServerStore::Configuration decodeConfiguration(const JSONField& field) {
    const auto url = URL::parse(field["baseURL"].string());
    if (!url) field["baseURL"].fail("invalid URL");
    SelfHostedServerStore::Configuration configuration{*url, std::nullopt, std::nullopt};
    if (const auto username = field.optional("username")) configuration.username = username->string();
    if (const auto credential = field.optional("credential")) {
        configuration.credential = CredentialHandle::fromJSON(*credential);
    }
    return configuration;
}

// Writes schemaVersion 1, the only version loadIfNeeded accepts, with sorted keys so equal tables
// give equal text.
std::string encodeTable(const std::map<std::string, SelfHostedServerStore::Configuration>& table) {
    JSONValue servers = JSONValue::emptyObject();
    for (const auto& [sourceID, configuration] : table) {
        JSONValue entry = JSONValue::emptyObject();
        entry.set("baseURL", configuration.baseURL.text());
        if (configuration.username) entry.set("username", *configuration.username);
        if (configuration.credential) entry.set("credential", configuration.credential->toJSON());
        servers.set(sourceID, std::move(entry));
    }
    JSONValue root = JSONValue::emptyObject();
    root.set("schemaVersion", 1);
    root.set("servers", std::move(servers));
    return writeJSON(root, {.sortedKeys = true});
}

}  // namespace

std::string SelfHostedServerStore::StoreError::description() const {
    return kind_ == Kind::unusableAddress ? "unusableAddress" : "persistenceFailed";
}

SelfHostedServerStore::SelfHostedServerStore(std::optional<std::string> storagePath,
                                             std::shared_ptr<SecureCredentialVault> vault, FileSystem& fileSystem)
    : storagePath_(std::move(storagePath)), vault_(std::move(vault)), fileSystem_(&fileSystem) {}

URL SelfHostedServerStore::normalise(std::string_view address) {
    std::string text = text::trim(address);
    if (text.empty()) throw StoreError::unusableAddress();
    const std::string lower = text::asciiLowercase(text);
    if (!text::startsWith(lower, "http://") && !text::startsWith(lower, "https://")) text.insert(0, "https://");
    while (!text.empty() && text.back() == '/') text.pop_back();

    const auto url = URL::parse(text);
    if (!url) throw StoreError::unusableAddress();
    const std::string scheme = text::asciiLowercase(url->scheme());
    // The parsed URL must still have an http(s) scheme and a non-empty host, and any user info
    // such as "user@" is refused.
    if (scheme != "http" && scheme != "https") throw StoreError::unusableAddress();
    if (!url->host() || url->host()->empty()) throw StoreError::unusableAddress();
    if (url->userInfo()) throw StoreError::unusableAddress();

    // Neither "?" nor "#" can stand in a scheme or an authority, so the first of
    // them starts the query or the fragment.
    text.erase(std::min(text.find_first_of("?#"), text.size()));
    const auto server = URL::parse(text);
    if (!server) throw StoreError::unusableAddress();
    return *server;
}

// Runs under mutex_ on every public path, so the file is read at most once per store.
void SelfHostedServerStore::loadIfNeeded() {
    if (fileState_ != FileState::notRead) return;
    // Marked before reading: a file that cannot be used is not tried again.
    fileState_ = FileState::usable;
    if (!storagePath_) return;
    try {
        if (!fileSystem_->attributes(*storagePath_)) return;  // only a missing file is an empty table
        const std::string text = fileSystem_->readRegularFile(*storagePath_, maximumFileBytes);
        Table table;
        const bool current = decodeJSON(text, [&](const JSONField& root) {
            const auto servers = root["servers"];
            // Any schemaVersion other than 1 reports the file as not current, and the store then
            // refuses to write over it.
            if (root["schemaVersion"].integer() != 1) return false;
            for (const auto& [sourceID, entry] : servers.object()) table[sourceID] = decodeConfiguration(servers[sourceID]);
            return true;
        });
        if (!current) {
            fileState_ = FileState::unusable;
            return;
        }
        // servers_ changes only after the whole file decoded, so a failure midway leaves the table
        // empty.
        servers_ = std::move(table);
    } catch (const Error&) {
        fileState_ = FileState::unusable;
    }
}

void SelfHostedServerStore::requireWritable() const {
    if (fileState_ == FileState::unusable) throw StoreError::persistenceFailed();
}

void SelfHostedServerStore::persist(const Table& table) {
    if (!storagePath_) return;
    try {
        // The file's directory is the host's to make; a missing one is a failed write.
        std::string directory = std::filesystem::path(*storagePath_).parent_path().string();
        // A bare file name such as "servers.json" has an empty parent path, which stands for the
        // working directory.
        if (directory.empty()) directory = ".";
        const auto attributes = fileSystem_->attributes(directory);
        if (!attributes || attributes->kind != FileKind::directory) throw StoreError::persistenceFailed();
        fileSystem_->replaceFile(*storagePath_, encodeTable(table));
    } catch (const Error&) {
        throw StoreError::persistenceFailed();
    }
}

std::optional<SelfHostedServer> SelfHostedServerStore::server(const std::string& sourceID) {
    const auto found = configuration(sourceID);
    if (!found) return std::nullopt;
    return SelfHostedServer{found->baseURL};
}

std::optional<SelfHostedServerStore::Configuration> SelfHostedServerStore::configuration(const std::string& sourceID) {
    std::lock_guard lock(mutex_);
    loadIfNeeded();
    const auto found = servers_.find(sourceID);
    if (found == servers_.end()) return std::nullopt;
    return found->second;
}

SelfHostedServerStore::Configuration SelfHostedServerStore::setServer(std::string_view address,
                                                                      const std::optional<std::string>& username,
                                                                      const std::optional<std::string>& password,
                                                                      const std::string& sourceID) {
    // Normalised before taking the lock, so an unusable address throws without reading or changing
    // anything.
    const URL baseURL = normalise(address);
    std::optional<CredentialHandle> current;
    {
        std::lock_guard lock(mutex_);
        loadIfNeeded();
        requireWritable();
        if (const auto found = servers_.find(sourceID); found != servers_.end()) current = found->second.credential;
    }

    Configuration configuration{baseURL, std::nullopt, current};
    // An empty or absent user name leaves the field absent. An empty or absent password, or a
    // missing vault, keeps the current handle.
    if (username && !username->empty()) configuration.username = username;
    // The new secret is stored before anything else changes: if the vault fails,
    // the entry keeps its working credential.
    std::optional<CredentialHandle> stored;
    if (password && !password->empty() && vault_) {
        stored = vault_->store(Bytes(*password), sourceID, std::string(credentialLabel));
        configuration.credential = stored;
    }

    bool written = false;
    {
        std::lock_guard lock(mutex_);
        // Copies servers_ as it stands now, not as it stood at the first lock, so changes made to
        // other sources in between are kept.
        Table updated = servers_;
        updated[sourceID] = configuration;
        try {
            persist(updated);
            servers_ = std::move(updated);
            written = true;
        } catch (const StoreError&) {
        }
    }
    if (!written) {
        // Nothing refers to the new secret: take it back out of the vault.
        if (stored) {
            try {
                vault_->remove(*stored, sourceID);
            } catch (const Error&) {
            }
        }
        throw StoreError::persistenceFailed();
    }
    // The old secret is removed only when a new one replaced it and the table holding the new
    // handle is written. If that removal fails, the entry still works.
    if (stored && current) {
        try {
            vault_->remove(*current, sourceID);
        } catch (const Error&) {
        }
    }
    return configuration;
}

void SelfHostedServerStore::removeServer(const std::string& sourceID) {
    std::optional<CredentialHandle> credential;
    {
        std::lock_guard lock(mutex_);
        loadIfNeeded();
        requireWritable();
        // Persisted even when sourceID has no entry, so a removal also fails when the file cannot
        // be written.
        Table updated = servers_;
        if (const auto found = updated.find(sourceID); found != updated.end()) {
            credential = found->second.credential;
            updated.erase(found);
        }
        // If persist throws, memory keeps the entry and the credential stays in the vault, because
        // the exception leaves before the vault step.
        persist(updated);
        servers_ = std::move(updated);
    }
    // Removed only once no written entry refers to it.
    if (credential && vault_) {
        try {
            vault_->remove(*credential, sourceID);
        } catch (const Error&) {
        }
    }
}

std::optional<std::string> SelfHostedServerStore::authorizationHeader(const std::string& sourceID) {
    const auto found = configuration(sourceID);
    // A user name, a handle and a vault are all required, so a password stored without a user name
    // gives no header.
    if (!found || !found->username || !found->credential || !vault_) return std::nullopt;
    std::optional<Bytes> secret;
    try {
        secret = vault_->secret(*found->credential, sourceID);
    } catch (const Error&) {
        return std::nullopt;
    }
    // A vault error, a missing secret or one that is not valid UTF-8 all give nothing. For user
    // "ana" and password "pw" the header is "Basic " followed by the Base64 of "ana:pw".
    if (!secret || !text::isValidUTF8(*secret)) return std::nullopt;
    return "Basic " + base64Encode(*found->username + ":" + *secret);
}

}  // namespace karvel
