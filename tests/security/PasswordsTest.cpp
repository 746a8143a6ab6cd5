// Password hashing: the earlier program's digest, the Argon2id form and the check
// that accepts a legacy digest only to have it replaced.
#include "security/Passwords.h"

#include <gtest/gtest.h>

using namespace temvora;

TEST(HashPassword, LegacyDigestCases)
{
    struct Case {
        QString password;
        QString digest;
    } cases[] = {
        {QString(), QStringLiteral("0")},
        {QStringLiteral("abc"), QStringLiteral("4130")},
        {QStringLiteral("  abc  "), QStringLiteral("4130")},   // blanks around are removed
        {QStringLiteral("   "), QStringLiteral("0")},          // blanks only: the empty digest
        {QStringLiteral("\tabc"), QString::number(9 * 7 + 97 * 2 * 7 + 98 * 3 * 7 + 99 * 4 * 7)}, // only spaces trim
        // "中" is D6D0 in GBK: (0xD6D0 - 65536) at position 1.
        {QStringLiteral("中"), QString::number((0xD6D0 - 65536) * 7)},
        // A character GBK cannot hold counts as "?".
        {QStringLiteral("\u0E01"), QString::number(63 * 7)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HashPassword(c.password), c.digest) << c.password.toStdString();
    // Long texts never overflow into failure.
    EXPECT_FALSE(HashPassword(QString(5000, QChar(0x4E2D))).isEmpty());
}

TEST(NewPasswordHash, SaltedArgon2idWithPrefix)
{
    const QString a = HashNewPassword(QStringLiteral("secret"));
    const QString b = HashNewPassword(QStringLiteral("secret"));
    ASSERT_TRUE(a.startsWith(QLatin1String("$argon2id$")));
    EXPECT_NE(a, b); // salted
    EXPECT_EQ(CheckPassword(a, QStringLiteral("secret")), PasswordCheck::Match);
    EXPECT_EQ(CheckPassword(a, QStringLiteral("secret ")), PasswordCheck::Match); // trailing blank typed
    EXPECT_EQ(CheckPassword(a, QStringLiteral("Secret")), PasswordCheck::NoMatch);
    EXPECT_EQ(CheckPassword(a, QString()), PasswordCheck::NoMatch);
}

TEST(NewPasswordHash, BlanksAreNotTheEmptyPassword)
{
    const QString blanks = HashNewPassword(QStringLiteral("   "));
    EXPECT_EQ(CheckPassword(blanks, QStringLiteral("   ")), PasswordCheck::Match);
    EXPECT_EQ(CheckPassword(blanks, QString()), PasswordCheck::NoMatch);
    EXPECT_EQ(CheckPassword(HashNewPassword(QString()), QStringLiteral(" ")), PasswordCheck::NoMatch);
}

TEST(CheckPassword, LegacyDigestMatchesAndAsksForANewPassword)
{
    EXPECT_TRUE(IsLegacyPasswordDigest(QStringLiteral("4130")));
    EXPECT_TRUE(IsLegacyPasswordDigest(QStringLiteral("-12")));
    EXPECT_FALSE(IsLegacyPasswordDigest(QStringLiteral("$argon2id$...")));
    EXPECT_EQ(CheckPassword(QStringLiteral("4130"), QStringLiteral("abc")), PasswordCheck::MatchLegacy);
    EXPECT_EQ(CheckPassword(QStringLiteral("4130"), QStringLiteral("abd")), PasswordCheck::NoMatch);
    // The legacy "0" cannot tell blanks from nothing: never a match.
    EXPECT_EQ(CheckPassword(QStringLiteral("0"), QString()), PasswordCheck::NoMatch);
    EXPECT_EQ(CheckPassword(QStringLiteral("0"), QStringLiteral("   ")), PasswordCheck::NoMatch);
    // No stored password, or an unknown form, opens nothing.
    EXPECT_EQ(CheckPassword(QString(), QString()), PasswordCheck::NoMatch);
    EXPECT_EQ(CheckPassword(QStringLiteral("plain text"), QStringLiteral("plain text")), PasswordCheck::NoMatch);
}
