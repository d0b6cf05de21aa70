#pragma once

#include <QString>
#include <QVariant>

#include <memory>

class QSettings;

namespace zelvin {

// What the program remembers between two runs (the folder a file was last chosen from, a bank's CSV
// columns, a window's size): one file zelvin.ini in the program directory, beside the ledger whose
// IDs it may name, so a second program directory with its own ledger keeps its own. The file is
// found without regard to letter case, as the ledger's other files are; it is made on the first save.
//
// Each window keeps its values under its own group ("Kontoauszug", "Verlauf"); a key may hold '/'
// to make subgroups ("Konto-3/Datum"). Strings (umlauts too), string lists, numbers, booleans,
// QByteArray (what QWidget::saveGeometry gives) and QSize/QPoint/QRect come back as they were set.
//
//     ProgramSettings settings(m_context.programDir, QStringLiteral("Verlauf"));
//     restoreGeometry(settings.value(QStringLiteral("Fenster")).toByteArray());
//     ...
//     settings.setValue(QStringLiteral("Fenster"), saveGeometry());
//     if (!settings.save()) { /* the program directory could not be written: say so or let it be */ }
//
// Values are read when the object is made; setValue collects, save writes them with what other
// groups hold (the file is replaced whole on the disk, never left half written).
class ProgramSettings {
public:
    ProgramSettings(const QString& programDir, const QString& group);
    ~ProgramSettings();
    ProgramSettings(const ProgramSettings&) = delete;
    ProgramSettings& operator=(const ProgramSettings&) = delete;

    // The file's name as the program writes it.
    static QString fileName();
    // The file's path in programDir (an existing one in any letter case, else zelvin.ini).
    static QString pathIn(const QString& programDir);

    // The group's value of key; fallback when the file has none.
    QVariant value(const QString& key, const QVariant& fallback = {}) const;
    void setValue(const QString& key, const QVariant& value);
    // Writes what was set; false when the file could not be written (a read-only directory, a full disk).
    bool save();

private:
    std::unique_ptr<QSettings> m_settings;
};

} // namespace zelvin
