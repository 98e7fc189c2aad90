#pragma once

#include "HaldenCore/Sections/HelpDocument.h"

#include "HaldenCore/UI/Modifiers/QNButton.h"

#include <QAbstractButton>
#include <QDialog>
#include <QPointer>

class QScrollArea;

// The sheet that renders a help document: 540 x 620 on `QNColors::bg`, a fixed header (title, summary, close
// button), a rule, and a scrolling body of the sections. Only example values can be selected.
class QNHelpDocumentView : public QWidget {
    Q_OBJECT
public:
    explicit QNHelpDocumentView(const HelpDocument& document, QWidget* parent = nullptr);

    QScrollArea* body() const { return m_body; }
    QAbstractButton* closeButton() const { return m_close; }

Q_SIGNALS:
    void closeRequested();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QScrollArea* m_body;
    QAbstractButton* m_close;
};

// The small "Help" button: questionmark.circle and "Help" (12 pt medium, muted) on a surface with a border.
// A click opens the document in a window-modal sheet over the button's window; each button has its own sheet.
class QNHelpButton : public QNButton {
    Q_OBJECT
public:
    explicit QNHelpButton(const HelpDocument& document, QWidget* parent = nullptr);

    const HelpDocument& document() const { return m_document; }
    bool isPresented() const { return m_sheet != nullptr; }
    QDialog* sheet() const { return m_sheet; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void present();

    HelpDocument m_document;
    QPointer<QDialog> m_sheet;
};
