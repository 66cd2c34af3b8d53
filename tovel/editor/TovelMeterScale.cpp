#include "TovelMeterScale.h"

#include <array>
#include <cstddef>

namespace
{
struct ScalePoint
{
    float db;
    float position;
};

// The marks printed on the meter face and where each sits along the arc. The spacing is
// not logarithmic: it follows the artwork, so the mapping is a table, not a formula.
constexpr std::array<ScalePoint, 11> vuScale { {
    { -20.0f, 0.0f },
    { -10.0f, 0.088f },
    { -7.0f, 0.18f },
    { -5.0f, 0.26f },
    { -3.0f, 0.37f },
    { -2.0f, 0.46f },
    { -1.0f, 0.56f },
    { 0.0f, 0.67f },
    { 1.0f, 0.775f },
    { 2.0f, 0.89f },
    { 3.0f, 1.0f },
} };
} // namespace

float dbToScalePosition (float db) noexcept
{
    // Comparisons with NaN are false, so a NaN level is left as it is here and finds no
    // point below, which sends it to full scale.
    float d = db;
    if (d < tovel::vuScaleMinDb)
        d = tovel::vuScaleMinDb;
    else if (d > tovel::vuScaleMaxDb)
        d = tovel::vuScaleMaxDb;

    for (std::size_t k = 1; k < vuScale.size(); ++k)
    {
        const auto& hi = vuScale[k];

        if (hi.db >= d)
        {
            const auto& lo = vuScale[k - 1];
            return lo.position + (hi.position - lo.position) * (d - lo.db) / (hi.db - lo.db);
        }
    }

    return 1.0f;
}

float dbToNeedleAngle (float db) noexcept
{
    return dbToScalePosition (db) * tovel::vuScaleSpan + tovel::vuScaleStartAngle;
}

float smoothStep (float t) noexcept
{
    const float x = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    return x * x * (3.0f - 2.0f * x);
}
