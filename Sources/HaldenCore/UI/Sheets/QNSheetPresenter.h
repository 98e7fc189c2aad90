#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <optional>

// The settings window's in-window page stack: pages pushed over the current section, each closed by the back
// control, by itself (through its `qnSheetDismiss` action), or by the presenter that pushed it. Main thread only.
class QNSettingsPageNavigation : public QObject {
    Q_OBJECT
public:
    struct Page {
        QUuid id;
        QPointer<QWidget> content; // owned by the stack until the page leaves
        std::function<void()> onDismiss;
    };

    explicit QNSettingsPageNavigation(QObject* parent = nullptr);
    ~QNSettingsPageNavigation() override;

    const QList<Page>& pages() const { return m_pages; }
    std::optional<Page> currentPage() const;
    QList<QUuid> pageIds() const;

    // Pushes a page unless one with this id is already on the stack (then nothing happens and `onDismiss` is
    // dropped). The builder runs once; the page's content gets a dismiss action for this id.
    void present(const QUuid& id, const std::function<QWidget*()>& content, std::function<void()> onDismiss);
    // Removes the page with this id and every page above it in one change, then runs their `onDismiss` from the
    // top page down. Unknown ids do nothing.
    void dismiss(const QUuid& id);
    void dismissTop();
    void dismissAll();

    // The page stack placed into `view`'s environment, found from it or its nearest ancestor.
    static QNSettingsPageNavigation* from(const QWidget* view);
    // Places `navigation` into the environment of `view` and everything inside it.
    static void install(QWidget* view, QNSettingsPageNavigation* navigation);

Q_SIGNALS:
    // Announced before every change of `pages`, and after it.
    void pagesAboutToChange();
    void pagesChanged();

private:
    QList<Page> m_pages;
};

// Ties a flag to one page of the stack: true presents the page, false dismisses it; when the page leaves by
// any road, the flag becomes false and the caller's `onDismiss` runs once. Lives as a child of the presenting view.
class QNPagePresented : public QObject {
    Q_OBJECT
public:
    QNPagePresented(QWidget* view, std::function<void()> onDismiss, std::function<QWidget*()> content);

    QUuid pageID() const { return m_pageID; }
    bool isPresented() const { return m_isPresented; }
    void setPresented(bool presented);

Q_SIGNALS:
    void isPresentedChanged(bool presented);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void present();
    void changed();

    QWidget* m_view;
    std::function<void()> m_onDismiss;
    std::function<QWidget*()> m_content;
    QUuid m_pageID = QUuid::createUuid();
    bool m_isPresented = false;
    bool m_appeared = false;
};

// The non-template part of `QNItemPresented`.
class QNItemPresentedBase : public QObject {
    Q_OBJECT
public:
    QUuid pageID() const { return m_pageID; }

Q_SIGNALS:
    void itemChanged();

protected:
    QNItemPresentedBase(QWidget* view, std::function<void()> onDismiss);
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Presents the current item's page, or dismisses the page when there is none.
    virtual void presentCurrent() = 0;
    virtual bool hasItem() const = 0;
    void presentPage(const std::function<QWidget*()>& content, std::function<void()> clearItem);
    void dismissPage();
    bool hasAppeared() const { return m_appeared; }

    QWidget* m_view;
    std::function<void()> m_onDismiss;

private:
    QUuid m_pageID = QUuid::createUuid();
    bool m_appeared = false;
};

// Ties an optional item to one page of the stack: an item presents the page built for it, none dismisses it.
// Changing to an item with another id while the page is shown keeps the page built for the first item.
// `Item` needs an `id` member comparable with ==.
template <class Item>
class QNItemPresented : public QNItemPresentedBase {
public:
    QNItemPresented(QWidget* view, std::function<void()> onDismiss, std::function<QWidget*(const Item&)> content)
        : QNItemPresentedBase(view, std::move(onDismiss)), m_content(std::move(content)) {}

    const std::optional<Item>& item() const { return m_item; }
    void setItem(const std::optional<Item>& item) {
        const bool idChanged = item.has_value() != m_item.has_value() || (item && m_item && !(item->id == m_item->id));
        m_item = item;
        if (idChanged && hasAppeared()) presentCurrent();
        Q_EMIT itemChanged();
    }

protected:
    bool hasItem() const override { return m_item.has_value(); }
    void presentCurrent() override {
        if (!m_item) {
            dismissPage();
            return;
        }
        const Item shown = *m_item;
        presentPage([this, shown] { return m_content(shown); }, [this] { setItem(std::nullopt); });
    }

private:
    std::optional<Item> m_item;
    std::function<QWidget*(const Item&)> m_content;
};

// Requests a page on the stack around `view` while the returned presenter's flag is true. `width` and `height`
// are what a sheet of this content would measure; pages always take the area the host gives them.
QNPagePresented* qnSheet(QWidget* view, qreal width, qreal height, std::function<void()> onDismiss,
                         std::function<QWidget*()> content);

template <class Item>
QNItemPresented<Item>* qnSheet(QWidget* view, qreal /*width*/, qreal /*height*/, std::function<void()> onDismiss,
                               std::function<QWidget*(const Item&)> content) {
    return new QNItemPresented<Item>(view, std::move(onDismiss), std::move(content));
}
