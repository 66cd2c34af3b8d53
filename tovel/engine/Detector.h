#pragma once

#include "ChannelState.h"
#include "ControlMapping.h"

namespace tovel
{
class OpticalCompressorCore;

// One detector sample: the gain-reduction target in dB for the channel, read from the
// core's transfer table at the smoothed level of the main band (plus bass power in Comp
// mode) and relieved by up to half for strong bass or treble.
float detectorSample (const OpticalCompressorCore& core, float x, ChannelState& state, const BlockCoefficients& b) noexcept;
} // namespace tovel
