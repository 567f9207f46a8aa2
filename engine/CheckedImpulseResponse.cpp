#include "engine/CheckedImpulseResponse.h"

CheckedImpulseResponse::Identity CheckedImpulseResponse::identify (const std::string& path)
{
    std::error_code error;
    Identity identity;
    identity.size = std::filesystem::file_size (path, error);
    if (error)
        return {};
    identity.written = std::filesystem::last_write_time (path, error);
    identity.known = ! error;
    return identity;
}

PreparedImpulseResponse::Refusal CheckedImpulseResponse::prepareHeld (const std::string& path)
{
    const Identity identity = identify (path);
    if (identity.known && held.known && path == heldPath && identity.size == held.size && identity.written == held.written)
        return PreparedImpulseResponse::Refusal::none;

    held = {};
    const auto refusal = response.prepare (path.c_str(), PreparedImpulseResponse::atFileRate);
    if (refusal == PreparedImpulseResponse::Refusal::none)
    {
        heldPath = path;
        held = identity;
    }
    return refusal;
}

PreparedImpulseResponse::Refusal CheckedImpulseResponse::prepare (const std::string& path)
{
    const std::lock_guard<std::mutex> lock (mutex);
    return prepareHeld (path);
}

PreparedImpulseResponse::Refusal CheckedImpulseResponse::prepareInto (const std::string& path, PreparedImpulseResponse& target)
{
    const std::lock_guard<std::mutex> lock (mutex);
    const auto refusal = prepareHeld (path);
    if (refusal == PreparedImpulseResponse::Refusal::none)
        target.copyFrom (response);
    return refusal;
}
