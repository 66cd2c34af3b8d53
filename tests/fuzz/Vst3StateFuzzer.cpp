// libFuzzer target for a plug-in's state at the VST3 boundary: the bytes a host hands to
// IComponent::setState (in a stream that reports its size, and again in one that does
// not) and then to the edit controller, through JUCE's VST3 client as the module has it,
// private-data trailer included. Afterwards every parameter the controller reports must be
// finite and inside [0, 1], the state the component then saves must restore to the same
// bytes and the same parameter values, and a block processed afterwards must stay finite.

#include "Vst3Host.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace
{
using brask_fuzz::Vst3Stream;

// One module and one instance for the whole run, as StateFuzzer.cpp keeps one processor:
// creating them dominates the cost of an input, and every restore sets every parameter.
struct Fixture
{
    brask_fuzz::Vst3Module module;
    brask_fuzz::Vst3Plugin plugin { module };
};

[[noreturn]] void fail (const char* what, const juce::String& detail)
{
    std::fprintf (stderr, "VST3 state fuzzer: %s: %s\n", what, detail.toRawUTF8());
    std::abort();
}

std::vector<double> checkedParameters (const brask_fuzz::Vst3Plugin& plugin)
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

juce::String firstDifference (const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b)
{
    size_t i = 0;

    while (i < a.size() && i < b.size() && a[i] == b[i])
        ++i;

    return juce::String (a.size()) + " bytes, then " + juce::String (b.size()) + " bytes, first difference at byte "
           + juce::String (i);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static Fixture fixture;
    auto& plugin = fixture.plugin;

    plugin.setState (data, size, Vst3Stream::Size::reported);
    plugin.setState (data, size, Vst3Stream::Size::unknown);
    plugin.setControllerState (data, size);
    const auto restored = checkedParameters (plugin);

    const auto saved = plugin.getState();

    if (! plugin.setState (saved))
        fail ("a saved state is refused", juce::String (saved.size()) + " bytes");

    plugin.syncController();
    const auto again = checkedParameters (plugin);

    for (size_t i = 0; i < again.size(); ++i)
        if (again[i] != restored[i])
            fail ("save and restore changed a parameter",
                  juce::String (plugin.parameterInfos()[i].id) + ": " + juce::String (restored[i], 17) + " became "
                      + juce::String (again[i], 17));

    const auto savedAgain = plugin.getState();

    if (savedAgain != saved)
        fail ("a restored state saves differently", firstDifference (saved, savedAgain));

    if (! plugin.processBlockIsFinite())
        fail ("non-finite output after restore", juce::String (size) + " bytes of input");

    return 0;
}
