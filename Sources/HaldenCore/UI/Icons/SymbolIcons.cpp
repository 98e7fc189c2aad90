#include "HaldenCore/UI/Icons/SymbolIcons.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPixmapCache>
#include <QStandardPaths>
#include <QSvgRenderer>

#include <memory>

namespace SymbolIcons {

namespace {

// Symbol name -> freedesktop symbolic icon name.
const QHash<QString, QString>& table() {
    static const QHash<QString, QString> t{
        {"gearshape", "emblem-system-symbolic"},
        {"rectangle.grid.2x2", "view-grid-symbolic"},
        {"square.dashed", "edit-select-all-symbolic"},
        {"arrow.up.forward.app", "window-new-symbolic"},
        {"key.fill", "dialog-password-symbolic"},
        {"person.crop.circle", "avatar-default-symbolic"},
        {"rectangle.portrait.and.arrow.right", "system-log-out-symbolic"},
        {"desktopcomputer", "computer-symbolic"},
        {"wind", "weather-windy-symbolic"},
        {"point.3.connected.trianglepath.dotted", "network-workgroup-symbolic"},
        {"clipboard", "edit-paste-symbolic"},
        {"gearshape.fill", "emblem-system-symbolic"},
        {"chevron.right", "go-next-symbolic"},
        {"chevron.left", "go-previous-symbolic"},
        {"chevron.down", "go-down-symbolic"},
        {"chevron.up", "go-up-symbolic"},
        {"checkmark", "object-select-symbolic"},
        {"eye", "view-reveal-symbolic"},
        {"eye.slash", "view-conceal-symbolic"},
        {"pencil", "document-edit-symbolic"},
        {"trash", "user-trash-symbolic"},
        {"plus", "list-add-symbolic"},
        {"minus", "list-remove-symbolic"},
        {"xmark", "window-close-symbolic"},
        {"exclamationmark.triangle", "dialog-warning-symbolic"},
        {"exclamationmark.triangle.fill", "dialog-warning-symbolic"},
        {"magnifyingglass", "system-search-symbolic"},
        {"arrow.clockwise", "view-refresh-symbolic"},
        {"arrow.uturn.backward", "edit-undo-symbolic"},
        {"doc.on.doc", "edit-copy-symbolic"},
        {"link", "insert-link-symbolic"},
        {"bolt", "thunderbolt-symbolic"},
        {"exclamationmark.bubble", "chat-message-new-symbolic"},
        {"star", "non-starred-symbolic"},
        {"star.fill", "starred-symbolic"},
        {"play.fill", "media-playback-start-symbolic"},
        {"pause.fill", "media-playback-pause-symbolic"},
        {"stop.fill", "media-playback-stop-symbolic"},
        {"speaker.wave.2", "audio-volume-high-symbolic"},
        {"speaker.slash", "audio-volume-muted-symbolic"},
        {"mic", "audio-input-microphone-symbolic"},
        {"mic.fill", "audio-input-microphone-symbolic"},
        {"keyboard", "input-keyboard-symbolic"},
        {"computermouse", "input-mouse-symbolic"},
        {"lock", "changes-prevent-symbolic"},
        {"key", "dialog-password-symbolic"},
        {"bell", "preferences-system-notifications-symbolic"},
        {"clock", "preferences-system-time-symbolic"},
        {"calendar", "x-office-calendar-symbolic"},
        {"doc", "text-x-generic-symbolic"},
        {"doc.text", "text-x-generic-symbolic"},
        {"text.magnifyingglass", "edit-find-symbolic"},
        {"doc.plaintext", "x-office-document-symbolic"},
        {"photo", "image-x-generic-symbolic"},
        {"camera", "camera-photo-symbolic"},
        {"person", "avatar-default-symbolic"},
        {"person.2", "system-users-symbolic"},
        {"power", "system-shutdown-symbolic"},
        {"moon", "weather-clear-night-symbolic"},
        {"sun.max", "weather-clear-symbolic"},
        {"paintbrush", "applications-graphics-symbolic"},
        {"envelope", "mail-unread-symbolic"},
        {"square.and.arrow.down", "document-save-symbolic"},
        {"square.and.arrow.up", "document-send-symbolic"},
        {"paperplane", "mail-send-symbolic"},
        {"wifi", "network-wireless-symbolic"},
        {"list.bullet", "view-list-bullet-symbolic"},
        {"square.grid.2x2", "view-grid-symbolic"},
        {"printer", "printer-symbolic"},
        // Palette search sources and web sites.
        {"app.badge.checkmark", "view-app-grid-symbolic"},
        {"terminal", "utilities-terminal-symbolic"},
        {"doc.on.clipboard", "edit-paste-symbolic"},
        // Clipboard history and Downloads rows.
        {"doc.richtext", "x-office-document-symbolic"},
        {"film", "video-x-generic-symbolic"},
        {"music.note", "audio-x-generic-symbolic"},
        {"app", "application-x-executable-symbolic"},
        {"delete.left", "edit-clear-symbolic"},
        {"textformat.abc", "insert-text-symbolic"},
        {"folder", "folder-symbolic"},
        {"folder.fill", "folder-symbolic"},
        {"folder.badge.gearshape", "system-file-manager-symbolic"},
        {"wrench.and.screwdriver", "applications-engineering-symbolic"},
        {"macwindow.on.rectangle", "view-dual-symbolic"},
        {"puzzlepiece.extension", "application-x-addon-symbolic"},
        {"globe", "web-browser-symbolic"},
        {"timer", "alarm-symbolic"},
        {"chevron.left.forwardslash.chevron.right", "applications-engineering-symbolic"},
        {"message", "chat-message-new-symbolic"},
        {"book.closed", "accessories-dictionary-symbolic"},
        {"house", "user-home-symbolic"},
        {"figure.wave", "system-users-symbolic"},
        {"display", "video-display-symbolic"},
        // Settings rows, palette items, integrations and presets.
        {"arrow.down.circle", "software-update-available-symbolic"},
        {"arrow.triangle.2.circlepath", "emblem-synchronizing-symbolic"},
        {"bubble.left.and.bubble.right", "chat-message-new-symbolic"},
        {"checklist", "view-list-ordered-symbolic"},
        {"checkmark.circle", "emblem-ok-symbolic"},
        {"circle", "radio-symbolic"},
        {"clock.badge.checkmark", "task-due-symbolic"},
        {"command", "preferences-desktop-keyboard-shortcuts-symbolic"},
        {"computermouse.fill", "input-mouse-symbolic"},
        {"figure.mind.and.body", "emoji-body-symbolic"},
        {"gear", "emblem-system-symbolic"},
        {"hammer.fill", "applications-engineering-symbolic"},
        {"hand.raised", "preferences-system-privacy-symbolic"},
        {"hand.raised.square", "security-high-symbolic"},
        {"house.fill", "user-home-symbolic"},
        {"keyboard.badge.ellipsis", "preferences-desktop-keyboard-symbolic"},
        {"keyboard.fill", "input-keyboard-symbolic"},
        {"list.bullet.rectangle", "view-list-bullet-symbolic"},
        {"map", "find-location-symbolic"},
        {"message.fill", "chat-message-new-symbolic"},
        {"moon.stars", "night-light-symbolic"},
        {"play.rectangle", "video-x-generic-symbolic"},
        {"questionmark.bubble", "help-faq-symbolic"},
        {"square.3.layers.3d", "view-paged-symbolic"},
        {"square.stack.3d.up", "view-continuous-symbolic"},
        {"sun.haze", "display-brightness-symbolic"},
        {"wand.and.sparkles", "tools-check-spelling-symbolic"},
        // The task panel and the Tasks pane.
        {"arrow.left", "go-previous-symbolic"},
        {"arrow.up.circle.fill", "mail-send-symbolic"},
        {"calendar.badge.checkmark", "x-office-calendar-symbolic"},
        {"exclamationmark.circle.fill", "emblem-important-symbolic"},
        {"externaldrive.connected.to.line.below", "network-wired-symbolic"},
        {"flag", "emoji-flags-symbolic"},
        {"flag.fill", "emoji-flags-symbolic"},
        {"hourglass", "document-open-recent-symbolic"},
        {"mic.badge.plus", "audio-input-microphone-symbolic"},
        {"network", "network-workgroup-symbolic"},
        {"rectangle.inset.filled.and.person.filled", "view-pin-symbolic"},
        {"server.rack", "network-server-symbolic"},
        {"tray.and.arrow.down", "document-save-symbolic"},
    };
    return t;
}

// Our own drawings (16 x 16, black; tinted when drawn) for symbols the theme lacks.
const QHash<QString, QByteArray>& ownDrawings() {
    static const QHash<QString, QByteArray> d{
        {"arrow.down.doc",
         R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 16 16"><path d="M4 1.5h5.5L12.5 4.5v10H4z" fill="none" stroke="#000" stroke-width="1.3" stroke-linejoin="round"/><path d="M8.2 6.5v5M6.2 9.5l2 2 2-2" fill="none" stroke="#000" stroke-width="1.3" stroke-linecap="round" stroke-linejoin="round"/></svg>)"},
        // The keyboard screens.
        {"circle.dashed",
         R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 16 16"><circle cx="8" cy="8" r="6.5" fill="none" stroke="#000" stroke-width="1.5" stroke-dasharray="2.4 2.7"/></svg>)"},
        {"minus.circle",
         R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 16 16"><circle cx="8" cy="8" r="6.75" fill="none" stroke="#000" stroke-width="1.5"/><path d="M5 8h6" stroke="#000" stroke-width="1.5" stroke-linecap="round"/></svg>)"},
        {"ellipsis.circle",
         R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 16 16"><circle cx="8" cy="8" r="6.75" fill="none" stroke="#000" stroke-width="1.5"/><circle cx="5" cy="8" r="1" fill="#000"/><circle cx="8" cy="8" r="1" fill="#000"/><circle cx="11" cy="8" r="1" fill="#000"/></svg>)"},
        {"arrow.right",
         R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 16 16"><path d="M2.5 8h10.5M9 4l4 4-4 4" fill="none" stroke="#000" stroke-width="1.5" stroke-linecap="round" stroke-linejoin="round"/></svg>)"},
        {"arrow.uturn.backward.circle",
         R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 16 16"><circle cx="8" cy="8" r="6.75" fill="none" stroke="#000" stroke-width="1.5"/><path d="M6.5 5L4.5 7l2 2M4.8 7h4.2a2.2 2.2 0 0 1 0 4.4H7.5" fill="none" stroke="#000" stroke-width="1.3" stroke-linecap="round" stroke-linejoin="round"/></svg>)"},
        {"cursorarrow.click",
         R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 16 16"><path d="M6 5.5l7 3-3 1-1 3z" fill="none" stroke="#000" stroke-width="1.3" stroke-linejoin="round"/><path d="M4 1.5v2M1.5 4h2M2.3 2.3l1.2 1.2M6.2 2.3L5.1 3.4" stroke="#000" stroke-width="1.2" stroke-linecap="round"/></svg>)"},
        {"hand.tap",
         R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 16 16"><path d="M6.5 14V6.2a1.2 1.2 0 0 1 2.4 0V10l3 .8a1.5 1.5 0 0 1 1.1 1.6L12.6 14" fill="none" stroke="#000" stroke-width="1.3" stroke-linecap="round" stroke-linejoin="round"/><path d="M4.6 5.5a3.1 3.1 0 1 1 6 0" fill="none" stroke="#000" stroke-width="1.2" stroke-linecap="round"/></svg>)"},
        {"wand.and.stars",
         R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 16 16"><path d="M2.5 13.5l8-8" stroke="#000" stroke-width="1.6" stroke-linecap="round"/><path d="M11.5 1.5l.5 1.5 1.5.5-1.5.5-.5 1.5-.5-1.5-1.5-.5 1.5-.5zM13.5 8l.3.9.9.3-.9.3-.3.9-.3-.9-.9-.3.9-.3zM6 2l.3.9.9.3-.9.3L6 4.4l-.3-.9-.9-.3.9-.3z" fill="#000"/></svg>)"},
        {"sparkle",
         R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 16 16"><path fill="#000" d="M8 1l1.6 5.4L15 8l-5.4 1.6L8 15l-1.6-5.4L1 8l5.4-1.6z"/></svg>)"},
        {"asterisk",
         R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 16 16"><path d="M8 2v12M2.8 5l10.4 6M2.8 11l10.4-6" stroke="#000" stroke-width="1.8" stroke-linecap="round"/></svg>)"},
        {"bolt.fill",
         R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 16 16"><path fill="#000" d="M9.5 1L3 9.2h4.2L6.3 15L13 6.7H8.8z"/></svg>)"},
        {"circle.hexagonpath",
         R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 16 16"><path d="M8 1.5l5.6 3.25v6.5L8 14.5l-5.6-3.25v-6.5z" fill="none" stroke="#000" stroke-width="1.4" stroke-linejoin="round"/><circle cx="8" cy="8" r="2.4" fill="none" stroke="#000" stroke-width="1.4"/></svg>)"},
        {"fish",
         R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 16 16"><path d="M1.5 8c2-3.2 6.5-4.4 9.5-1.6L14.5 4v8L11 9.6C8 12.4 3.5 11.2 1.5 8z" fill="none" stroke="#000" stroke-width="1.4" stroke-linejoin="round"/><circle cx="5" cy="7.4" r="0.9" fill="#000"/></svg>)"},
        {"cpu",
         R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 16 16"><rect x="3.5" y="3.5" width="9" height="9" rx="1.5" fill="none" stroke="#000" stroke-width="1.4"/><rect x="6" y="6" width="4" height="4" rx=".5" fill="#000"/><path d="M6 1.5v2M10 1.5v2M6 12.5v2M10 12.5v2M1.5 6h2M1.5 10h2M12.5 6h2M12.5 10h2" stroke="#000" stroke-width="1.2" stroke-linecap="round"/></svg>)"},
        {"slider.horizontal.3",
         R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 16 16"><path d="M2 4h12M2 8h12M2 12h12" stroke="#000" stroke-width="1.3" stroke-linecap="round"/><circle cx="10.5" cy="4" r="1.7" fill="#000"/><circle cx="5" cy="8" r="1.7" fill="#000"/><circle cx="9" cy="12" r="1.7" fill="#000"/></svg>)"},
        {"text.quote",
         R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 16 16"><path d="M2 3.5h12M6 8h8M6 12.5h8" stroke="#000" stroke-width="1.4" stroke-linecap="round"/><path d="M2.5 7.2h2v2.3c0 1.2-.6 2.2-1.7 2.7" fill="none" stroke="#000" stroke-width="1.3" stroke-linecap="round"/></svg>)"},
        {"doc.text.magnifyingglass",
         R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 16 16"><path d="M9.5 14.5H3.5a1 1 0 0 1-1-1v-11a1 1 0 0 1 1-1h5.5l3.5 3.5v2" fill="none" stroke="#000" stroke-width="1.3" stroke-linejoin="round"/><path d="M5 5.5h3M5 8h2.5" stroke="#000" stroke-width="1.2" stroke-linecap="round"/><circle cx="11" cy="10.5" r="2.3" fill="none" stroke="#000" stroke-width="1.3"/><path d="M12.7 12.2l2 2" stroke="#000" stroke-width="1.4" stroke-linecap="round"/></svg>)"},
        {"arrow.up.right",
         R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 16 16"><path d="M4 12L12 4M6 4h6v6" fill="none" stroke="#000" stroke-width="1.6" stroke-linecap="round" stroke-linejoin="round"/></svg>)"},
        {"arrow.up.right.square",
         R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 16 16"><rect x="1.75" y="1.75" width="12.5" height="12.5" rx="2.5" fill="none" stroke="#000" stroke-width="1.4"/><path d="M5.5 10.5l5-5M7 5.5h3.5V9" fill="none" stroke="#000" stroke-width="1.4" stroke-linecap="round" stroke-linejoin="round"/></svg>)"},
        {"questionmark.circle",
         R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 16 16"><circle cx="8" cy="8" r="6.75" fill="none" stroke="#000" stroke-width="1.5"/><path d="M5.9 6.1a2.1 2.1 0 1 1 3 1.9c-.6.3-.9.7-.9 1.3v.4" fill="none" stroke="#000" stroke-width="1.5" stroke-linecap="round"/><circle cx="8" cy="11.6" r="0.95" fill="#000"/></svg>)"},
        {"xmark.circle.fill",
         R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 16 16"><path fill="#000" fill-rule="evenodd" d="M8 0.5a7.5 7.5 0 1 1 0 15a7.5 7.5 0 0 1 0-15zM5.2 4.2l-1 1L7 8l-2.8 2.8l1 1L8 9l2.8 2.8l1-1L9 8l2.8-2.8l-1-1L8 7z"/></svg>)"},
        {"plus.circle.fill",
         R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 16 16"><path fill="#000" fill-rule="evenodd" d="M8 0.5a7.5 7.5 0 1 1 0 15a7.5 7.5 0 0 1 0-15zM7.25 4v3.25H4v1.5h3.25V12h1.5V8.75H12v-1.5H8.75V4z"/></svg>)"},
        {"chevron.up.chevron.down",
         R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 16 16"><path d="M4.5 6L8 2.5L11.5 6M4.5 10L8 13.5L11.5 10" fill="none" stroke="#000" stroke-width="1.8" stroke-linecap="round" stroke-linejoin="round"/></svg>)"},
        {"text.cursor",
         R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 16 16"><path d="M5 2h1.5c.8 0 1.5.7 1.5 1.5M11 2H9.5C8.7 2 8 2.7 8 3.5v9c0 .8-.7 1.5-1.5 1.5H5M11 14H9.5C8.7 14 8 13.3 8 12.5M6 8h4" fill="none" stroke="#000" stroke-width="1.4" stroke-linecap="round"/></svg>)"},
        {"sparkles",
         R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 16 16"><path fill="#000" d="M6 1.5l1.3 3.7L11 6.5L7.3 7.8L6 11.5L4.7 7.8L1 6.5l3.7-1.3zM12 9l.7 1.8l1.8.7l-1.8.7L12 14l-.7-1.8l-1.8-.7l1.8-.7z"/></svg>)"},
        {"checkmark.circle.fill",
         R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 16 16"><path fill="#000" fill-rule="evenodd" d="M8 0.5a7.5 7.5 0 1 1 0 15a7.5 7.5 0 0 1 0-15zM11.2 5.1L7 9.3L4.8 7.1L3.7 8.2L7 11.5l5.3-5.3z"/></svg>)"},
        {"info.circle",
         R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 16 16"><circle cx="8" cy="8" r="6.75" fill="none" stroke="#000" stroke-width="1.5"/><path d="M8 7.2v4.3" stroke="#000" stroke-width="1.6" stroke-linecap="round"/><circle cx="8" cy="4.9" r="0.95" fill="#000"/></svg>)"},
        {"circle.lefthalf.filled",
         R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 16 16"><circle cx="8" cy="8" r="6.75" fill="none" stroke="#000" stroke-width="1.5"/><path d="M8 1.25a6.75 6.75 0 0 0 0 13.5z" fill="#000"/></svg>)"},
        {"chart.bar.xaxis",
         R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 16 16"><path d="M2 14.25h12" stroke="#000" stroke-width="1.5" stroke-linecap="round"/><rect x="3" y="8" width="2.2" height="4.5" rx=".6" fill="#000"/><rect x="6.9" y="3" width="2.2" height="9.5" rx=".6" fill="#000"/><rect x="10.8" y="6" width="2.2" height="6.5" rx=".6" fill="#000"/></svg>)"},
        {"cart",
         R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 16 16"><path d="M1 2h2.2l1.6 8h8l1.4-5.5H4" fill="none" stroke="#000" stroke-width="1.5" stroke-linecap="round" stroke-linejoin="round"/><circle cx="6" cy="13" r="1.3" fill="#000"/><circle cx="12" cy="13" r="1.3" fill="#000"/></svg>)"},
        {"equal.circle",
         R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 16 16"><circle cx="8" cy="8" r="6.75" fill="none" stroke="#000" stroke-width="1.5"/><path d="M5 6.5h6M5 9.5h6" stroke="#000" stroke-width="1.5" stroke-linecap="round"/></svg>)"},
        {"coloncurrencysign.circle",
         R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 16 16"><circle cx="8" cy="8" r="6.75" fill="none" stroke="#000" stroke-width="1.5"/><path d="M10.6 5.6a3.2 3.2 0 1 0 0 4.8" fill="none" stroke="#000" stroke-width="1.4" stroke-linecap="round"/><path d="M7.2 3.8l-1.2 8.4M9.2 3.8L8 12.2" stroke="#000" stroke-width="1"/></svg>)"},
        // Window layouts: a screen outline with the part the window takes.
        {"rectangle.lefthalf.filled",
         R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 16 16"><rect x="1.25" y="2.25" width="13.5" height="11.5" rx="1.5" fill="none" stroke="#000" stroke-width="1.5"/><rect x="1.25" y="2.25" width="6.75" height="11.5" rx="1.5" fill="#000"/></svg>)"},
        {"rectangle.righthalf.filled",
         R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 16 16"><rect x="1.25" y="2.25" width="13.5" height="11.5" rx="1.5" fill="none" stroke="#000" stroke-width="1.5"/><rect x="8" y="2.25" width="6.75" height="11.5" rx="1.5" fill="#000"/></svg>)"},
        {"rectangle.tophalf.filled",
         R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 16 16"><rect x="1.25" y="2.25" width="13.5" height="11.5" rx="1.5" fill="none" stroke="#000" stroke-width="1.5"/><rect x="1.25" y="2.25" width="13.5" height="5.75" rx="1.5" fill="#000"/></svg>)"},
        {"rectangle.bottomhalf.filled",
         R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 16 16"><rect x="1.25" y="2.25" width="13.5" height="11.5" rx="1.5" fill="none" stroke="#000" stroke-width="1.5"/><rect x="1.25" y="8" width="13.5" height="5.75" rx="1.5" fill="#000"/></svg>)"},
        {"rectangle.inset.topleft.filled",
         R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 16 16"><rect x="1.25" y="2.25" width="13.5" height="11.5" rx="1.5" fill="none" stroke="#000" stroke-width="1.5"/><rect x="3" y="4" width="4.5" height="3.5" rx=".5" fill="#000"/></svg>)"},
        {"rectangle.inset.topright.filled",
         R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 16 16"><rect x="1.25" y="2.25" width="13.5" height="11.5" rx="1.5" fill="none" stroke="#000" stroke-width="1.5"/><rect x="8.5" y="4" width="4.5" height="3.5" rx=".5" fill="#000"/></svg>)"},
        {"rectangle.inset.bottomleft.filled",
         R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 16 16"><rect x="1.25" y="2.25" width="13.5" height="11.5" rx="1.5" fill="none" stroke="#000" stroke-width="1.5"/><rect x="3" y="8.5" width="4.5" height="3.5" rx=".5" fill="#000"/></svg>)"},
        {"rectangle.inset.bottomright.filled",
         R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 16 16"><rect x="1.25" y="2.25" width="13.5" height="11.5" rx="1.5" fill="none" stroke="#000" stroke-width="1.5"/><rect x="8.5" y="8.5" width="4.5" height="3.5" rx=".5" fill="#000"/></svg>)"},
        {"rectangle.split.3x1.fill",
         R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 16 16"><rect x="1.25" y="2.25" width="13.5" height="11.5" rx="1.5" fill="none" stroke="#000" stroke-width="1.5"/><path d="M5.75 2.25v11.5M10.25 2.25v11.5" stroke="#000" stroke-width="1.5"/></svg>)"},
        {"rectangle.center.inset.filled",
         R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 16 16"><rect x="1.25" y="2.25" width="13.5" height="11.5" rx="1.5" fill="none" stroke="#000" stroke-width="1.5"/><rect x="4.5" y="5" width="7" height="6" rx=".5" fill="#000"/></svg>)"},
        {"rectangle.inset.filled",
         R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 16 16"><rect x="1.25" y="2.25" width="13.5" height="11.5" rx="1.5" fill="none" stroke="#000" stroke-width="1.5"/><rect x="3" y="4" width="10" height="8" rx=".5" fill="#000"/></svg>)"},
    };
    return d;
}

// A plain ring for names nobody knows.
const QByteArray fallbackDrawing =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 16 16"><circle cx="8" cy="8" r="5.5" fill="none" stroke="#000" stroke-width="1.5"/><circle cx="8" cy="8" r="1.5" fill="#000"/></svg>)";

QString& currentThemeName() {
    static QString name = QStringLiteral("Adwaita");
    return name;
}

QStringList themeRoots() {
    QStringList roots = QIcon::themeSearchPaths();
    for (const QString& dir : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation))
        roots << dir + QStringLiteral("/icons");
    roots.removeDuplicates();
    return roots;
}

std::shared_ptr<QSvgRenderer> rendererFor(const QString& symbol) {
    static QHash<QString, std::shared_ptr<QSvgRenderer>> cache;
    const QString key = currentThemeName() + u'/' + symbol;
    if (auto it = cache.constFind(key); it != cache.constEnd()) return *it;
    std::shared_ptr<QSvgRenderer> renderer;
    const QString file = themeFile(freedesktopName(symbol));
    if (!file.isEmpty()) renderer = std::make_shared<QSvgRenderer>(file);
    if (!renderer || !renderer->isValid()) {
        const auto own = ownDrawings().constFind(symbol);
        renderer = std::make_shared<QSvgRenderer>(own != ownDrawings().constEnd() ? *own : fallbackDrawing);
    }
    cache.insert(key, renderer);
    return renderer;
}

} // namespace

QString freedesktopName(const QString& symbol) { return table().value(symbol); }

QString themeFile(const QString& iconName) {
    if (iconName.isEmpty()) return {};
    static QHash<QString, QString> cache;
    const QString key = currentThemeName() + u'/' + iconName;
    if (auto it = cache.constFind(key); it != cache.constEnd()) return *it;
    QString found;
    for (const QString& root : themeRoots()) {
        const QDir scalable(root + u'/' + currentThemeName() + QStringLiteral("/scalable"));
        if (!scalable.exists()) continue;
        for (const QString& context : scalable.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            const QString candidate = scalable.filePath(context + u'/' + iconName + QStringLiteral(".svg"));
            if (QFileInfo::exists(candidate)) {
                found = candidate;
                break;
            }
        }
        if (!found.isEmpty()) break;
    }
    cache.insert(key, found);
    return found;
}

bool isFromTheme(const QString& symbol) { return !themeFile(freedesktopName(symbol)).isEmpty(); }

bool hasOwnDrawing(const QString& symbol) { return ownDrawings().contains(symbol); }

QStringList knownSymbols() {
    QStringList names = table().keys() + ownDrawings().keys();
    names.sort();
    return names;
}

QPixmap pixmap(const QString& symbol, qreal size, const QColor& color, qreal devicePixelRatio) {
    const int px = qMax(1, qRound(size * devicePixelRatio));
    const QString key = QStringLiteral("qnsym:%1:%2:%3:%4").arg(currentThemeName(), symbol).arg(px).arg(color.rgba(), 8, 16);
    QPixmap cached;
    if (QPixmapCache::find(key, &cached)) return cached;

    QImage image(px, px, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        auto renderer = rendererFor(symbol);
        // Keep the drawing's aspect ratio inside the square.
        QSizeF natural = renderer->defaultSize();
        if (natural.isEmpty()) natural = QSizeF(16, 16);
        QSizeF fitted = natural.scaled(px, px, Qt::KeepAspectRatio);
        renderer->render(&p, QRectF(QPointF((px - fitted.width()) / 2, (px - fitted.height()) / 2), fitted));
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(image.rect(), color);
    }
    QPixmap result = QPixmap::fromImage(image);
    result.setDevicePixelRatio(devicePixelRatio);
    QPixmapCache::insert(key, result);
    return result;
}

void paint(QPainter& painter, const QRectF& rect, const QString& symbol, qreal size, const QColor& color) {
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QPixmap pm = pixmap(symbol, size, color, dpr);
    const QRectF target(rect.center().x() - size / 2, rect.center().y() - size / 2, size, size);
    painter.drawPixmap(target, pm, QRectF(pm.rect()));
}

void setThemeName(const QString& name) { currentThemeName() = name; }

} // namespace SymbolIcons
