// libFuzzer target for a processor's setStateInformation. After any input every parameter
// must hold a finite value inside its range (both the normalised value the host sees and
// the raw value the audio thread reads), saving and restoring again must reproduce the same
// values, and a block processed afterwards must stay finite.
//
// Built once per plug-in with BRASK_FUZZ_PROCESSOR (the processor class) and
// BRASK_FUZZ_HEADER (its header).

#include BRASK_FUZZ_HEADER

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace
{
struct Fixture
{
    BRASK_FUZZ_PROCESSOR processor;
    juce::AudioBuffer<float> buffer { 2, 64 };
    juce::MidiBuffer midi;

    Fixture() { processor.prepareToPlay (48000.0, 64); }
};

[[noreturn]] void fail (const char* what, const juce::String& detail)
{
    std::fprintf (stderr, "state fuzzer: %s: %s\n", what, detail.toRawUTF8());
    std::abort();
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

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // One processor for the whole run: construction dominates the cost of an input, and a
    // restore sets every parameter (to its stored value or its default) either way.
    static Fixture fixture;
    auto& processor = fixture.processor;

    processor.setStateInformation (data, static_cast<int> (size));
    const auto restored = checkedValues (processor);

    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    processor.setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));

    const auto again = checkedValues (processor);

    for (size_t i = 0; i < again.size(); ++i)
        if (again[i] != restored[i])
            fail ("save and restore changed a value",
                  processor.getParameters()[static_cast<int> (i)]->getName (64) + ": " + juce::String (restored[i])
                      + " became " + juce::String (again[i]));

    fixture.buffer.clear();
    fixture.buffer.setSample (0, 0, 1.0f);
    fixture.buffer.setSample (1, 7, -1.0f);
    processor.processBlock (fixture.buffer, fixture.midi);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < fixture.buffer.getNumSamples(); ++i)
            if (! std::isfinite (fixture.buffer.getSample (ch, i)))
                fail ("non-finite output after restore", juce::String (ch) + ":" + juce::String (i));

    return 0;
}
