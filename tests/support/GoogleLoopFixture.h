#pragma once
// The fixture of a Google source's tests under the real sync loop: CSourceLoopFixture with the
// fake Google and a deployment that names it, and a poll driven until its read was answered.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "FakeGoogle.h"
#include "LoopDriver.h"
#include "GoogleTestKit.h"
#include "SourceLoopFixture.h"

template <class Handler> class CGoogleLoopFixture : public CSourceLoopFixture<Handler>
{
protected:
    // name and type: the calendar's and its source type's; readPath: the path a read asks for.
    // A Drive takes steps enough for waits that outlast a stalled transfer or two.
    CGoogleLoopFixture(const char* name, const char* type, std::string readPath)
        : CSourceLoopFixture<Handler>(name, type, 12000), m_Deployment(&m_Google.Server()), m_ReadPath(std::move(readPath))
    {
    }

    // A poll, driven until its read has been answered and the pass is over.
    bool Poll()
    {
        return this->Pass(ASYNC_OPERATION_TYPE_READ_POLL, [&] { return m_Google.Requests("GET", m_ReadPath).size(); });
    }

    // Google stops answering part-way: the reply to a request stalls, or the connection is cut
    // before a reply comes. For each way, an item Google holds (add: makes it and gives its UID;
    // path: its address at Google, of that UID; held: whether Google holds it) is read, then an
    // edit of it and its removal are each handed over and their first request is lost so: the
    // change waits, its editor hears once that it is not written yet, it arrives at the next try
    // and its editor hears so; the user is shown nothing.
    void ExpectChangesToWaitThroughLostReplies(const std::function<std::string(const char*)>& add,
                                               const std::function<std::string(const std::string&)>& path,
                                               const std::function<bool(const std::string&)>& held)
    {
        typedef std::vector<std::pair<bool, wxString>> Told;
        m_Deployment.Services().SetStallSeconds(1);
        const struct
        {
            const char* name;
            CScriptedHttpServer::Reply lost;
        } cases[] = {
            {"no reply", CScriptedHttpServer::Stall()},
            {"part of a reply", CScriptedHttpServer::Stall("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                                                           "Content-Length: 900\r\n\r\n{\"kind\"")},
            {"connection closed", CScriptedHttpServer::Drop()},
        };
        for (const auto& test : cases)
        {
            SCOPED_TRACE(test.name);
            const std::string uid = add(test.name);
            ASSERT_TRUE(this->m_Handler->Read());
            ASSERT_TRUE(this->Drive([&] { return this->Store().count(wxString::FromUTF8(uid)) == 1; }));
            for (const bool remove : {false, true})
            {
                SCOPED_TRACE(remove ? "a removal" : "an edit");
                this->ClearRecorder();
                const auto triedAt = [&] {
                    size_t count = 0;
                    for (const auto& request : m_Google.Requests())
                        count += CFakeGoogle::Decode(request.path) == path(uid);
                    return count;
                };
                const size_t tried = triedAt();
                m_Google.Fail("", path(uid), test.lost);
                this->Write({this->Edited(wxString::FromUTF8(uid),
                                          [](icalcomponent* item) { icalcomponent_set_summary(item, "Changed"); })},
                            remove);
                ASSERT_TRUE(this->Drive([&] { return this->Reports().size() == 2; }))
                    << ::testing::PrintToString(this->Reports());
                EXPECT_EQ(this->Reports(), (Told{{false, wxString::FromUTF8(uid)}, {true, wxString::FromUTF8(uid)}}));
                EXPECT_EQ(triedAt(), tried + 2);
                EXPECT_EQ(held(uid), !remove);
                EXPECT_TRUE(this->m_Recorder.Messages().empty()) << this->m_Recorder.Messages()[0].text;
            }
        }
    }

    // A new item whose POST is lost on the way back (reply: in place of Google's; made: Google
    // carried it out, else it refused it), then sent again at the loop's next try, after a read
    // (readAgain) or after a new start whose quit could not ask Google either (startAgain).
    struct CLostCreation
    {
        const char* what;
        CScriptedHttpServer::Reply reply;
        bool made;
        bool readAgain;
        bool startAgain;
        const char* title;
    };
    // For each case, the item of that title (make: a new one of the UID, owned by the caller) is
    // handed over; its editor hears that it is not written, then that it is, and Google holds one
    // more of that title (named: how many it holds), made by one POST to the read path when Google
    // made it the first time, else by two.
    void ExpectEachCreationMadeOnce(const std::vector<CLostCreation>& cases,
                                    const std::function<icalcomponent*(const std::string&, const char*)>& make,
                                    const std::function<size_t(const char*)>& named)
    {
        const auto unavailable = CScriptedHttpServer::Answer(503, R"({"error":{"code":503,"message":"Backend Error"}})",
                                                             "Content-Type: application/json\r\n");
        int n = 0;
        for (const auto& c : cases)
        {
            SCOPED_TRACE(c.what);
            const size_t posts = m_Google.Requests("POST", m_ReadPath).size();
            const size_t before = named(c.title);
            size_t reported = this->Reports().size();
            if (c.made)
                m_Google.LoseReply("POST", m_ReadPath, c.reply);
            else
                m_Google.Fail("POST", m_ReadPath, c.reply);
            const std::string uid = "local-" + std::to_string(++n);
            this->Write({make(uid, c.title)});
            ASSERT_TRUE(this->Drive([&] { return this->Reports().size() > reported; }));
            EXPECT_EQ(this->Reports().back(), std::make_pair(false, wxString(uid)));
            if (c.readAgain)
            {
                ASSERT_TRUE(this->m_Handler->Read());
            }
            if (c.startAgain)
            {
                // The quit's last try cannot ask Google either.
                m_Google.Fail("GET", m_ReadPath, unavailable);
                ASSERT_NO_FATAL_FAILURE(this->StartAgainAndRead());
                reported = 0;
            }
            ASSERT_TRUE(this->Drive([&] {
                const auto statuses = TrayStatusCodes(this->m_Recorder);
                return this->Reports().size() > reported && this->Reports().back().first &&
                       this->m_Handler->GetOperationCount(true) == 0 && !statuses.empty() && statuses.back() == 0;
            })) << ::testing::PrintToString(this->Reports());
            EXPECT_EQ(m_Google.Requests("POST", m_ReadPath).size(), posts + (c.made ? 1 : 2));
            EXPECT_EQ(named(c.title), before + 1);
        }
    }

    // A new item (make: of the UID and title, owned by the caller) whose POST Google carries out
    // but whose reply is lost (a 503 in its place) is removed before it goes again: Google is
    // asked for it and deletes the one it made, so it holds none of that title (named: how many
    // it holds), and the removal's editor hears that it went through.
    void ExpectARemovedUnansweredCreationDeletedAtGoogle(
        const std::function<icalcomponent*(const std::string&, const char*)>& make,
        const std::function<size_t(const char*)>& named)
    {
        const size_t reported = this->Reports().size();
        m_Google.LoseReply("POST", m_ReadPath,
                           CScriptedHttpServer::Answer(503, R"({"error":{"code":503,"message":"Backend Error"}})",
                                                       "Content-Type: application/json\r\n"));
        this->Write({make("local-gone", "Gone")});
        ASSERT_TRUE(this->Drive([&] { return this->Reports().size() > reported; }));
        ASSERT_EQ(named("Gone"), 1U);
        this->Write({make("local-gone", "Gone")}, true);
        ASSERT_TRUE(this->Drive([&] { return named("Gone") == 0; }));
        ASSERT_TRUE(this->Drive([&] { return this->Reports().back().first; }));
        EXPECT_EQ(this->Reports().back().second, wxString("local-gone"));
        EXPECT_EQ(m_Google.Requests("POST", m_ReadPath).size(), 1U);
    }

    CFakeGoogle m_Google;
    CGoogleDeployment m_Deployment;

private:
    std::string m_ReadPath;
};
