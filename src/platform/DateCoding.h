#pragma once

namespace karvel {

/// How dates are written in JSON: ISO 8601 text, or the default, a number of
/// seconds since 2001-01-01T00:00:00Z.
enum class DateCoding { referenceSeconds, iso8601 };

}  // namespace karvel
