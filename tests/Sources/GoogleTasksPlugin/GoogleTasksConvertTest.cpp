// Google tasks and VTODOs both ways, as one table: what a task of Google's becomes, what its
// upload body says, and that the body, taken back as Google answers it, gives the same VTODO;
// then tasks made here, sent and read back.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "IcalText.h"
#include "Plugins/Common/PluginHandler.h"
#include "Plugins/GoogleCalendarPlugin/GoogleRequest.h"
#include "Plugins/GoogleTasksPlugin/GoogleTasksConvert.h"
#include "SourceApiRecorder.h"
#include "TestHandler.h"

namespace
{
typedef CGoogleTasksConvert Convert;

// The content lines of a component, unfolded, sorted, without BEGIN and END.
std::vector<std::string> Lines(icalcomponent* component)
{
    std::vector<std::string> lines;
    for (const std::string& line : UnfoldedLines(component))
        if (line.rfind("BEGIN:", 0) != 0 && line.rfind("END:", 0) != 0)
            lines.push_back(line);
    std::sort(lines.begin(), lines.end());
    return lines;
}

std::vector<std::string> Logged(CSourceApiRecorder& recorder)
{
    std::vector<std::string> lines;
    for (const auto& line : recorder.LogLines())
        lines.push_back(std::string(line.text.utf8_str()));
    return lines;
}

bool Contains(const std::vector<std::string>& lines, const std::string& piece)
{
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) { return line.find(piece) != std::string::npos; });
}

// What Google answers an upload with: the task as it was, changed by every member the body
// sent (a member the body leaves out, such as the parent or the position, Google keeps).
CJSONValue AsAnswered(const CJSONValue& before, const std::string& body)
{
    CJSONValue answer = CJSONValue::Parse(before.Write());
    const CJSONValue sent = CJSONValue::Parse(body);
    for (const wxString& name : sent.MemberNames())
        answer.SetMember(name, sent[name]);
    return answer;
}

std::string Edit(const std::string& id)
{
    return "X-TOSKAVELIN-GOOGLE-EDIT:L1|" + std::string(CGoogleRequest::ApiRoot().utf8_str()) +
           "/tasks/v1/lists/L1/tasks/" + id;
}

