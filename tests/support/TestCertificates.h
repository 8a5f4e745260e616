#pragma once

#include <string>

#include "support/TestSupport.h"

namespace karvel::testing {

/// A throwaway certificate authority and a server certificate it signed for
/// provider.test, *.provider.test and the address ::1, made when first asked for and kept in a
/// temporary directory that goes with the test process. Nothing is committed.
class TestCertificates {
public:
    /// The one set of a test process.
    static const TestCertificates& shared();

    /// PEM file of the authority, for a client that should trust it.
    const std::string& authorityFile() const { return authorityFile_; }
    /// PEM files of the server certificate and its private key.
    const std::string& certificateFile() const { return certificateFile_; }
    const std::string& keyFile() const { return keyFile_; }

private:
    TestCertificates();

    TemporaryDirectory directory_;
    std::string authorityFile_;
    std::string certificateFile_;
    std::string keyFile_;
};

}  // namespace karvel::testing
