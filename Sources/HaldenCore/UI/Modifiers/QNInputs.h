#pragma once

#include "HaldenCore/UI/Theme/QNTokens.h"

#include <QLineEdit>
#include <QWidget>

class QPlainTextEdit;

// A single-line field in the kit's input style: 12 pt, `QNColors::text`, padding 10 x 6, a `QNColors::glass`
// rounded rectangle (radius 8) with a 0.5 pt `QNColors::glassBorder` border. Its placeholder is drawn at the
// leading edge in `QNColors::textMuted` while the text is empty, whatever the text alignment.
class QNLineEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit QNLineEdit(QWidget* parent = nullptr);

    void setPlaceholder(const QString& placeholder);
    QString placeholder() const { return m_placeholder; }
    // Whether the placeholder is drawn now (the text is empty).
    bool isPlaceholderShown() const { return text().isEmpty() && !m_placeholder.isEmpty(); }

    void setMonospaced(bool monospaced);
    bool isMonospaced() const { return m_monospaced; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_placeholder;
    bool m_monospaced = false;
};

// A multi-line editor in the kit's editor style: 12 pt, `QNColors::text`, no scroll indicators, padding 8,
// a `QNColors::glass` rounded rectangle (radius 8) with a 1 pt `QNColors::glassBorder` border.
class QNTextEditor : public QWidget {
    Q_OBJECT
public:
    explicit QNTextEditor(qreal minHeight, QWidget* parent = nullptr);

    QPlainTextEdit* editor() const { return m_editor; }
    QString text() const;
    void setText(const QString& text);
    qreal minimumEditorHeight() const { return m_minHeight; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    // Every edit, keystroke by keystroke.
    void textEdited(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPlainTextEdit* m_editor;
    qreal m_minHeight;
    bool m_settingText = false;
};

// A 1 pt `QNColors::glassBorder` rule with 12 pt inset at both ends.
class QNDivider : public QWidget {
    Q_OBJECT
public:
    explicit QNDivider(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A container in the floating panel look (see QNPaint::panelBackground). With a shadow it keeps margins for it.
class QNPanelFrame : public QWidget {
    Q_OBJECT
public:
    explicit QNPanelFrame(bool showShadow, QWidget* parent = nullptr);
    bool showsShadow() const { return m_showShadow; }
    // The panel's own rectangle inside the shadow margins.
    QRectF panelRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_showShadow;
};
