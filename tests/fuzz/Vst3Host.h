#pragma once

// The host's side of the VST3 boundary, for programs that have the plug-in's module code
// (its shared code and JUCE's VST3 client) linked in instead of loading the bundle: the
// module's entry points, and a component and its edit controller created from the factory's
// class infos and set up as a host sets them up; the streams it hands them are those of
// tests/support/Vst3Stream.h.

#include <juce_core/juce_core.h>

#define JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY 1
#include <juce_audio_processors/format_types/juce_VST3Headers.h>
#undef JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY

#include "support/Vst3Stream.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

// The module's entry points, defined by JUCE's VST3 client compiled into this program.
extern "C" Steinberg::IPluginFactory* PLUGIN_API GetPluginFactory();
extern "C" bool ModuleEntry (void* sharedLibraryHandle);
extern "C" bool ModuleExit();

namespace brask_fuzz
{
[[noreturn]] inline void vst3Fail (const char* what, const std::string& detail = {})
{
    std::fprintf (stderr, "VST3 host: %s%s%s\n", what, detail.empty() ? "" : ": ", detail.c_str());
    std::abort();
}

template <typename Interface>
bool is (const Steinberg::TUID iid)
{
    return Steinberg::FUnknownPrivate::iidEqual (iid, Interface::iid);
}

template <typename Interface>
Steinberg::tresult answer (Interface* object, void** obj)
{
    object->addRef();
    *obj = object;
    return Steinberg::kResultOk;
}

using brask::testing::Vst3Stream;

// Takes every edit and restart request, as a host's handler does, and ignores it. JUCE may
// call it from its own message thread.
class NullComponentHandler final : public Steinberg::Vst::IComponentHandler
{
public:
    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** obj) override
    {
        if (is<Steinberg::FUnknown> (iid) || is<Steinberg::Vst::IComponentHandler> (iid))
            return answer (this, obj);

        *obj = nullptr;
        return Steinberg::kNoInterface;
    }

    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

    Steinberg::tresult PLUGIN_API beginEdit (Steinberg::Vst::ParamID) override { return Steinberg::kResultOk; }
    Steinberg::tresult PLUGIN_API performEdit (Steinberg::Vst::ParamID, Steinberg::Vst::ParamValue) override { return Steinberg::kResultOk; }
    Steinberg::tresult PLUGIN_API endEdit (Steinberg::Vst::ParamID) override { return Steinberg::kResultOk; }
    Steinberg::tresult PLUGIN_API restartComponent (Steinberg::int32) override { return Steinberg::kResultOk; }
};

// The host context handed to the factory, the component and the controller: a name, and
// no objects to create (JUCE's client connects its component and controller directly).
class HostApplication final : public Steinberg::Vst::IHostApplication
{
public:
    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** obj) override
    {
        if (is<Steinberg::FUnknown> (iid) || is<Steinberg::Vst::IHostApplication> (iid))
            return answer (this, obj);

        *obj = nullptr;
        return Steinberg::kNoInterface;
    }

    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

    Steinberg::tresult PLUGIN_API getName (Steinberg::Vst::String128 name) override
    {
        const char16_t text[] = u"Brask fuzz host";
        std::copy (std::begin (text), std::end (text), name);
        return Steinberg::kResultOk;
    }

    Steinberg::tresult PLUGIN_API createInstance (Steinberg::TUID, Steinberg::TUID, void** obj) override
    {
        *obj = nullptr;
        return Steinberg::kNotImplemented;
    }
};

// The factory, held for the whole program as a host holds a loaded module.
class Vst3Module
{
public:
    Vst3Module()
    {
        if (! ModuleEntry (nullptr))
            vst3Fail ("ModuleEntry failed");

        factory = Steinberg::owned (GetPluginFactory());

        if (factory == nullptr)
            vst3Fail ("GetPluginFactory returned no factory");

        if (Steinberg::FUnknownPtr<Steinberg::IPluginFactory3> factory3 { factory })
            factory3->setHostContext (&host);

        for (Steinberg::int32 i = 0; i < factory->countClasses(); ++i)
        {
            Steinberg::PClassInfo info {};

            if (factory->getClassInfo (i, &info) != Steinberg::kResultOk)
                vst3Fail ("getClassInfo failed", std::to_string (i));

            if (std::strcmp (info.category, kVstAudioEffectClass) == 0)
                std::memcpy (componentClass, info.cid, sizeof (Steinberg::TUID));
            else if (std::strcmp (info.category, kVstComponentControllerClass) == 0)
                std::memcpy (controllerClass, info.cid, sizeof (Steinberg::TUID));
        }
    }

