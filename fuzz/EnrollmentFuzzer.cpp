// Reads the input every way an enrollment reaches the program: as a publisher
// or repository enrollment file, as a link payload, and as an "orvane" link or
// https address. The address is never fetched: the transport always fails.

#include "FuzzInput.h"
#include "distribution/OrvaneLink.h"
#include "distribution/PublisherEnrollmentCodec.h"
#include "distribution/RepositoryEnrollmentImporter.h"
#include "networking/HTTPTransport.h"
#include "networking/URLError.h"

using namespace karvel;

namespace {

class UnreachableNetwork final : public HTTPTransport {
public:
    TransportResponse send(const URLRequest&, RedirectPolicy, const std::set<std::string>&, std::int64_t,
                           const CancellationToken&) override {
        throw URLError(URLError::Code::cannotConnectToHost, "fuzzing runs offline");
    }
};

void readEnrollmentFiles(std::string_view bytes, const RepositoryEnrollmentImporter& importer) {
    try {
        (void)PublisherEnrollmentCodec().decode(bytes);
    } catch (const Error&) {
    }
    try {
        (void)importer.load(bytes);
    } catch (const Error&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static UnreachableNetwork network;
    static const RepositoryEnrollmentImporter importer(network);
    const std::string_view input = fuzz::bytes(data, size);

    readEnrollmentFiles(input, importer);

    if (auto payload = decodeLinkPayload(input)) {
        // What a payload decodes to must come back from its own encoding.
        if (decodeLinkPayload(encodeLinkPayload(*payload)) != payload) __builtin_trap();
        readEnrollmentFiles(*payload, importer);
    }

    if (auto link = URL::parse(input)) {
        try {
            (void)PublisherEnrollmentCodec().decodeImportURL(*link);
        } catch (const Error&) {
        }
        try {
            (void)importer.load(*link);
        } catch (const Error&) {
        }
    }
    return 0;
}
