#pragma once

namespace karvel::cli {

/// Thrown by a command body to end with status 1 and no error line, because what
/// it printed already tells why (a live check whose report shows failed checks).
/// Deliberately not a karvel::Error: it has nothing to describe.
struct ReportedFailure {};

}  // namespace karvel::cli
