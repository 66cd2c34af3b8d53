#pragma once

namespace tovel
{
// The five control values the processor hands the compressor model once per block.
// Peak reduction and gain arrive as whole knob values 0..100; emphasis and mix as the
// raw 0..100 parameter values, clamped where they are used.
struct CoreControls
{
    float peakReduction = 0.0f;
    float gain = 0.0f;
    float emphasis = 0.0f;
    float mix = 100.0f;
    bool limitMode = false;
};
} // namespace tovel
