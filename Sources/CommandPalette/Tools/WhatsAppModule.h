#pragma once

#include "HaldenCore/Palette/HaldenModule.h"
#include "HaldenCore/Sections/WhatsAppConfig.h"

#include <QUrl>

#include <functional>
#include <optional>

// The configured WhatsApp contacts as palette entries ("whatsapp.open.<phone>"); the coordinator opens the chat.
// Reads the contacts afresh every time it is asked.
class WhatsAppModule : public HaldenModuleBase {
public:
    using ConfigReader = std::function<WhatsAppConfig()>;

    // `readConfig` empty: the "whatsapp" section of the shared configuration.
    explicit WhatsAppModule(ConfigReader readConfig = {});

    QString id() const override { return QStringLiteral("whatsapp"); }
    QString displayName() const override { return QStringLiteral("WhatsApp"); }
    void activate() override;
    void deactivate() override {}
    QList<ShortcutBinding> registerShortcuts() override { return {}; }
    QList<CommandItem> commandPaletteItems() override;
    void handleShortcut(const QString&) override {}

    // A contact row's action: "whatsapp.open.<phone>".
    static inline const QString openActionPrefix = QStringLiteral("whatsapp.open.");
    // "whatsapp://send?phone=<number>" with the number percent-encoded as a query value.
    static QUrl appURL(const QString& phone);
    // WhatsApp's web send page for the same number.
    static QUrl webURL(const QString& phone);

    // The palette's logo resource; none when it cannot be found. Looked up once.
    static std::optional<QString> logoPath();

private:
    ConfigReader m_readConfig;
};
