#pragma once

#include <QSettings>
#include <QString>
#include <QVariant>

#include <memory>

// Small preferences outside the configuration file ("installationStatistics.enabled", "timer.savedState", ...).
// The shared store is QSettings("Quorlin", "Quorlin") under XDG_CONFIG_HOME; tests use a file of their own.
class UserDefaults {
public:
    explicit UserDefaults(const QString& iniFile); // a store of its own in one file
    static UserDefaults& shared();

    QVariant value(const QString& key, const QVariant& fallback = {}) const;
    bool contains(const QString& key) const;
    void setValue(const QString& key, const QVariant& value);
    void remove(const QString& key);
    void sync();

private:
    UserDefaults();
    std::unique_ptr<QSettings> m_settings;
};
