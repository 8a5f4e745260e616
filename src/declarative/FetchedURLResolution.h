#pragma once

#include <optional>
#include <string_view>

#include "platform/URL.h"

namespace karvel {

/// An address found in a response, made absolute against the response's final
/// URL: the text is read as an RFC 3986 reference once the characters a page may
/// hold but a URI may not are percent-encoded. An absolute address stays as
/// written. Nothing when the text forms no reference or the resolution fails.
std::optional<URL> resolveFetchedURL(const URL& base, std::string_view text);

}  // namespace karvel
