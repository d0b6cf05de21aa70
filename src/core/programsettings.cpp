/*
 * Keeps values between runs in an INI file through one QSettings, which is created only if the
 * path passes a check. Typed and group-wise access both end in stored_ and store, which do nothing
 * useful without that QSettings: reads give the fallback and writes are dropped. Changes collect
 * in memory until save() checks the path again and syncs. Failures become German text in
 * m_problem, which the caller passes to warnAboutSettingsOnce.
 */
#include "programsettings.h"

#include "common/findfile.h"
#include "common/messages.h"
#include "core/context.h"
#include "core/programfiles.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace zelvin {

namespace {

QString shownPath(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// Why the file at path is not read: nothing when it is a plain file of a sensible size, or none.
std::optional<QString> unreadable(const QString& path)
{
    const QFileInfo info(path);
    // A link whose target is gone does not exist for QFileInfo, yet it occupies the path, so it
    // goes on to the isFile test and is refused.
    if (!info.exists() && !info.isSymLink())
        return std::nullopt;
    if (!info.isFile())
        return QStringLiteral("Das ist keine gewöhnliche Datei.");
    // Exactly 1 MiB still passes; the division rounds down, so 2.9 MB is reported as 2.
    if (info.size() > ProgramSettings::largestFile)
        return QStringLiteral("Die Datei ist mit %1 MB viel zu groß.").arg(info.size() / (1024 * 1024));
    return std::nullopt;
}

} // namespace

ProgramSettings::ProgramSettings(const QString& programDir, const QString& group)
    : m_path(pathIn(programDir)), m_group(group)
{
    if (const auto why = unreadable(m_path)) {
        m_problem = {QStringLiteral("Die Einstellungen in „%1“ können nicht gelesen werden: %2").arg(shownPath(m_path), *why),
                     QStringLiteral("Das Programm nimmt die üblichen Werte und merkt sich in diesem Lauf nichts.")};
        // m_settings stays null from here on, and the other methods test for that.
        return;
    }
    m_settings = std::make_unique<QSettings>(m_path, QSettings::IniFormat);
}

// Defined here because the header only forward-declares QSettings, and unique_ptr needs the
// complete type to delete it.
ProgramSettings::~ProgramSettings() = default;

QString ProgramSettings::fileName()
{
    return QString::fromLatin1(settingsFileName);
}

QString ProgramSettings::pathIn(const QString& programDir)
{
    const QString found = findFileIgnoringCase(programDir, fileName());
    return found.isEmpty() ? QDir(programDir).filePath(fileName()) : found;
}

QString ProgramSettings::keyOf(const char* group, const char* key, const QStringList& entries)
{
    QString name = QLatin1String(group) + u'/' + QLatin1String(key);
    // arg() turns "%%1" into "%1", then "%2", so "Konto-%1/Datum" in group "Kontoauszug" with
    // entry 7 gives "Kontoauszug/Konto-7/Datum".
    for (qsizetype i = 0; i < entries.size(); ++i)
        name.replace(QStringLiteral("%%1").arg(i + 1), entries[i]);
    return name;
}

QVariant ProgramSettings::stored_(const QString& key) const
{
    return m_settings ? m_settings->value(key) : QVariant();
}

void ProgramSettings::store(const QString& key, const QVariant& value)
{
    if (m_settings)
        m_settings->setValue(key, value);
}

QVariant ProgramSettings::value(const QString& key, const QVariant& fallback) const
{
    // Only this access and its setValue prefix m_group; a SettingValue brings its own group.
    const QVariant stored = stored_(m_group.isEmpty() ? key : m_group + u'/' + key);
    return stored.isValid() ? stored : fallback;
}

void ProgramSettings::setValue(const QString& key, const QVariant& value)
{
    store(m_group.isEmpty() ? key : m_group + u'/' + key, value);
}

bool ProgramSettings::save()
{
    // The problem noted by the constructor stays in place as the reason.
    if (!m_settings)
        return false;
    // Something else may have come there meanwhile; it is left as it is.
    if (const auto why = unreadable(m_path)) {
        m_problem = {QStringLiteral("Die Einstellungen können nicht in „%1“ gespeichert werden: %2").arg(shownPath(m_path), *why),
                     QStringLiteral("Das Programm merkt sich diese Wahl nicht.")};
        return false;
    }
    // status() tells the outcome of the write only after sync().
    m_settings->sync();
    if (m_settings->status() == QSettings::NoError)
        return true;
    m_problem = {QStringLiteral("Die Einstellungen können nicht in „%1“ gespeichert werden: Das Programmverzeichnis ist "
                                "schreibgeschützt, oder der Datenträger ist voll.")
                     .arg(shownPath(m_path)),
                 QStringLiteral("Das Programm merkt sich diese Wahl nicht.")};
    return false;
}

void warnAboutSettingsOnce(Context& context, const QStringList& problem)
{
    if (problem.isEmpty() || context.settingsWarned)
        return;
    // Set before showing, so that a call made while the message is open returns at once.
    context.settingsWarned = true;
    context.messages.show({problem, MessageIcon::Exclamation, MessageButtons::Ok});
}

} // namespace zelvin
