#include "TransferCurve.h"

#include "Ramps.h"

#include <algorithm>
#include <cmath>

namespace tovel
{
namespace
{
constexpr int peakRows = 13;
constexpr int levelColumns = 6;

constexpr float peakBreakpoints[peakRows] = { 0.0f, 5.0f, 10.0f, 20.0f, 30.0f, 40.0f, 50.0f, 60.0f, 70.0f, 80.0f, 90.0f, 95.0f, 100.0f };
constexpr float levelBreakpoints[levelColumns] = { -48.0f, -36.0f, -24.0f, -18.0f, -12.0f, -6.0f };

// Gain reduction in dB by peak reduction (rows) and level (columns).
constexpr float compRows[peakRows][levelColumns] = {
    { 0.0000563f, 0.0f, 0.0f, 0.0000432f, 0.0022016f, 0.0193813f },
    { 0.0000563f, 0.0f, 0.0f, 0.0011134f, 0.0038898f, 0.0213652f },
    { 0.0000563f, 0.0f, 0.0001883f, 0.003696f, 0.0079643f, 0.0261538f },
    { 0.0000563f, 0.0f, 0.0009493f, 0.0116346f, 1.1374726f, 5.126918f },
    { 0.0000563f, 0.0f, 0.0145688f, 1.9003806f, 6.1975417f, 11.012061f },
    { 0.0000563f, 0.0f, 1.484866f, 5.653928f, 10.440989f, 15.319067f },
    { 0.0f, 0.0f, 3.4165368f, 8.01037f, 12.888986f, 17.686466f },
    { 0.0f, 0.0f, 4.80457f, 9.536901f, 14.4266615f, 19.148266f },
    { 0.0f, 0.9962724f, 9.688822f, 14.579641f, 19.296682f, 23.670744f },
    { 0.0f, 4.1187468f, 13.678354f, 18.450623f, 22.914131f, 26.911211f },
    { 0.2410077f, 8.055596f, 17.72928f, 22.273266f, 26.399128f, 29.956936f },
    { 0.7853324f, 9.339506f, 18.96232f, 23.441525f, 27.488455f, 30.962208f },
    { 1.327043f, 10.229328f, 19.808228f, 24.338432f, 28.428759f, 31.955093f },
};

constexpr float limitRows[peakRows][levelColumns] = {
    { 0.0f, 0.0f, 0.0f, 0.0f, 0.000002f, 0.0171817f },
    { 0.0f, 0.0f, 0.0f, 0.0f, 0.0016902f, 0.0191656f },
    { 0.0f, 0.0f, 0.0f, 0.0014963f, 0.0057647f, 0.0239542f },
    { 0.0f, 0.0f, 0.0f, 0.009591f, 1.2081856f, 5.3410277f },
    { 0.0f, 0.0f, 0.0154092f, 2.0006087f, 6.4566665f, 11.5472f },
    { 0.0f, 0.0f, 1.5706935f, 5.889725f, 10.935273f, 16.237951f },
    { 0.0f, 0.0f, 3.5688348f, 8.357152f, 13.573279f, 18.893484f },
    { 0.0f, 0.0f, 5.0072465f, 9.972056f, 15.253403f, 20.568588f },
    { 0.0f, 1.0637277f, 10.134275f, 15.4233465f, 20.741333f, 25.897486f },
    { 0.0f, 4.296661f, 14.435603f, 19.770033f, 24.99843f, 29.795002f },
    { 0.2693505f, 8.406489f, 18.947666f, 24.241499f, 29.22416f, 33.28671f },
    { 0.8447042f, 9.764437f, 20.360773f, 25.65011f, 30.576551f, 34.417942f },
    { 1.4088424f, 10.7123f, 21.341516f, 26.761042f, 31.808533f, 35.62746f },
};

// Added to the Limit value before the floor at 0. Not faded in below -48 dB like the rows
// above, so at some settings the curve holds a small reduction even for silence.
constexpr float limitCorrectionRows[peakRows][levelColumns] = {
    { -0.0378835f, -0.0379615f, -0.0384665f, -0.0393201f, -0.1081218f, -0.1963049f },
    { -0.0307119f, -0.0307901f, -0.0311893f, -0.0310801f, -0.1008682f, -0.1890709f },
    { -0.0235399f, -0.0236183f, -0.0237637f, -0.0227229f, -0.0935296f, -0.1830316f },
    { -0.0091964f, -0.0092749f, -0.0086715f, -0.0086968f, -0.155382f, -0.2044191f },
    { -0.0069865f, -0.0070798f, -0.0469459f, -0.0817027f, -0.1215367f, -0.1590921f },
    { -0.0047761f, -0.0062642f, -0.0811858f, -0.0534227f, -0.0781539f, -0.1089723f },
    { -0.0072327f, -0.009985f, -0.0651587f, -0.0154006f, -0.0266981f, -0.0345281f },
    { 0.0116671f, 0.0089669f, -0.0081921f, 0.0661717f, 0.0770752f, 0.1173119f },
    { 0.0245194f, -0.0656699f, 0.1443441f, 0.2493617f, 0.3515071f, 0.6486089f },
    { 0.0306233f, 0.0438065f, 0.3198924f, 0.4966366f, 0.8449427f, 1.4930667f },
    { -0.0195541f, 0.2608612f, 0.587156f, 0.9970702f, 1.7164311f, 2.641075f },
    { 0.0129457f, 0.3443406f, 0.7124196f, 1.234017f, 2.103916f, 3.0844285f },
    { 0.0517967f, 0.407265f, 0.8145012f, 1.4448946f, 2.4966898f, 3.6010034f },
};

// Reads a row at a level: its first value at or below -48 dB, linear between the
// breakpoints, the -12 to -6 dB segment continued above -6 dB.
float readLevelRow (const float (&row)[levelColumns], float levelDb) noexcept
{
    if (levelDb <= levelBreakpoints[0])
        return row[0];

    int i = 4;
    for (int k = 0; k <= 4; ++k)
    {
        if (levelBreakpoints[k + 1] > levelDb)
        {
            i = k;
            break;
        }
    }

    return row[i] + (levelDb - levelBreakpoints[i]) / (levelBreakpoints[i + 1] - levelBreakpoints[i]) * (row[i + 1] - row[i]);
}

// Where a peak-reduction setting falls between the rows: rows d and d1, blended by t.
struct RowBlend
{
    int d;
    int d1;
    float t;
};

RowBlend rowBlendFor (float peakReduction) noexcept
{
    int d = 0;
    if (peakReduction > 0.0f)
    {
        d = 11;
        for (int k = 0; k <= 11; ++k)
        {
            if (peakBreakpoints[k + 1] > peakReduction)
            {
                d = k;
                break;
            }
        }
    }

    const int d1 = std::min (d + 1, peakRows - 1);
    const float span = peakBreakpoints[d1] - peakBreakpoints[d];
    const float t = saturate01 (span == 0.0f ? 0.0f : (peakReduction - peakBreakpoints[d]) / span);
    return { d, d1, t };
}

// The curve from the two rows' values a and b at the level, the correction rows' values
// ca and cb (Limit mode only) and the fade at the level. The one formula both the direct
// evaluation and the table fill use, so both give the same values.
inline float curveFromRows (bool limitMode, float a, float b, float ca, float cb, float t, float fade) noexcept
{
    const float u = fade * (a + (b - a) * t);

    if (! limitMode)
        return std::max (u, 0.0f);

    const float correction = ca + (cb - ca) * t;
    return std::max (correction + u, 0.0f);
}

// The curve fades in between -60 and -48 dB.
inline float fadeAt (float levelDb) noexcept
{
    return smoothStep01 ((levelDb + 60.0f) / 12.0f);
}
} // namespace

float transferCurveValue (bool limitMode, float peakReduction, float levelDb) noexcept
{
    const auto blend = rowBlendFor (peakReduction);
    const auto& rows = limitMode ? limitRows : compRows;
    const float a = readLevelRow (rows[blend.d], levelDb);
    const float b = readLevelRow (rows[blend.d1], levelDb);
    const float ca = limitMode ? readLevelRow (limitCorrectionRows[blend.d], levelDb) : 0.0f;
    const float cb = limitMode ? readLevelRow (limitCorrectionRows[blend.d1], levelDb) : 0.0f;
    return curveFromRows (limitMode, a, b, ca, cb, blend.t, fadeAt (levelDb));
}

float transferTableLevel (int i) noexcept
{
    return i == 0 ? -100.0f : std::max (20.0f * std::log10 (static_cast<float> (i) / 1024.0f), -100.0f);
}

TransferTableRows::TransferTableRows() noexcept
{
    for (int i = 0; i < transferTableSize; ++i)
    {
        const float level = transferTableLevel (i);
        fades[i] = fadeAt (level);

        for (int row = 0; row < peakRows; ++row)
        {
            compRowValues[row][i] = readLevelRow (compRows[row], level);
            limitRowValues[row][i] = readLevelRow (limitRows[row], level);
            correctionRowValues[row][i] = readLevelRow (limitCorrectionRows[row], level);
        }
    }
}

const TransferTableRows& TransferTableRows::get()
{
    static const TransferTableRows rows;
    return rows;
}

void TransferTableRows::fill (bool limitMode, float peakReduction, float* table) const noexcept
{
    const auto blend = rowBlendFor (peakReduction);
    const float t = blend.t;
    const auto& values = limitMode ? limitRowValues : compRowValues;
    const float* a = values[blend.d];
    const float* b = values[blend.d1];

    // Two loops with the mode fixed, so each runs without a branch.
    if (limitMode)
    {
        const float* ca = correctionRowValues[blend.d];
        const float* cb = correctionRowValues[blend.d1];

        for (int i = 0; i < transferTableSize; ++i)
            table[i] = curveFromRows (true, a[i], b[i], ca[i], cb[i], t, fades[i]);
    }
    else
    {
        for (int i = 0; i < transferTableSize; ++i)
            table[i] = curveFromRows (false, a[i], b[i], 0.0f, 0.0f, t, fades[i]);
    }
}
} // namespace tovel
