/*
 * Forwards preference calls to one QSettings object, opened on the shared store or on an INI file
 * the caller names.
 */
#include "HaldenCore/Core/UserDefaults.h"

UserDefaults::UserDefaults() : m_settings(std::make_unique<QSettings>(QStringLiteral("Quorlin"), QStringLiteral("Quorlin"))) {}

UserDefaults::UserDefaults(const QString& iniFile) : m_settings(std::make_unique<QSettings>(iniFile, QSettings::IniFormat)) {}

UserDefaults& UserDefaults::shared() {
    // Built on the first call; later calls get the same object.
    static UserDefaults defaults;
    return defaults;
}

QVariant UserDefaults::value(const QString& key, const QVariant& fallback) const { return m_settings->value(key, fallback); }
bool UserDefaults::contains(const QString& key) const { return m_settings->contains(key); }
void UserDefaults::setValue(const QString& key, const QVariant& value) { m_settings->setValue(key, value); }
void UserDefaults::remove(const QString& key) { m_settings->remove(key); }
// Writes out pending changes and picks up those stored by other processes.
void UserDefaults::sync() { m_settings->sync(); }
