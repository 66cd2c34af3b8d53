#pragma once

#include "RenderJob.h"

#include <ostream>
#include <string>
#include <vector>

namespace brask_host
{
struct ExpectedParameter
{
    const char* name;
    const char* defaultText;
    const char* label;
};

// The text a host shows for a normalised value.
struct ExpectedText
{
    int index;
    float normalised;
    const char* text;
};

// What a host shows after the user typed a text into a parameter.
struct TypedText
{
    int index;
    const char* typed;
    const char* shown;
};

struct AudioScenario
{
    const char* name;
    RenderJob job;
};

// Everything the host tests expect of one built bundle.
struct PluginUnderTest
{
    const char* key;
    std::string bundlePath;
    std::string rendererPath; // empty while the audio is not compared yet
    const char* name;
    const char* vendor;
    const char* version;
    const char* category;
    std::vector<ExpectedParameter> parameters; // the processor's own, in host order
    std::vector<ExpectedText> texts;
    std::vector<TypedText> typed;
    std::vector<std::pair<int, float>> stateChanges; // set before a state is saved
    std::vector<AudioScenario> scenarios;
};

const std::vector<PluginUnderTest>& pluginsUnderTest();

// Names a plug-in in test output.
inline void PrintTo (const PluginUnderTest& plugin, std::ostream* os) { *os << plugin.key; }
} // namespace brask_host
