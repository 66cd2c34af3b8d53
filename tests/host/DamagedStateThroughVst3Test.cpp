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

#include <gtest/gtest.h>
#include <pluginterfaces/base/ibstream.h>
#include <pluginterfaces/vst/ivstcomponent.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <limits>

namespace
{
using namespace brask::testing;
using Steinberg::int32;
using Steinberg::int64;
using Steinberg::tresult;

// A stream over bytes held in memory. `Sizeable` streams also answer ISizeableStream, as
// most hosts' streams do; the others leave the client to read until the data ends. With
// `maxBytesPerRead` set, every read hands over at most that many bytes, as a host's stream
// over a file or a network may: the client must ask again for the rest.
template <bool Sizeable>
class MemoryStream final : public Steinberg::IBStream, public Steinberg::ISizeableStream
{
public:
    explicit MemoryStream (std::string initial = {}, int32 maxRead = std::numeric_limits<int32>::max())
        : data (std::move (initial)), maxBytesPerRead (maxRead)
    {
    }

    tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** object) override
    {
        if (Steinberg::FUnknownPrivate::iidEqual (iid, Steinberg::IBStream::iid)
            || Steinberg::FUnknownPrivate::iidEqual (iid, Steinberg::FUnknown::iid))
        {
            addRef();
            *object = static_cast<Steinberg::IBStream*> (this);
            return Steinberg::kResultOk;
        }

        if (Sizeable && Steinberg::FUnknownPrivate::iidEqual (iid, Steinberg::ISizeableStream::iid))
        {
            addRef();
            *object = static_cast<Steinberg::ISizeableStream*> (this);
            return Steinberg::kResultOk;
        }

        *object = nullptr;
        return Steinberg::kNoInterface;
    }

    // Owned by the test; the count only has to stay balanced.
    Steinberg::uint32 PLUGIN_API addRef() override { return ++references; }
    Steinberg::uint32 PLUGIN_API release() override { return --references; }

    tresult PLUGIN_API read (void* buffer, int32 numBytes, int32* numBytesRead) override
    {
        const auto n = static_cast<int32> (std::min<int64> (std::min (std::max (numBytes, 0), maxBytesPerRead),
                                                            static_cast<int64> (data.size()) - position));
        std::memcpy (buffer, data.data() + position, static_cast<size_t> (n));
        position += n;

        if (numBytesRead != nullptr)
            *numBytesRead = n;

        return Steinberg::kResultOk;
    }

    tresult PLUGIN_API write (void* buffer, int32 numBytes, int32* numBytesWritten) override
    {
        if (numBytes < 0)
            return Steinberg::kInvalidArgument;

        data.resize (static_cast<size_t> (std::max<int64> (static_cast<int64> (data.size()), position + numBytes)));
        std::memcpy (data.data() + position, buffer, static_cast<size_t> (numBytes));
        position += numBytes;

        if (numBytesWritten != nullptr)
            *numBytesWritten = numBytes;

        return Steinberg::kResultOk;
    }

    tresult PLUGIN_API seek (int64 pos, int32 mode, int64* result) override
    {
        const auto base = mode == kIBSeekSet ? 0 : mode == kIBSeekCur ? position : static_cast<int64> (data.size());

        if (base + pos < 0 || base + pos > static_cast<int64> (data.size()))
            return Steinberg::kResultFalse;

        position = base + pos;

        if (result != nullptr)
            *result = position;

        return Steinberg::kResultTrue;
    }

    tresult PLUGIN_API tell (int64* pos) override
    {
        *pos = position;
        return Steinberg::kResultOk;
    }

    tresult PLUGIN_API getStreamSize (int64& size) override
    {
        size = static_cast<int64> (data.size());
        return Steinberg::kResultOk;
    }

    tresult PLUGIN_API setStreamSize (int64 size) override
    {
        data.resize (static_cast<size_t> (size));
        return Steinberg::kResultOk;
    }

    std::string data;
    int64 position = 0;
    int32 maxBytesPerRead;
    std::atomic<Steinberg::uint32> references { 1 };
};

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
    MemoryStream<true> stream;
    EXPECT_EQ (component.getState (&stream), Steinberg::kResultOk);
    return stream.data;
}

