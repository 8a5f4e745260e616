/*
 * Tests the value behaviour and name mappings of package types. An absent resource and an empty
 * one compare unequal. Raw resource names parse only on an exact, case-sensitive match. Payload
 * file names follow the implementation, with none for native. Error descriptions use a name
 * followed by labelled arguments.
 */
#include <gtest/gtest.h>

#include "PackagingTestSupport.h"
#include "packaging/SourcePackage.h"
#include "packaging/SourcePackageAuthoringError.h"
#include "packaging/SourcePackageResource.h"

namespace karvel {
namespace {

TEST(SourcePackage, AbsentAndEmptyResourcesDiffer) {
    SourcePackage absent{testing::goldenManifest(), "{}", std::nullopt, std::nullopt};
    SourcePackage empty = absent;
    empty.icon = Bytes();
    // Equality tells an empty optional apart from one that holds empty bytes.
    EXPECT_NE(absent, empty);
    // Resetting the icon to absent restores equality, so only the filters difference remains for
    // the next check.
    empty.icon.reset();
    EXPECT_EQ(absent, empty);
    empty.filters = Bytes();
    EXPECT_NE(absent, empty);
}

TEST(SourcePackageResource, RawValuesAndFileNames) {
    EXPECT_EQ(sourcePackageResourceFromRaw("icon"), SourcePackageResource::icon);
    EXPECT_EQ(sourcePackageResourceFromRaw("filters"), SourcePackageResource::filters);
    // Parsing takes the bare resource name, never its file name.
    EXPECT_EQ(sourcePackageResourceFromRaw("icon.png"), std::nullopt);
    EXPECT_EQ(sourcePackageResourceFromRaw("Icon"), std::nullopt);
    EXPECT_EQ(fileName(SourcePackageResource::icon), "icon.png");
    EXPECT_EQ(fileName(SourcePackageResource::filters), "filters.json");
    // icon is the first entry of allSourcePackageResources.
    EXPECT_EQ(allSourcePackageResources[0], SourcePackageResource::icon);
}

TEST(SourcePackageFileName, PayloadNames) {
    EXPECT_EQ(SourcePackageFileName::payload(SourceImplementation::declarative), "source.json");
    EXPECT_EQ(SourcePackageFileName::payload(SourceImplementation::javaScript), "source.js");
    EXPECT_EQ(SourcePackageFileName::payload(SourceImplementation::wasm), "source.wasm");
    // native has no payload file, which agrees with the signer and verifier refusing native
    // packages.
    EXPECT_EQ(SourcePackageFileName::payload(SourceImplementation::native), std::nullopt);
}

TEST(SourcePackageAuthoringError, Descriptions) {
    EXPECT_EQ(SourcePackageAuthoringError::manifestTooLarge(5, 4).description(),
              "manifestTooLarge(actual: 5, maximum: 4)");
    EXPECT_EQ(SourcePackageAuthoringError::outputAlreadyExists().description(), "outputAlreadyExists");
}

}  // namespace
}  // namespace karvel
