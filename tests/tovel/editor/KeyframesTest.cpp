/*
 * Tests how animation keyframes are read from JSON into named tracks and interpolated at a time.
 * Each track is sorted by time and interpolated linearly, with times outside the track holding the
 * first or last keyframe. Tracks that are missing or cannot be read keep the built-in two-keyframe
 * pair, and unknown names or NaN times give an all-zero keyframe. The helpers wrap track text in
 * the animations object and look up a track's keyframes by name.
 */
#include "editor/TovelKeyframes.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
void expectKeyframe (const Keyframe& k, float time, float x, float y, float rotation, const std::string& what = {})
{
    EXPECT_NEAR (k.time, time, 1.0e-6f) << what;
    EXPECT_NEAR (k.x, x, 1.0e-6f) << what;
    EXPECT_NEAR (k.y, y, 1.0e-6f) << what;
    EXPECT_NEAR (k.rotation, rotation, 1.0e-5f) << what;
}

AnimationTable tableWith (const juce::String& tracks)
{
    return parseAnimations ("{\"animations\": {" + tracks + "}}");
}

// Returns a shared empty vector when the table has no track of that name, so callers can check
// size() without a null test.
const std::vector<Keyframe>& keyframesOf (const AnimationTable& table, const char* name)
{
    for (const auto& track : table)
        if (juce::String (track.name) == name)
            return track.keyframes;

    static const std::vector<Keyframe> none;
    return none;
}
} // namespace

// The shipped compLimit and power tracks each have two keyframes with no offset or rotation, so
// the levers do not move. The returned time is the requested time while it lies inside the track.
TEST (TovelKeyframes, ShippedTracksLeaveTheLeversInPlace)
{
    expectKeyframe (interpolateKeyframes ("power", 1.0f), 1, 0, 0, 0);
    expectKeyframe (interpolateKeyframes ("compLimit", 0.0f), 0, 0, 0, 0);
    expectKeyframe (interpolateKeyframes ("compLimit", 0.5f), 0.5f, 0, 0, 0);

    const auto& table = getAnimationTable();
    ASSERT_STREQ (table[0].name, "compLimit");
    ASSERT_STREQ (table[1].name, "power");
    EXPECT_EQ (table[0].keyframes.size(), 2u);
    EXPECT_EQ (table[1].keyframes.size(), 2u);
}

TEST (TovelKeyframes, InterpolatesInsideAndHoldsOutside)
{
    const auto table = tableWith (R"("compLimit": {"keyframes": [
        {"time": 0, "x": 0, "y": 0, "rotation": 0}, {"time": 1, "x": 0.1, "y": 0, "rotation": 10}]})");

    // Halfway between the two keyframes each value is the midpoint: x = 0.05 and rotation = 5.
    expectKeyframe (interpolateKeyframes (table, "compLimit", 0.5f), 0.5f, 0.05f, 0, 5);
    // Times past the end hold the last keyframe and times before the start hold the first; the
    // returned time is clamped as well.
    expectKeyframe (interpolateKeyframes (table, "compLimit", 2.0f), 1, 0.1f, 0, 10);
    expectKeyframe (interpolateKeyframes (table, "compLimit", -1.0f), 0, 0, 0, 0);
    // The other track keeps its built-in pair.
    expectKeyframe (interpolateKeyframes (table, "power", 1.0f), 1, 0, 0, 0);
}

// Keyframes written in descending order must interpolate exactly as if written in ascending order.
TEST (TovelKeyframes, KeyframesAreSortedByTime)
{
    const auto descending = tableWith (R"("power": {"keyframes": [
        {"time": 1, "x": 0.2, "y": -0.1, "rotation": 30}, {"time": 0.25, "x": 0, "y": 0.3, "rotation": 0}]})");
    const auto ascending = tableWith (R"("power": {"keyframes": [
        {"time": 0.25, "x": 0, "y": 0.3, "rotation": 0}, {"time": 1, "x": 0.2, "y": -0.1, "rotation": 30}]})");

    for (const auto t : { -1.0f, 0.25f, 0.5f, 0.8f, 1.0f, 3.0f })
    {
        const auto a = interpolateKeyframes (descending, "power", t);
        expectKeyframe (a, interpolateKeyframes (ascending, "power", t).time, interpolateKeyframes (ascending, "power", t).x,
                        interpolateKeyframes (ascending, "power", t).y, interpolateKeyframes (ascending, "power", t).rotation,
                        "t = " + std::to_string (t));
    }

    // 0.625 is halfway between 0.25 and 1, so x = 0.1, y = 0.3 + 0.5 x (-0.4) = 0.1 and rotation =
    // 15.
    expectKeyframe (interpolateKeyframes (descending, "power", 0.625f), 0.625f, 0.1f, 0.1f, 15);
}

