#pragma once

#include "script/ScriptCall.h"
#include "script/ScriptClass.h"
#include "script/ScriptContext.h"
#include "script/ScriptJob.h"
#include "script/ScriptObject.h"
#include "script/ScriptResolver.h"
#include "script/ScriptValue.h"
#include "support/Eventually.h"
#include "support/TestScriptEngine.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// A script object that counts how many of its kind are alive.
class CountedObject : public ScriptObject
{
public:
    CountedObject() { ++s_alive; }
    ~CountedObject() override { --s_alive; }
    const ScriptClass& scriptClass() const override;

    static std::atomic<int> s_alive;
};

// A global object for tests: functions and host properties are whatever the test puts into
// its maps before the first lookup of the name.
class TestGlobal : public ScriptObject
{
public:
    const ScriptClass& scriptClass() const override;

    std::map<std::string, ScriptHandler, std::less<>> functions;
    std::map<std::string, ScriptValue, std::less<>> properties;
    // A name whose lookup makes a CountedObject member.
    std::string memberName { "member" };
    CountedObject* member { nullptr };

protected:
    bool onResolve(ScriptResolver&, std::string_view name) override;
    bool onGetProperty(ScriptContext&, std::string_view name, ScriptValue&) override;
    bool onSetProperty(ScriptContext&, std::string_view name, const ScriptValue&) override;
};

// A context with a TestGlobal, given the services; the test reaches the global through global().
struct TestContext
{
    explicit TestContext(ScriptServices = withTestEngine());
    TestGlobal& global() { return *m_global; }
    ScriptContext& context() { return *m_context; }
    ScriptValue evaluate(std::string_view text) { return m_context->evaluate(text); }

    TestGlobal* m_global;
    std::unique_ptr<ScriptContext> m_context;
};

// Records what its jobs report and lets a test wait for them, with a generous limit.
class RecordingListener : public ScriptJobListener
{
public:
    struct Report
    {
        ScriptJobType type;
        ScriptValue value;
    };

    void onScriptJobDone(ScriptJob& job, const ScriptValue& value) override;
    void dropWaitingJobs() override { }

    bool waitFor(size_t count, std::chrono::milliseconds limit = std::chrono::seconds(60));
    std::vector<Report> reports();
    std::function<void(ScriptJob&, const ScriptValue&)> onDone;

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Report> m_reports;
};
