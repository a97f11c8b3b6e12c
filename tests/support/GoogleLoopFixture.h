#pragma once
// The fixture of a Google source's tests under the real sync loop: CSourceLoopFixture with the
// fake Google and a deployment that names it, and a poll driven until its read was answered.
#include <string>
#include <utility>

#include "FakeGoogle.h"
#include "GoogleTestKit.h"
#include "SourceLoopFixture.h"

template <class Handler> class CGoogleLoopFixture : public CSourceLoopFixture<Handler>
{
protected:
    // name and type: the calendar's and its source type's; readPath: the path a read asks for.
    CGoogleLoopFixture(const char* name, const char* type, std::string readPath)
        : CSourceLoopFixture<Handler>(name, type), m_Deployment(&m_Google.Server()), m_ReadPath(std::move(readPath))
    {
    }

    // A poll, driven until its read has been answered and the pass is over.
    bool Poll()
    {
        return this->Pass(ASYNC_OPERATION_TYPE_READ_POLL, [&] { return m_Google.Requests("GET", m_ReadPath).size(); });
    }

    CFakeGoogle m_Google;
    CGoogleDeployment m_Deployment;

private:
    std::string m_ReadPath;
};
