#pragma once

namespace tovel
{
// Entries of the transfer table: entry i belongs to a detector amplitude of i / 1024.
inline constexpr int transferTableSize = 4097;

// The static curve: gain reduction in dB (never negative) for a detector level in dBFS
// at a peak-reduction setting 0..100, in Comp or Limit mode.
float transferCurveValue (bool limitMode, float peakReduction, float levelDb) noexcept;

// The level in dBFS that transfer-table entry i stands for, floored at -100 dB.
float transferTableLevel (int i) noexcept;

// The curve's rows read at every level of the transfer table, computed once per process:
// filling the table for a new peak-reduction setting then costs one blend per entry
// instead of a logarithm and two row searches, with the same values transferCurveValue
// gives. 40 x 4097 floats, about 640 KiB, shared by every instance.
class TransferTableRows
{
public:
    // Built on the first call, which must not come from the audio thread.
    static const TransferTableRows& get();

    // table[i] = transferCurveValue (limitMode, peakReduction, transferTableLevel (i)) for
    // every entry, bit for bit.
    void fill (bool limitMode, float peakReduction, float* table) const noexcept;

    static constexpr int peakRows = 13;

private:
    TransferTableRows() noexcept;

    float compRowValues[peakRows][transferTableSize];
    float limitRowValues[peakRows][transferTableSize];
    float correctionRowValues[peakRows][transferTableSize];
    float fades[transferTableSize];
};
} // namespace tovel
