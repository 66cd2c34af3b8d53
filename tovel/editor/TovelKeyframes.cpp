/*
 * Builds the two lever tracks from built-in keyframes and overlays each with the document's
 * "animations" entry of the same name. A replaced list is sorted by time. The result is parsed
 * once and kept in a function-local static. Interpolation finds a track by exact name, holds the
 * end keyframes outside the track's span, and blends linearly between the two keyframes around the
 * asked time.
 */
#include "editor/TovelKeyframes.h"
#include "editor/TovelLayout.h"
#include "editor/TovelLayoutDocument.h"

#include <algorithm>
#include <cstring>

namespace
{
// Time 0 and time 1 with zero offset and rotation, so a track the document leaves out keeps its
// artwork in place at both lever states.
std::vector<Keyframe> defaultKeyframes()
{
    return { { 0.0f, 0.0f, 0.0f, 0.0f }, { 1.0f, 0.0f, 0.0f, 0.0f } };
}

Keyframe readKeyframe (const juce::DynamicObject& object)
{
    return { layoutdoc::readFloat (object, "time"),
             layoutdoc::readFloat (object, "x"),
             layoutdoc::readFloat (object, "y"),
             layoutdoc::readFloat (object, "rotation") };
}

// Replaces a track's keyframes with the document's, when the document has a non-empty
// "keyframes" array for it; an empty or missing array keeps what the track has.
void readTrack (AnimationTrack& track, const juce::DynamicObject& animations)
{
    // A track name the document does not contain gives no object here, and the track keeps its
    // defaults.
    auto* trackObject = animations.getProperty (track.name).getDynamicObject();

    if (trackObject == nullptr)
        return;

    auto* list = trackObject->getProperty ("keyframes").getArray();

    if (list == nullptr || list->isEmpty())
        return;

    // The defaults are dropped only once a non-empty list is known to exist.
    track.keyframes.clear();

    // Elements that are not objects are skipped. If all of them are skipped the track ends empty,
    // and interpolation answers {0, 0, 0, 0} for it.
    for (const auto& element : *list)
        if (auto* keyframeObject = element.getDynamicObject())
            track.keyframes.push_back (readKeyframe (*keyframeObject));

    sortKeyframes (track.keyframes);
}
} // namespace

void sortKeyframes (std::vector<Keyframe>& keyframes)
{
    // std::sort is not stable, so keyframes with equal times may end up in either order.
    std::sort (keyframes.begin(), keyframes.end(),
               [] (const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

AnimationTable parseAnimations (const juce::String& documentText)
{
    // The order compLimit, power matches the table type's documented layout.
    AnimationTable table { { { "compLimit", defaultKeyframes() }, { "power", defaultKeyframes() } } };

    const auto document = juce::JSON::parse (documentText);

    if (auto* root = document.getDynamicObject())
        if (auto* animations = root->getProperty ("animations").getDynamicObject())
            for (auto& track : table)
                readTrack (track, *animations);

    return table;
}

const AnimationTable& getAnimationTable()
{
    static const AnimationTable table = parseAnimations (getLayoutDocumentText());
    return table;
}

Keyframe interpolateKeyframes (const AnimationTable& table, const char* name, float time)
{
    if (name == nullptr)
        return {};

    for (const auto& track : table)
    {
        // Skipping instead of returning lets a later track with the same name still answer.
        if (std::strcmp (track.name, name) != 0 || track.keyframes.empty())
            continue;

        const auto& k = track.keyframes;

        if (time <= k.front().time)
            return k.front();

        if (time >= k.back().time)
            return k.back();

        // Example: keyframes at times 0 and 1 with x 0 and 0.2, asked at 0.25. Then i is 1, u is
        // 0.25, and x is 0.05. The returned time is the asked time, not a keyframe's.
        for (size_t i = 1; i < k.size(); ++i)
        {
            if (k[i].time >= time)
            {
                const auto& a = k[i - 1];
                const auto& b = k[i];
                // Floored so that two keyframes at (almost) the same time cannot blow up.
                const auto span = std::max (b.time - a.time, 0.0001f);
                // With the floor, keyframes at 0.5 and 0.5 asked at 0.5 are caught earlier by the
                // end checks only if they are the ends. Inside the track, u is divided by 0.0001
                // instead of 0.
                const auto u = (time - a.time) / span;
                return { time,
                         a.x + (b.x - a.x) * u,
                         a.y + (b.y - a.y) * u,
                         a.rotation + (b.rotation - a.rotation) * u };
            }
        }
        // Only a time that is not a number gets here; the next track may still answer.
    }

    return {};
}

Keyframe interpolateKeyframes (const char* name, float time)
{
    return interpolateKeyframes (getAnimationTable(), name, time);
}
