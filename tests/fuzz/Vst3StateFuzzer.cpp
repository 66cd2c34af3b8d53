// libFuzzer target for a plug-in's state at the VST3 boundary: the bytes a host hands to
// IComponent::setState, through JUCE's VST3 client as the module has it, private-data trailer
// included, and then to the edit controller. Each input is restored on a thread with a small
// stack (tests/support/SmallStack.h), where a restore that recursed once per level of its input's
// nesting would overflow at the sizes a fuzzer tries, four times: in a stream that reports
// its size and in one that does not, each handing the bytes over whole and in parts of at
// most 1 KB a read, every time into the instance set to the same state before. The four must
// come out the same: the same parameter values (each finite and inside [0, 1]) and the same
// saved state. That saved state must restore in another instance, as if fresh, to the same
// values and save as the same bytes; and a block processed afterwards must stay finite.
//
// As it starts, the fuzzer restores the heaviest states the bounds of a restore allow
// (tests/support/BoundStates.h) on that thread, and fails if they use more than seven
// eighths of its stack.

#include "support/BoundStates.h"
#include "FuzzSupport.h"
#include "Vst3Host.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

namespace
{
using brask_fuzz::SmallStackThread;
using brask_fuzz::Vst3Plugin;
using brask_fuzz::Vst3Stream;

[[noreturn]] void fail (const std::string& what, const juce::String& detail)
{
    std::fprintf (stderr, "VST3 state fuzzer: %s: %s\n", what.c_str(), detail.toRawUTF8());
    std::abort();
}

// The state each input is restored over, so that a restore refused in one way of handing it
// over and not in another shows: every parameter away from its default, the host's bypass on,
// as an instance of its own saves it. Stepped parameters go to a step (a value between steps
// would save as the step, and a restore that finds the step in place keeps the value).
std::vector<std::uint8_t> startingState (brask_fuzz::Vst3Module& module)
{
    Vst3Plugin plugin (module);

    for (const auto& info : plugin.parameterInfos())
    {
        const auto low = info.defaultNormalizedValue >= 0.5;

        if ((info.flags & Steinberg::Vst::ParameterInfo::kIsBypass) != 0)
            plugin.setParameter (info.id, 1.0);
        else if (info.stepCount > 0)
            plugin.setParameter (info.id, low ? 0.0 : 1.0);
        else
            plugin.setParameter (info.id, low ? 0.3 : 0.7);
    }

    return plugin.getState();
}

// A state with every parameter at its minimum (0) or maximum (1), the host's bypass
// included, and an editor size in the root attributes Pelmar keeps it in (Tovel leaves them
// out) that a saved state is unlikely to hold, so that a refused restore shows in the bytes
// the spare saves as well.
std::vector<std::uint8_t> extremeState (brask_fuzz::Vst3Module& module, double end)
{
    namespace heavy = brask::testing::heavy;
    Vst3Plugin plugin (module);

    for (const auto& info : plugin.parameterInfos())
        plugin.setParameter (info.id, end);

    const auto saved = plugin.getState();
    const std::string state (saved.begin(), saved.end());
    const auto text = heavy::withRootAttributes (heavy::textOfState (state), " editorWidth=\"401\" editorHeight=\"602\"");
    const auto withSize = heavy::componentStateWithText (state, text);
    return { withSize.begin(), withSize.end() };
}

// One module and two instances for the inputs, as long as the run. Creating an instance costs
// about 34 ms under AddressSanitizer, four times the rest of an input, so the check of a saved
// state does not take a fresh one. It takes a spare, made as good as fresh for the check: the
// saved state is restored into it twice, once over every parameter at its minimum and once
// over every one at its maximum, and both must come out as the input did, as a refused
// restore, which leaves one of those extremes in place, could not. An input then costs about
// 9 ms, where it cost 42 with a fresh instance, and 2 before the four deliveries and this check.
struct Fixture
{
    explicit Fixture (double reportAfterSeconds) : restorer (brask_fuzz::restoreStackBytesToUse(), reportAfterSeconds) {}

