#include "Halden/Settings/AlarmPanel.h"
#include "Halden/Settings/ShortcutRecorderView.h"
#include "HaldenCore/Core/Notifications.h"
#include "HaldenCore/Shortcuts/KeyCode.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QPushButton>
#include <QTest>

TEST(ShortcutRecorderView, KeyPressesBecomeConfigurationCombinations) {
    using C = ShortcutRecorderView::Combination;
    EXPECT_EQ(ShortcutRecorderView::combination(Qt::Key_Space, 0, Qt::AltModifier), (C{KeyCode::space, ModifierSet::leftOption}));
    EXPECT_EQ(ShortcutRecorderView::combination(Qt::Key_Comma, 0, Qt::AltModifier | Qt::MetaModifier),
              (C{KeyCode::comma, ModifierSet::leftOption | ModifierSet::leftCommand}));
    // On X11 the native virtual key is the keysym: lower-case letters map like upper-case ones.
    EXPECT_EQ(ShortcutRecorderView::combination(Qt::Key_K, 0x6b, Qt::ControlModifier | Qt::ShiftModifier),
              (C{KeyCode::k, ModifierSet::leftControl | ModifierSet::leftShift}));
    EXPECT_EQ(ShortcutRecorderView::combination(Qt::Key_Escape, 0, Qt::NoModifier), (C{KeyCode::escape, ModifierSet()}));
    EXPECT_FALSE(ShortcutRecorderView::combination(Qt::Key_Shift, 0, Qt::ShiftModifier).has_value());
    EXPECT_FALSE(ShortcutRecorderView::combination(Qt::Key_Alt, 0xffe9, Qt::AltModifier).has_value());
}

TEST(ShortcutRecorderView, RecordsWritesRefusesConflictsAndSuspendsShortcuts) {
    std::optional<quint16> key = KeyCode::space;
    ModifierSet mods = ModifierSet::leftOption;
    QList<std::pair<std::optional<quint16>, ModifierSet>> writes;
    QStringList posted;
    QObject context;
    NotificationCenter::shared().observe(Notifications::shortcutRecordingDidBegin, &context, [&](const QVariantMap&) { posted << "begin"; });
    NotificationCenter::shared().observe(Notifications::shortcutRecordingDidEnd, &context, [&](const QVariantMap&) { posted << "end"; });

    ShortcutRecorderView recorder([&] { return key; }, [&] { return mods; },
                                  [&](std::optional<quint16> k, ModifierSet m) { writes.append({k, m}); key = k; mods = m; },
                                  [](quint16 k, ModifierSet) { return k == KeyCode::comma; });
    EXPECT_EQ(recorder.text(), "Alt+Space");

    recorder.startRecording();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_J, Qt::ControlModifier);
    QCoreApplication::sendEvent(&recorder, &press);
    ASSERT_EQ(writes.size(), 1);
    EXPECT_EQ(writes[0].first, KeyCode::j);
    EXPECT_EQ(writes[0].second, ModifierSet::leftControl);
    EXPECT_FALSE(recorder.isRecording());
    EXPECT_EQ(recorder.text(), "Ctrl+J");

    recorder.startRecording();
    QKeyEvent conflicting(QEvent::KeyPress, Qt::Key_Comma, Qt::AltModifier);
    QCoreApplication::sendEvent(&recorder, &conflicting);
    EXPECT_EQ(writes.size(), 1);

    recorder.startRecording();
    QKeyEvent clear(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    QCoreApplication::sendEvent(&recorder, &clear);
    ASSERT_EQ(writes.size(), 2);
    EXPECT_EQ(writes[1].first, std::nullopt);
    EXPECT_EQ(posted, (QStringList{"begin", "end", "begin", "end", "begin", "end"}));
}

TEST(AlarmPanel, StopButtonAndReturnRunTheStopAction) {
    int stops = 0;
    AlarmPanel panel("Tea", [&] { ++stops; });
    panel.show();
    EXPECT_EQ(panel.label(), "Tea");
    EXPECT_EQ(panel.stopButton()->text(), "Stop Alarm");
    EXPECT_TRUE(panel.stopButton()->isDefault());
    QTest::mouseClick(panel.stopButton(), Qt::LeftButton);
    EXPECT_EQ(stops, 1);
    QTest::keyClick(&panel, Qt::Key_Return);
    EXPECT_EQ(stops, 2);
    EXPECT_EQ(panel.width(), 340);
}
