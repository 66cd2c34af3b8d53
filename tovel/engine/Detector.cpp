#include "Detector.h"

#include "DetectorFormulas.h"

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

    const auto input = detection::powerInput (J, s.detectorLow80, s.detectorLfPower, s.detectorHf4kPower, s.detectorHf1k6Power, b);
    s.detectorPower += (input.power - s.detectorPower) * core.kEnvelope;

    return detection::transferTarget (core.transferTable, s.detectorPower, input.relief);
}
} // namespace tovel
