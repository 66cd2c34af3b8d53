// libFuzzer target for a processor's setStateInformation. Each input is restored on a thread
// with a small stack (tests/support/SmallStack.h), where a restore that recursed once per level of its
// input's nesting would overflow at the sizes a fuzzer tries. After it every parameter must
// hold a finite value inside its range (both the normalised value the host sees and the raw
// value the audio thread reads); the state the processor then saves must restore, in a fresh
// processor, to the same values; and a block processed afterwards must stay finite.
//
// As it starts, the fuzzer restores the heaviest blocks the bounds of a restore allow
// (tests/support/BoundStates.h) on that thread, and fails if they use more than seven
// eighths of its stack.
//
// Built once per plug-in with BRASK_FUZZ_PROCESSOR (the processor class) and
// BRASK_FUZZ_HEADER (its header).

#include BRASK_FUZZ_HEADER

#include "support/BoundStates.h"
#include "FuzzSupport.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
using brask_fuzz::SmallStackThread;

[[noreturn]] void fail (const char* what, const juce::String& detail)
{
    std::fprintf (stderr, "state fuzzer: %s: %s\n", what, detail.toRawUTF8());
    std::abort();
}

struct Fixture
{
    explicit Fixture (double reportAfterSeconds) : restorer (brask_fuzz::restoreStackBytesToUse(), reportAfterSeconds)
    {
        processor.prepareToPlay (48000.0, 64);
    }

    SmallStackThread restorer;
    // One processor for the inputs, as long as the run: a restore sets every parameter (to
    // its stored value or its default) either way.
    BRASK_FUZZ_PROCESSOR processor;
    juce::AudioBuffer<float> buffer { 2, 64 };
    juce::MidiBuffer midi;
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

void restore (SmallStackThread& restorer, BRASK_FUZZ_PROCESSOR& processor, const void* data, size_t size)
{
    restorer.run ([&] { processor.setStateInformation (data, static_cast<int> (size)); });
}

juce::MemoryBlock saved (BRASK_FUZZ_PROCESSOR& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

std::vector<float> checkedValues (BRASK_FUZZ_PROCESSOR& processor)
{
    std::vector<float> values;

    for (auto* p : processor.getParameters())
    {
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (p);

        if (parameter == nullptr)
            fail ("parameter without a range", p->getName (64));

        const auto id = parameter->getParameterID();
        const auto normalised = parameter->getValue();
        const auto raw = processor.parameters.getRawParameterValue (id)->load();
        const auto& range = parameter->getNormalisableRange();

        if (! std::isfinite (normalised) || normalised < 0.0f || normalised > 1.0f)
            fail ("normalised value out of range", id + " = " + juce::String (normalised));

        if (! std::isfinite (raw) || raw < range.start || raw > range.end)
            fail ("raw value out of range", id + " = " + juce::String (raw));

        values.push_back (raw);
    }

    return values;
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int* argc, char*** argv)
{
    reportAfterSeconds = brask_fuzz::libFuzzerTimeoutSeconds (*argc, *argv) / 2.0;
    const auto block = saved (fixture().processor);
    const std::string validBlock (static_cast<const char*> (block.getData()), block.getSize());
    brask_fuzz::checkRestoreStack (fixture().restorer, brask::testing::bounds::heaviestBlocks (validBlock),
                                   [] (const std::string& bytes) {
                                       fixture().processor.setStateInformation (bytes.data(), static_cast<int> (bytes.size()));
                                   });
    return 0;
}

namespace
{
// The scan that bounds the nesting of a block's elements, against JUCE's reader itself: where a
// text that passes every other check of the block parses, the elements the reader made nest
// exactly as deep as the scan finds. (Deep as it may be, a text of at most 256 tags does not
// nest deeper than the fuzzer's own stack holds.)
void checkNestingScan (const uint8_t* data, size_t size)
{
    const auto text = brask::stateBlockText (data, static_cast<int> (size));

    if (text.empty() || ! brask::stateBlockTextIsSafeToScan (text))
        return;

    const auto xml = juce::parseXML (juce::String::fromUTF8 (text.data(), static_cast<int> (text.size())));

    if (xml == nullptr)
        return;

    const auto scanned = brask::xmlNestingOf (text, brask::maxStateBlockTags + 1);
    const auto made = brask::testing::bounds::nestingOf (*xml);

    if (scanned != made)
        fail ("the nesting scan differs from the reader", "scanned " + juce::String (scanned) + ", made " + juce::String (made));
}

void testOneInput (const uint8_t* data, size_t size)
{
    checkNestingScan (data, size);

    auto& f = fixture();
    auto& processor = f.processor;

    restore (f.restorer, processor, data, size);
    const auto restored = checkedValues (processor);
    const auto state = saved (processor);

    // A processor that has restored nothing else, so that a refused restore cannot pass for
    // one that left the values where they were. Under AddressSanitizer it makes an input cost
    // about 3 ms instead of 1.5; a spare processor set to every parameter's minimum and then
    // to every maximum, with the saved state restored after each, costs as much, so each
    // input gets a fresh one.
    BRASK_FUZZ_PROCESSOR fresh;
    restore (f.restorer, fresh, state.getData(), state.getSize());
    const auto again = checkedValues (fresh);

    for (size_t i = 0; i < again.size(); ++i)
        if (again[i] != restored[i])
            fail ("a saved state restores to other values",
                  processor.getParameters()[static_cast<int> (i)]->getName (64) + ": " + juce::String (restored[i])
                      + " became " + juce::String (again[i]));

    f.buffer.clear();
    f.buffer.setSample (0, 0, 1.0f);
    f.buffer.setSample (1, 7, -1.0f);
    processor.processBlock (f.buffer, f.midi);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < f.buffer.getNumSamples(); ++i)
            if (! std::isfinite (f.buffer.getSample (ch, i)))
                fail ("non-finite output after restore", juce::String (ch) + ":" + juce::String (i));

}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static brask_fuzz::SlowestInput slowest;
    slowest.time (data, size, [&] { testOneInput (data, size); });
    return 0;
}
