#include "PelmarProcessorProbe.h"

#include "engine/Decibels.h"
#include "engine/PelmarParameters.h"
#include "engine/SidechainFilterBank.h"

#include "AccessibleWindowName.h"
#include "BraskPluginName.h"

#include <gtest/gtest.h>

using pelmar_test::Signal;
using pelmar_test::noise;
using pelmar_test::processInBlocks;
using pelmar_test::setParameter;

namespace
{
const auto stereo = juce::AudioChannelSet::stereo();
const auto mono = juce::AudioChannelSet::mono();

// Enables the sidechain bus with the given layout (or disables it).
void setSidechain (NewProjectAudioProcessor& p, const juce::AudioChannelSet& sidechain)
{
    auto layout = p.getBusesLayout();
    layout.inputBuses.getReference (1) = sidechain;
    ASSERT_TRUE (p.setBusesLayout (layout));
}

// Settings under which the processed signal is the (delayed) input times exactly 1.
void setUnityGain (NewProjectAudioProcessor& p)
{
    setParameter (p, pelmar::ParamIDs::range, 0.0f);
    setParameter (p, pelmar::ParamIDs::output, 0.0f);
}

// The detector's filter bank rebuilt from the plain sections, to check the listen path.
struct ReferenceBank
{
    pelmar::SidechainBiquad sections[4];

    ReferenceBank (double rate, float highPass, float lowPass)
    {
        const auto cutoffs = pelmar::limitSidechainCutoffs (rate, highPass, lowPass);
        pelmar::designHighPass (sections[0], rate, cutoffs.highPassHz);
        pelmar::designHighPass (sections[1], rate, cutoffs.highPassHz);
        pelmar::designLowPass (sections[2], rate, cutoffs.lowPassHz);
        pelmar::designLowPass (sections[3], rate, cutoffs.lowPassHz);
    }

    float process (int slot, float x)
    {
        for (auto& s : sections)
            x = pelmar::processBiquadSample (s, slot, x);

        return x;
    }
};
} // namespace

TEST (PelmarDelay, LineLengthFollowsTheRate)
{
    NewProjectAudioProcessor p;
    PelmarProcessorProbe probe { p };
    EXPECT_EQ (probe.delayLineCount(), 0u);

    struct Case { double rate; int length; };
    const Case cases[] = { { 44100.0, 886 }, { 48000.0, 964 }, { 96000.0, 1924 }, { 0.0, 886 }, { -5.0, 886 }, { 8000.0, 164 } };

    for (const auto& c : cases)
    {
        p.prepareToPlay (c.rate, 512);
        EXPECT_EQ (probe.delayLength(), c.length) << c.rate;
        EXPECT_EQ (probe.delayLineCount(), 2u) << c.rate;
    }

    // An active stereo sidechain adds its channels to the line count.
    setSidechain (p, stereo);
    p.releaseResources();
    EXPECT_EQ (probe.delayLineCount(), 4u);
    EXPECT_EQ (probe.delayLength(), 164);
}

TEST (PelmarDelay, OutputIsTheInputOfTheDelayInSamplesEarlier)
{
    struct Case { double rate; float delayMs; int samples; };
    const Case cases[] = {
        { 44100.0, 20.0f, 882 }, { 48000.0, 20.0f, 960 }, { 48000.0, 0.1f, 5 },
        { 44100.0, 0.0f, 0 }, { 44100.0, 10.0f, 441 }, { 8000.0, 0.1f, 1 },
        // Lines shorter than a block (84 samples at 4 kHz).
        { 4000.0, 20.0f, 80 }, { 4000.0, 5.0f, 20 }, { 4000.0, 0.0f, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.rate << " Hz, " << c.delayMs << " ms");
        NewProjectAudioProcessor p;
        setUnityGain (p);
        setParameter (p, pelmar::ParamIDs::delay, c.delayMs);
        p.prepareToPlay (c.rate, 256);

        const Signal input { noise (3000, 0.5f, 1), noise (3000, 0.5f, 2) };
        const auto output = processInBlocks (p, input, 256);

        for (size_t ch = 0; ch < 2; ++ch)
            for (size_t i = 0; i < 3000; ++i)
            {
                const float expected = i >= size_t (c.samples) ? input[ch][i - size_t (c.samples)] : 0.0f;
                ASSERT_EQ (output[ch][i], expected) << "channel " << ch << " sample " << i;
            }
    }
}

