#include "programsettings.h"

#include "common/findfile.h"
#include "core/programfiles.h"

#include <QDir>
#include <QSettings>

namespace zelvin {

ProgramSettings::ProgramSettings(const QString& programDir, const QString& group)
    : m_settings(std::make_unique<QSettings>(pathIn(programDir), QSettings::IniFormat))
{
    m_settings->beginGroup(group);
}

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

QVariant ProgramSettings::value(const QString& key, const QVariant& fallback) const
{
    return m_settings->value(key, fallback);
}

void ProgramSettings::setValue(const QString& key, const QVariant& value)
{
    m_settings->setValue(key, value);
}

bool ProgramSettings::save()
{
    m_settings->sync();
    return m_settings->status() == QSettings::NoError;
}

} // namespace zelvin