    ~Vst3Module()
    {
        factory = nullptr;
        ModuleExit();
    }

    Vst3Module (const Vst3Module&) = delete;
    Vst3Module& operator= (const Vst3Module&) = delete;

    template <typename Interface>
    Steinberg::IPtr<Interface> create (const Steinberg::TUID cid) const
    {
        void* object = nullptr;

        if (factory->createInstance (cid, Interface::iid, &object) != Steinberg::kResultOk || object == nullptr)
            vst3Fail ("the factory cannot create a class it lists");

        return Steinberg::owned (static_cast<Interface*> (object));
    }

    HostApplication host;
    Steinberg::IPtr<Steinberg::IPluginFactory> factory;
    Steinberg::TUID componentClass {};
    Steinberg::TUID controllerClass {};
};

// One instance of the plug-in as a host runs it: component and edit controller created,
// initialised and connected, every audio bus active, prepared for blocks of `blockSize`
// at 48 kHz and processing. Everything runs on the calling thread, which stands for the
// host's UI thread (the fuzzer calls setState from its restore thread, the UI thread waiting
// meanwhile); JUCE's own message thread runs beside it, as in any Linux host.
class Vst3Plugin
{
public:
    static constexpr int blockSize = 64;

    explicit Vst3Plugin (Vst3Module& module)
    {
        component = module.create<Steinberg::Vst::IComponent> (module.componentClass);

        if (component->initialize (&module.host) != Steinberg::kResultOk)
            vst3Fail ("the component does not initialise");

        Steinberg::TUID controllerClass {};

        if (component->getControllerClassId (controllerClass) != Steinberg::kResultOk
            || std::memcmp (controllerClass, module.controllerClass, sizeof (Steinberg::TUID)) != 0)
            vst3Fail ("the component names a controller that the factory does not list");

        controller = module.create<Steinberg::Vst::IEditController> (module.controllerClass);

        if (controller->initialize (&module.host) != Steinberg::kResultOk)
            vst3Fail ("the controller does not initialise");

        componentPoint = Steinberg::FUnknownPtr<Steinberg::Vst::IConnectionPoint> (component);
        controllerPoint = Steinberg::FUnknownPtr<Steinberg::Vst::IConnectionPoint> (controller);

        if (componentPoint == nullptr || controllerPoint == nullptr)
            vst3Fail ("component or controller without a connection point");

        componentPoint->connect (controllerPoint);
        controllerPoint->connect (componentPoint);
        controller->setComponentHandler (&handler);

        // A host hands the controller the component's state once they are connected.
        syncController();

        for (Steinberg::int32 i = 0; i < controller->getParameterCount(); ++i)
        {
            Steinberg::Vst::ParameterInfo info {};

            if (controller->getParameterInfo (i, info) != Steinberg::kResultOk)
                vst3Fail ("getParameterInfo failed", std::to_string (i));

            parameters.push_back (info);
        }

        processor = Steinberg::FUnknownPtr<Steinberg::Vst::IAudioProcessor> (component);

        if (processor == nullptr)
            vst3Fail ("the component is no audio processor");

        prepareBuses (Steinberg::Vst::kInput, inputs, inputChannels);
        prepareBuses (Steinberg::Vst::kOutput, outputs, outputChannels);

        Steinberg::Vst::ProcessSetup setup { Steinberg::Vst::kRealtime, Steinberg::Vst::kSample32, blockSize, 48000.0 };

        if (processor->setupProcessing (setup) != Steinberg::kResultOk)
            vst3Fail ("setupProcessing failed");

        component->setActive (true);
        processor->setProcessing (true);
    }

    ~Vst3Plugin()
    {
        processor->setProcessing (false);
        component->setActive (false);
        controller->setComponentHandler (nullptr);
        componentPoint->disconnect (controllerPoint);
        controllerPoint->disconnect (componentPoint);
        controller->terminate();
        component->terminate();
    }

    Vst3Plugin (const Vst3Plugin&) = delete;
    Vst3Plugin& operator= (const Vst3Plugin&) = delete;

    // IComponent::setState with `bytes` in a stream that does or does not report its size,
    // and hands them over whole or in parts.
    bool setState (const void* data, size_t length, Vst3Stream::Size size,
                   Vst3Stream::Reads reads = Vst3Stream::Reads::whole)
    {
        Vst3Stream stream (data, length, size, reads);
        return component->setState (&stream) == Steinberg::kResultTrue;
    }

    bool setState (const std::vector<std::uint8_t>& bytes, Vst3Stream::Size size = Vst3Stream::Size::reported)
    {
        return setState (bytes.data(), bytes.size(), size);
    }