TEST (PelmarDelay, NoDelayBeforeTheFirstPrepareAndLongDelaysAreShortened)
{
    NewProjectAudioProcessor p;
    setUnityGain (p);
    setParameter (p, pelmar::ParamIDs::delay, 20.0f);

    const Signal input { noise (600, 0.5f, 3), noise (600, 0.5f, 4) };
    EXPECT_EQ (processInBlocks (p, input, 128), input);

    // Asked for more than the line holds, a line gives its oldest sample.
    p.prepareToPlay (8000.0, 128);
    PelmarProcessorProbe probe { p };
    const int length = probe.delayLength();

    for (int i = 0; i < 3 * length; ++i)
    {
        const float y = probe.delaySample (0, float (i + 1), length + 10);
        ASSERT_EQ (y, i >= length - 1 ? float (i + 1 - (length - 1)) : 0.0f) << i;
    }

    // Channels without a line pass through.
    EXPECT_EQ (probe.delaySample (2, 0.7f, 5), 0.7f);
    EXPECT_EQ (probe.delaySample (-1, 0.7f, 5), 0.7f);
}

// The JUCE window code both plug-ins share names the plug-in to accessibility clients with
// the name the plug-in's code sets as it loads. On Windows the name is read through JUCE's
// UI Automation provider, so the test fails if that library stops reading the value; JUCE
// has no accessibility code for Linux, and there only the value itself is checked.
TEST (PelmarProcessor, NamesItselfToAccessibilityClients)
{
    NewProjectAudioProcessor processor;
    EXPECT_EQ (processor.getName(), "Pelmar Demo");
    EXPECT_STREQ (brask::accessiblePluginName(), "Pelmar Demo");
   #if JUCE_WINDOWS
    EXPECT_EQ (brask::testing::accessibleWindowName(), "Pelmar Demo");
   #endif
}

TEST (PelmarRouting, BypassPassesTheInputThroughWhateverElseIsSet)
{
    NewProjectAudioProcessor p;
    setParameter (p, pelmar::ParamIDs::threshold, 0.0f);
    setParameter (p, pelmar::ParamIDs::range, 60.0f);
    setParameter (p, pelmar::ParamIDs::output, -12.0f);
    setParameter (p, pelmar::ParamIDs::delay, 7.0f);
    setParameter (p, pelmar::ParamIDs::highPass, 500.0f);
    p.prepareToPlay (48000.0, 256);

    // Expanding first closes the gain and moves the gain-reduction meter down.
    const Signal quiet { noise (4800, 0.01f, 5), noise (4800, 0.01f, 6) };
    processInBlocks (p, quiet, 256);
    const float closedMeter = p.gainReductionDb.load();
    EXPECT_LT (closedMeter, -20.0f);

    setParameter (p, pelmar::ParamIDs::bypass, 1.0f);
    setParameter (p, pelmar::ParamIDs::listen, 1.0f);
    const Signal input { noise (4800, 0.9f, 7), noise (4800, 0.9f, 8) };
    EXPECT_EQ (processInBlocks (p, input, 256), input);

    // The meters keep running; the target gain is 0 dB, so the gain reduction relaxes.
    EXPECT_NEAR (p.inputLevelDb.load(), pelmar::levelToDecibels (0.9f), 0.5f);
    EXPECT_GT (p.gainReductionDb.load(), -0.5f);
    EXPECT_GT (PelmarProcessorProbe { p }.smoothedGainDb(), -0.01f);
}

TEST (PelmarRouting, ListenSendsTheFilteredDetectorAtThreeQuarters)
{
    struct Case { const char* name; bool external; juce::AudioChannelSet sidechain; };
    const Case cases[] = {
        { "internal", false, juce::AudioChannelSet::disabled() },
        { "external, stereo sidechain", true, stereo },
        { "external, mono sidechain feeds both channels", true, mono },
        { "external without sidechain falls back to the main input", true, juce::AudioChannelSet::disabled() },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        NewProjectAudioProcessor p;
        setSidechain (p, c.sidechain);
        setParameter (p, pelmar::ParamIDs::source, c.external ? 1.0f : 0.0f);
        setParameter (p, pelmar::ParamIDs::listen, 1.0f);
        setParameter (p, pelmar::ParamIDs::highPass, 200.0f);
        setParameter (p, pelmar::ParamIDs::lowPass, 5000.0f);
        setParameter (p, pelmar::ParamIDs::delay, 3.0f);
        setParameter (p, pelmar::ParamIDs::output, 6.0f);
        p.prepareToPlay (44100.0, 128);

        Signal input { noise (2000, 0.5f, 10), noise (2000, 0.5f, 11) };

        for (int ch = 0; ch < c.sidechain.size(); ++ch)
            input.push_back (noise (2000, 0.8f, 20 + ch));

        const auto output = processInBlocks (p, input, 128);

        const size_t detectorStart = c.sidechain.size() > 0 ? 2 : 0;
        const size_t detectorChannels = c.sidechain.size() > 0 ? size_t (c.sidechain.size()) : 2;
        ReferenceBank bank (44100.0, 200.0f, 5000.0f);

        for (size_t i = 0; i < 2000; ++i)
        {
            float filtered[2] {};

            for (size_t j = 0; j < detectorChannels; ++j)
                filtered[j] = bank.process (int (j), input[detectorStart + j][i]);

            for (size_t k = 0; k < 2; ++k)
                ASSERT_FLOAT_EQ (output[k][i], filtered[std::min (k, detectorChannels - 1)] * 0.75f) << "channel " << k << " sample " << i;
        }

        // The sidechain's channels of the buffer are cleared.
        for (size_t ch = 2; ch < output.size(); ++ch)
            for (float s : output[ch])
                ASSERT_EQ (s, 0.0f);
    }
}

