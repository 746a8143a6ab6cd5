// The Base64 coding of the stored connection values: exact codings for the values
// the files hold, and the lenient decoding that older files are read with.
#include "core/Base64.h"
#include "core/Gbk.h"

#include <gtest/gtest.h>

using namespace temvora;

// Text is turned into GBK bytes first and those are coded, so one Chinese character counts as two
// bytes: D7 CA fills three characters and needs one "=".
TEST(Base64, EncodesGbkBytesWithPadding)
{
    // The decoded text has its own field because a character without a GBK form is lost for good
    // and comes back as "?".
    struct Case { QString text; QString coded; QString decoded; };
    const Case cases[] = {
        {QString(), QString(), QString()},
        {QStringLiteral("A"), QStringLiteral("QQ=="), QStringLiteral("A")},
        {QStringLiteral("AB"), QStringLiteral("QUI="), QStringLiteral("AB")},
        {QStringLiteral("ABC"), QStringLiteral("QUJD"), QStringLiteral("ABC")},
        {QStringLiteral("ACCESS"), QStringLiteral("QUNDRVNT"), QStringLiteral("ACCESS")},
        {QStringLiteral("SQLServer"), QStringLiteral("U1FMU2VydmVy"), QStringLiteral("SQLServer")},
        {QStringLiteral("资"), QStringLiteral("18o="), QStringLiteral("资")},   // GBK D7 CA
        {QStringLiteral("한?"), QStringLiteral("Pz8="), QStringLiteral("??")}, // no GBK form: "?"
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Base64Encode(c.text), c.coded) << c.text.toStdString();
        EXPECT_EQ(Base64Decode(c.coded), c.decoded) << c.coded.toStdString();
    }
    // Binary bytes: the codings agree with the standard one.
    QByteArray all;
    for (int i = 0; i < 256; ++i)
        all += char(i);
    EXPECT_EQ(Base64EncodeBytes(all), QString::fromLatin1(all.toBase64()));
    // The lengths cover every remainder by 3, so all padding forms occur: 255 needs none, 254 one
    // "=" and 256 two. Each non-empty slice starts with a zero byte, which the byte functions must
    // keep.
    for (int n : {0, 1, 2, 3, 254, 255, 256})
        EXPECT_EQ(Base64DecodeBytes(Base64EncodeBytes(all.left(n))), all.left(n)) << n;
    EXPECT_EQ(Base64DecodeBytes(QStringLiteral("AA==")), QByteArray(1, '\0'));
}

TEST(Base64, ChineseTextSurvivesTheRoundTrip)
{
    // Nine Chinese characters and five ASCII ones make 23 bytes, so the coding has 32 characters
    // and ends in one "=".
    const QString text = QStringLiteral("固定资产管理员sa密码123");
    const QString coded = Base64Encode(text);
    EXPECT_EQ(coded, QString::fromLatin1(GbkEncode(text).toBase64()));
    EXPECT_EQ(Base64Decode(coded), text);
}

TEST(Base64, DecodingIsLenientAndNeverFails)
{
    struct Case { const char* why; QString coded; QString text; };
    // Each character carries six bits. In "Q!==", Q is 16 and "!" counts as 0, giving the byte
    // 0x40, "@". "AEFC" decodes to 00 41 42, so its text is empty although two letters follow the
    // zero byte.
    const Case cases[] = {
        {"4n+1: the single last character is ignored", QStringLiteral("QUJDx"), QStringLiteral("ABC")},
        {"4n+1 after padding", QStringLiteral("QQ==Z"), QStringLiteral("A")},
        {"a lone character", QStringLiteral("Q"), QString()},
        {"4n+2: a short group gives one byte", QStringLiteral("QQ"), QStringLiteral("A")},
        {"4n+3: a short group gives two bytes", QStringLiteral("QUI"), QStringLiteral("AB")},
        {"non-alphabet characters count as 0", QStringLiteral("Q!=="), QStringLiteral("@")},
        {"the text ends at the first NUL byte", QStringLiteral("AEFC"), QString()},
        {"padding in the middle ends the text", QStringLiteral("QQ==QUJD"), QStringLiteral("A")},
        {"Chinese characters are not Base64", QStringLiteral("资产"), QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Base64Decode(c.coded), c.text) << c.why;
    EXPECT_EQ(Base64Decode(QString()), QString());
}
