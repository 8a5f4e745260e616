// Reads the input as the file of each persisted store whose records come from
// outside the store's own writes: the source registry ("sources"), the
// repository freshness store ("records" by key), the trusted repository
// registry ("records" as a list) and the source preferences ("values"). The
// records go through their own decoders and the shared keyed-record reader;
// the stores' own entry checks sit behind their file systems and are not
// reached here.

#include "FuzzInput.h"
#include "composition/RegisteredSource.h"
#include "distribution/RepositoryFreshnessRecord.h"
#include "distribution/TrustedRepositoryRecord.h"
#include "distribution/TrustedRepositoryRegistry.h"
#include "platform/JSONReader.h"
#include "platform/PersistedStore.h"
#include "services/PreferenceValue.h"

using namespace karvel;

namespace {

constexpr auto acceptAll = [](const std::string&, const auto&) { return true; };

/// A record the store kept must read back as the same record from its own JSON.
template <class Record>
void checkRoundTrip(const Record& record) {
    try {
        const JSONValue written = record.toJSON();
        if (!(Record::fromJSON(JSONField(written)) == record)) __builtin_trap();
    } catch (const Error&) {
        __builtin_trap();
    }
}

template <class Record>
void readKeyedRecords(const JSONField& file, std::string_view collectionKey) {
    try {
        for (const auto& [key, record] : decodeKeyedRecords<Record>(file[collectionKey], acceptAll))
            checkRoundTrip(record);
    } catch (const Error&) {
    }
}

void readTrustedRecords(const JSONField& file) {
    try {
        for (const auto& record : file["records"].list<TrustedRepositoryRecord>(TrustedRepositoryRecord::fromJSON)) {
            checkRoundTrip(record);
            TrustedRepositoryRegistry::validate(record);
        }
    } catch (const Error&) {
    }
}

void readPreferences(const JSONField& file) {
    try {
        const JSONField values = file["values"];
        for (const auto& [sourceID, keys] : values.object()) {
            const JSONField source = values[sourceID];
            for (const auto& [key, value] : source.object()) checkRoundTrip(PreferenceValue::fromJSON(source[key]));
        }
    } catch (const Error&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    JSONValue root;
    try {
        root = readJSON(fuzz::bytes(data, size), recordJSONReadLimits);
    } catch (const Error&) {
        return 0;
    }
    const JSONField file(root);
    readKeyedRecords<RegisteredSource>(file, "sources");
    readKeyedRecords<RepositoryFreshnessRecord>(file, "records");
    readTrustedRecords(file);
    readPreferences(file);
    return 0;
}
