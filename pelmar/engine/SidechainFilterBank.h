#pragma once

namespace pelmar
{
// The cutoffs the detector's filter bank is designed with.
struct SidechainCutoffs
{
    float highPassHz;
    float lowPassHz;
};

// Limits both cutoffs to 20 Hz .. 0.45 of the rate (rates below 1000 Hz count as 1000 Hz)
// and keeps the low-pass at least 20 Hz above the high-pass before limiting it, so the
// band never closes; near the top of the range the upper limit wins.
SidechainCutoffs limitSidechainCutoffs (double sampleRate, float highPassHz, float lowPassHz) noexcept;
} // namespace pelmar
