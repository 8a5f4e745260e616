#pragma once

#include "platform/PersistedStore.h"

namespace karvel {

/// Why the preference store could not load or write its file.
using SourcePreferencesPersistenceError = PersistedStoreError<struct SourcePreferencesFile>;

}  // namespace karvel
