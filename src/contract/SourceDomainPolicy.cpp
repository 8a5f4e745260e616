#include "contract/SourceDomainPolicy.h"

#include <cstddef>

namespace karvel {

namespace {

constexpr std::size_t maximumDomainBytes = 253;
constexpr std::size_t maximumLabelBytes = 63;

bool endsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

bool isDecimalBelow256(std::string_view label) {
    if (label.empty()) return false;
    unsigned value = 0;
    for (char c : label) {
        if (c < '0' || c > '9') return false;
        // Leading zeros are allowed ("010" is 10); stop counting once past 255.
        value = value * 10 + static_cast<unsigned>(c - '0');
        if (value > 255) return false;
    }
    return true;
}

}  // namespace

// Every step below is a plain byte test. The rule's lower-case step uses full
// Unicode lower-casing, but any text with a byte outside ASCII is refused by the
// label step anyway, so the result is the same and the check stays cheap for the
// request policy, which calls it for every request.
bool SourceDomainPolicy::isValidDeclaredDomain(std::string_view domain) noexcept {
    if (domain.empty() || domain.size() > maximumDomainBytes) return false;
    for (unsigned char c : domain) {
        if (c >= 'A' && c <= 'Z') return false;
        if (c == ':' || c == '/' || c == '*') return false;
    }
    if (domain.back() == '.') return false;
    if (domain == "localhost" || endsWith(domain, ".localhost") || endsWith(domain, ".local")) {
        return false;
    }

    std::string_view labels[4];
    std::size_t labelCount = 0;
    for (std::size_t start = 0;;) {
        const auto dot = domain.find('.', start);
        if (labelCount < 4) labels[labelCount] = domain.substr(start, dot - start);
        ++labelCount;
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    if (labelCount < 2) return false;
    if (labelCount == 4 && isDecimalBelow256(labels[0]) && isDecimalBelow256(labels[1]) &&
        isDecimalBelow256(labels[2]) && isDecimalBelow256(labels[3])) {
        return false;
    }

    for (std::size_t start = 0;;) {
        const auto dot = domain.find('.', start);
        const auto label = domain.substr(start, dot == std::string_view::npos ? dot : dot - start);
        if (label.empty() || label.size() > maximumLabelBytes) return false;
        if (label.front() == '-' || label.back() == '-') return false;
        for (char c : label) {
            const bool allowed = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
            if (!allowed) return false;
        }
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    return true;
}

}  // namespace karvel
