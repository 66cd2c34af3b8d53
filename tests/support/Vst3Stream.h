#pragma once

// The stream a host hands to IComponent::setState and getState, over bytes in memory, and
// the ways a host hands a state over in it: with or without its size, whole or in parts. For
// the host-level tests, the VST3 fuzzers and the state benchmarks. Include it after the VST3
// SDK's interfaces are reachable (JUCE's VST3 headers, or the SDK's include folder).

#include <pluginterfaces/base/ibstream.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace brask::testing
{
// How a host hands a state over: in a stream that also answers ISizeableStream, as the memory
// streams of most hosts do, or in a bare IBStream that the plug-in must read to its end; whole,
// or in parts of at most Vst3Stream::partBytes a read however many were asked for, as a host's
// stream over a file or a network may (the plug-in must go on reading until it has them all).
struct Delivery
{
    enum class Size { reported, unknown };
    enum class Reads { whole, inParts };

    Size size;
    Reads reads;
    const char* name;
};

inline constexpr Delivery deliveries[] = {
    { Delivery::Size::reported, Delivery::Reads::whole, "sized stream" },
    { Delivery::Size::unknown, Delivery::Reads::whole, "unsized stream" },
    { Delivery::Size::reported, Delivery::Reads::inParts, "sized stream in parts of 1 KB" },
    { Delivery::Size::unknown, Delivery::Reads::inParts, "unsized stream in parts of 1 KB" },
};

// It lives on its owner's stack, so its reference count never deletes it.
class Vst3Stream final : public Steinberg::IBStream, public Steinberg::ISizeableStream
{
public:
    using Size = Delivery::Size;
    using Reads = Delivery::Reads;

    // What a read reports as the number of bytes it read: the truth, or, as a damaged host's
    // stream might, -1 (having read nothing) or one more than it was asked for (having read
    // what it was asked for). In parts, the first part is counted truthfully and the damage
    // starts with the second; whole, with the first read.
    enum class Counts { truthful, negative, moreThanAsked };

    // What a damaged read returns besides its count: success, or an error.
    enum class Status { ok, error };

    static constexpr size_t partBytes = 1024;

    // An empty stream to write into.
    explicit Vst3Stream (Size s = Size::reported) : size (s) {}

    Vst3Stream (const void* data, size_t length, Size s, Reads r = Reads::whole, Counts c = Counts::truthful,
                Status st = Status::ok)
        : bytes (static_cast<const std::uint8_t*> (data), static_cast<const std::uint8_t*> (data) + length), size (s),
          reads (r), counts (c), status (st)
    {
    }

    Vst3Stream (const std::string& data, const Delivery& delivery, Counts c = Counts::truthful, Status st = Status::ok)
        : Vst3Stream (data.data(), data.size(), delivery.size, delivery.reads, c, st)
    {
    }

    Vst3Stream (const Vst3Stream&) = delete;
    Vst3Stream& operator= (const Vst3Stream&) = delete;

    const std::vector<std::uint8_t>& data() const noexcept { return bytes; }
    std::string text() const { return { bytes.begin(), bytes.end() }; }

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** obj) override
    {
        if (Steinberg::FUnknownPrivate::iidEqual (iid, Steinberg::FUnknown::iid)
            || Steinberg::FUnknownPrivate::iidEqual (iid, Steinberg::IBStream::iid))
        {
            addRef();
            *obj = static_cast<Steinberg::IBStream*> (this);
            return Steinberg::kResultOk;
        }

        if (size == Size::reported && Steinberg::FUnknownPrivate::iidEqual (iid, Steinberg::ISizeableStream::iid))
        {
            addRef();
            *obj = static_cast<Steinberg::ISizeableStream*> (this);
            return Steinberg::kResultOk;
        }

        *obj = nullptr;
        return Steinberg::kNoInterface;
    }

    Steinberg::uint32 PLUGIN_API addRef() override { return ++references; }
    Steinberg::uint32 PLUGIN_API release() override { return --references; }

    Steinberg::tresult PLUGIN_API read (void* buffer, Steinberg::int32 numBytes, Steinberg::int32* numBytesRead) override
    {
        if (numBytes < 0 || (buffer == nullptr && numBytes > 0))
            return Steinberg::kInvalidArgument;

        const auto available = position < bytes.size() ? bytes.size() - position : size_t { 0 };
        const auto limit = reads == Reads::inParts ? partBytes : available;
        const auto damage = reads == Reads::inParts && readsDone++ == 0 ? Counts::truthful : counts;
        const auto n = damage == Counts::negative ? size_t { 0 } : std::min ({ static_cast<size_t> (numBytes), available, limit });

        if (n > 0)
            std::memcpy (buffer, bytes.data() + position, n);

        position += n;

        if (numBytesRead != nullptr)
            *numBytesRead = damage == Counts::negative        ? -1
                          : damage == Counts::moreThanAsked ? std::min (numBytes, std::numeric_limits<Steinberg::int32>::max() - 1) + 1
                                                            : static_cast<Steinberg::int32> (n);

        return damage != Counts::truthful && status == Status::error ? Steinberg::kResultFalse : Steinberg::kResultOk;
    }

    Steinberg::tresult PLUGIN_API write (void* buffer, Steinberg::int32 numBytes, Steinberg::int32* numBytesWritten) override
    {
        if (numBytes < 0 || (buffer == nullptr && numBytes > 0))
            return Steinberg::kInvalidArgument;

        const auto n = static_cast<size_t> (numBytes);

        if (bytes.size() < position + n)
            bytes.resize (position + n);

        if (n > 0)
            std::memcpy (bytes.data() + position, buffer, n);

        position += n;

        if (numBytesWritten != nullptr)
            *numBytesWritten = numBytes;

        return Steinberg::kResultOk;
    }

    Steinberg::tresult PLUGIN_API seek (Steinberg::int64 pos, Steinberg::int32 mode, Steinberg::int64* result) override
    {
        const auto base = mode == kIBSeekSet ? Steinberg::int64 { 0 }
                        : mode == kIBSeekCur ? static_cast<Steinberg::int64> (position)
                        : mode == kIBSeekEnd ? static_cast<Steinberg::int64> (bytes.size())
                                             : Steinberg::int64 { -1 };

        if (base < 0 || pos < -base || pos > std::numeric_limits<Steinberg::int32>::max())
            return Steinberg::kInvalidArgument;

        position = static_cast<size_t> (base + pos);

        if (result != nullptr)
            *result = static_cast<Steinberg::int64> (position);

        return Steinberg::kResultOk;
    }

    Steinberg::tresult PLUGIN_API tell (Steinberg::int64* pos) override
    {
        if (pos == nullptr)
            return Steinberg::kInvalidArgument;

        *pos = static_cast<Steinberg::int64> (position);
        return Steinberg::kResultOk;
    }

    Steinberg::tresult PLUGIN_API getStreamSize (Steinberg::int64& result) override
    {
        result = static_cast<Steinberg::int64> (bytes.size());
        return Steinberg::kResultOk;
    }

    Steinberg::tresult PLUGIN_API setStreamSize (Steinberg::int64 newSize) override
    {
        if (newSize < 0 || newSize > std::numeric_limits<Steinberg::int32>::max())
            return Steinberg::kInvalidArgument;

        bytes.resize (static_cast<size_t> (newSize));
        return Steinberg::kResultOk;
    }

private:
    std::vector<std::uint8_t> bytes;
    size_t position = 0;
    Size size;
    Reads reads = Reads::whole;
    Counts counts = Counts::truthful;
    Status status = Status::ok;
    int readsDone = 0;
    Steinberg::uint32 references = 1;
};
} // namespace brask::testing
