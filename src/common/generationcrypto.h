#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

class QIODevice;

// Encrypted backup generations. A password gives a key pair (Argon2id over the password and a
// random salt); only its public half and the salt are kept, so the ledger encrypts a generation at
// every end without asking, and only the password opens one again. Each generation has a random key
// of its own for an XChaCha20-Poly1305 secret stream, sealed to the public key in the file's head.
//
// The file: "ZLVNSICH", a format byte, the salt, the two Argon2id limits (8 bytes each, little
// endian), the sealed stream key, the stream's header; then pieces of at most 1 MiB, each as its
// length (4 bytes, little endian) and its ciphertext; the first piece authenticates the whole head,
// the last carries the stream's final tag. Any change, cut or addition is found on reading.
namespace zelvin::generations {

// What the ledger keeps of a password (in zelvin.ini): nothing that opens a generation.
struct BackupKey {
    QByteArray salt;
    QByteArray publicKey;
    quint64 opsLimit = 0;
    quint64 memLimit = 0;

    bool isValid() const;
    // "salt:publickey:ops:mem" in hex and decimal, and back; an invalid key for a broken text.
    QString toText() const;
    static BackupKey fromText(const QString& text);
};

// Derives a new key from a password, with a new random salt. Nothing when the library cannot start
// or the machine lacks the memory.
std::optional<BackupKey> newBackupKey(const QString& password);
// True when the password gives this key.
bool passwordMatches(const QString& password, const BackupKey& key);

// Asked between the pieces: bytes done of total; false cancels.
using CryptoProgress = std::function<bool(qint64 done, qint64 total)>;

// Encrypts all of plain into target. Returns an empty text, or the German reason it failed
// ("Abgebrochen." when progress cancelled).
QString encryptStream(QIODevice& plain, qint64 size, QIODevice& target, const BackupKey& key,
                      const CryptoProgress& progress = {});

enum class Decryption { Done, WrongPassword, Damaged, Failed, Cancelled };
struct Decrypted {
    Decryption result = Decryption::Failed;
    QString message; // German, for all but Done
};
// Decrypts an encrypted generation into target. Nothing of a piece reaches target before the piece
// is authenticated; a target is complete only when the result is Done.
Decrypted decryptStream(QIODevice& encrypted, QIODevice& target, const QString& password,
                        const CryptoProgress& progress = {});

// The length of the smallest encrypted generation: its head and one empty final piece.
qint64 encryptedMinimumSize();

// True when the first bytes of a file are those of an encrypted generation.
bool looksEncrypted(const QByteArray& firstBytes);

} // namespace zelvin::generations
