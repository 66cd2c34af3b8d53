/*
 * One detector step for a channel: it advances the channel's filters, smooths the resulting power
 * with a one-pole step, and reads the gain-reduction target from the transfer table.
 */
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
    const float J = detection::advanceDetectorFilters (core, x, s, b);
    const auto input = detection::powerInput (J, s.detectorLow80, s.detectorLfPower, s.detectorHf4kPower, s.detectorHf1k6Power, b);
    s.detectorPower += (input.power - s.detectorPower) * core.kEnvelope;

    return detection::transferTarget (core.transferTable, s.detectorPower, input.relief);
}
} // namespace tovel
