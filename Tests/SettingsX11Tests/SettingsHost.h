#pragma once

#include "X11Desktop.h"

#include "Halden/Settings/SettingsHighlightState.h"
#include "HaldenCore/UI/Sheets/QNPageStackHost.h"
#include "HaldenCore/UI/Sheets/QNSheetPresenter.h"
#include "Support/TestFolders.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

// A settings window as the user meets it on a real display: a search field (focused first, as the window's is)
// beside the page stack with a section's pane, under openbox; a user who clicks and types through XTEST.
class SettingsHost {
    // Counts key releases as windows receive them: each key once, before widgets pass it up to their parents.
    struct KeyReleaseCounter : QObject {
        KeyReleaseCounter() { qApp->installEventFilter(this); }
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (event->type() == QEvent::KeyRelease && watched->isWindowType()) ++count;
            return false;
        }
        qsizetype count = 0;
    };

public:
    SettingsHost() {
        QNSettingsPageNavigation::install(&window, &navigation);
        SettingsHighlightState::install(&window, &highlight);
        auto* row = new QHBoxLayout(&window);
        search = new QLineEdit;
        search->setPlaceholderText(QStringLiteral("Search"));
        search->setFixedWidth(180);
        row->addWidget(search, 0, Qt::AlignTop);
        host = new QNPageStackHost(&navigation);
        row->addWidget(host, 1);
        window.resize(1000, 900);
    }
    // Shows the window with `pane` and waits until it is active with the search field focused.
    bool show(QWidget* pane) {
        if (!desktop.startWindowManager()) return false;
        host->setPane(pane);
        window.show();
        if (!QTest::qWaitForWindowActive(&window, 5000)) return false;
        search->setFocus();
        return waitUntil([&] { return search->hasFocus(); });
    }
    void click(const QWidget* widget) {
        desktop.click(widget->mapToGlobal(widget->rect().center()));
        QApplication::processEvents();
    }
    // Types `text` and returns once every key has reached a window of ours: XTEST's sync says the server took the
    // keys, not that Qt has read them, and a loaded machine can deliver them well after one processEvents().
    bool type(const QString& text) {
        KeyReleaseCounter counter;
        for (const QChar c : text) desktop.tap(c.unicode());
        return waitUntil([&] { return counter.count >= text.size(); }, 5000);
    }
    // Taps one key and returns once its release has reached a window of ours.
    bool press(quint32 keysym) {
        KeyReleaseCounter counter;
        desktop.tap(keysym);
        return waitUntil([&] { return counter.count >= 1; }, 5000);
    }
    // Waits until the page on top has come to rest: its slide-in ends by taking its fading effect off.
    bool pageAtRest() {
        return waitUntil([&] {
            QWidget* frame = host->topFrame();
            return frame && !frame->graphicsEffect();
        }, 10000);
    }
    template <class Page> Page* topPage() const {
        const auto page = navigation.currentPage();
        return page ? qobject_cast<Page*>(page->content.data()) : nullptr;
    }

    X11Desktop desktop;
    QNSettingsPageNavigation navigation;
    SettingsHighlightState highlight;
    QWidget window;
    QLineEdit* search;
    QNPageStackHost* host;
};
