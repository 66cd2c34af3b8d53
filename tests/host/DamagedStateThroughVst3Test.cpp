// Damaged saved states handed to each built module's IComponent::setState, as a host does
// when it opens a session whose plug-in state was cut short, corrupted, or made by hand:
// through a stream that reports its size and through one that does not, each whole and in
// parts. Every case must return promptly and leave exactly the state the table names
// (compared byte for byte through getState, the host's bypass in JUCE's trailer included); a
// crash, a hang or a sanitizer report fails the program.

#include "HostedPlugin.h"
#include "PluginsUnderTest.h"
#include "support/DamagedStates.h"
#include "support/HostileAudio.h"
#include "support/SmallStack.h"
#include "support/Vst3Stream.h"

#include <gtest/gtest.h>
#include <pluginterfaces/vst/ivstcomponent.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <limits>

namespace
{
using namespace brask::testing;

Steinberg::Vst::IComponent* componentOf (juce::AudioPluginInstance& plugin)
{
    struct Visitor : juce::ExtensionsVisitor
    {
        Steinberg::Vst::IComponent* component = nullptr;
        void visitVST3Client (const VST3Client& client) override { component = client.getIComponentPtr(); }
    } visitor;
    plugin.getExtensions (visitor);
    return visitor.component;
}

std::string stateOf (Steinberg::Vst::IComponent& component)
{
    Vst3Stream stream;
    EXPECT_EQ (component.getState (&stream), Steinberg::kResultOk);
    return stream.text();
}

Steinberg::tresult setState (Steinberg::Vst::IComponent& component, const std::string& bytes, const Delivery& delivery = deliveries[0])
{
    Vst3Stream stream (bytes, delivery);
    return component.setState (&stream);
}

class DamagedStateThroughVst3 : public testing::TestWithParam<brask_host::PluginUnderTest>
{
};

// Every case of the damaged-state table, the heavy states among them, through each kind of
// stream, on a thread with a small stack (tests/support/SmallStack.h says how small). Each
// must return promptly and leave exactly the state the table names; what the component then
// saves must restore to the same state in a second instance, set first to the other of the
// two states so that a refused restore shows.
TEST_P (DamagedStateThroughVst3, LeavesTheStateTheTableNamesAndReturnsPromptly)
{
    auto plugin = brask_host::loadBundle (GetParam().bundlePath);
    auto second = brask_host::loadBundle (GetParam().bundlePath);
    ASSERT_NE (plugin, nullptr);
    ASSERT_NE (second, nullptr);
    auto* component = componentOf (*plugin);
    auto* secondComponent = componentOf (*second);
    ASSERT_NE (component, nullptr);
    ASSERT_NE (secondComponent, nullptr);

    // Every parameter of the plug-in's own at its default, then at its maximum; the host's
    // bypass (kept in JUCE's trailer) stays off in both, and is on in a third state, the first
    // with the bypass on.
    setAll (*plugin, Setting::defaults);
    const auto valid = stateOf (*component);
    plugin->getBypassParameter()->setValueNotifyingHost (1.0f);
    const auto validBypassed = stateOf (*component);
    plugin->getBypassParameter()->setValueNotifyingHost (0.0f);
    ASSERT_NE (validBypassed, valid);

    for (auto* parameter : plugin->getParameters())
        if (parameter != plugin->getBypassParameter())
            parameter->setValueNotifyingHost (1.0f);

    const auto before = stateOf (*component);
    ASSERT_NE (before, valid);

    // The table's cases, its damaged blocks alone, without a trailer, and its heavy states.
    const juce::MemoryBlock validBlock (valid.data(), valid.size());
    auto cases = damagedComponentStates (validBlock);
    const auto block = damaged_detail::split (valid).block;

    for (auto& c : damagedBlocks (juce::MemoryBlock (block.data(), block.size())))
        cases.push_back ({ c.name + ", no trailer", c.bytes, c.expected });

    for (auto& c : heavyComponentStates (validBlock))
        cases.push_back (std::move (c));

    double slowest = 0.0;

    for (const auto& c : cases)
    {
        const auto& expected = c.expected == AfterRestore::unchanged ? before
                             : c.expected == AfterRestore::restored  ? valid
                                                                     : validBypassed;
        const auto& other = c.expected == AfterRestore::unchanged ? valid : before;

        for (const auto& delivery : deliveries)
        {
            const auto where = c.name + " (" + delivery.name + ")";
            ASSERT_EQ (setState (*component, before), Steinberg::kResultTrue) << where;

            const auto start = std::chrono::steady_clock::now();
            runOnSmallStack ([&] { setState (*component, c.bytes, delivery); });
            const auto seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
            slowest = std::max (slowest, seconds);
            // A valid state restores in well under a millisecond here (tens under Wine or a
            // sanitizer), and one of 8 MB in tens of milliseconds; JUCE's client went on for
            // minutes on some of these.
            EXPECT_LT (seconds, 5.0) << where;

            const auto after = stateOf (*component);
            EXPECT_TRUE (after == expected)
                << where << ": expected the state "
                << (c.expected == AfterRestore::unchanged ? "as it was"
                    : c.expected == AfterRestore::restored  ? "the damaged one was made from"
                                                            : "the damaged one was made from, with the host's bypass on");

            setState (*secondComponent, other);
            setState (*secondComponent, after);
            EXPECT_TRUE (stateOf (*secondComponent) == after) << where << ": what it saved restores differently";
        }
    }

    std::cout << cases.size() << " damaged states, slowest restore " << slowest * 1000.0 << " ms\n";
}

// JUCE's client reads private data of up to BRASK_JUCE_MAX_PRIVATE_DATA_BYTES and leaves more
// unread: the host's bypass, turned on in private data padded to each size, is taken up to the
// bound and not past it (where the bypass stays off, as the state before had it), through
// every kind of stream.
TEST_P (DamagedStateThroughVst3, TrailerLargerThanTheBoundIsLeftUnread)
{
    auto plugin = brask_host::loadBundle (GetParam().bundlePath);
    ASSERT_NE (plugin, nullptr);
    auto* component = componentOf (*plugin);
    ASSERT_NE (component, nullptr);
    const auto valid = stateOf (*component);
    constexpr size_t bound = BRASK_JUCE_MAX_PRIVATE_DATA_BYTES;

    for (const size_t bytes : { size_t { 100 }, bound, bound + 1, 2 * bound, size_t { 1 << 20 } })
    {
        const auto state = heavy::trailerWithBypassOnOfSize (valid, bytes);
        const bool read = bytes <= bound;

        for (const auto& delivery : deliveries)
        {
            ASSERT_EQ (setState (*component, valid), Steinberg::kResultTrue);
            runOnSmallStack ([&] { setState (*component, state, delivery); });
            EXPECT_EQ (stateOf (*component) != valid, read) << bytes << " bytes of private data (" << delivery.name << ")";
        }
    }
}

// A host's stream that reports reading fewer than no bytes, or more than it was asked for,
// with success or with an error: JUCE's client took the count as it came, and a negative one
// made its length negative (the host aborted on the exception), a larger one counted bytes
// never written (after the end of its buffer, from a stream without its size) and restored
// from them; and where the read also failed, it loaded what the reads before it had brought.
// Such a stream now ends the read as damaged, whatever the status: setState fails and the
// state stays as it was, through every kind of stream. The state is three parts long, so that
// a stream in parts hands over its first part before the damage.
TEST_P (DamagedStateThroughVst3, StreamCountsOutsideWhatWasAskedForRestoreNothing)
{
    auto plugin = brask_host::loadBundle (GetParam().bundlePath);
    ASSERT_NE (plugin, nullptr);
    auto* component = componentOf (*plugin);
    ASSERT_NE (component, nullptr);

    setAll (*plugin, Setting::defaults);
    const auto valid = stateOf (*component);
    const auto longValid = heavy::componentStateWithText (valid, bounds::textOfLength (heavy::textOfState (valid),
                                                                                        2 * Vst3Stream::partBytes + 500));

    for (auto* parameter : plugin->getParameters())
        parameter->setValueNotifyingHost (1.0f);

    const auto before = stateOf (*component);
    ASSERT_NE (before, valid);

    for (const auto& delivery : deliveries)
    {
        ASSERT_EQ (setState (*component, longValid, delivery), Steinberg::kResultTrue) << delivery.name;
        ASSERT_TRUE (stateOf (*component) == valid) << delivery.name << ": the long state does not restore";

        for (const auto counts : { Vst3Stream::Counts::negative, Vst3Stream::Counts::moreThanAsked })
        {
            for (const auto status : { Vst3Stream::Status::ok, Vst3Stream::Status::error })
            {
                const auto where = std::string (counts == Vst3Stream::Counts::negative ? "a count of -1" : "one more than asked")
                                   + (status == Vst3Stream::Status::ok ? " with success" : " with an error") + " ("
                                   + delivery.name + ")";
                ASSERT_EQ (setState (*component, before), Steinberg::kResultTrue) << where;
                Vst3Stream stream (longValid, delivery, counts, status);
                EXPECT_EQ (component->setState (&stream), Steinberg::kResultFalse) << where;
                EXPECT_TRUE (stateOf (*component) == before) << where;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Plugins, DamagedStateThroughVst3, testing::ValuesIn (brask_host::pluginsUnderTest()),
                          [] (const testing::TestParamInfo<brask_host::PluginUnderTest>& info) { return std::string (info.param.key); });
} // namespace