TEST(GoogleTasksConvert, GoogleTasksBecomeVtodosAndGoBackUnchanged)
{
    CSourceApiRecorder recorder;
    CTestHandler handler("Errands", "Google Tasks");
    const struct
    {
        const char* name;
        const char* json;
        std::vector<std::string> lines;   // the VTODO's content lines; empty: no VTODO
        const char* body;                 // the upload body, compact; with no VTODO, the log line
    } cases[] = {
        {"completed, due at midnight",
         R"({"id":"t1","title":"Buy","status":"completed","completed":"2024-05-02T08:30:00.000Z",)"
         R"("due":"2024-05-03T00:00:00.000Z","updated":"2024-05-02T08:31:00.000Z"})",
         {"COMPLETED:20240502T083000Z", "DUE;VALUE=DATE:20240503", Edit("t1"), "LAST-MODIFIED:20240502T083100Z",
          "STATUS:COMPLETED", "SUMMARY:Buy", "UID:GOOGLE-TASK-t1"},
         R"({"title":"Buy","status":"completed","completed":"2024-05-02T08:30:00.000Z","due":"2024-05-03T00:00:00.000Z","id":"t1"})"},
        {"due late in the day, with an offset that moves it on a day",
         R"({"id":"t2","title":"Late","status":"needsAction","due":"2024-05-03T23:30:00.000-02:00"})",
         {"DUE;VALUE=DATE:20240504", Edit("t2"), "STATUS:NEEDS-ACTION", "SUMMARY:Late", "UID:GOOGLE-TASK-t2"},
         R"({"title":"Late","status":"needsAction","due":"2024-05-04T00:00:00.000Z","id":"t2"})"},
        {"due at another time",
         R"({"id":"t3","title":"Noon","status":"needsAction","due":"2024-05-03T12:15:00.000Z"})",
         {"DUE;VALUE=DATE:20240503", Edit("t3"), "STATUS:NEEDS-ACTION", "SUMMARY:Noon", "UID:GOOGLE-TASK-t3"},
         R"({"title":"Noon","status":"needsAction","due":"2024-05-03T00:00:00.000Z","id":"t3"})"},
        {"notes with escapes and no title",
         R"({"id":"t4","title":"","notes":"one\\ntwo \\\"q\\\" a\\\\b\nreal \"line\"","status":"needsAction"})",
         {"DESCRIPTION:one\\ntwo \"q\" a\\\\b\\nreal \"line\"", Edit("t4"), "STATUS:NEEDS-ACTION", "UID:GOOGLE-TASK-t4"},
         R"({"notes":"one\ntwo \"q\" a\\b\nreal \"line\"","status":"needsAction","id":"t4"})"},
        {"empty notes, title null", R"({"id":"t5","title":null,"notes":"","status":"needsAction"})",
         {"DESCRIPTION:", Edit("t5"), "STATUS:NEEDS-ACTION", "UID:GOOGLE-TASK-t5"}, R"({"notes":"","status":"needsAction","id":"t5"})"},
        {"a sub-task with its position, not in UTF-8's first page",
         R"({"id":"t6","title":"Äpfel – 3 €","status":"needsAction","parent":"t1","position":"00000000000000000002"})",
         {Edit("t6"), "RELATED-TO:GOOGLE-TASK-t1", "STATUS:NEEDS-ACTION", "SUMMARY:Äpfel – 3 €", "UID:GOOGLE-TASK-t6",
          "X-TOSKAVELIN-TASK-POSITION:00000000000000000002"},
         R"({"title":"Äpfel – 3 €","status":"needsAction","id":"t6"})"},
        {"deleted", R"({"id":"t7","title":"Gone","deleted":true,"status":"completed","completed":"2024-05-01T07:00:00.000Z"})",
         {"COMPLETED:20240501T070000Z", Edit("t7"), "STATUS:COMPLETED", "SUMMARY:Gone", "UID:GOOGLE-TASK-t7",
          "X-TOSKAVELIN-GOOGLE-STATUS:cancelled"},
         R"({"title":"Gone","status":"completed","completed":"2024-05-01T07:00:00.000Z","id":"t7"})"},
        {"nothing in it", R"({"id":"t8"})", {}, "Parsing of the Google event failed."},
        {"an empty title only", R"({"id":"t9","title":""})", {}, "Parsing of the Google event failed."},
        {"no id", R"({"title":"Orphan"})", {}, "Unable to create the task because the ID is missing."},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.name);
        recorder.Clear();
        const CJSONValue task = CJSONValue::Parse(std::string(test.json));
        ASSERT_TRUE(task.IsObject());
        icalcomponent* todo = Convert::ToIcalTaskComponent(task, &handler, "L1");
        const std::vector<std::string> logged = Logged(recorder);
        if (test.lines.empty())
        {
            EXPECT_EQ(todo, nullptr);
            EXPECT_TRUE(Contains(logged, test.body));
            EXPECT_TRUE(Contains(logged, "Parsing of the Google event failed."));
            // Only a task without an id is said to lack one.
            EXPECT_EQ(Contains(logged, "because the ID is missing"), !task.HasMember("id"));
            if (todo)
                icalcomponent_free(todo);
            continue;
        }
        ASSERT_NE(todo, nullptr);
        EXPECT_TRUE(logged.empty()) << logged[0];
        std::vector<std::string> expected = test.lines;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(Lines(todo), expected);
        const std::string body = Convert::ToGoogleTaskComponent(todo, &handler, false);
        EXPECT_EQ(CJSONValue::Parse(body).Write(), test.body);

        // Google's answer to that body is read as the same task.
        icalcomponent* back = Convert::ToIcalTaskComponent(AsAnswered(task, body), &handler, "L1");
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(Lines(back), expected);
        icalcomponent_free(back);
        icalcomponent_free(todo);
    }
}

