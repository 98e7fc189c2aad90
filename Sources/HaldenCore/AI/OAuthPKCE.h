#pragma once

#include <QString>

// Random values and the S256 code challenge of PKCE (RFC 7636).
namespace OAuthPKCE {

// 32 secure random bytes as base64url without padding (43 characters).
QString randomToken();
// base64url (no padding) of the SHA-256 of the verifier's UTF-8 bytes.
QString challenge(const QString& verifier);

} // namespace OAuthPKCE
