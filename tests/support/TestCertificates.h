#pragma once
// Certificates of the tests' own, made with OpenSSL when a test needs them: a fresh
// certificate authority and a server certificate for 127.0.0.1 and localhost signed by it,
// written as PEM files into a folder of their own (removed with the object). A client trusts
// the server by taking CaFile() as its authorities; a second object is an authority that did
// not sign the first one's server.
#include <string>

class CTestCertificates
{
public:
    CTestCertificates();
    ~CTestCertificates();
    CTestCertificates(const CTestCertificates&) = delete;
    CTestCertificates& operator=(const CTestCertificates&) = delete;

    bool Made() const { return m_Made; }
    const std::string& CaFile() const { return m_CaFile; }
    const std::string& CertificateFile() const { return m_CertificateFile; }
    const std::string& KeyFile() const { return m_KeyFile; }
    // A new server-side TLS context (an SSL_CTX*) with the server's certificate and key; the
    // caller frees it with SSL_CTX_free. Null when the files were not made.
    void* NewServerContext() const;

private:
    bool m_Made = false;
    std::string m_Folder, m_CaFile, m_CertificateFile, m_KeyFile;
};
