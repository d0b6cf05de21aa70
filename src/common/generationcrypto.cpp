/*
 * Encrypts a stream so that writing needs only a stored public key, while reading needs the
 * password. newBackupKey derives a key pair from the password and a random salt and keeps the
 * public half; encryptStream seals a fresh stream key to it, then writes a head followed by
 * length-prefixed pieces. decryptStream takes salt and limits from that head, derives the same
 * pair again, opens the sealed key and undoes the pieces in order. Both sides must agree on the
 * head's layout and on the piece size.
 */
#include "generationcrypto.h"

#include <QIODevice>
#include <QStringList>

#include <sodium.h>

#include <array>
#include <vector>

namespace zelvin::generations {

namespace {

// Single characters rather than a string literal, so that sizeof gives 8 with no terminating zero;
// headSize and the offsets in decryptStream count on that.
constexpr char magic[] = {'Z', 'L', 'V', 'N', 'S', 'I', 'C', 'H'};
constexpr unsigned char formatByte = 1;
// Plain bytes per piece, 1 MiB, so memory use does not grow with the ledger. decryptStream refuses
// longer pieces: lowering this would make existing files unreadable.
constexpr qint64 pieceSize = 1 << 20;
constexpr std::size_t sealedKeySize = crypto_box_SEALBYTES + crypto_secretstream_xchacha20poly1305_KEYBYTES;
// In the order written: 8 + 1 + 16 + 8 + 8 + 80 + 24 = 145 bytes.
constexpr std::size_t headSize = sizeof magic + 1 + crypto_pwhash_SALTBYTES + 8 + 8 + sealedKeySize
    + crypto_secretstream_xchacha20poly1305_HEADERBYTES;

// The limits a file may ask for: a file that asks for more memory or time is no generation of ours.
constexpr quint64 largestOpsLimit = crypto_pwhash_OPSLIMIT_SENSITIVE;
constexpr quint64 largestMemLimit = crypto_pwhash_MEMLIMIT_SENSITIVE;

bool sodiumReady()
{
    // The static runs sodium_init once, even with several threads calling. It returns 1 when the
    // library was already initialised, hence >= 0 and not == 0.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// A secret that is wiped when it goes out of scope.
template<std::size_t N>
struct Secret {
    std::array<unsigned char, N> bytes{};
    // sodium_memzero, because a compiler may drop a plain memset on memory that is about to die.
    ~Secret() { sodium_memzero(bytes.data(), bytes.size()); }
    unsigned char* data() { return bytes.data(); }
};

struct KeyPair {
    Secret<crypto_box_SECRETKEYBYTES> secretKey;
    std::array<unsigned char, crypto_box_PUBLICKEYBYTES> publicKey{};
};

// Deterministic: the same password, salt and limits give the same pair, which is why the secret
// key need not be stored anywhere. False also when the memory asked for by memLimit can't be had.
bool deriveKeyPair(const QString& password, const QByteArray& salt, quint64 opsLimit, quint64 memLimit, KeyPair& pair)
{
    if (!sodiumReady() || salt.size() != crypto_pwhash_SALTBYTES)
        return false;
    QByteArray utf8 = password.toUtf8();
    Secret<crypto_box_SEEDBYTES> seed;
    const int rc = crypto_pwhash(seed.data(), seed.bytes.size(), utf8.constData(), quint64(utf8.size()),
                                 reinterpret_cast<const unsigned char*>(salt.constData()), opsLimit, std::size_t(memLimit),
                                 crypto_pwhash_ALG_ARGON2ID13);
    // Wiped before rc is looked at, so that the failure path clears this copy of the password too.
    sodium_memzero(utf8.data(), std::size_t(utf8.size()));
    if (rc != 0)
        return false;
    return crypto_box_seed_keypair(pair.publicKey.data(), pair.secretKey.data(), seed.data()) == 0;
}

// Lowest byte first, whatever the machine's own order: 1048593 (0x100011) in 4 bytes becomes 11 00
// 10 00. littleEndian is the inverse.
void putLittleEndian(QByteArray& bytes, quint64 value, int count)
{
    for (int i = 0; i < count; ++i)
        bytes.append(char((value >> (8 * i)) & 0xff));
}

quint64 littleEndian(const char* bytes, int count)
{
    quint64 value = 0;
    for (int i = count - 1; i >= 0; --i)
        value = (value << 8) | quint8(bytes[i]);
    return value;
}

// A device may deliver less than asked, so it reads on until count is reached. The end of the data
// before that counts as failure, like an error.
bool readExactly(QIODevice& device, char* into, qint64 count)
{
    qint64 got = 0;
    while (got < count) {
        const qint64 n = device.read(into + got, count - got);
        if (n <= 0)
            return false;
        got += n;
    }
    return true;
}

bool writeAll(QIODevice& device, const char* bytes, qint64 count)
{
    return device.write(bytes, count) == count;
}

const QString damagedText = QStringLiteral("Die Sicherung ist beschädigt oder wurde verändert.");

} // namespace

// Checks lengths and ranges only, not that the public key belongs to the salt. The limits are
// those decryptStream accepts, so a key that passes here can't produce a head refused for its
// limits.
bool BackupKey::isValid() const
{
    return salt.size() == crypto_pwhash_SALTBYTES && publicKey.size() == crypto_box_PUBLICKEYBYTES && opsLimit > 0
        && opsLimit <= largestOpsLimit && memLimit > 0 && memLimit <= largestMemLimit;
}

QString BackupKey::toText() const
{
    return QStringLiteral("%1:%2:%3:%4")
        .arg(QString::fromLatin1(salt.toHex()), QString::fromLatin1(publicKey.toHex()))
        .arg(opsLimit)
        .arg(memLimit);
}

BackupKey BackupKey::fromText(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char(':'));
    if (parts.size() != 4)
        return {};
    // A number that can't be parsed becomes 0, which isValid refuses along with salts or keys of
    // the wrong length.
    BackupKey key{QByteArray::fromHex(parts[0].toLatin1()), QByteArray::fromHex(parts[1].toLatin1()),
                  parts[2].toULongLong(), parts[3].toULongLong()};
    return key.isValid() ? key : BackupKey{};
}

std::optional<BackupKey> newBackupKey(const QString& password)
{
    if (!sodiumReady())
        return std::nullopt;
    BackupKey key;
    key.salt.resize(crypto_pwhash_SALTBYTES);
    randombytes_buf(key.salt.data(), std::size_t(key.salt.size()));
    // The limits are stored with the key and in each head, so other values chosen here later leave
    // existing keys and files readable.
    key.opsLimit = crypto_pwhash_OPSLIMIT_MODERATE;
    key.memLimit = crypto_pwhash_MEMLIMIT_MODERATE;
    KeyPair pair;
    if (!deriveKeyPair(password, key.salt, key.opsLimit, key.memLimit, pair))
        return std::nullopt;
    key.publicKey = QByteArray(reinterpret_cast<const char*>(pair.publicKey.data()), int(pair.publicKey.size()));
    return key;
}

// Costs a full derivation, as slow and memory-hungry as making the key.
bool passwordMatches(const QString& password, const BackupKey& key)
{
    KeyPair pair;
    return key.isValid() && deriveKeyPair(password, key.salt, key.opsLimit, key.memLimit, pair)
        && sodium_memcmp(pair.publicKey.data(), key.publicKey.constData(), pair.publicKey.size()) == 0;
}

qint64 encryptedMinimumSize()
{
    // The size of an encrypted empty input: head, one length field and a final piece of nothing
    // but its 17 extra bytes, 145 + 4 + 17 = 166.
    return qint64(headSize) + 4 + crypto_secretstream_xchacha20poly1305_ABYTES;
}

bool looksEncrypted(const QByteArray& firstBytes)
{
    return firstBytes.startsWith(QByteArray(magic, sizeof magic));
}

QString encryptStream(QIODevice& plain, qint64 size, QIODevice& target, const BackupKey& key, const CryptoProgress& progress)
{
    if (!sodiumReady() || !key.isValid())
        return QStringLiteral("Die Verschlüsselung steht nicht zur Verfügung.");

    // A new key for each file. Once sealed, it can be recovered only with the secret key, so not
    // even the writer can reopen the file without the password.
    Secret<crypto_secretstream_xchacha20poly1305_KEYBYTES> streamKey;
    crypto_secretstream_xchacha20poly1305_keygen(streamKey.data());
    std::array<unsigned char, sealedKeySize> sealed{};
    crypto_box_seal(sealed.data(), streamKey.data(), streamKey.bytes.size(),
                    reinterpret_cast<const unsigned char*>(key.publicKey.constData()));
    crypto_secretstream_xchacha20poly1305_state state;
    std::array<unsigned char, crypto_secretstream_xchacha20poly1305_HEADERBYTES> streamHeader{};
    crypto_secretstream_xchacha20poly1305_init_push(&state, streamHeader.data(), streamKey.data());

    QByteArray head(magic, sizeof magic);
    head.append(char(formatByte));
    head.append(key.salt);
    putLittleEndian(head, key.opsLimit, 8);
    putLittleEndian(head, key.memLimit, 8);
    head.append(reinterpret_cast<const char*>(sealed.data()), int(sealed.size()));
    head.append(reinterpret_cast<const char*>(streamHeader.data()), int(streamHeader.size()));
    if (!writeAll(target, head.constData(), head.size()))
        return target.errorString();

    std::vector<char> piece(pieceSize);
    std::vector<unsigned char> cipher(pieceSize + crypto_secretstream_xchacha20poly1305_ABYTES);
    qint64 done = 0;
    bool first = true;
    for (;;) {
        // With 2.5 MiB the pieces are 1, 1 and 0.5 MiB, the third marked final; exactly 1 MiB
        // gives a single final piece. Size 0 still gives one empty final piece, which
        // decryptStream needs to see the end.
        const qint64 wanted = std::min(pieceSize, size - done);
        if (wanted > 0 && !readExactly(plain, piece.data(), wanted))
            return plain.errorString().isEmpty() ? QStringLiteral("Die Datei ist kürzer geworden.") : plain.errorString();
        done += wanted;
        const bool last = done >= size;
        unsigned long long cipherLength = 0;
        // The first piece also authenticates the whole head as additional data, so a changed head
        // makes that piece fail to open.
        crypto_secretstream_xchacha20poly1305_push(
            &state, cipher.data(), &cipherLength, reinterpret_cast<const unsigned char*>(piece.data()), quint64(wanted),
            first ? reinterpret_cast<const unsigned char*>(head.constData()) : nullptr, first ? quint64(head.size()) : 0,
            last ? crypto_secretstream_xchacha20poly1305_TAG_FINAL : 0);
        first = false;
        QByteArray length;
        putLittleEndian(length, cipherLength, 4);
        if (!writeAll(target, length.constData(), 4)
            || !writeAll(target, reinterpret_cast<const char*>(cipher.data()), qint64(cipherLength)))
            return target.errorString();
        // Asked after the last piece as well: a false there still reports a cancel, though the
        // target is complete.
        if (progress && !progress(done, size))
            return QStringLiteral("Abgebrochen.");
        if (last)
            break;
    }
    sodium_memzero(piece.data(), piece.size());
    return {};
}

Decrypted decryptStream(QIODevice& encrypted, QIODevice& target, const QString& password, const CryptoProgress& progress)
{
    if (!sodiumReady())
        return {Decryption::Failed, QStringLiteral("Die Verschlüsselung steht nicht zur Verfügung.")};

    QByteArray head(int(headSize), Qt::Uninitialized);
    if (!readExactly(encrypted, head.data(), head.size()) || !looksEncrypted(head) || quint8(head[sizeof magic]) != formatByte)
        return {Decryption::Damaged, damagedText};
    const char* at = head.constData() + sizeof magic + 1;
    const QByteArray salt(at, crypto_pwhash_SALTBYTES);
    at += crypto_pwhash_SALTBYTES;
    const quint64 opsLimit = littleEndian(at, 8);
    const quint64 memLimit = littleEndian(at + 8, 8);
    at += 16;
    const auto* sealed = reinterpret_cast<const unsigned char*>(at);
    at += sealedKeySize;
    const auto* streamHeader = reinterpret_cast<const unsigned char*>(at);
    // Checked before the derivation, since nothing has authenticated the head yet and these
    // numbers decide how much memory and time it takes.
    if (opsLimit == 0 || opsLimit > largestOpsLimit || memLimit == 0 || memLimit > largestMemLimit)
        return {Decryption::Damaged, damagedText};

    KeyPair pair;
    if (!deriveKeyPair(password, salt, opsLimit, memLimit, pair))
        return {Decryption::Failed, QStringLiteral("Der Schlüssel kann nicht berechnet werden (zu wenig Speicher?).")};
    Secret<crypto_secretstream_xchacha20poly1305_KEYBYTES> streamKey;
    // A wrong password and a changed salt, limit or sealed key fail alike here, hence the wording.
    // Failures to open anything after this point can't be due to the password.
    if (crypto_box_seal_open(streamKey.data(), sealed, sealedKeySize, pair.publicKey.data(), pair.secretKey.data()) != 0)
        return {Decryption::WrongPassword, QStringLiteral("Das Kennwort ist falsch (oder der Kopf der Sicherung wurde verändert).")};
    crypto_secretstream_xchacha20poly1305_state state;
    if (crypto_secretstream_xchacha20poly1305_init_pull(&state, streamHeader, streamKey.data()) != 0)
        return {Decryption::Damaged, damagedText};

    const qint64 total = encrypted.size();
    std::vector<unsigned char> cipher(pieceSize + crypto_secretstream_xchacha20poly1305_ABYTES);
    std::vector<unsigned char> piece(pieceSize);
    bool first = true;
    for (;;) {
        char length[4];
        if (!readExactly(encrypted, length, 4))
            return {Decryption::Damaged, damagedText}; // cut before the final piece
        const quint64 cipherLength = littleEndian(length, 4);
        // Keeps the read within cipher, and the result within piece: at most 1048593 - 17 =
        // 1048576 bytes.
        if (cipherLength < crypto_secretstream_xchacha20poly1305_ABYTES || cipherLength > cipher.size())
            return {Decryption::Damaged, damagedText};
        if (!readExactly(encrypted, reinterpret_cast<char*>(cipher.data()), qint64(cipherLength)))
            return {Decryption::Damaged, damagedText};
        unsigned long long pieceLength = 0;
        unsigned char tag = 0;
        // Pieces are chained through state, so one that is altered, missing or out of order fails
        // here, before its content is written. Earlier pieces are in target by then: the caller
        // must discard target unless the result is Done.
        if (crypto_secretstream_xchacha20poly1305_pull(
                &state, piece.data(), &pieceLength, &tag, cipher.data(), cipherLength,
                first ? reinterpret_cast<const unsigned char*>(head.constData()) : nullptr, first ? quint64(head.size()) : 0)
            != 0)
            return {Decryption::Damaged, damagedText};
        first = false;
        if (!writeAll(target, reinterpret_cast<const char*>(piece.data()), qint64(pieceLength)))
            return {Decryption::Failed, target.errorString()};
        // Counts encrypted bytes including the head, unlike encryptStream, which counts plain
        // ones.
        if (progress && !progress(encrypted.pos(), total))
            return {Decryption::Cancelled, QStringLiteral("Abgebrochen.")};
        if (tag == crypto_secretstream_xchacha20poly1305_TAG_FINAL)
            break;
    }
    sodium_memzero(piece.data(), piece.size());
    char extra;
    if (encrypted.read(&extra, 1) != 0) // anything after the final piece was added
        return {Decryption::Damaged, damagedText};
    return {Decryption::Done, {}};
}

} // namespace zelvin::generations
