// Paths of the configuration files and the protection of the stored server
// password. The password is sealed with libsodium's secretbox (XSalsa20-Poly1305)
// under a key that lives only on this machine, outside the program folder; the
// stored value names its format with a short marker, so values of older files
// (the plain Base64 of the password) are told apart and still read.
// Nothing here ever writes a password or a key to a log.
#include "core/ConfigFiles.h"

#include "core/AppPaths.h"
#include "core/Base64.h"
#include "core/Globals.h"
#include "core/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

namespace temvora {

namespace {

// Marker of the protected form, version 1.
const QByteArray kProtectMagic("TVP1");
constexpr int kKeyBytes = crypto_secretbox_KEYBYTES;
constexpr int kNonceBytes = crypto_secretbox_NONCEBYTES;
constexpr int kMacBytes = crypto_secretbox_MACBYTES;
constexpr int kSealedMin = 4 + kNonceBytes + kMacBytes;

// The machine key, wiped when it goes out of scope.
struct Key {
    unsigned char bytes[kKeyBytes] = {};
    ~Key() { sodium_memzero(bytes, sizeof bytes); }
};

enum class KeyState { Ok, Missing, Unusable };

KeyState loadKey(const QString& path, Key* key)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? KeyState::Missing : KeyState::Unusable;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size == kKeyBytes;
    if (ok) {
        ssize_t got = 0;
        while (got < kKeyBytes) {
            const ssize_t n = ::read(fd, key->bytes + got, size_t(kKeyBytes - got));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            got += n;
        }
        ok = got == kKeyBytes;
        // A key others can read is no secret: take the access back where we may.
        if (ok && (st.st_mode & 077) && st.st_uid == ::geteuid())
            (void)::fchmod(fd, 0600);
    }
    ::close(fd);
    return ok ? KeyState::Ok : KeyState::Unusable;
}

// Creates the key file with fresh random bytes; when another process created it
// first, its key is used.
bool createKey(const QString& path, Key* key)
{
    const QFileInfo info(path);
    const QString dir = info.absolutePath();
    if (!QFileInfo::exists(dir)) {
        if (!QDir().mkpath(dir))
            return false;
        (void)::chmod(QFile::encodeName(dir).constData(), 0700);
    }
    randombytes_buf(key->bytes, sizeof key->bytes);
    QByteArray bytes(reinterpret_cast<const char*>(key->bytes), kKeyBytes);
    bool exists = false;
    const bool written = WriteFileAtomically(path, bytes, 0600, true, &exists);
    sodium_memzero(bytes.data(), size_t(bytes.size()));
    if (written)
        return true;
    return exists && loadKey(path, key) == KeyState::Ok;
}

bool sodiumReady()
{
    static const bool ready = sodium_init() >= 0;
    return ready;
}

} // namespace

QString BarCodeIniPath()
{
    return ProgramPath(BarCodeIniName);
}

QString BarCodeWqPath()
{
    return ProgramPath(BarCodeWqName);
}

QString PrinterSelectIniPath()
{
    return ProgramPath(PrinterSelectIniName);
}

void SetConfigPaths()
{
    IniFilePath = BarCodeIniPath();
    PrinterIniPath = PrinterSelectIniPath();
}

bool ReadDbTypeIsAccess(const QString& decodedDbType)
{
    return decodedDbType.toUpper() == DbTypeAccess;
}

bool WriteWqString(const QString& section, const QString& key, const QString& path,
                   const QString& value)
{
    return WriteIniString(section, key, path, value, IniFileAccess::OwnerOnly);
}

QString PasswordKeyFilePath()
{
    const QString env = qEnvironmentVariable("TEMVORA_KEYFILE");
    if (!env.isEmpty())
        return QDir::cleanPath(QDir(env).absolutePath());
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = QDir::homePath() + QLatin1String("/.config");
    return QDir::cleanPath(base + QLatin1String("/temvora/machine.key"));
}

bool PasswordFitsStoredForm(const QString& plain)
{
    const qsizetype sealed = kSealedMin + plain.toUtf8().size();
    return (sealed + 2) / 3 * 4 <= IniValueMaxBytes;
}

QString ProtectPassword(const QString& plain, bool* ok)
{
    if (ok)
        *ok = false;
    if (plain.isEmpty()) {
        if (ok)
            *ok = true;
        return QString();
    }
    if (!sodiumReady())
        return QString();
    QByteArray message = plain.toUtf8();
    // The stored value must fit what a read of the file returns.
    const qsizetype sealed = kSealedMin + message.size();
    if ((sealed + 2) / 3 * 4 > IniValueMaxBytes) {
        sodium_memzero(message.data(), size_t(message.size()));
        return QString();
    }
    Key key;
    const QString keyPath = PasswordKeyFilePath();
    const KeyState state = loadKey(keyPath, &key);
    if (state == KeyState::Unusable || (state == KeyState::Missing && !createKey(keyPath, &key))) {
        sodium_memzero(message.data(), size_t(message.size()));
        return QString();
    }
    QByteArray out(sealed, '\0');
    auto* p = reinterpret_cast<unsigned char*>(out.data());
    memcpy(p, kProtectMagic.constData(), 4);
    randombytes_buf(p + 4, kNonceBytes);
    crypto_secretbox_easy(p + 4 + kNonceBytes,
                          reinterpret_cast<const unsigned char*>(message.constData()),
                          (unsigned long long)message.size(), p + 4, key.bytes);
    sodium_memzero(message.data(), size_t(message.size()));
    if (ok)
        *ok = true;
    return Base64EncodeBytes(out);
}

QString UnprotectPassword(const QString& stored, bool* legacy, bool* unreadable)
{
    if (legacy)
        *legacy = false;
    if (unreadable)
        *unreadable = false;
    if (stored.isEmpty())
        return QString();
    // The protected form is always written in the canonical coding.
    const auto strict = QByteArray::fromBase64Encoding(stored.toLatin1(),
                                                       QByteArray::AbortOnBase64DecodingErrors);
    const QByteArray bytes = strict ? *strict : QByteArray();
    if (!bytes.startsWith(kProtectMagic) || bytes.size() < kSealedMin) {
        // An older file: the plain coding of the password.
        if (legacy)
            *legacy = true;
        return Base64Decode(stored);
    }
    Key key;
    if (!sodiumReady() || loadKey(PasswordKeyFilePath(), &key) != KeyState::Ok) {
        if (unreadable)
            *unreadable = true;
        return QString();
    }
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype cipherLen = bytes.size() - 4 - kNonceBytes;
    QByteArray plain(cipherLen - kMacBytes, '\0');
    const bool opened =
        crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()),
                                   p + 4 + kNonceBytes, (unsigned long long)cipherLen,
                                   p + 4, key.bytes) == 0;
    const QString result = opened ? QString::fromUtf8(plain) : QString();
    sodium_memzero(plain.data(), size_t(plain.size()));
    if (unreadable)
        *unreadable = !opened;
    return result;
}

QString ReadServerPassword(const QString& wqPath, bool* unreadable)
{
    return UnprotectPassword(ReadIniString(WqServer::Section, WqServer::UsrPwd, wqPath), nullptr, unreadable);
}

bool WriteServerPassword(const QString& wqPath, const QString& password)
{
    bool ok = false;
    const QString stored = ProtectPassword(password, &ok);
    return ok && WriteWqString(WqServer::Section, WqServer::UsrPwd, wqPath, stored);
}

} // namespace temvora
