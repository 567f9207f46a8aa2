/*
 * Maps the keys "IRPath0" and "IRPath1" to response slots 0 and 1. It vets a proposed file path
 * before storing it, then loads the stored path into that slot. checkMetadata prepares the file
 * into checked[slot] only to test it. metadataChanged prepares it again into sources[slot], and
 * publishSlotResponse resamples it when its rate differs from the engine's and gives the samples
 * to each cabinet of the slot. An empty, non-string or refused path clears the slot.
 */
#include "engine/Orlek.h"

#include "foundation/files/File.h"

// The engine's metadata hooks: the check that decides whether a response file may be stored,
// and the loader that makes the stored one the slot's response.

int Orlek<float, 2>::slotFromKey (const String& key)
{
    if (key == String ("IRPath0"))
        return 0;
    if (key == String ("IRPath1"))
        return 1;
    // Any other key gives -1, which both hooks treat as unknown.
    return -1;
}

Result Orlek<float, 2>::checkMetadata (const String& key, const Variant& value)
{
    if (slotFromKey (key) < 0)
        return Result (false, "Unknown Metadata key: " + key);
    if (! value.isString())
        return Result (false, "Metadata value for " + key + " is not a file path");
    // An empty path is accepted, since the loader takes it as clearing the slot.
    if (value.getStringRef().isNullOrEmpty())
        return Result::ok;

    // The same preparation as the loader's, so that an accepted file is one the slot can play.
    const File file (value.getStringRef());
    const String& path = file.getFullPathName();
    if (! file.exists())
        return Result (false, "File: " + path + " does not exist");

    // checked[slot] is a scratch preparation, so sources[slot] is left as it was.
    const auto refusal = checked[slotFromKey (key)].prepare (path.toStdString());
    if (refusal != PreparedImpulseResponse::Refusal::none)
        return Result (false, "File: " + path + PreparedImpulseResponse::describe (refusal));
    return Result::ok;
}

void Orlek<float, 2>::metadataChanged (const String& key, const Variant& value)
{
    const int slot = slotFromKey (key);
    if (slot < 0)
        return;

    if (! value.isString() || value.getStringRef().isNullOrEmpty())
    {
        clearSlotResponse (slot);
        return;
    }

    const File file (value.getStringRef());
    if (checked[slot].prepareInto (file.getFullPathName().toStdString(), sources[slot]) != PreparedImpulseResponse::Refusal::none)
    {
        clearSlotResponse (slot);
        return;
    }
    // This must run after prepareInto, because it reads sources[slot].
    publishSlotResponse (slot);
}

void Orlek<float, 2>::publishSlotResponse (int slot)
{
    const PreparedImpulseResponse& source = sources[slot];
    if (source.getLength() == 0)
    {
        forEachCabinet (slot, [] (auto& cabinet) { cabinet.clearImpulseResponse(); });
        return;
    }

    const PreparedImpulseResponse* response = &source;
    PreparedImpulseResponse resampled;
    // The rates are compared as whole hertz; for example, a 44100 Hz file in a 48000 Hz engine
    // goes through the local copy.
    if (source.getRate() != int32_t (getSampleRate()))
    {
        if (resampled.prepare (source.getSamples(), uint32_t (source.getLength()), source.getRate(), getSampleRate())
            != PreparedImpulseResponse::Refusal::none)
        {
            forEachCabinet (slot, [] (auto& cabinet) { cabinet.clearImpulseResponse(); });
            return;
        }
        response = &resampled;
    }

    forEachCabinet (slot, [response] (auto& cabinet) { cabinet.setImpulseResponse (response->getSamples(), response->getLength()); });
}

void Orlek<float, 2>::clearSlotResponse (int slot)
{
    // With the source emptied too, a later publishSlotResponse finds length zero and keeps the
    // cabinets cleared.
    sources[slot].clear();
    forEachCabinet (slot, [] (auto& cabinet) { cabinet.clearImpulseResponse(); });
}
