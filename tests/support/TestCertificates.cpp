/*
 * Builds a throwaway two-level certificate chain with OpenSSL: a self-signed authority, then a
 * server certificate signed with the authority's key. The constructor writes both certificates and
 * the server's key as PEM files, and sets m_Made only when all three were written.
 * NewServerContext later loads the server's pair from those files, so it depends on the object,
 * and with it the folder, still being there. The authority's private key is never written out.
 */
#include "TestCertificates.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

namespace
{
// A certificate for the key, signed by the issuer (self-signed when the issuer is null): an
// authority, or a server certificate for 127.0.0.1 and localhost.
X509* MakeCertificate(EVP_PKEY* key, const char* name, X509* issuer, EVP_PKEY* issuerKey, bool authority)
{
    X509* certificate = X509_new();
    // The version field counts from zero, so 2 means X.509 v3, the version that allows the
    // extensions added below.
    X509_set_version(certificate, 2);
    // Both certificates name the same issuer, so their serial numbers have to differ: 1 for the
    // authority, 2 for the server.
    ASN1_INTEGER_set(X509_get_serialNumber(certificate), authority ? 1 : 2);
    // Valid from an hour ago until a day from now, which leaves room for small clock differences.
    X509_gmtime_adj(X509_getm_notBefore(certificate), -3600);
    X509_gmtime_adj(X509_getm_notAfter(certificate), 86400);
    X509_set_pubkey(certificate, key);
    X509_NAME* subject = X509_get_subject_name(certificate);
    X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(name), -1, -1, 0);
    X509_set_issuer_name(certificate, issuer ? X509_get_subject_name(issuer) : subject);
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    // The key identifiers below are computed from the certificates in this context, so the public
    // key must already be set. With no issuer, the certificate stands as its own.
    X509V3_set_ctx(&context, issuer ? issuer : certificate, certificate, nullptr, nullptr, 0);
    auto add = [&](int nid, const char* value) {
        X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
        if (extension)
        {
            X509_add_ext(certificate, extension, -1);
            X509_EXTENSION_free(extension);
        }
    };
    if (authority)
    {
        add(NID_basic_constraints, "critical,CA:TRUE");
        add(NID_key_usage, "critical,keyCertSign,cRLSign");
        add(NID_subject_key_identifier, "hash");
    }
    else
    {
        add(NID_basic_constraints, "CA:FALSE");
        add(NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
        add(NID_ext_key_usage, "serverAuth");
        // Takes over the issuer's subject key identifier, which the authority got from "hash"
        // above.
        add(NID_authority_key_identifier, "keyid");
    }
    // Signing comes last because the signature covers all fields and extensions; a change after it
    // would invalidate the certificate.
    X509_sign(certificate, issuerKey ? issuerKey : key, EVP_sha256());
    return certificate;
}

bool WritePem(const std::string& path, X509* certificate, EVP_PKEY* key)
{
    FILE* file = std::fopen(path.c_str(), "w");
    if (!file)
        return false;
    const bool written = certificate ? PEM_write_X509(file, certificate) == 1
                                     : PEM_write_PrivateKey(file, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
    // fclose comes first in the condition so that the file is closed even after a failed write,
    // and its result counts because buffered data may only reach the disk here.
    return std::fclose(file) == 0 && written;
}
}   // namespace

CTestCertificates::CTestCertificates()
{
    char folder[] = "/tmp/test-certificates-XXXXXX";
    if (!mkdtemp(folder))
        return;
    m_Folder = folder;
    m_CaFile = m_Folder + "/ca.pem";
    m_CertificateFile = m_Folder + "/server.pem";
    m_KeyFile = m_Folder + "/server-key.pem";
    EVP_PKEY* authorityKey = EVP_EC_gen("P-256");
    EVP_PKEY* serverKey = EVP_EC_gen("P-256");
    X509* authority = MakeCertificate(authorityKey, "Loopback Test Authority", nullptr, nullptr, true);
    X509* server = MakeCertificate(serverKey, "127.0.0.1", authority, authorityKey, false);
    m_Made = WritePem(m_CaFile, authority, nullptr) && WritePem(m_CertificateFile, server, nullptr) &&
             WritePem(m_KeyFile, nullptr, serverKey);
    X509_free(server);
    X509_free(authority);
    EVP_PKEY_free(serverKey);
    EVP_PKEY_free(authorityKey);
}

CTestCertificates::~CTestCertificates()
{
    for (const std::string& file : {m_CaFile, m_CertificateFile, m_KeyFile})
        if (!file.empty())
            std::remove(file.c_str());
    // rmdir removes only an empty folder, so the files have to go first.
    if (!m_Folder.empty())
        rmdir(m_Folder.c_str());
}

void* CTestCertificates::NewServerContext() const
{
    if (!m_Made)
        return nullptr;
    SSL_CTX* context = SSL_CTX_new(TLS_server_method());
    if (context && SSL_CTX_use_certificate_file(context, m_CertificateFile.c_str(), SSL_FILETYPE_PEM) == 1 &&
        SSL_CTX_use_PrivateKey_file(context, m_KeyFile.c_str(), SSL_FILETYPE_PEM) == 1)
        return context;
    // Also reached when SSL_CTX_new failed; SSL_CTX_free accepts null.
    SSL_CTX_free(context);
    return nullptr;
}
