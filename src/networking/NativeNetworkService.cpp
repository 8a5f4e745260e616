/*
 * Runs one source request from start to end. The policy gate validates it once, and the session
 * provider adds its headers and cookies. The transport then sends it for up to the retry policy's
 * number of attempts, and each response's cookies are captured before its size and status are
 * judged. mapHTTPResponse turns the final status into a NetworkResponse or a SourceError, and
 * mapTransportError turns the last failure that is not a SourceError into one.
 */
#include "networking/NativeNetworkService.h"

#include <clocale>
#include <cstdlib>
#include <locale.h>

#include "networking/URLError.h"
#include "platform/Text.h"

namespace karvel {

namespace {

/// Retry-After in its delay-seconds form: the whole text as a C-locale number,
/// kept unchanged. An HTTP-date, a leading blank or a trailing unit give nothing.
std::optional<double> retryAfterSeconds(const std::optional<std::string>& value) {
    if (!value || value->empty()) return std::nullopt;
    unsigned char first = static_cast<unsigned char>(value->front());
    // strtod_l would skip leading whitespace by itself, so a leading blank is refused here.
    if (first == ' ' || (first >= '\t' && first <= '\r')) return std::nullopt;
    // Built once and reused, so the decimal point is '.' whatever the process locale is: "1.5"
    // gives 1.5.
    static locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    char* end = nullptr;
    double seconds = strtod_l(value->c_str(), &end, cLocale);
    // The whole text must be consumed: "120" gives 120, while "120s" or an HTTP-date gives
    // nothing. Other forms strtod accepts, such as "-5" or "1e3", pass through as parsed.
    if (end != value->c_str() + value->size()) return std::nullopt;
    return seconds;
}

}  // namespace

NativeNetworkService::NativeNetworkService(PolicyGate gate, std::shared_ptr<HTTPTransport> transport,
                                           std::shared_ptr<NetworkSessionProviding> sessionProvider,
                                           std::shared_ptr<SelfHostedServerProviding> serverProvider)
    : gate_(std::move(gate)),
      transport_(std::move(transport)),
      sessionProvider_(std::move(sessionProvider)),
      serverProvider_(std::move(serverProvider)) {}

NetworkResponse NativeNetworkService::execute(const RequestDescriptor& descriptor, const SourceManifest& manifest,
                                              const CancellationToken& cancellation) {
    std::optional<SelfHostedServer> server;
    // A self-hosted server is looked up only for a source that declares the capability, and only
    // when a provider exists.
    if (manifest.capabilities.contains(SourceCapability::selfHostedServer) && serverProvider_)
        server = serverProvider_->server(manifest.id);

    // The only validation of this request: its one rate-limit slot covers every attempt.
    ValidatedRequest validated = gate_.validate(descriptor, manifest, server);

    URLRequest request = validated.request;
    if (validated.sessionID) {
        // A request that needs a session fails as unauthorized when no session provider is
        // configured.
        if (!sessionProvider_) throw SourceError::unauthorized();
        request = sessionProvider_->apply(*validated.sessionID, manifest.id, std::move(request));
    }

    // A maximumAttempts of zero or less still makes one attempt.
    const std::int64_t attempts = std::max<std::int64_t>(validated.retryPolicy.maximumAttempts, 1);
    std::exception_ptr lastError;
    for (std::int64_t attempt = 1; attempt <= attempts; ++attempt) {
        // A cancelled operation must not succeed by a later, uncancelled attempt.
        if (cancellation.isCancelled()) throw SourceError::unknown("cancelled");
        try {
            TransportResponse result = transport_->send(request, validated.redirectPolicy, validated.allowedDomains,
                                                        validated.maximumResponseBytes, cancellation);
            // Captured before the size check and the retry decision, so cookies from a response
            // that is then retried or refused are still kept.
            if (validated.sessionID && sessionProvider_)
                sessionProvider_->capture(*validated.sessionID, manifest.id, result.response);
            auto bodyBytes = static_cast<std::int64_t>(result.body.size());
            if (bodyBytes > validated.maximumResponseBytes)
                throw SourceError::policyViolation(
                    PolicyViolation::responseTooLarge(bodyBytes, validated.maximumResponseBytes));
            // A retryable status is retried only while attempts remain; on the last attempt it
            // goes to mapHTTPResponse like any other status.
            if (validated.retryPolicy.retryableStatusCodes.contains(result.response.statusCode) && attempt < attempts)
                continue;
            return mapHTTPResponse(result.response, std::move(result.body));
        } catch (const SourceError&) {
            throw;
        } catch (...) {
            // Any other failure is kept and the next attempt runs; only the last one is reported.
            lastError = std::current_exception();
        }
    }
    // Reached only when every attempt failed with something other than a SourceError, so lastError
    // holds the final failure.
    throw mapTransportError(lastError);
}

NetworkResponse NativeNetworkService::mapHTTPResponse(const HTTPURLResponse& response, Bytes body) {
    auto mitigated = response.value("CF-Mitigated");
    bool challenged = mitigated && text::lowercase(*mitigated) == "challenge";
    const std::int64_t status = response.statusCode;

    // Only 2xx and 304 succeed.
    if ((status >= 200 && status <= 299) || status == 304) {
        NetworkResponse mapped;
        mapped.statusCode = status;
        for (const auto& field : response.headerFields) {
            // Repeated header names are joined in arrival order with ", ", so two Vary fields
            // "Accept" and "Cookie" become "Accept, Cookie".
            auto [entry, inserted] = mapped.headers.try_emplace(field.name, field.value);
            if (!inserted) {
                entry->second += ", ";
                entry->second += field.value;
            }
        }
        mapped.body = std::move(body);
        // An empty response URL is reported as about:blank.
        auto finalURL = response.url.text().empty() ? URL::parse("about:blank") : std::optional<URL>(response.url);
        mapped.finalURL = *finalURL;
        return mapped;
    }
    // Any 3xx that reaches here is a redirect the transport did not follow.
    if (status >= 300 && status <= 399) throw SourceError::policyViolation(PolicyViolation::redirectNotAllowed());
    if (status == 401) throw SourceError::unauthorized();
    if (status == 403) throw challenged ? SourceError::challengeRequired() : SourceError::forbidden();
    if (status == 404 || status == 410) throw SourceError::contentUnavailable();
    // Retry-After is passed on only in its seconds form; otherwise the error carries no delay.
    if (status == 429) throw SourceError::rateLimited(retryAfterSeconds(response.value("Retry-After")));
    // A 503 counts as a challenge when CF-Mitigated says challenge or the Server field mentions
    // cloudflare in any case; any other 503 falls through to unknown.
    if (status == 503) {
        auto server = response.value("Server");
        if (challenged || (server && text::lowercase(*server).find("cloudflare") != std::string::npos))
            throw SourceError::challengeRequired();
    }
    throw SourceError::unknown("HTTP " + std::to_string(status));
}

SourceError NativeNetworkService::mapTransportError(const std::exception_ptr& error) {
    // A null pointer, meaning no failure was recorded, maps to an unknown error with no
    // description.
    if (!error) return SourceError::unknown(std::nullopt);
    try {
        std::rethrow_exception(error);
    } catch (const URLError& failure) {
        switch (failure.code()) {
        case URLError::Code::timedOut: return SourceError::timeout();
        case URLError::Code::notConnectedToInternet:
        case URLError::Code::networkConnectionLost:
        case URLError::Code::cannotFindHost:
        case URLError::Code::cannotConnectToHost: return SourceError::networkUnavailable();
        default: return SourceError::unknown(failure.description());
        }
    } catch (const Error& failure) {
        return SourceError::unknown(failure.description());
    } catch (const std::exception& failure) {
        return SourceError::unknown(std::string(failure.what()));
    } catch (...) {
        return SourceError::unknown("unknown failure");
    }
}

}  // namespace karvel
