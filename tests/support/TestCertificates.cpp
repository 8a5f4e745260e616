/*
 * Generates, on first use, a self-signed P-256 certificate authority and a server certificate it
 * signs. It then writes both certificates and the server's private key as PEM files in a temporary
 * directory. OpenSSL objects are held in unique_ptrs with matching deleters, and each failed
 * OpenSSL step throws a runtime_error through require. The authority must be made first, because
 * the server certificate takes its issuer name and authority key identifier from it and is signed
 * with its key.
 */
#include "support/TestCertificates.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <memory>
#include <stdexcept>

namespace karvel::testing {

namespace {

// These deleters let unique_ptr release OpenSSL objects with their own free functions on every
// exit path, including a throw from require.
struct KeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct CertificateFree {
    void operator()(X509* certificate) const { X509_free(certificate); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using Certificate = std::unique_ptr<X509, CertificateFree>;

void require(bool condition, const char* what) {
    if (!condition) throw std::runtime_error(std::string("test certificate: ") + what);
}

// A fresh EC key on the P-256 curve each call, so no key is stored or reused between processes.
Key makeKey() {
    Key key(EVP_EC_gen("P-256"));
    require(key != nullptr, "key generation failed");
    return key;
}

void addExtension(X509* certificate, X509* issuer, int nid, const char* value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    // Setting both issuer and subject lets "hash" and "keyid:always" find the keys they refer to;
    // for the self-signed authority both are the same certificate.
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    require(extension != nullptr, "bad extension");
    // Position -1 appends; the local extension is freed right after because X509_add_ext keeps its
    // own copy.
    X509_add_ext(certificate, extension, -1);
    X509_EXTENSION_free(extension);
}

Certificate makeCertificate(EVP_PKEY* key, const char* commonName, long serial, X509* issuer,
                            EVP_PKEY* issuerKey) {
    Certificate certificate(X509_new());
    require(certificate != nullptr, "X509_new failed");
    // Version numbers are zero-based, so 2 makes an X.509 v3 certificate, the version that carries
    // extensions.
    X509_set_version(certificate.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate.get()), serial);
    // The certificate is valid from one hour before now to two days after it (172800 seconds), so
    // a check made right away passes even when the clock is a little behind.
    X509_gmtime_adj(X509_getm_notBefore(certificate.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(certificate.get()), 2 * 24 * 3600);
    X509_set_pubkey(certificate.get(), key);
    X509_NAME* name = X509_get_subject_name(certificate.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
    // A null issuer means self-signed: the certificate names itself as issuer, and the caller
    // passes its own key as issuerKey.
    X509* signer = issuer ? issuer : certificate.get();
    X509_set_issuer_name(certificate.get(), X509_get_subject_name(signer));
    if (issuer) {
        addExtension(certificate.get(), signer, NID_basic_constraints, "critical,CA:FALSE");
        addExtension(certificate.get(), signer, NID_key_usage, "critical,digitalSignature");
        addExtension(certificate.get(), signer, NID_ext_key_usage, "serverAuth");
        addExtension(certificate.get(), signer, NID_subject_alt_name,
                     "DNS:provider.test,DNS:*.provider.test,IP:::1");
        addExtension(certificate.get(), signer, NID_subject_key_identifier, "hash");
        addExtension(certificate.get(), signer, NID_authority_key_identifier, "keyid:always");
    } else {
        addExtension(certificate.get(), signer, NID_basic_constraints, "critical,CA:TRUE");
        addExtension(certificate.get(), signer, NID_key_usage, "critical,keyCertSign,cRLSign");
        addExtension(certificate.get(), signer, NID_subject_key_identifier, "hash");
    }
    // X509_sign returns the signature length on success and 0 or less on failure.
    require(X509_sign(certificate.get(), issuerKey, EVP_sha256()) > 0, "signing failed");
    return certificate;
}

void writePEM(const std::string& path, X509* certificate, EVP_PKEY* key) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    require(file != nullptr, "cannot write PEM file");
    bool written = certificate ? PEM_write_X509(file, certificate) == 1
                               : PEM_write_PrivateKey(file, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
    // Closed before require, so the file does not stay open when the write failed.
    std::fclose(file);
    require(written, "PEM write failed");
}

}  // namespace

TestCertificates::TestCertificates() {
    Key authorityKey = makeKey();
    Certificate authority = makeCertificate(authorityKey.get(), "karvel test authority", 1, nullptr,
                                            authorityKey.get());
    Key serverKey = makeKey();
    Certificate server = makeCertificate(serverKey.get(), "provider.test", 2, authority.get(),
                                         authorityKey.get());
    authorityFile_ = directory_.file("authority.pem");
    certificateFile_ = directory_.file("server.pem");
    keyFile_ = directory_.file("server-key.pem");
    writePEM(authorityFile_, authority.get(), nullptr);
    writePEM(certificateFile_, server.get(), nullptr);
    writePEM(keyFile_, nullptr, serverKey.get());
}

const TestCertificates& TestCertificates::shared() {
    // A function-local static is built once on the first call, with initialisation safe across
    // threads. It is destroyed at process exit, and its temporary directory goes with it.
    static const TestCertificates certificates;
    return certificates;
}

}  // namespace karvel::testing
