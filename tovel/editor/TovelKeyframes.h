#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <vector>

// Keyframe tracks of the two lever switches (compress/limit and power). The painters ask
// for a track's values at time 0 (off) or 1 (on) and move and turn the lever artwork by
// them. The tracks come from the "animations" section of the layout document, over
// built-in defaults that leave the artwork in place.

struct Keyframe
{
    float time = 0.0f;
    float x = 0.0f;          // horizontal offset, proportion of the drawn artwork's width
    float y = 0.0f;          // vertical offset, proportion of the drawn artwork's height
    float rotation = 0.0f;   // degrees
};

struct AnimationTrack
{
    const char* name;
    std::vector<Keyframe> keyframes;   // ascending time once built
};

// Exactly two tracks, "compLimit" and "power", in this order.
using AnimationTable = std::array<AnimationTrack, 2>;

// Orders one track's keyframes by ascending time.
void sortKeyframes (std::vector<Keyframe>& keyframes);

// Builds the table from the built-in keyframes and a layout document text.
AnimationTable parseAnimations (const juce::String& documentText);

// The process-wide table, read from the embedded layout document on first use.
const AnimationTable& getAnimationTable();

// The keyframe of the named track (exact, case-sensitive) at a time: the first or last
// keyframe outside the track's span, linear interpolation inside it. Unknown names, empty
// tracks and a time that is not a number give {0, 0, 0, 0}.
Keyframe interpolateKeyframes (const AnimationTable& table, const char* name, float time);
Keyframe interpolateKeyframes (const char* name, float time);
