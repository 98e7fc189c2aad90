#pragma once

#include <QStringList>
#include <QWidget>

// One key-cap badge: the key text (11 pt medium) in a frame of at least 20 x 20 with 4 pt padding either side.
class KbdBadge : public QWidget {
    Q_OBJECT
public:
    KbdBadge(const QString& key, bool isSelected, QWidget* parent = nullptr);

    QString key() const { return m_key; }
    bool isSelected() const { return m_isSelected; }
    void setSelected(bool selected);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_key;
    bool m_isSelected;
};

// A row of key-cap badges (spacing 3), one per key text, in order; equal texts are allowed.
class ShortcutBadgeRow : public QWidget {
    Q_OBJECT
public:
    ShortcutBadgeRow(const QStringList& keys, bool isSelected, QWidget* parent = nullptr);
    // The badges of `parseHint(hint)`.
    static ShortcutBadgeRow* fromHint(const QString& hint, bool isSelected, QWidget* parent = nullptr);

    // Splits a hint such as "Shift+Super+K" into its key texts (ShortcutText::split).
    static QStringList parseHint(const QString& hint);

    QStringList keys() const { return m_keys; }
    void setKeys(const QStringList& keys);
    void setSelected(bool selected);
    QList<KbdBadge*> badges() const;

private:
    QStringList m_keys;
    bool m_isSelected;
};
