#pragma once

#include <string>

#include "platform/JSONValue.h"

namespace karvel {

class JSONField;

/// One query parameter sent with a request's address.
struct RequestQueryItem {
    std::string name;
    std::string value;

    bool operator==(const RequestQueryItem& other) const;

    static RequestQueryItem fromJSON(const JSONField& field);
    JSONValue toJSON() const;
};

}  // namespace karvel
