#include "packaging/TrustedSigningKey.h"