TEST (PelmarRouting, ExpansionFollowsTheChosenDetector)
{
    // A loud main signal; a sidechain that is silent. Below a -20 dB threshold with a
    // 40 dB range, only the external detector closes the gain.
    struct Case { const char* name; float source; juce::AudioChannelSet sidechain; bool closes; };
    const Case cases[] = {
        { "internal detector hears the loud main input", 0.0f, stereo, false },
        { "external detector hears the silent sidechain", 1.0f, stereo, true },
        { "external with a silent mono sidechain", 1.0f, mono, true },
        { "external without a sidechain uses the main input", 1.0f, juce::AudioChannelSet::disabled(), false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        NewProjectAudioProcessor p;
        setSidechain (p, c.sidechain);
        setParameter (p, pelmar::ParamIDs::source, c.source);
        setParameter (p, pelmar::ParamIDs::threshold, -20.0f);
        setParameter (p, pelmar::ParamIDs::range, 40.0f);
        p.prepareToPlay (44100.0, 256);

        // Two channels at different levels, but one gain for both.
        Signal input { noise (8820, 0.5f, 30), {} };
        input[1] = input[0];

        for (auto& s : input[1])
            s *= -0.5f;

        for (int ch = 0; ch < c.sidechain.size(); ++ch)
            input.emplace_back (8820, 0.0f);

        const auto output = processInBlocks (p, input, 256);
        const size_t last = 8819;
        const float gain0 = output[0][last] / input[0][last];
        const float gain1 = output[1][last] / input[1][last];

        EXPECT_NEAR (gain0, gain1, 1.0e-6f);
        EXPECT_NEAR (pelmar::levelToDecibels (gain0), c.closes ? -40.0f : 0.0f, 0.5f);
        EXPECT_NEAR (PelmarProcessorProbe { p }.smoothedGainDb(), c.closes ? -40.0f : 0.0f, 0.5f);
    }
}

TEST (PelmarRouting, DuckingInvertsTheGain)
{
    NewProjectAudioProcessor p;
    setParameter (p, pelmar::ParamIDs::threshold, -20.0f);
    setParameter (p, pelmar::ParamIDs::range, 30.0f);
    setParameter (p, pelmar::ParamIDs::ducking, 1.0f);
    p.prepareToPlay (44100.0, 256);

    const Signal loud { noise (8820, 0.5f, 40), noise (8820, 0.5f, 41) };
    processInBlocks (p, loud, 256);
    EXPECT_NEAR (PelmarProcessorProbe { p }.smoothedGainDb(), -30.0f, 0.1f);

    const Signal silent { std::vector<float> (44100, 0.0f), std::vector<float> (44100, 0.0f) };
    processInBlocks (p, silent, 256);
    EXPECT_NEAR (PelmarProcessorProbe { p }.smoothedGainDb(), 0.0f, 0.1f);
}

TEST (PelmarMeters, SmoothTowardsEachBlocksValues)
{
    NewProjectAudioProcessor p;
    EXPECT_EQ (p.inputLevelDb.load(), -100.0f);
    EXPECT_EQ (p.outputLevelDb.load(), -100.0f);
    EXPECT_EQ (p.gainReductionDb.load(), 0.0f);

    setParameter (p, pelmar::ParamIDs::output, -6.0f);
    p.prepareToPlay (44100.0, 64);

    // A full-scale block: the meters rise with c = 0.35 from -100 dB.
    const Signal fullScale { std::vector<float> (64, 1.0f), std::vector<float> (64, -1.0f) };
    processInBlocks (p, fullScale, 64);
    EXPECT_FLOAT_EQ (p.inputLevelDb.load(), 0.65f * 0.0f + 0.35f * -100.0f);
    EXPECT_NEAR (p.outputLevelDb.load(), 0.65f * -6.0f + 0.35f * -100.0f, 0.001f);
    EXPECT_EQ (p.gainReductionDb.load(), 0.0f);

    // Silence below the threshold closes the gain; the meter shows it.
    setParameter (p, pelmar::ParamIDs::threshold, -10.0f);
    setParameter (p, pelmar::ParamIDs::range, 20.0f);
    const Signal silent { std::vector<float> (4410, 0.0f), std::vector<float> (4410, 0.0f) };
    processInBlocks (p, silent, 64);
    EXPECT_LT (p.gainReductionDb.load(), 0.0f);

    // A block of 0 samples still updates them: levels fall toward -100 with c = 0.86,
    // the gain reduction rises toward 0 with c = 0.35.
    const float input = p.inputLevelDb.load();
    const float output = p.outputLevelDb.load();
    const float reduction = p.gainReductionDb.load();
    juce::AudioBuffer<float> empty (2, 0);
    juce::MidiBuffer midi;
    p.processBlock (empty, midi);
    EXPECT_FLOAT_EQ (p.inputLevelDb.load(), 0.14f * -100.0f + 0.86f * input);
    EXPECT_FLOAT_EQ (p.outputLevelDb.load(), 0.14f * -100.0f + 0.86f * output);
    EXPECT_FLOAT_EQ (p.gainReductionDb.load(), 0.35f * reduction);

    // The meters are left alone by the lifecycle calls.
    p.prepareToPlay (48000.0, 64);
    p.releaseResources();
    EXPECT_FLOAT_EQ (p.inputLevelDb.load(), 0.14f * -100.0f + 0.86f * input);
}

TEST (PelmarMeters, InputAboveFullScaleAndGainReductionBounds)
{
    NewProjectAudioProcessor p;
    setParameter (p, pelmar::ParamIDs::threshold, 0.0f);
    setParameter (p, pelmar::ParamIDs::range, 60.0f);
    p.prepareToPlay (44100.0, 512);

    const Signal hot { std::vector<float> (8192, 2.0f), std::vector<float> (8192, 2.0f) };
    processInBlocks (p, hot, 512);
    EXPECT_NEAR (p.inputLevelDb.load(), 6.02f, 0.01f);

    // Silence below a 0 dB threshold: the gain settles at -60 dB, the meter with it.
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;

    for (int block = 0; block < 200; ++block)
    {
        buffer.clear();
        p.processBlock (buffer, midi);
        const float meter = p.gainReductionDb.load();
        ASSERT_TRUE (meter <= 0.0f && meter >= -80.0f) << meter;
    }

    EXPECT_NEAR (p.gainReductionDb.load(), -60.0f, 0.1f);
    EXPECT_NEAR (p.outputLevelDb.load(), -100.0f, 0.001f);
}

TEST (PelmarLifecycle, PrepareResetsTheStatesButKeepsTheFilterDesign)
{
    NewProjectAudioProcessor p;
    PelmarProcessorProbe probe { p };
    setParameter (p, pelmar::ParamIDs::threshold, -10.0f);
    setParameter (p, pelmar::ParamIDs::range, 30.0f);
    setParameter (p, pelmar::ParamIDs::highPass, 300.0f);
    p.prepareToPlay (44100.0, 256);

    const Signal input { noise (1024, 0.3f, 50), noise (1024, 0.3f, 51) };
    processInBlocks (p, input, 256);
    const auto designed = probe.section (0);
    EXPECT_NE (designed.state1[0], 0.0f);
    EXPECT_NE (probe.detectorEnvelope(), 0.0f);

    p.prepareToPlay (48000.0, 256);
    EXPECT_EQ (probe.detectorEnvelope(), 0.0f);
    EXPECT_EQ (probe.smoothedGainDb(), 0.0f);
    EXPECT_EQ (probe.sampleRate(), 48000.0);

    for (int s = 0; s < 4; ++s)
    {
        const auto& section = probe.section (s);
        EXPECT_EQ (section.state1[0], 0.0f) << s;
        EXPECT_EQ (section.state2[1], 0.0f) << s;
    }

    EXPECT_EQ (probe.section (0).b0, designed.b0);
    EXPECT_EQ (probe.section (0).a1, designed.a1);
}

TEST (PelmarLayouts, AcceptedBusLayouts)
{
    NewProjectAudioProcessor p;
    const auto disabled = juce::AudioChannelSet::disabled();
    const auto surround = juce::AudioChannelSet::create5point1();

    struct Case { juce::AudioChannelSet in, sidechain, out; bool accepted; };
    const Case cases[] = {
        { stereo, disabled, stereo, true }, { mono, disabled, mono, true }, { stereo, mono, stereo, true },
        { stereo, stereo, stereo, true },   { mono, stereo, mono, true },   { mono, disabled, stereo, false },
        { stereo, disabled, mono, false },  { surround, disabled, surround, false },
        { stereo, juce::AudioChannelSet::createLCR(), stereo, false },
    };

    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.inputBuses.add (c.sidechain);
        layout.outputBuses.add (c.out);
        EXPECT_EQ (p.checkBusesLayoutSupported (layout), c.accepted)
            << c.in.getDescription() << " / " << c.sidechain.getDescription() << " / " << c.out.getDescription();
    }
}

