// Password hashing and checking.
#include "security/Passwords.h"

#include "core/Gbk.h"

#include <QRegularExpression>
#include <sodium.h>

namespace temvora {

namespace {

// Makes stored password values and checks typed passwords against them. New values are salted
// hashes from libsodium, old ones are decimal digests recomputed here. CheckPassword picks the
// scheme from the form of the stored value, and both schemes drop surrounding spaces first, so
// storing and checking must go through the same normalising.
QString trimBlanks(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin] == QLatin1Char(' '))
        ++begin;
    while (end > begin && text[end - 1] == QLatin1Char(' '))
        --end;
    return text.mid(begin, end - begin);
}

bool sodiumReady()
{
    // sodium_init gives 0 on the first success, 1 when already initialised and -1 on failure. The
    // static keeps the first answer for the life of the process.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

constexpr unsigned long long kOpsLimit = crypto_pwhash_OPSLIMIT_INTERACTIVE;
constexpr size_t kMemLimit = crypto_pwhash_MEMLIMIT_INTERACTIVE;

} // namespace

QString HashPassword(const QString& password)
{
    const QString t = trimBlanks(password);
    qint64 sum = 0;
    for (qsizetype i = 0; i < t.size(); ++i) {
        // A character with a negative code counts as '?' (63). A double-byte code such as 0xB0A1
        // (45217) becomes 45217 - 65536 = -20319, so the sum can be negative.
        int code = GbkCode(t[i]);
        if (code < 0)
            code = '?';
        else if (code > 0xFF)
            code -= 65536;
        sum += qint64(i + 1) * code * 7;
    }
    return QString::number(sum);
}

QString NormalizePassword(const QString& password)
{
    const QString t = trimBlanks(password);
    return t.isEmpty() ? password : t;
}

QString HashNewPassword(const QString& password)
{
    if (!sodiumReady())
        return QString();
    const QByteArray utf8 = NormalizePassword(password).toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, utf8.constData(), quint64(utf8.size()), kOpsLimit, kMemLimit) != 0)
        return QString();
    // The buffer holds a zero-terminated ASCII string, so the conversion stops at its end.
    return QString::fromLatin1(out);
}

bool IsLegacyPasswordDigest(const QString& stored)
{
    static const QRegularExpression digits(QStringLiteral("^-?[0-9]+$"));
    return digits.match(stored.trimmed()).hasMatch();
}

PasswordCheck CheckPassword(const QString& stored, const QString& typed)
{
    const QString value = stored.trimmed();
    if (value.isEmpty())
        return PasswordCheck::NoMatch;
    if (value.startsWith(QLatin1String("$argon2"))) {
        if (!sodiumReady())
            return PasswordCheck::NoMatch;
        const QByteArray hash = value.toLatin1();
        const QByteArray utf8 = NormalizePassword(typed).toUtf8();
        if (crypto_pwhash_str_verify(hash.constData(), utf8.constData(), quint64(utf8.size())) != 0)
            return PasswordCheck::NoMatch;
        // The hash carries its own cost, so raising the limits above leaves old hashes verifiable;
        // they then answer MatchRehash.
        return crypto_pwhash_str_needs_rehash(hash.constData(), kOpsLimit, kMemLimit) == 0 ? PasswordCheck::Match
                                                                                              : PasswordCheck::MatchRehash;
    }
    if (IsLegacyPasswordDigest(value)) {
        // The old digest cannot tell blanks from nothing; no form ever stored an
        // empty password, so a blank one never opens a legacy account.
        if (trimBlanks(typed).isEmpty())
            return PasswordCheck::NoMatch;
        return HashPassword(typed) == value ? PasswordCheck::MatchLegacy : PasswordCheck::NoMatch;
    }
    return PasswordCheck::NoMatch;
}

} // namespace temvora
