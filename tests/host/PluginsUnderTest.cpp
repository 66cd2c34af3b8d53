/*
 * Builds, once, the table of expectations that the host tests run over for each bundle. A factory
 * per plug-in fills in its identity, its own parameters in host order with their default texts and
 * labels, texts for chosen normalised values, typed-text round trips, state changes and audio
 * scenarios for its reference renderer. Each factory's enum stands in for parameter indices in all
 * these lists, so its order must match the order of `p.parameters`. `pluginsUnderTest` hands out
 * the finished vector.
 */
#include "PluginsUnderTest.h"

namespace brask_host
{
namespace
{
    // Normalised value of v on a linear range.
    constexpr float linear (float v, float start, float end) { return (v - start) / (end - start); }

    PluginUnderTest pelmar()
    {
        // Enumerator values are used directly as indices into the host's parameter list, so
        // inserting or reordering one here without doing the same in `p.parameters` shifts every
        // text, typed, state and scenario entry. `bypass` is the processor's own parameter; the
        // host's bypass comes after `particles`.
        enum { threshold, range, output, highPass, lowPass, delay, release, source, ducking, listen, bypass, particles };

        PluginUnderTest p;
        p.key = "Pelmar";
        p.bundlePath = BRASK_PELMAR_VST3;
        p.rendererPath = BRASK_PELMAR_RENDERER;
        // `key` only names the test cases, while `name` must match what the bundle's description
        // and the loaded instance report.
        p.name = "Pelmar Demo";
        p.vendor = "Brask Audio";
        p.version = "1.3.9";
        p.category = "Fx|Dynamics|Stereo";
        p.parameters = {
            { "Threshold", "-60 dB", "dB" }, { "Range", "0 dB", "dB" }, { "Output", "0 dB", "dB" },
            { "SC High Pass", "20 Hz", "Hz" }, { "SC Low Pass", "15.0 kHz", "Hz" }, { "Delay", "0 ms", "ms" },
            { "Release", "Fast", "" }, { "Detector", "Internal", "" }, { "Ducking", "Off", "" },
            { "SC Listen", "Off", "" }, { "Bypass", "Off", "" }, { "Particle Effect", "On", "" },
        };
        // Threshold at 0.5 reads "-30 dB", which is where `linear` puts -30 on the -60 to 0 range.
        p.texts = {
            { threshold, 0.5f, "-30 dB" }, { threshold, 1.0f, "0 dB" }, { output, 1.0f, "18 dB" },
            { output, 0.0f, "-18 dB" }, { highPass, 1.0f, "1.00 kHz" }, { lowPass, 1.0f, "20.0 kHz" },
            { lowPass, 0.0f, "1.00 kHz" }, { delay, 1.0f, "20 ms" }, { release, 0.5f, "Medium" },
            { release, 1.0f, "Slow" }, { source, 1.0f, "External" }, { ducking, 1.0f, "On" },
            { particles, 0.0f, "Off" },
        };
        // Each entry is parsed with getValueForText and shown again with getText; "-80" shows "-60
        // dB", the bottom of the threshold range, and "abc" shows "20 Hz", the high-pass default.
        p.typed = {
            { lowPass, "12k", "12.0 kHz" }, { delay, "-10", "10 ms" }, { threshold, "-80", "-60 dB" },
            { highPass, "abc", "20 Hz" }, { lowPass, "1.5 kHz", "1.50 kHz" }, { range, "25 dB", "25 dB" },
        };
        // Every parameter is given a value whose text must differ from its default after a
        // restore; for example, particles at 0.0 reads "Off" against the default "On".
        p.stateChanges = {
            { threshold, 0.25f }, { range, 0.5f }, { output, 0.75f }, { highPass, 0.4f }, { lowPass, 0.2f },
            { delay, 0.5f }, { release, 1.0f }, { source, 1.0f }, { ducking, 1.0f }, { listen, 1.0f },
            { bypass, 1.0f }, { particles, 0.0f },
        };

        // Pelmar's scenarios all run at 48 kHz in blocks of 256 samples, so only the bus widths
        // and the (index, normalised value) pairs vary.
        auto job = [] (int mainChannels, int sidechainChannels, std::vector<std::pair<int, float>> values)
        {
            RenderJob j;
            j.sampleRate = 48000.0;
            j.blockSize = 256;
            j.mainChannels = mainChannels;
            j.sidechainChannels = sidechainChannels;
            j.parameterValues = std::move (values);
            return j;
        };

        // A sidechain width of 0 leaves the sidechain bus disabled, and parameters that are not
        // listed stay at their defaults. As an example, threshold -30 dB gives (−30+60)/60 = 0.5,
        // and delay 20 ms gives (20−0)/20 = 1.0, the top of the range.
        p.scenarios = {
            { "InternalDetectorSidechainDisabled",
              job (2, 0, { { threshold, linear (-30.0f, -60.0f, 0.0f) }, { range, linear (40.0f, 0.0f, 60.0f) },
                           { output, linear (3.0f, -18.0f, 18.0f) }, { highPass, 0.3f }, { lowPass, 0.6f },
                           { delay, linear (5.0f, 0.0f, 20.0f) }, { release, 0.5f } }) },
            { "ExternalDuckingStereoSidechain",
              job (2, 2, { { threshold, linear (-20.0f, -60.0f, 0.0f) }, { range, linear (30.0f, 0.0f, 60.0f) },
                           { delay, linear (2.0f, 0.0f, 20.0f) }, { release, 1.0f }, { source, 1.0f }, { ducking, 1.0f } }) },
            { "ListenToMonoSidechain",
              job (2, 1, { { source, 1.0f }, { listen, 1.0f }, { highPass, 0.5f }, { lowPass, 0.3f } }) },
            { "InternalDetectorSidechainEnabled",
              job (2, 2, { { threshold, linear (-36.0f, -60.0f, 0.0f) }, { range, linear (24.0f, 0.0f, 60.0f) } }) },
            { "MonoMainBus",
              job (1, 0, { { threshold, linear (-40.0f, -60.0f, 0.0f) }, { range, linear (20.0f, 0.0f, 60.0f) },
                           { delay, linear (20.0f, 0.0f, 20.0f) } }) },
        };

        return p;
    }