TEST (PelmarRouting, HostBypassKeepsTheDelayLinesAndMetersRunning)
{
    // Ducking holds the gain well below 0 dB while the programme is loud, so the gain
    // meter has somewhere to go when the host's bypass takes the target to 0 dB.
    NewProjectAudioProcessor p;
    setParameter (p, pelmar::ParamIDs::threshold, -40.0f);
    setParameter (p, pelmar::ParamIDs::range, 30.0f);
    setParameter (p, pelmar::ParamIDs::ducking, 1.0f);
    setParameter (p, pelmar::ParamIDs::delay, 10.0f); // 480 samples at 48 kHz
    p.prepareToPlay (48000.0, 512);

    const auto loud = noise (512 * 40, 0.8f, 5);
    processInBlocks (p, { loud, loud }, 512);
    ASSERT_LT (p.gainReductionDb.load(), -20.0f);
    const float loudInputMeter = p.inputLevelDb.load();

    // Bypassed by the host over silence: the output is the input, the delay lines take the
    // silence in and the meters follow it.
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> buffer (2, 512);

    for (int block = 0; block < 8; ++block)
    {
        buffer.clear();
        p.processBlockBypassed (buffer, midi);
        ASSERT_EQ (buffer.getMagnitude (0, 512), 0.0f) << "bypassed block " << block;
    }

    EXPECT_GT (p.gainReductionDb.load(), -1.0f) << "the gain meter relaxes towards 0 dB";
    EXPECT_LT (p.inputLevelDb.load(), loudInputMeter - 40.0f) << "the input meter follows the silence";
    EXPECT_NEAR (PelmarProcessorProbe { p }.smoothedGainDb(), 0.0f, 1.0f);

    // Released: the delayed signal is the silence that came in while bypassed, not the
    // programme from before.
    for (int block = 0; block < 4; ++block)
    {
        buffer.clear();
        p.processBlock (buffer, midi);
        ASSERT_EQ (buffer.getMagnitude (0, 512), 0.0f) << "block " << block << " after the bypass";
    }
}