// Track text is parsed per track: an empty array keeps the built-in pair, an array with no objects
// leaves the track empty, and an empty track interpolates to all zeros.
TEST (TovelKeyframes, TrackFallbacks)
{
    // An empty array keeps the built-in pair; an array without objects empties the track.
    const auto table = tableWith (R"("power": {"keyframes": []}, "compLimit": {"keyframes": [1, 2]}, "hf": {"keyframes": [{"time": 0, "x": 5}]})");
    EXPECT_EQ (keyframesOf (table, "power").size(), 2u);
    EXPECT_TRUE (keyframesOf (table, "compLimit").empty());
    expectKeyframe (interpolateKeyframes (table, "compLimit", 0.0f), 0, 0, 0, 0);
    expectKeyframe (interpolateKeyframes (table, "compLimit", 1.0f), 0, 0, 0, 0);

    // Text that is not JSON, or has the wrong shape at any level, falls back to both built-in
    // tracks.
    const juce::String unusable[] { "not json", "[1]", "{\"animations\": [1]}", "{\"animations\": {\"power\": 3}}",
                                    "{\"animations\": {\"power\": {\"keyframes\": {\"time\": 1}}}}" };

    for (const auto& document : unusable)
    {
        const auto fallback = parseAnimations (document);
        EXPECT_EQ (keyframesOf (fallback, "power").size(), 2u) << document;
        EXPECT_EQ (keyframesOf (fallback, "compLimit").size(), 2u) << document;
    }

    // Missing numbers read as 0, non-objects in the array are skipped.
    const auto partial = tableWith (R"("power": {"keyframes": [{"x": 0.5}, "skip", {"time": 2, "rotation": 8}]})");
    ASSERT_EQ (keyframesOf (partial, "power").size(), 2u);
    expectKeyframe (keyframesOf (partial, "power")[0], 0, 0.5f, 0, 0);
    expectKeyframe (keyframesOf (partial, "power")[1], 2, 0, 0, 8);
}

// With a single keyframe, that keyframe is returned for any time, its own time included.
TEST (TovelKeyframes, SingleKeyframeAndTheIntervalFloor)
{
    const auto single = tableWith (R"("power": {"keyframes": [{"time": 0.5, "x": 0.3, "y": 0.2, "rotation": 4}]})");

    for (const auto t : { -5.0f, 0.0f, 0.5f, 1.0f, 9.0f })
        expectKeyframe (interpolateKeyframes (single, "power", t), 0.5f, 0.3f, 0.2f, 4, "t = " + std::to_string (t));

    // Keyframes 0.00005 apart interpolate over at least 0.0001.
    const auto close = tableWith (R"("power": {"keyframes": [{"time": 0, "x": 0}, {"time": 0.00005, "x": 1}]})");
    // The gap is taken as 0.0001 instead of 0.00005, so 0.00004 gives x = 0.00004 / 0.0001 = 0.4
    // rather than 0.8.
    EXPECT_NEAR (interpolateKeyframes (close, "power", 0.00004f).x, 0.4f, 1.0e-3f);
}

TEST (TovelKeyframes, UnknownNamesAndNonNumbersGiveZero)
{
    const auto nan = std::numeric_limits<float>::quiet_NaN();

    // Name lookup is case-sensitive, and a name with no track, a null name or a NaN time gives an
    // all-zero keyframe.
    expectKeyframe (interpolateKeyframes ("Power", 1.0f), 0, 0, 0, 0);
    expectKeyframe (interpolateKeyframes ("meter", 1.0f), 0, 0, 0, 0);
    expectKeyframe (interpolateKeyframes (nullptr, 1.0f), 0, 0, 0, 0);
    expectKeyframe (interpolateKeyframes ("power", nan), 0, 0, 0, 0);
}