    PluginUnderTest tovel()
    {
        // Tovel has eight parameters of its own and no parameter named "Bypass", so the
        // host-appended bypass is the only one by that name.
        enum { peakReduct, gain, compLimit, emphasis, meter, mix, power, masterBypass };

        PluginUnderTest p;
        p.key = "Tovel";
        p.bundlePath = BRASK_TOVEL_VST3;
        p.name = "Tovel";
        p.vendor = "Brask Audio";
        p.version = "1.8.03";
        p.category = "Fx|Dynamics";
        p.parameters = {
            { "Peak Reduct", "45", "" }, { "Gain", "35", "" }, { "Comp/Limit", "Comp", "" }, { "Emphasis", "0", "" },
            { "Meter", "GR", "" }, { "Mix", "100", "" }, { "Power", "On", "" }, { "Master Bypass", "Off", "" },
        };
        // Gain is stepped, so 1/102 and 101/102 land on the steps that read "0" and "100".
        p.texts = {
            { peakReduct, 0.0f, "Min" }, { peakReduct, 1.0f, "Max" }, { gain, 1.0f / 102.0f, "0" },
            { gain, 101.0f / 102.0f, "100" }, { compLimit, 1.0f, "Limit" }, { meter, 0.0f, "+10dB" },
            { meter, 1.0f, "+4dB" }, { power, 0.0f, "Off" }, { emphasis, 1.0f, "100" },
        };
        // Typed into a host's generic editor: numbers select the nearest step, other text
        // leaves the parameter at its value (the defaults "35" and "45").
        p.typed = {
            { gain, "50.0", "50" }, { gain, " 45", "45" }, { gain, "max", "Max" }, { gain, "101", "100" },
            { gain, "Min", "Min" }, { peakReduct, "72.6", "73" }, { peakReduct, "loud", "45" }, { gain, "", "35" },
        };
        p.stateChanges = {
            { peakReduct, 0.8f }, { gain, 0.2f }, { compLimit, 1.0f }, { emphasis, 0.37f }, { meter, 0.0f },
            { mix, 0.5f }, { power, 0.0f }, { masterBypass, 1.0f },
        };
        p.rendererPath = BRASK_TOVEL_RENDERER;

        // Unlike Pelmar's helper, this one takes the sample rate, so the scenarios cover both 44.1
        // kHz and 48 kHz.
        auto job = [] (double sampleRate, int mainChannels, int sidechainChannels, std::vector<std::pair<int, float>> values)
        {
            RenderJob j;
            j.sampleRate = sampleRate;
            j.blockSize = 256;
            j.mainChannels = mainChannels;
            j.sidechainChannels = sidechainChannels;
            j.parameterValues = std::move (values);
            return j;
        };

        // Choice parameters take the normalised position of their index over the 103 steps.
        constexpr auto knob = [] (int index) { return (float) index / 102.0f; };

        // "CompDefaults" passes no values, so it renders with every parameter at its default. knob
        // (91) is 91/102 ≈ 0.892.
        p.scenarios = {
            { "CompDefaults", job (44100.0, 2, 0, {}) },
            { "CompHighPeakReductionHalfMix",
              job (48000.0, 2, 0, { { peakReduct, knob (91) }, { gain, knob (60) }, { mix, 0.5f }, { emphasis, 0.4f } }) },
            { "LimitStereoSidechain",
              job (48000.0, 2, 2, { { peakReduct, knob (81) }, { compLimit, 1.0f }, { gain, knob (50) } }) },
            { "LimitMonoMainBus", job (44100.0, 1, 0, { { peakReduct, knob (101) }, { compLimit, 1.0f } }) },
            { "MasterBypass", job (48000.0, 2, 1, { { masterBypass, 1.0f } }) },
        };
        return p;
    }
} // namespace

const std::vector<PluginUnderTest>& pluginsUnderTest()
{
    // A function-local static is built on first use and then reused, so both factories run only
    // once and the returned reference stays valid until the program ends.
    static const std::vector<PluginUnderTest> plugins { pelmar(), tovel() };
    return plugins;
}
} // namespace brask_host
