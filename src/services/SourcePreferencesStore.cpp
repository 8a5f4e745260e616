/*
 * Serves per-source preferences kept in a PersistedStore whose file holds a "values" object of
 * source ids, each an object of keys to encoded PreferenceValues. Every operation takes mutex_ and
 * asks the store for its entries, which loads the file when needed. It then checks the manifest's
 * capability and the key pattern, and only after that reads, or builds a changed copy that replace
 * writes back.
 */
#include "services/SourcePreferencesStore.h"

#include "contract/KeyIdentifierPattern.h"
#include "contract/SourceError.h"
#include "platform/JSONDecoding.h"
#include "services/SourcePreferencesPersistenceError.h"

namespace karvel {

namespace {

using Values = std::map<std::string, SourcePreferencesStore::SourceValues>;

PersistedStore<Values>::Format preferencesFormat() {
    return {
        .rules = {.collectionKey = "values"},
        .decode =
            [](const JSONField& values) {
                Values decoded;
                // Decoded values get no key pattern, size or count checks; those apply only to
                // writes through set.
                for (const auto& [sourceID, keys] : values.object()) {
                    const JSONField source = values[sourceID];
                    auto& stored = decoded[sourceID];
                    for (const auto& [key, value] : source.object()) {
                        stored.insert_or_assign(key, PreferenceValue::fromJSON(source[key]));
                    }
                }
                return decoded;
            },
        .encode =
            [](const Values& values) {
                JSONValue::Object sources;
                sources.reserve(values.size());
                for (const auto& [sourceID, keys] : values) {
                    JSONValue::Object members;
                    members.reserve(keys.size());
                    for (const auto& [key, value] : keys) members.emplace_back(key, value.toJSON());
                    sources.emplace_back(sourceID, JSONValue::object(std::move(members)));
                }
                return JSONValue::object(std::move(sources));
            },
        .withinCountLimit = nullptr,
        .raise = [](const PersistedStoreFailure& failure) { throw storeErrorFor<SourcePreferencesPersistenceError>(failure); },
    };
}

void checkKey(const std::string& key, const SourceManifest& manifest) {
    // The capability is checked first, so an undeclared source gets a policy violation even for a
    // malformed key.
    if (!manifest.capabilities.contains(SourceCapability::preferences)) {
        throw SourceError::policyViolation(PolicyViolation::capabilityNotDeclared(SourceCapability::preferences));
    }
    if (!matchesKeyIdentifierPattern(key)) throw SourceError::parseFailed("Invalid source preference key");
}

void checkText(const std::string& text) {
    // Counts bytes, not characters: a 4096-byte text passes and a 4097-byte one is rejected.
    if (text.size() > SourcePreferencesStore::maximumTextBytes) {
        throw SourceError::parseFailed("Preference value is too large");
    }
}

void checkValue(const PreferenceValue& value) {
    // Booleans and integers have no limits. A list may hold up to 64 texts, each held to the text
    // limit, so a 65-element list fails before any element is measured.
    if (const auto* text = std::get_if<std::string>(&value.payload)) {
        checkText(*text);
    } else if (const auto* texts = std::get_if<std::vector<std::string>>(&value.payload)) {
        if (texts->size() > SourcePreferencesStore::maximumTexts) {
            throw SourceError::parseFailed("Too many preference values");
        }
        for (const auto& element : *texts) checkText(element);
    }
}

}  // namespace

SourcePreferencesStore::SourcePreferencesStore(std::optional<std::string> storagePath,
                                               std::int64_t maximumPersistedBytes, FileSystem& fileSystem)
    : store_(std::move(storagePath), maximumPersistedBytes, preferencesFormat(), fileSystem) {}

std::optional<PreferenceValue> SourcePreferencesStore::value(const std::string& key, const SourceManifest& manifest) {
    std::lock_guard lock(mutex_);
    // Entries are fetched before the key is checked, so a load failure is raised before any key
    // error.
    const Values& values = store_.entries();
    checkKey(key, manifest);
    const auto source = values.find(manifest.id);
    if (source == values.end()) return std::nullopt;
    const auto found = source->second.find(key);
    if (found == source->second.end()) return std::nullopt;
    return found->second;
}

void SourcePreferencesStore::set(const std::optional<PreferenceValue>& value, const std::string& key,
                                 const SourceManifest& manifest) {
    std::lock_guard lock(mutex_);
    const Values& values = store_.entries();
    checkKey(key, manifest);
    if (value) checkValue(*value);

    // Changes a copy, so if replace throws, the entries the store holds stay as they were.
    Values next = values;
    SourceValues& keys = next[manifest.id];
    if (value) {
        keys.insert_or_assign(key, *value);
    } else {
        keys.erase(key);
    }
    // No source keeps an empty entry.
    if (keys.empty()) next.erase(manifest.id);
    store_.replace(std::move(next));
}

SourcePreferencesStore::SourceValues SourcePreferencesStore::values(const std::set<std::string>& keys,
                                                                    const SourceManifest& manifest) {
    std::lock_guard lock(mutex_);
    const Values& values = store_.entries();
    // The count is checked before anything else, so 65 keys fail even for a source without the
    // capability.
    if (keys.size() > maximumKeysAsked) throw SourceError::parseFailed("Too many preference keys");
    const auto source = values.find(manifest.id);
    SourceValues found;
    for (const auto& key : keys) {
        // Every key is checked even when the source has no entry, so one bad key fails the call.
        // With an empty set no check runs at all.
        checkKey(key, manifest);
        if (source == values.end()) continue;
        if (const auto value = source->second.find(key); value != source->second.end()) found.insert(*value);
    }
    return found;
}

}  // namespace karvel
