#pragma once

#include <QList>
#include <QLocale>
#include <QPair>
#include <QRect>
#include <QStringList>

#include <optional>

// What the AI panels decide, apart from their widgets.
namespace AIPanelLogic {

inline constexpr int panelWidth = 600;
inline constexpr int warningWidth = 320;

// Centred, top edge 22 % of the available height below its top, at most 80 % of that height tall and never past
// its bottom.
QRect panelFrame(const QRect& available, int contentHeight);
int maxPanelHeight(const QRect& available);
// The large-content warning: centred, 100 pt above the centre.
QRect warningFrame(const QRect& available, int contentHeight);

QString largeContentMessage(qsizetype characterCount, const QLocale& locale = QLocale());

// The instruction input: the trimmed text, or nothing when it is empty and empty input is not allowed.
std::optional<QString> submittedInstruction(const QString& text, bool allowsEmptyInput);
// The question bar: the trimmed answer, "No preference" when empty.
QString submittedAnswer(const QString& text);
QString questionCounter(int questionIndex, int totalQuestions);

// The question request's instruction, appended to the question prompt base.
QString questionInstruction();
using Answers = QList<QPair<QString, QString>>;
// The requirements block appended to the final prompt; empty without answers.
QString requirementsBlock(const Answers& answers);

// The version picker's selection: chosen with the mouse, used with Return or "Use Selected".
class VersionSelection {
public:
    explicit VersionSelection(int count) : m_count(count) {}
    void select(int index) { m_selected = index; }
    std::optional<int> selected() const { return m_selected; }
    // "Use Selected" and "Copy" need a selection inside the list.
    bool canUse() const { return m_selected && *m_selected >= 0 && *m_selected < m_count; }
    int count() const { return m_count; }

private:
    int m_count;
    std::optional<int> m_selected;
};

} // namespace AIPanelLogic