    // Hands the component's state to the controller, as a host does after setState.
    void syncController()
    {
        const auto state = getState();
        setControllerState (state.data(), state.size());
    }

    // IEditController::setComponentState and IEditController::setState with `bytes`.
    void setControllerState (const void* data, size_t length)
    {
        {
            Vst3Stream stream (data, length, Vst3Stream::Size::reported);
            controller->setComponentState (&stream);
        }
        {
            Vst3Stream stream (data, length, Vst3Stream::Size::reported);
            controller->setState (&stream);
        }
    }

    std::vector<std::uint8_t> getState()
    {
        Vst3Stream stream;

        if (component->getState (&stream) != Steinberg::kResultOk)
            vst3Fail ("getState failed");

        return stream.data();
    }

    const std::vector<Steinberg::Vst::ParameterInfo>& parameterInfos() const noexcept { return parameters; }

    double getParameter (Steinberg::Vst::ParamID id) const { return controller->getParamNormalized (id); }

    // Sets a parameter through the controller, as a host's generic editor does.
    void setParameter (Steinberg::Vst::ParamID id, double value) { controller->setParamNormalized (id, value); }

    // Processes one block (an impulse of each sign on every input channel, silence
    // otherwise) and tells whether every output sample is finite.
    bool processBlockIsFinite()
    {
        for (auto& channel : inputChannels)
        {
            std::fill (channel.begin(), channel.end(), 0.0f);
            channel[0] = 1.0f;
            channel[7] = -1.0f;
        }

        Steinberg::Vst::ProcessData data;
        data.processMode = Steinberg::Vst::kRealtime;
        data.symbolicSampleSize = Steinberg::Vst::kSample32;
        data.numSamples = blockSize;
        data.numInputs = static_cast<Steinberg::int32> (inputs.size());
        data.numOutputs = static_cast<Steinberg::int32> (outputs.size());
        data.inputs = inputs.data();
        data.outputs = outputs.data();

        if (processor->process (data) != Steinberg::kResultTrue)
            vst3Fail ("process failed");

        return std::all_of (outputChannels.begin(), outputChannels.end(), [] (const std::vector<float>& channel) {
            return std::all_of (channel.begin(), channel.end(), [] (float x) { return std::isfinite (x); });
        });
    }

private:
    // Activates every audio bus in one direction and gives each channel a buffer.
    void prepareBuses (Steinberg::Vst::BusDirection direction, std::vector<Steinberg::Vst::AudioBusBuffers>& buses,
                       std::vector<std::vector<float>>& channels)
    {
        const auto count = component->getBusCount (Steinberg::Vst::kAudio, direction);
        std::vector<Steinberg::int32> channelCounts;

        for (Steinberg::int32 i = 0; i < count; ++i)
        {
            Steinberg::Vst::BusInfo info {};

            if (component->getBusInfo (Steinberg::Vst::kAudio, direction, i, info) != Steinberg::kResultOk)
                vst3Fail ("getBusInfo failed", std::to_string (i));

            component->activateBus (Steinberg::Vst::kAudio, direction, i, true);
            channelCounts.push_back (info.channelCount);

            for (Steinberg::int32 c = 0; c < info.channelCount; ++c)
                channels.emplace_back (static_cast<size_t> (blockSize));
        }

        // Pointers into `channels` are taken once it no longer grows.
        auto& pointers = direction == Steinberg::Vst::kInput ? inputPointers : outputPointers;
        pointers.clear();

        for (auto& channel : channels)
            pointers.push_back (channel.data());

        size_t first = 0;

        for (const auto n : channelCounts)
        {
            Steinberg::Vst::AudioBusBuffers bus {};
            bus.numChannels = n;
            bus.channelBuffers32 = pointers.data() + first;
            buses.push_back (bus);
            first += static_cast<size_t> (n);
        }
    }

    NullComponentHandler handler;
    Steinberg::IPtr<Steinberg::Vst::IComponent> component;
    Steinberg::IPtr<Steinberg::Vst::IEditController> controller;
    Steinberg::IPtr<Steinberg::Vst::IConnectionPoint> componentPoint, controllerPoint;
    Steinberg::IPtr<Steinberg::Vst::IAudioProcessor> processor;
    std::vector<Steinberg::Vst::ParameterInfo> parameters;
    std::vector<std::vector<float>> inputChannels, outputChannels;
    std::vector<float*> inputPointers, outputPointers;
    std::vector<Steinberg::Vst::AudioBusBuffers> inputs, outputs;
};
} // namespace brask_fuzz
