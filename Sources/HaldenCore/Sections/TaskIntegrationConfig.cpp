/*
 * Loads and saves the settings of the task feature and supplies its help page and store entry. The
 * keys come from fields() in the header, which visits no token, so the JSON written here carries
 * none. Both descriptive functions are static members: their text is the same for every
 * configuration and cannot show a user's own port or server address.
 */
#include "HaldenCore/Sections/TaskIntegrationConfig.h"

using namespace Qt::StringLiterals;

TaskIntegrationConfig TaskIntegrationConfig::fromJson(const Json::Value& v) { return Json::readFields<TaskIntegrationConfig>(v); }

// The object is const here but must be writable when fromJson fills it; the Self parameter of
// fields() lets one list of keys serve both directions.
QJsonValue TaskIntegrationConfig::toJson() const { return Json::writeFields(*this); }

HelpDocument TaskIntegrationConfig::help() {
    // Each topic gives a title and a body, then optionally a list of points and a list of
    // examples, in that order; an example may carry a caption, as "Header" does. Routes, field
    // names and tool names such as expectedRevision and task_update are plain text here, so
    // renaming one in the API means editing this text as well. The same goes for the timing rules:
    // as described, a High task due on the 10th appears from the 3rd, and a Normal one from the
    // 8th. The token in the header example is literal placeholder text and is never filled in.
    static const HelpDocument document{
        u"tasks"_s,
        u"Tasks"_s,
        u"Capture tasks quickly, focus on work that needs attention, and synchronize external systems through the "
        "local API."_s,
        {
            {u"Command palette"_s,
             u"Type task followed by what needs doing. Dates, times, priorities, reminders and effort are recognized "
             "and taken out of the title."_s,
             {
                 u"A task without date language defaults to today."_s,
                 u"Dates prefer YYYY-MM-DD. Ambiguous numeric dates use day, month, year."_s,
                 u"A weekday means its next upcoming occurrence."_s,
                 u"Bare times such as 15.30 are recognized only alongside date language."_s,
                 u"In 2 hours sets a deadline. For 2 hours records estimated workload."_s,
             },
             {
                 {u"task call Anna tomorrow at 15:30 high priority for 30 minutes"_s},
                 {u"task submit report in 2 weeks remind 5 days before"_s},
             }},
            {u"Today and All"_s,
             u"Today shows what needs attention now; All lists every open task, each after the task it waits for."_s,
             {
                 u"Tasks without a date always appear in Today."_s,
                 u"Unprioritized future tasks appear on their due day."_s,
                 u"Normal priority appears two days early and High appears seven days early."_s,
                 u"An explicit reminder lead overrides priority timing."_s,
             }},
            {u"Overlay"_s,
             u"The task panel docks to an edge of the screen and stays on every workspace. Turn it off in settings "
             "if you prefer the palette alone."_s},
            {u"Dependencies"_s,
             u"A task can wait for another task to be done first."_s,
             {
                 u"A task waits for at most one other task."_s,
                 u"A waiting task is marked as blocked and shows the task it waits for."_s,
                 u"Blocked tasks are listed after the task they wait for."_s,
                 u"Completing the other task unblocks the waiting one."_s,
             }},
            {u"Completed"_s,
             u"Completed tasks move to the Completed list, most recent first. Reopen one to bring it back."_s},
            {u"Local API"_s,
             u"Other programs can read and change tasks over HTTP with the token shown in settings."_s,
             {
                 u"Subscribe to GET /v1/tasks/events for authenticated push notifications."_s,
                 u"Use revision and changedAfter for reconnect catch-up, including deleted-task tombstones."_s,
                 u"Send expectedRevision with shared-task updates to detect conflicting edits."_s,
             },
             {
                 {u"Authorization: Bearer <token>"_s, u"Header"_s},
             }},
            {u"AI agents"_s,
             u"AI agents manage tasks through the Quorlin task MCP server, which talks to the local API."_s,
             {
                 u"task_create accepts the same natural-language dates and priorities as the command palette."_s,
                 u"task_list, task_get, task_update, and task_delete provide synchronized task management."_s,
                 u"Set completed to true or false with task_update to complete or reopen a task."_s,
                 u"Set blocked_by_task_id or clear_blocked_by_task_id with task_update to manage dependencies."_s,
             }},
        },
    };
    return document;
}

IntegrationDescriptor TaskIntegrationConfig::descriptor() {
    // Takes a copy of the help document when first built, so the store entry and the settings page
    // show the same text. help() must stay independent of this function, because a call back into
    // it during initialisation would be undefined.
    static const IntegrationDescriptor d = IntegrationDescriptor::make(
        u"tasks"_s, u"Tasks"_s, IntegrationCategory::productivity, u"checklist"_s, std::nullopt, help(),
        u"Capture and synchronize tasks through the command palette, dictation, a persistent overlay, and an "
        "authenticated local API."_s);
    return d;
}
