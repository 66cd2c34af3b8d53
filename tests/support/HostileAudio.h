#pragma once

// Helpers shared by the real-time driver, the soak and the hostile-host tests: the test
// signals, the scan of an output block for values a host must never receive, and
// parameter settings by extreme or at random.

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <string>

namespace brask::testing
{
// +12 dBFS, the level of the hot square wave.
inline constexpr float plusTwelveDb = 3.98107171f;

enum class Signal
{
    silence,
    noise,      // white, full scale
    sine,       // 997 Hz at full scale
    highSine,   // just below Nyquist at full scale
    impulses,   // a +12 dBFS click every 4801 samples, zero between
    dc,         // constant full scale
    square      // 100 Hz, +12 dBFS
};

inline constexpr Signal allSignals[] = { Signal::silence, Signal::noise, Signal::sine, Signal::highSine,
                                         Signal::impulses, Signal::dc, Signal::square };

inline const char* signalName (Signal s)
{
    switch (s)
    {
        case Signal::silence:  return "silence";
        case Signal::noise:    return "noise";
        case Signal::sine:     return "sine";
        case Signal::highSine: return "high sine";
        case Signal::impulses: return "impulses";
        case Signal::dc:       return "DC";
        case Signal::square:   return "+12 dBFS square";
    }
    return "?";
}

// Writes a signal into channels of a buffer, continuing its phase from the previous call
// so consecutive blocks form one stream.
class SignalSource
{
public:
    explicit SignalSource (juce::int64 seed = 1) : random (seed) {}

    void fill (juce::AudioBuffer<float>& buffer, int firstChannel, int numChannels, int numSamples,
               Signal signal, double sampleRate)
    {
        const auto rate = sampleRate > 0.0 ? sampleRate : 1.0;
        const auto highFrequency = 0.49 * rate;

        for (int i = 0; i < numSamples; ++i)
        {
            const auto t = static_cast<double> (position + i);
            float value = 0.0f;

            switch (signal)
            {
                case Signal::silence:  value = 0.0f; break;
                case Signal::noise:    value = random.nextFloat() * 2.0f - 1.0f; break;
                case Signal::sine:     value = static_cast<float> (std::sin (juce::MathConstants<double>::twoPi * 997.0 * t / rate)); break;
                case Signal::highSine: value = static_cast<float> (std::sin (juce::MathConstants<double>::twoPi * highFrequency * t / rate)); break;
                case Signal::impulses: value = (position + i) % 4801 == 0 ? plusTwelveDb : 0.0f; break;
                case Signal::dc:       value = 1.0f; break;
                case Signal::square:   value = std::fmod (t * 100.0 / rate, 1.0) < 0.5 ? plusTwelveDb : -plusTwelveDb; break;
            }

            for (int ch = firstChannel; ch < firstChannel + numChannels; ++ch)
                buffer.setSample (ch, i, value);
        }

        position += numSamples;
    }

    juce::Random random;

private:
    juce::int64 position = 0;
};

// Counts output samples that are not a number, infinite or subnormal, and remembers the
// first one found.
struct OutputScan
{
    int bad = 0;
    std::string firstBad;

    void scan (const juce::AudioBuffer<float>& buffer, int numChannels, int numSamples, const std::string& where)
    {
        for (int ch = 0; ch < numChannels; ++ch)
        {
            const auto* data = buffer.getReadPointer (ch);

            for (int i = 0; i < numSamples; ++i)
            {
                const auto kind = std::fpclassify (data[i]);

                if (kind == FP_NAN || kind == FP_INFINITE || kind == FP_SUBNORMAL)
                {
                    if (bad++ == 0)
                        firstBad = where + ": channel " + std::to_string (ch) + " sample " + std::to_string (i)
                                 + " = " + std::to_string (data[i]);
                }
            }
        }
    }
};

// Every parameter at one end of its range, or at its default.
enum class Setting { minimum, defaults, maximum };

inline void setAll (juce::AudioProcessor& processor, Setting setting)
{
    for (auto* parameter : processor.getParameters())
    {
        const auto value = setting == Setting::minimum ? 0.0f
                         : setting == Setting::maximum ? 1.0f
                                                       : parameter->getDefaultValue();
        parameter->setValueNotifyingHost (value);
    }
}

// Every parameter at a random normalised value, as automation from a host would set it.
inline void randomise (juce::AudioProcessor& processor, juce::Random& random)
{
    for (auto* parameter : processor.getParameters())
        parameter->setValueNotifyingHost (random.nextFloat());
}

// The name a host shows for a parameter, for failure messages.
inline std::string parameterName (juce::AudioProcessorParameter& parameter)
{
    if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (&parameter))
        return withId->paramID.toStdString();

    return parameter.getName (64).toStdString();
}

// A bus layout: main bus mono or stereo, sidechain disabled, mono or stereo.
struct Layout
{
    int mainChannels;
    int sidechainChannels;

    juce::AudioProcessor::BusesLayout toBuses() const
    {
        const auto set = [] (int channels) {
            return channels == 0 ? juce::AudioChannelSet::disabled()
                                 : juce::AudioChannelSet::canonicalChannelSet (channels);
        };

        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (set (mainChannels));
        layout.inputBuses.add (set (sidechainChannels));
        layout.outputBuses.add (set (mainChannels));
        return layout;
    }

    std::string name() const
    {
        return (mainChannels == 1 ? std::string ("mono") : std::string ("stereo"))
             + (sidechainChannels == 0 ? "" : sidechainChannels == 1 ? " + mono sidechain" : " + stereo sidechain");
    }
};

inline constexpr Layout allLayouts[] = { { 1, 0 }, { 1, 1 }, { 2, 0 }, { 2, 1 }, { 2, 2 } };
} // namespace brask::testing
