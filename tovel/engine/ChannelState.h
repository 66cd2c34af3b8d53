/*
 * Holds one channel's running memory between samples. A default-constructed ChannelState is the
 * start state: every filter, envelope and phase is zero, both flags are false, the oscillator
 * amplitude is 0.1 and the noise word has a fixed non-zero value.
 */
#pragma once

#include "OpticalCell.h"

#include <cstdint>

namespace tovel
{
// Everything the model keeps per channel: the channel's own cell, the detector's filters
// and powers, and the colouration path's memories.
struct ChannelState
{
    // The cell's state lives inside the channel, so copying or resetting a ChannelState carries
    // the cell's state with it.
    OpticalCellState cell;

    // Detector
    float detectorPower = 0.0f;
    float detectorLow12 = 0.0f;
    float detectorLow80 = 0.0f;
    float detectorLfPower = 0.0f;
    float detectorLow4k = 0.0f;
    float detectorHf4kPower = 0.0f;
    float detectorHf1k6Power = 0.0f;
    float detectorLow1k6 = 0.0f;

    // Colouration path
    float dcState = 0.0f;
    float envelope = 0.0f;
    float lfBand = 0.0f;
    float lfBandEnvelope = 0.0f;
    float lfoInputLow = 0.0f;
    float lfoInputEnvelope = 0.0f;
    float lfoPhase = 0.0f;
    float lfoShape = 0.0f;
    float lfoAmplitude = 0.1f;
    std::int32_t lfoCountdown = 0;
    float noiseLow1 = 0.0f;
    float noiseLow2 = 0.0f;
    float firstSample = 0.0f;
    float lfoPhaseOffset = 0.0f;
    // This is a fixed start value, so two freshly constructed states hold identical noise words.
    std::uint32_t noiseState = 0x6a2a7f13u;
    bool phaseOffsetSet = false;
    bool firstSampleSeen = false;
    float hfLow250 = 0.0f;
    float hfBandEnvelope = 0.0f;
    float hfLevelEnvelope = 0.0f;
    float toneLow1 = 0.0f;
    float toneLow2 = 0.0f;
    float toneLow3 = 0.0f;
    float toneLow4 = 0.0f;
    float shelfState1 = 0.0f;
    float shelfState2 = 0.0f;
    float allpassInput = 0.0f;
    float allpassOutput = 0.0f;
    float tubeEnvelopeWet = 0.0f;
    float tubeEnvelopeMixed = 0.0f;
};
} // namespace tovel