// How a host hands a state over: in a stream that reports its size or one that does not,
// whole or at most 1 KB per read.
struct StreamKind
{
    const char* name;
    bool sizeable;
    int32 maxBytesPerRead;
};

constexpr StreamKind streamKinds[] = {
    { "sized stream", true, std::numeric_limits<int32>::max() },
    { "unsized stream", false, std::numeric_limits<int32>::max() },
    { "sized stream in parts of 1 KB", true, 1024 },
    { "unsized stream in parts of 1 KB", false, 1024 },
};

void setState (Steinberg::Vst::IComponent& component, const std::string& bytes, const StreamKind& kind)
{
    if (kind.sizeable)
    {
        MemoryStream<true> stream (bytes, kind.maxBytesPerRead);
        component.setState (&stream);
    }
    else
    {
        MemoryStream<false> stream (bytes, kind.maxBytesPerRead);
        component.setState (&stream);
    }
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
    // bypass (kept in JUCE's trailer) stays off in both.
    setAll (*plugin, Setting::defaults);
    const auto valid = stateOf (*component);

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
        const auto& expected = c.expected == AfterRestore::unchanged ? before : valid;
        const auto& other = c.expected == AfterRestore::unchanged ? valid : before;

        for (const auto& kind : streamKinds)
        {
            const auto where = c.name + " (" + kind.name + ")";
            MemoryStream<true> restoreBefore (before);
            ASSERT_EQ (component->setState (&restoreBefore), Steinberg::kResultTrue) << where;

            const auto start = std::chrono::steady_clock::now();
            runOnSmallStack ([&] { setState (*component, c.bytes, kind); });
            const auto seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
            slowest = std::max (slowest, seconds);
            // A valid state restores in well under a millisecond here (tens under Wine or a
            // sanitizer), and one of 8 MB in tens of milliseconds; JUCE's client went on for
            // minutes on some of these.
            EXPECT_LT (seconds, 5.0) << where;

            const auto after = stateOf (*component);
            EXPECT_TRUE (after == expected)
                << where << ": expected the state "
                << (c.expected == AfterRestore::unchanged ? "as it was" : "the damaged one was made from");

            setState (*secondComponent, other, streamKinds[0]);
            setState (*secondComponent, after, streamKinds[0]);
            EXPECT_TRUE (stateOf (*secondComponent) == after) << where << ": what it saved restores differently";
        }
    }

    std::cout << cases.size() << " damaged states, slowest restore " << slowest * 1000.0 << " ms\n";
}

// JUCE's client reads a trailer of up to 64 KB and leaves a larger one unread: the host's
// bypass, turned on in a trailer padded to each size, is taken up to the bound and not past it
// (where the bypass stays off, as the state before had it), through every kind of stream.
TEST_P (DamagedStateThroughVst3, TrailerLargerThanTheBoundIsLeftUnread)
{
    auto plugin = brask_host::loadBundle (GetParam().bundlePath);
    ASSERT_NE (plugin, nullptr);
    auto* component = componentOf (*plugin);
    ASSERT_NE (component, nullptr);
    const auto valid = stateOf (*component);

    for (const size_t bytes : { size_t { 1000 }, size_t { 65536 }, size_t { 65537 }, size_t { 70000 }, size_t { 1 << 20 } })
    {
        const auto state = heavy::trailerWithBypassOnOfSize (valid, bytes);
        const bool read = bytes <= 65536;

        for (const auto& kind : streamKinds)
        {
            MemoryStream<true> restoreValid (valid);
            ASSERT_EQ (component->setState (&restoreValid), Steinberg::kResultTrue);
            runOnSmallStack ([&] { setState (*component, state, kind); });
            EXPECT_EQ (stateOf (*component) != valid, read) << bytes << " bytes of private data (" << kind.name << ")";
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Plugins, DamagedStateThroughVst3, testing::ValuesIn (brask_host::pluginsUnderTest()),
                          [] (const testing::TestParamInfo<brask_host::PluginUnderTest>& info) { return std::string (info.param.key); });
} // namespace