TEST (PelmarLayouts, OutputChannelsWithoutInputAreSilent)
{
    // A processor that takes a mono input with a stereo output, as a host that ignores
    // the accepted layouts could set up.
    struct Wider : NewProjectAudioProcessor
    {
        bool isBusesLayoutSupported (const BusesLayout&) const override { return true; }
    };

    for (const float listen : { 0.0f, 1.0f })
    for (const float bypass : { 0.0f, 1.0f })
    {
        Wider p;
        auto layout = p.getBusesLayout();
        layout.inputBuses.getReference (0) = mono;
        layout.outputBuses.getReference (0) = stereo;
        ASSERT_TRUE (p.setBusesLayout (layout));
        setParameter (p, pelmar::ParamIDs::listen, listen);
        setParameter (p, pelmar::ParamIDs::bypass, bypass);
        p.prepareToPlay (48000.0, 256);

        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;

        for (int block = 0; block < 4; ++block)
        {
            const auto signal = noise (256, 0.7f, 30 + block);
            buffer.copyFrom (0, 0, signal.data(), 256);
            buffer.copyFrom (1, 0, signal.data(), 256); // what the host left in the extra channel

            if (block % 2 == 0)
                p.processBlock (buffer, midi);
            else
                p.processBlockBypassed (buffer, midi);

            EXPECT_EQ (buffer.getMagnitude (1, 0, 256), 0.0f) << "listen " << listen << ", bypass " << bypass << ", block " << block;
            EXPECT_GT (buffer.getMagnitude (0, 0, 256), 0.0f);
        }
    }
}
