// Login passwords. A stored password is a salted Argon2id hash (libsodium's
// crypto_pwhash_str, which carries its scheme prefix "$argon2id$"). Databases of
// the earlier program hold a plain decimal digest instead (HashPassword); such a
// value is still accepted at the login, which then asks for a new password: only
// the hash of the password the operator sets replaces it. The typed password is
// never re-hashed from a digest, since a different password with the same digest
// is accepted too and would lock the real password out.
#pragma once

#include <QString>

namespace temvora {

// The earlier program's digest: surrounding blanks removed, then the sum over the
// characters of position x GBK code x 7 (a double-byte code taken as negative),
// written in decimal. "abc" gives "4130", an empty text "0". Kept only to
// recognise old stored values; never used to store a new password.
QString HashPassword(const QString& password);

// The text a password is hashed from: surrounding blanks removed, so a password
// typed with a trailing blank is the same password; a password made only of
// blanks stays as typed, so it is not the empty password.
QString NormalizePassword(const QString& password);

// The stored form of a new password (Argon2id, with a random salt). Empty text
// when hashing failed (out of memory); the caller must then not store anything.
QString HashNewPassword(const QString& password);

// True when the stored value is an earlier program's decimal digest.
bool IsLegacyPasswordDigest(const QString& stored);

enum class PasswordCheck {
    NoMatch,
    Match,          // the stored hash is current
    MatchRehash,    // right password under an older hashing cost: re-hash the typed password
    MatchLegacy,    // the digest of an earlier program matches: accept, then ask for a new password
};

// Checks a typed password against a stored value. An empty stored value never
// matches; a legacy digest matches only a password that is not empty or blank.
PasswordCheck CheckPassword(const QString& stored, const QString& typed);

} // namespace temvora
