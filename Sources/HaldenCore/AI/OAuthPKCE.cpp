/*
 * Makes random tokens and SHA-256 challenges, both turned into text by one unpadded base64url
 * encoder.
 */
#include "HaldenCore/AI/OAuthPKCE.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QRandomGenerator>

namespace OAuthPKCE {

namespace {
QString base64url(const QByteArray& bytes) {
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}
} // namespace

QString randomToken() {
    QByteArray bytes(32, Qt::Uninitialized);
    // The count is in 32-bit words: 8 x 4 bytes fill the whole 32-byte buffer, which starts
    // uninitialised.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()), 8);
    return base64url(bytes);
}

QString challenge(const QString& verifier) {
    return base64url(QCryptographicHash::hash(verifier.toUtf8(), QCryptographicHash::Sha256));
}

} // namespace OAuthPKCE
