#pragma once

// Helpers for the tests that drive Tovel's whole processor (EngineTestSignals.h stays free
// of the processor, for the tests of the plain model).

#include "engine/TovelAudioProcessor.h"

namespace tovel::testing
{
// Sets a parameter to a value in its own units, as a host's automation would.
inline void setRaw (TovelAudioProcessor& p, const char* id, float rawValue)
{
    auto* param = p.parameters.getParameter (id);
    param->setValueNotifyingHost (param->convertTo0to1 (rawValue));
}
} // namespace tovel::testing
