#pragma once

#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

class QSettings;

namespace zelvin {

struct Context;

// One value the program remembers between two runs: where it stands in zelvin.ini (its group and
// key), its type, and what it is when the file has none or holds no value of that type. "%1", "%2"
// in the group or key stand for the entries given at use: one value per account ("Konto-%1/Datum"),
// per window ("%1" the window's group) or per grid of a window ("Spalten/%2"). Each is declared
// once, in namespace setting below.
template <typename T>
struct SettingValue {
    const char* group;
    const char* key;
    T fallback;
};

// What the program remembers between two runs (the folder a file was last chosen from, a bank's CSV
// columns, a window's size): one file zelvin.ini in the program directory, beside the ledger whose
// IDs it may name, so a second program directory with its own ledger keeps its own. The file is
// found without regard to letter case, as the ledger's other files are; it is made on the first save.
//
//     ProgramSettings settings(m_context.programDir);
//     resize(settings.value(setting::historyWindowSize));
//     ...
//     settings.setValue(setting::historyWindowSize, size());
//     settings.save();
//     warnAboutSettingsOnce(m_context, settings.problem());
//
// Values are read when the object is made; setValue collects, save writes them with what other
// groups hold (the file is replaced whole on the disk, never left half written). Only a plain file
// of a sensible size is read or written: anything else there (a pipe, a folder, a file of megabytes)
// is left as it is and taken for an empty file, so that nothing ever waits for it; problem() says so.
//
// The group-wise access by key (value(key), setValue(key)) is the file as it stands, for what reads
// it as a whole; the program's own values go through their SettingValue.
class ProgramSettings {
public:
    explicit ProgramSettings(const QString& programDir, const QString& group = {});
    ~ProgramSettings();
    ProgramSettings(const ProgramSettings&) = delete;
    ProgramSettings& operator=(const ProgramSettings&) = delete;

    // The file's name as the program writes it.
    static QString fileName();
    // The file's path in programDir (an existing one in any letter case, else zelvin.ini).
    static QString pathIn(const QString& programDir);
    // The largest file read; a real one holds a few kilobytes.
    static constexpr qint64 largestFile = 1024 * 1024;

    // The setting's value (of the entries given, in the order of "%1", "%2").
    template <typename T, typename... Entry>
    T value(const SettingValue<T>& setting, const Entry&... entry) const
    {
        QVariant stored = stored_(keyOf(setting.group, setting.key, {entryText(entry)...}));
        if (!stored.isValid() || !stored.convert(QMetaType::fromType<T>()))
            return setting.fallback;
        return stored.value<T>();
    }
    template <typename T, typename... Entry>
    void setValue(const SettingValue<T>& setting, const T& value, const Entry&... entry)
    {
        store(keyOf(setting.group, setting.key, {entryText(entry)...}), QVariant::fromValue(value));
    }

    // The group's value of key; fallback when the file has none.
    QVariant value(const QString& key, const QVariant& fallback = {}) const;
    void setValue(const QString& key, const QVariant& value);
    // Writes what was set; false when the file could not be written (a read-only directory, a full
    // disk, no plain file there).
    bool save();
    // Why the file could not be read, or written at the last save(), in the user's words; empty
    // when it could.
    QStringList problem() const { return m_problem; }

private:
    static QString entryText(int entry) { return QString::number(entry); }
    static QString entryText(const QString& entry) { return entry; }
    static QString keyOf(const char* group, const char* key, const QStringList& entries);
    QVariant stored_(const QString& key) const;
    void store(const QString& key, const QVariant& value);

    QString m_path;
    QString m_group;
    std::unique_ptr<QSettings> m_settings; // none when the file there is no plain file of a sensible size
    QStringList m_problem;
};

// Shows a problem of the settings file (ProgramSettings::problem()) once in a run: a file that
// cannot be read or written is said the first time, not at every window that uses it.
void warnAboutSettingsOnce(Context& context, const QStringList& problem);

// The program's settings, each once, with its type and its value when none is kept.
namespace setting {
// The size the chart of the months was left with ("Verlauf").
inline const SettingValue<QSize> historyWindowSize{"Verlauf", "Groesse", QSize()};
// The folder a statement file was last read from ("Kontoauszug").
inline const SettingValue<QString> statementFolder{"Kontoauszug", "Ordner", QString()};
// Per account: the headings of the CSV table its columns were assigned for, and the columns (-1: none).
inline const SettingValue<QStringList> csvHeadings{"Kontoauszug", "Konto-%1/Spalten", QStringList()};
inline const SettingValue<int> csvDate{"Kontoauszug", "Konto-%1/Datum", -1};
inline const SettingValue<int> csvAmount{"Kontoauszug", "Konto-%1/Betrag", -1};
inline const SettingValue<int> csvDebit{"Kontoauszug", "Konto-%1/Soll", -1};
inline const SettingValue<int> csvCredit{"Kontoauszug", "Konto-%1/Haben", -1};
inline const SettingValue<int> csvText{"Kontoauszug", "Konto-%1/Text", -1};
inline const SettingValue<int> csvCounterparty{"Kontoauszug", "Konto-%1/Name", -1};
inline const SettingValue<int> csvSign{"Kontoauszug", "Konto-%1/Vorzeichen", -1}; // the column of S/H
inline const SettingValue<int> csvPayer{"Kontoauszug", "Konto-%1/Zahler", -1};     // the payer's, apart from the payee's
// Per window (%1: its group, "Hauptfenster"): where and how large it was left, whether maximised,
// and per grid (%2: its objectName) the column widths the user chose (0: the grid's own).
inline const SettingValue<QRect> windowFrame{"%1", "Fenster", QRect()};
inline const SettingValue<bool> windowMaximised{"%1", "Maximiert", false};
inline const SettingValue<QStringList> gridColumnWidths{"%1", "Spalten/%2", QStringList()};
// The folder of the ledger's backup generations (empty: "Sicherungen" in the program directory) and
// the key they are written with ("Sicherungen", src/backups/automaticbackup).
inline const SettingValue<QString> backupFolder{"Sicherungen", "Ordner", QString()};
inline const SettingValue<QString> backupKey{"Sicherungen", "Schluessel", QString()};
// The folder a file was last written to: an export of a list, the chart's picture, a PDF.
inline const SettingValue<QString> exportFolder{"Export", "Ordner", QString()};
inline const SettingValue<QString> pictureFolder{"Verlauf", "Bildordner", QString()};
inline const SettingValue<QString> pdfFolder{"Drucken", "Ordner", QString()};
} // namespace setting

} // namespace zelvin
