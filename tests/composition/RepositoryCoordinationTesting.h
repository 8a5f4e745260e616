#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "composition/ExternalSourceInstalling.h"
#include "distribution/SourceRepositoryServing.h"
#include "packaging/RepositoryIndexTestSupport.h"

namespace karvel::testing {

/// A repository client that serves what it is given, or throws what it is told
/// to, and records each call as "index", "package <sourceID>" or "icon <url>".
class FakeRepositoryClient final : public SourceRepositoryServing {
public:
    SourceRepositoryIndex index = indexOf({});
    std::function<void()> indexFailure;
    SourcePackage package;
    std::function<void()> packageFailure;
    Bytes icon;
    std::function<void()> iconFailure;
    mutable std::vector<std::string> calls;

    SourceRepositoryIndex fetchIndex(const SourceRepositoryConfiguration&) const override {
        calls.push_back("index");
        if (indexFailure) indexFailure();
        return index;
    }
    SourcePackage downloadPackage(const SourceRepositoryEntry& entry,
                                  const SourceRepositoryConfiguration&) const override {
        calls.push_back("package " + entry.sourceID);
        if (packageFailure) packageFailure();
        return package;
    }
    Bytes downloadIcon(const URL& url, const SourceRepositoryConfiguration&) const override {
        calls.push_back("icon " + url.text());
        if (iconFailure) iconFailure();
        return icon;
    }
};

/// The external source coordinator's side: registered sources to list, and a
/// record of what it was asked to install and with which approval.
class FakeSourceInstaller final : public ExternalSourceInstalling {
public:
    std::vector<RegisteredSource> registered;
    int registryReads = 0;
    struct Installation {
        std::string sourceID;
        bool allowSigningKeyChange;
    };
    std::vector<Installation> installations;

    std::vector<RegisteredSource> registeredSources() override {
        ++registryReads;
        return registered;
    }
    LoadedExternalSource installAndLoad(const SourcePackage& package, bool allowSigningKeyChange,
                                        const std::shared_ptr<DeclarativeContextProviding>&) override {
        installations.push_back({package.manifest.id, allowSigningKeyChange});
        return {{package.manifest.id, package.manifest.version}, nullptr, package.icon};
    }
};

inline RegisteredSource registered(std::string sourceID, SemanticVersion version, std::string keyID,
                                   bool isEnabled = true) {
    return {std::move(sourceID), version, std::move(keyID), isEnabled, Date{}, Date{}, std::nullopt};
}

/// A legacy unsigned configuration of repo.one.
inline SourceRepositoryConfiguration repositoryOne(SourceRepositoryConfiguration::TrustPolicy policy =
                                                       SourceRepositoryConfiguration::LegacyUnsigned{}) {
    return {"repo.one", url("https://repo.example.com/index.json"), {"example.com"}, std::move(policy)};
}

/// A package of the source and version, its manifest otherwise the golden one.
inline SourcePackage packageOf(std::string sourceID, SemanticVersion version = {1, 0, 0},
                               std::optional<Bytes> icon = std::nullopt) {
    SourceManifest manifest = goldenManifest();
    manifest.id = std::move(sourceID);
    manifest.version = version;
    return {manifest, R"({"schemaVersion":1})", std::move(icon), std::nullopt};
}

}  // namespace karvel::testing
