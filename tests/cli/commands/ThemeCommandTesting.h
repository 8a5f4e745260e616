#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/JSONReader.h"
#include "platform/JSONValue.h"
#include "platform/JSONWriter.h"
#include "support/TestSupport.h"

// Running the theme commands through the real program and reading what they print.
namespace karvel::testing {

inline const std::string usageStart = "error: usage: karvel ";

/// The parsed standard output of a run that must succeed.
inline JSONValue outputOf(const std::vector<std::string>& arguments, const std::string& directory = "") {
    const auto result = runKarvel(arguments, directory);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    return readJSON(result.out);
}

/// The error line of a run that must fail, without "error: " and the newline.
inline std::string errorOf(const std::vector<std::string>& arguments) {
    const auto result = runKarvel(arguments);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    if (result.err.rfind("error: ", 0) != 0 || result.err.empty() || result.err.back() != '\n') return result.err;
    return result.err.substr(7, result.err.size() - 8);
}

/// The member `key` of an object; a test failure (and null) when there is none.
inline const JSONValue& member(const JSONValue& value, std::string_view key) {
    const JSONValue* found = value.find(key);
    if (found == nullptr) {
        ADD_FAILURE() << "no member " << key << " in " << writePrettyJSON(value);
        static const JSONValue null;
        return null;
    }
    return *found;
}

}  // namespace karvel::testing
