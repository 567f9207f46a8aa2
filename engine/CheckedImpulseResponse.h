#pragma once

#include "engine/PreparedImpulseResponse.h"

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>

/**
    A slot's response file as its last check prepared it, at the file's own rate, kept with what
    tells whether the file changed since (its size and the time of its last write): one change of
    a slot's file is checked several times on its way to the engine and then loaded, and each
    would otherwise read and prepare the same file again.

    Only accepted files are kept. Checks may come from more than one thread; main thread otherwise.
*/
class CheckedImpulseResponse
{
public:
    /** The file at path prepared at its own rate, taken from the last one where it is unchanged. */
    PreparedImpulseResponse::Refusal prepare (const std::string& path);

    /** As prepare(), and on acceptance the response copied into target. */
    PreparedImpulseResponse::Refusal prepareInto (const std::string& path, PreparedImpulseResponse& target);

private:
    struct Identity
    {
        std::uintmax_t size = 0;
        std::filesystem::file_time_type written {};
        bool known = false;
    };

    static Identity identify (const std::string& path);
    PreparedImpulseResponse::Refusal prepareHeld (const std::string& path);

    std::mutex mutex;
    std::string heldPath;
    Identity held;
    PreparedImpulseResponse response;
};
