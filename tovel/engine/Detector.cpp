#include "Detector.h"

#include "OpticalCompressorCore.h"
#include "Ramps.h"

#include <algorithm>
#include <cmath>

namespace tovel
{
float detectorSample (const OpticalCompressorCore& core, float x, ChannelState& s, const BlockCoefficients& b) noexcept
{
    // Edges of the main band.
    s.detectorLow12 += (x - s.detectorLow12) * core.k12;
    s.detectorLow1k6 += (x - s.detectorLow1k6) * core.k1600;

    // Bass.
    s.detectorLow80 += (x - s.detectorLow80) * core.k80;
    s.detectorLfPower += (s.detectorLow80 * s.detectorLow80 - s.detectorLfPower) * core.kEnvelope;

    // Treble powers above 4 kHz and above 1.6 kHz.
    s.detectorLow4k += (x - s.detectorLow4k) * core.k4000;
    const float above4k = x - s.detectorLow4k;
    s.detectorHf4kPower += (above4k * above4k - s.detectorHf4kPower) * core.kEnvelope;
    const float above1k6 = x - s.detectorLow1k6;
    s.detectorHf1k6Power += (above1k6 * above1k6 - s.detectorHf1k6Power) * core.kEnvelope;

    // Main band: emphasis slides it from above 12 Hz towards above 1.6 kHz.
    const float a = x - s.detectorLow12;
    const float h = above1k6;
    const float J = a + (h - a) * b.emphasisAmount;

    // Peak-equivalent levels (twice a sine's mean square is its peak squared).
    const float B = std::sqrt (std::max (2.0f * s.detectorLfPower, 0.0f));
    const float T4 = std::sqrt (std::max (2.0f * s.detectorHf4kPower, 0.0f));
    const float T16 = std::sqrt (std::max (2.0f * s.detectorHf1k6Power, 0.0f));

    // Bass power enters only while treble above 1.6 kHz is present, and less when the bass
    // itself is strong.
    const float p = smoothStep01 ((T16 - 0.06f) / 0.2f) * b.lfWeight * (1.0f - 0.65f * smoothStep01 ((B - 0.2f) / 0.75f))
                      * (s.detectorLow80 * s.detectorLow80)
                  + J * J;
    s.detectorPower += (p - s.detectorPower) * core.kEnvelope;

    const float relief = std::max (1.0f - smoothStep01 ((B - 0.02f) / 0.12f) * b.lfRelief
                                       - smoothStep01 ((T4 - 0.1f) / 0.16f) * b.hfRelief,
                                   0.5f);

    const float last = static_cast<float> (OpticalCompressorCore::tableSize - 1);
    // Written so that a NaN amplitude reads entry 0 instead of indexing out of range.
    const float v = std::min (std::max (0.0f, std::sqrt (std::max (2.0f * s.detectorPower, 0.0f)) * 1024.0f), last);
    const int k = static_cast<int> (v);
    const float t0 = core.transferTable[k];
    const float t1 = core.transferTable[std::min (k + 1, OpticalCompressorCore::tableSize - 1)];
    return (t0 + (t1 - t0) * (v - static_cast<float> (k))) * relief;
}
} // namespace tovel