    SmallStackThread restorer;
    brask_fuzz::Vst3Module module;
    Vst3Plugin plugin { module };
    Vst3Plugin spare { module };
    const std::vector<std::uint8_t> start = startingState (module);
    const std::vector<std::uint8_t> lowest = extremeState (module, 0.0);
    const std::vector<std::uint8_t> highest = extremeState (module, 1.0);
};

// How long a restore may run before the restore thread's stack is printed: half of
// libFuzzer's -timeout, read as the fuzzer starts.
double reportAfterSeconds = 0.0;

// Made on first use, as the fuzzer starts, so that it goes before the JUCE objects it makes
// (objects with static lifetime go in the reverse order of their making).
Fixture& fixture()
{
    static Fixture f (reportAfterSeconds);
    return f;
}

std::vector<double> checkedParameters (const Vst3Plugin& plugin)
{
    std::vector<double> values;

    for (const auto& info : plugin.parameterInfos())
    {
        const auto value = plugin.getParameter (info.id);

        if (! std::isfinite (value) || value < 0.0 || value > 1.0)
            fail ("parameter outside [0, 1]", juce::String (info.id) + " = " + juce::String (value, 17));

        values.push_back (value);
    }

    return values;
}

// Where two saved states part: the first byte that differs, and the bytes around the first
// difference after the block's header (whose length differs whenever the text's does).
juce::String firstDifference (const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b)
{
    const auto differenceFrom = [&] (size_t i) {
        while (i < a.size() && i < b.size() && a[i] == b[i])
            ++i;

        return i;
    };

    const auto excerpt = [] (const std::vector<std::uint8_t>& bytes, size_t at) {
        juce::String text;

        for (auto i = at > 24 ? at - 24 : size_t { 0 }; i < bytes.size() && i < at + 24; ++i)
            text << (bytes[i] >= 0x20 && bytes[i] < 0x7f ? juce::String::charToString (static_cast<juce::juce_wchar> (bytes[i]))
                                                         : "\\x" + juce::String::toHexString (bytes[i]).paddedLeft ('0', 2));

        return text;
    };

    const auto first = differenceFrom (0);
    const auto afterHeader = differenceFrom (std::max (first, size_t { 8 }));
    return juce::String (a.size()) + " bytes, then " + juce::String (b.size()) + " bytes, first difference at byte "
           + juce::String (first) + "; after the header at byte " + juce::String (afterHeader) + ": \"" + excerpt (a, afterHeader)
           + "\", then \"" + excerpt (b, afterHeader) + "\"";
}

// What a restore leaves: the parameters as the controller reports them, and the state the
// component saves.
struct Outcome
{
    std::vector<double> parameters;
    std::vector<std::uint8_t> saved;
};

void requireSame (const Outcome& expected, const Outcome& actual, const std::string& what, const Vst3Plugin& plugin)
{
    for (size_t i = 0; i < expected.parameters.size(); ++i)
        if (actual.parameters[i] != expected.parameters[i])
            fail (what, "parameter " + juce::String (plugin.parameterInfos()[i].id) + ": "
                            + juce::String (expected.parameters[i], 17) + ", then " + juce::String (actual.parameters[i], 17));

    if (actual.saved != expected.saved)
        fail (what, "saved state: " + firstDifference (expected.saved, actual.saved));
}

// The input restored over the starting state, handed over as `delivery` says, and then to the
// controller, as a host hands it the state it restored.
Outcome restoreInput (const uint8_t* data, size_t size, const brask::testing::Delivery& delivery)
{
    auto& f = fixture();
    auto& plugin = f.plugin;

    f.restorer.run ([&] {
        plugin.setState (f.start);
        plugin.setState (data, size, delivery.size, delivery.reads);
    });

    plugin.setControllerState (data, size);
    return { checkedParameters (plugin), plugin.getState() };
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int* argc, char*** argv)
{
    reportAfterSeconds = brask_fuzz::libFuzzerTimeoutSeconds (*argc, *argv) / 2.0;
    const std::string validState (fixture().start.begin(), fixture().start.end());
    auto states = brask::testing::bounds::heaviestBlocks (brask::testing::heavy::split (validState).block);

    for (auto& state : brask::testing::bounds::heaviestTrailers (validState))
        states.push_back (std::move (state));

    brask_fuzz::checkRestoreStack (fixture().restorer, states, [] (const std::string& bytes) {
        fixture().plugin.setState (bytes.data(), bytes.size(), Vst3Stream::Size::reported);
    });
    return 0;
}

namespace
{
void testOneInput (const uint8_t* data, size_t size)
{
    using brask::testing::deliveries;
    auto& f = fixture();
    auto& plugin = f.plugin;
    const auto restored = restoreInput (data, size, deliveries[0]);

    for (size_t i = 1; i < std::size (deliveries); ++i)
        requireSame (restored, restoreInput (data, size, deliveries[i]),
                     std::string ("the ") + deliveries[i].name + " restores differently", plugin);

    for (const auto* extreme : { &f.lowest, &f.highest })
    {
        bool accepted = false;
        f.restorer.run ([&] {
            f.spare.setState (*extreme);
            accepted = f.spare.setState (restored.saved);
        });

        if (! accepted)
            fail ("a saved state is refused", juce::String (restored.saved.size()) + " bytes");

        f.spare.syncController();
        requireSame (restored, { checkedParameters (f.spare), f.spare.getState() }, "a saved state, restored, differs",
                     plugin);
    }

    // The last delivery left the instance as the first did.
    if (! plugin.processBlockIsFinite())
        fail ("non-finite output after restore", juce::String (size) + " bytes of input");
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static brask_fuzz::SlowestInput slowest;
    slowest.time (data, size, [&] { testOneInput (data, size); });
    return 0;
}
