/*
 * Supplies the shared pieces of the script tests: an object that counts live instances, a global
 * whose names resolve from maps the test fills, a context owning such a global, a listener that
 * records job ends for waiting tests, and a gtest environment that shuts the test engine down.
 */
#include "ScriptTestSupport.h"

#include <gtest/gtest.h>

// Each constructor adds one and each destructor takes one, so zero means no CountedObject is
// alive.
std::atomic<int> CountedObject::s_alive { 0 };

const ScriptClass& CountedObject::scriptClass() const
{
    static const ScriptClass& engineClass = ScriptClass::make("Counted");
    return engineClass;
}

const ScriptClass& TestGlobal::scriptClass() const
{
    static const ScriptClass& engineClass = ScriptClass::make("Tesk", ScriptClass::Kind::Global);
    return engineClass;
}

bool TestGlobal::onResolve(ScriptResolver& resolver, std::string_view name)
{
    // Functions are looked up first, then properties, then memberName; any other name answers
    // false.
    if (auto function = functions.find(name); function != functions.end())
        return resolver.defineFunction(function->second, 1);
    if (properties.contains(name))
        return resolver.defineHostProperty();
    if (name == memberName) {
        // A repeat lookup reuses the stored member instead of making a second CountedObject; a
        // null result from defineMember leaves member null and answers false.
        if (member)
            return resolver.defineObject(*member);
        member = resolver.defineMember(std::make_unique<CountedObject>());
        return member != nullptr;
    }
    return false;
}

bool TestGlobal::onGetProperty(ScriptContext&, std::string_view name, ScriptValue& value)
{
    if (auto property = properties.find(name); property != properties.end())
        value = property->second;
    return true;
}

bool TestGlobal::onSetProperty(ScriptContext&, std::string_view name, const ScriptValue& value)
{
    // A write is kept only when its kind matches the stored value's kind, and the call answers
    // true either way.
    if (auto property = properties.find(name);
        property != properties.end() && value.is(property->second.kind()))
        property->second = value;
    return true;
}

TestContext::TestContext(ScriptServices services)
{
    auto global = std::make_unique<TestGlobal>();
    // The raw pointer is taken before the move; the context owns the global, so the pointer stays
    // valid while m_context lives.
    m_global = global.get();
    m_context = std::make_unique<ScriptContext>(std::move(global), services);
}

void RecordingListener::onScriptJobDone(ScriptJob& job, const ScriptValue& value)
{
    // onDone runs before the lock is taken, so it may call reports() without deadlocking.
    if (onDone)
        onDone(job, value);
    std::lock_guard lock(m_mutex);
    m_reports.push_back({ job.type(), value });
    m_changed.notify_all();
}

bool RecordingListener::waitFor(size_t count, std::chrono::milliseconds limit)
{
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, limit, [&] { return m_reports.size() >= count; });
}

std::vector<RecordingListener::Report> RecordingListener::reports()
{
    std::lock_guard lock(m_mutex);
    return m_reports;
}

namespace {

// The engine shuts down at the end of every test program, as the program does before it exits.
class EngineShutdown : public ::testing::Environment
{
public:
    void TearDown() override { testScriptEngine().shutDown(); }
};

const auto* const engineShutdown = ::testing::AddGlobalTestEnvironment(new EngineShutdown);

}