// Tasks made here: what is sent, and what the answer to it gives back.
TEST(GoogleTasksConvert, TasksMadeHereAreSentAndReadBack)
{
    CSourceApiRecorder recorder;
    CTestHandler handler("Errands", "Google Tasks");
    const struct
    {
        const char* name;
        const char* vtodo;      // content lines after UID:local-1
        const char* body;       // of a new task, compact
        std::vector<std::string> back;   // the answer's VTODO, without UID and edit path
    } cases[] = {
        {"a due date", "SUMMARY:Post\nDUE;VALUE=DATE:20240601", R"({"title":"Post","status":"needsAction","due":"2024-06-01T00:00:00.000Z"})",
         {"DUE;VALUE=DATE:20240601", "STATUS:NEEDS-ACTION", "SUMMARY:Post"}},
        {"a floating due time", "SUMMARY:Call\nDUE:20240601T230000",
         R"({"title":"Call","status":"needsAction","due":"2024-06-01T23:00:00.000"})",
         {"DUE;VALUE=DATE:20240601", "STATUS:NEEDS-ACTION", "SUMMARY:Call"}},
        {"completed, with notes over lines", "SUMMARY:Done\nDESCRIPTION:a\\nb \"c\"\nSTATUS:COMPLETED\nCOMPLETED:20240601T101500Z",
         R"({"title":"Done","notes":"a\nb \"c\"","status":"completed","completed":"2024-06-01T10:15:00.000Z"})",
         {"COMPLETED:20240601T101500Z", "DESCRIPTION:a\\nb \"c\"", "STATUS:COMPLETED", "SUMMARY:Done"}},
        {"completed without a time, a parent made here", "SUMMARY:Half\nSTATUS:COMPLETED\nRELATED-TO:local-0",
         R"({"title":"Half","status":"completed"})", {"STATUS:COMPLETED", "SUMMARY:Half"}},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.name);
        std::string text = "BEGIN:VTODO\r\nUID:local-1\r\n";
        for (const wxString& line : wxSplit(wxString::FromUTF8(test.vtodo), '\n', '\0'))
            text += std::string(line.utf8_str()) + "\r\n";
        icalcomponent* todo = icalcomponent_new_from_string((text + "END:VTODO\r\n").c_str());
        ASSERT_NE(todo, nullptr);
        const std::string body = Convert::ToGoogleTaskComponent(todo, &handler, true);
        EXPECT_EQ(CJSONValue::Parse(body).Write(), test.body);
        // Not new: the id of a task of Google's only.
        EXPECT_EQ(CJSONValue::Parse(Convert::ToGoogleTaskComponent(todo, &handler, false)).Write(), test.body);

        CJSONValue answer = CJSONValue::Parse(body);
        answer.SetMember("id", "new1");
        icalcomponent* back = Convert::ToIcalTaskComponent(answer, &handler, "L1");
        ASSERT_NE(back, nullptr);
        std::vector<std::string> lines = Lines(back);
        std::vector<std::string> expected = test.back;
        expected.push_back(Edit("new1"));
        expected.push_back("UID:GOOGLE-TASK-new1");
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(lines, expected);
        icalcomponent_free(back);
        icalcomponent_free(todo);
    }

    // A task of Google's that lost its UID is still sent, without an id, after the error line.
    icalcomponent* todo = icalcomponent_new_from_string("BEGIN:VTODO\r\nSUMMARY:x\r\nEND:VTODO\r\n");
    recorder.Clear();
    EXPECT_EQ(CJSONValue::Parse(Convert::ToGoogleTaskComponent(todo, &handler, false)).Write(),
              R"({"title":"x","status":"needsAction"})");
    EXPECT_TRUE(Contains(Logged(recorder), "The task is missing an UID."));
    icalcomponent_free(todo);
}
}   // namespace
