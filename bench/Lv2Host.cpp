/*
 * Hosts one LV2 plug-in through lilv for benchmarks. open finds the plug-in in a loaded world,
 * maps every URID the blocks use, builds the options and the feature list, instantiates, connects
 * control and atom ports to storage the host owns, gathers the writable properties and activates.
 * Each run connects the audio buffers, fills the control-in sequence with paths queued by setPath
 * (or leaves it empty), runs one block, then drains the worker's jobs and responses on the same
 * thread. The URID table is shared by the host and the plug-in's map calls and is guarded by a
 * mutex.
 */
#include "bench/Lv2Host.h"

#include <lv2/atom/forge.h>
#include <lv2/atom/util.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/parameters/parameters.h>
#include <lv2/patch/patch.h>

#include <cmath>
#include <cstring>

namespace
{
    // Each atom port buffer is 1 << 17 = 131072 bytes, kept as 16384 uint64_t words so that it
    // stays 8-byte aligned.
    constexpr std::size_t atomBufferBytes = 1 << 17;
}

Lv2Host::~Lv2Host()
{
    // instance is null when open failed before instantiation or was never called; nothing is
    // deactivated or freed then.
    if (instance != nullptr)
    {
        lilv_instance_deactivate (instance);
        lilv_instance_free (instance);
    }
}

LV2_URID Lv2Host::map (const char* uri)
{
    // The lock serialises every caller, the host's own calls and the plug-in's calls through
    // mapUri.
    const std::lock_guard<std::mutex> lock (uridMutex);
    const auto found = urids.find (uri);
    if (found != urids.end())
        return found->second;
    // URIDs are handed out in first-seen order from 1, so 0 never names a URI. For example, the
    // first map of LV2_ATOM__Int gives 1 and of LV2_ATOM__Float gives 2, and mapping Int again
    // returns 1. size() + 1 stays unique because entries are never removed.
    const auto urid = static_cast<LV2_URID> (urids.size() + 1);
    urids.emplace (uri, urid);
    return urid;
}

LV2_URID Lv2Host::mapUri (LV2_URID_Map_Handle handle, const char* uri)
{
    // The handle is the Lv2Host that uridMap was initialised with.
    return static_cast<Lv2Host*> (handle)->map (uri);
}

LV2_Worker_Status Lv2Host::scheduleWork (LV2_Worker_Schedule_Handle handle, uint32_t size, const void* data)
{
    // The plug-in calls this during a block. The job's bytes are copied into jobs, and run passes
    // them to work after lilv_instance_run returns. It always reports success.
    const auto* bytes = static_cast<const uint8_t*> (data);
    static_cast<Lv2Host*> (handle)->jobs.emplace_back (bytes, bytes + size);
    return LV2_WORKER_SUCCESS;
}

LV2_Worker_Status Lv2Host::respond (LV2_Worker_Respond_Handle handle, uint32_t size, const void* data)
{
    // Gathered while work runs; run hands them all to work_response once every job has been done.
    const auto* bytes = static_cast<const uint8_t*> (data);
    static_cast<Lv2Host*> (handle)->responses.emplace_back (bytes, bytes + size);
    return LV2_WORKER_SUCCESS;
}

std::string Lv2Host::open (LilvWorld* allBundles, const char* pluginUri, double sampleRate, int largestBlock)
{
    world = allBundles;
    LilvNode* uri = lilv_new_uri (world, pluginUri);
    plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), uri);
    lilv_node_free (uri);
    if (plugin == nullptr)
        return std::string ("no LV2 plug-in ") + pluginUri;

    // The options point at blockLength and rate, so these members must stay where they are while
    // the plug-in lives. Minimum and maximum block length both point at the same value.
    blockLength = largestBlock;
    rate = static_cast<float> (sampleRate);
    const LV2_URID intType = map (LV2_ATOM__Int), floatType = map (LV2_ATOM__Float);
    // The all-zero entry ends the option array.
    options = {
        { LV2_OPTIONS_INSTANCE, 0, map (LV2_BUF_SIZE__minBlockLength), sizeof (int32_t), intType, &blockLength },
        { LV2_OPTIONS_INSTANCE, 0, map (LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t), intType, &blockLength },
        { LV2_OPTIONS_INSTANCE, 0, map (LV2_PARAMETERS__sampleRate), sizeof (float), floatType, &rate },
        { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr },
    };
    features = {
        { LV2_URID__map, &uridMap },
        { LV2_OPTIONS__options, options.data() },
        { LV2_BUF_SIZE__boundedBlockLength, nullptr },
        { LV2_WORKER__schedule, &schedule },
    };
    // featureList holds addresses inside features, so features must not grow after this. The
    // trailing null ends the list lilv expects.
    for (const auto& feature : features)
        featureList.push_back (&feature);
    featureList.push_back (nullptr);

    // Every URID the blocks need is mapped here: a host maps nothing while it runs a plug-in.
    lv2_atom_forge_init (&forge, &uridMap);
    uridSequence = map (LV2_ATOM__Sequence);
    uridChunk = map (LV2_ATOM__Chunk);
    uridPatchSet = map (LV2_PATCH__Set);
    uridPatchProperty = map (LV2_PATCH__property);
    uridPatchValue = map (LV2_PATCH__value);

    instance = lilv_plugin_instantiate (plugin, sampleRate, featureList.data());
    if (instance == nullptr)
        return "the plug-in did not instantiate";
    // Null when the plug-in offers no worker interface; run then returns straight after the block.
    worker = static_cast<const LV2_Worker_Interface*> (lilv_instance_get_extension_data (instance, LV2_WORKER__interface));

    // Every port connected: control inputs at their defaults.
    LilvNode* inputClass = lilv_new_uri (world, LV2_CORE__InputPort);
    LilvNode* audioClass = lilv_new_uri (world, LV2_CORE__AudioPort);
    LilvNode* controlClass = lilv_new_uri (world, LV2_CORE__ControlPort);
    LilvNode* atomClass = lilv_new_uri (world, LV2_ATOM__AtomPort);
    const uint32_t count = lilv_plugin_get_num_ports (plugin);
    std::vector<float> defaults (count, 0.0f);
    // A port with no default gets NaN here, and it starts at 0 below.
    lilv_plugin_get_port_ranges_float (plugin, nullptr, nullptr, defaults.data());
    ports.resize (count);
    for (uint32_t i = 0; i < count; ++i)
    {
        const LilvPort* port = lilv_plugin_get_port_by_index (plugin, i);
        Port& p = ports[i];
        p.symbol = lilv_node_as_string (lilv_port_get_symbol (plugin, port));
        p.input = lilv_port_is_a (plugin, port, inputClass);
        p.audio = lilv_port_is_a (plugin, port, audioClass);
        p.control = lilv_port_is_a (plugin, port, controlClass);
        p.atom = lilv_port_is_a (plugin, port, atomClass);
        p.value = std::isnan (defaults[i]) ? 0.0f : defaults[i];
        bySymbol[p.symbol] = i;
    }
    atomBuffers.resize (count);
    // Control ports read and write their Port::value directly, so setControl takes effect at the
    // next block with no reconnecting. Each atom port gets a zeroed buffer. When there are
    // several, the last input becomes controlIn and the last output controlOut. Audio ports stay
    // unconnected until run.
    for (uint32_t i = 0; i < count; ++i)
    {
        if (ports[i].control)
            lilv_instance_connect_port (instance, i, &ports[i].value);
        else if (ports[i].atom)
        {
            atomBuffers[i].assign (atomBufferBytes / sizeof (uint64_t), 0);
            lilv_instance_connect_port (instance, i, atomBuffers[i].data());
            (ports[i].input ? controlIn : controlOut) = i;
        }
    }
    for (auto* node : { inputClass, audioClass, controlClass, atomClass })
        lilv_node_free (node);

    // The properties a host may set, files among them.
    LilvNode* writable = lilv_new_uri (world, LV2_PATCH__writable);
    // Every object of plug-in URI, patch:writable, ? in the world.
    LilvNodes* properties = lilv_world_find_nodes (world, lilv_plugin_get_uri (plugin), writable, nullptr);
    LILV_FOREACH (nodes, i, properties)
        pathProperties.push_back (lilv_node_as_uri (lilv_nodes_get (properties, i)));
    lilv_nodes_free (properties);
    lilv_node_free (writable);

    lilv_instance_activate (instance);
    return {};
}

float Lv2Host::control (const std::string& symbol) const
{
    const auto found = bySymbol.find (symbol);
    // -1 also when the symbol names a port that is not a control port.
    return found != bySymbol.end() && ports[found->second].control ? ports[found->second].value : -1.0f;
}

bool Lv2Host::setControl (const std::string& symbol, float value)
{
    const auto found = bySymbol.find (symbol);
    // Unknown symbols and control outputs are refused. The plug-in reads the new value at the next
    // run.
    if (found == bySymbol.end() || ! ports[found->second].control || ! ports[found->second].input)
        return false;
    ports[found->second].value = value;
    return true;
}

std::vector<std::pair<std::string, float>> Lv2Host::controls() const
{
    std::vector<std::pair<std::string, float>> all;
    for (const auto& port : ports)
        if (port.control && port.input)
            all.emplace_back (port.symbol, port.value);
    return all;
}

bool Lv2Host::setPath (const std::string& suffix, const std::string& path)
{
    const std::string pluginUri = lilv_node_as_uri (lilv_plugin_get_uri (plugin));
    for (const auto& property : pathProperties)
    {
        // A property matches on the text after its last '#'; a property with no '#' is skipped.
        // The first match wins. For example, suffix "file" matches a property ending in "#file".
        const auto hash = property.rfind ('#');
        if (hash == std::string::npos || property.compare (hash + 1, std::string::npos, suffix) != 0)
            continue;
        // LSP 1.2.5 describes its properties under "http://lsp-plug.in//ports#", an empty plug-in
        // name, but takes them under its own URI, as its framework names ports.
        const bool underPlugin = property.compare (0, pluginUri.size(), pluginUri) == 0;
        const std::string uri = underPlugin ? property : pluginUri + "/ports#" + suffix;
        // Mapped now, not during run. The pair waits in pendingPaths until writeMessages sends it.
        pendingPaths.emplace_back (map (uri.c_str()), path);
        return true;
    }
    return false;
}

void Lv2Host::writeMessages()
{
    // Most blocks carry no message: an empty sequence is a header, as hosts write it each period.
    if (controlIn != SIZE_MAX)
    {
        auto* sequence = reinterpret_cast<LV2_Atom_Sequence*> (atomBuffers[controlIn].data());
        if (pendingPaths.empty())
        {
            // The size covers only the body's unit and pad fields, so the sequence holds no
            // events.
            sequence->atom.size = sizeof (LV2_Atom_Sequence_Body);
            sequence->atom.type = uridSequence;
            sequence->body.unit = 0;
            sequence->body.pad = 0;
        }
        else
        {
            // Each queued path becomes one event at frame 0: a patch:Set object whose
            // patch:property is the mapped property and whose patch:value is the path.
            lv2_atom_forge_set_buffer (&forge, reinterpret_cast<uint8_t*> (sequence), atomBufferBytes);
            LV2_Atom_Forge_Frame frame;
            lv2_atom_forge_sequence_head (&forge, &frame, 0);
            for (const auto& [property, path] : pendingPaths)
            {
                lv2_atom_forge_frame_time (&forge, 0);
                LV2_Atom_Forge_Frame object;
                lv2_atom_forge_object (&forge, &object, 0, uridPatchSet);
                lv2_atom_forge_key (&forge, uridPatchProperty);
                lv2_atom_forge_urid (&forge, property);
                lv2_atom_forge_key (&forge, uridPatchValue);
                lv2_atom_forge_path (&forge, path.c_str(), static_cast<uint32_t> (path.size()));
                lv2_atom_forge_pop (&forge, &object);
            }
            lv2_atom_forge_pop (&forge, &frame);
        }
    }
    // The queue is cleared even without a control input port, so paths set then are dropped.
    pendingPaths.clear();

    // The output sequence announces the room it has.
    if (controlOut != SIZE_MAX)
    {
        // The plug-in writes its output sequence over this header in each block. Each block
        // therefore resets it to a Chunk that announces 131072 - 8 = 131064 bytes of room.
        auto* atom = reinterpret_cast<LV2_Atom*> (atomBuffers[controlOut].data());
        atom->type = uridChunk;
        atom->size = static_cast<uint32_t> (atomBufferBytes - sizeof (LV2_Atom));
    }
}

void Lv2Host::run (const float* inLeft, const float* inRight, float* outLeft, float* outRight, int frames)
{
    int audioIn = 0, audioOut = 0;
    for (uint32_t i = 0; i < ports.size(); ++i)
    {
        if (! ports[i].audio)
            continue;
        // Audio ports are connected in index order on each call, because the caller's buffers may
        // change. The first audio input gets inLeft and every later one inRight; outputs are
        // connected the same way.
        void* buffer = ports[i].input ? const_cast<float*> (audioIn++ == 0 ? inLeft : inRight) : (audioOut++ == 0 ? outLeft : outRight);
        lilv_instance_connect_port (instance, i, buffer);
    }
    writeMessages();
    lilv_instance_run (instance, static_cast<uint32_t> (frames));

    if (worker == nullptr)
        return;
    while (! jobs.empty())
    {
        // Jobs are moved out before they run. Any job scheduled during work lands in a fresh list,
        // and the loop picks it up on its next pass.
        auto pending = std::move (jobs);
        jobs.clear();
        for (const auto& job : pending)
            worker->work (lilv_instance_get_handle (instance), respond, this, static_cast<uint32_t> (job.size()), job.data());
    }
    // Responses are delivered only after every job has run, and end_run, when provided, closes the
    // cycle.
    for (const auto& response : responses)
        worker->work_response (lilv_instance_get_handle (instance), static_cast<uint32_t> (response.size()), response.data());
    responses.clear();
    if (worker->end_run != nullptr)
        worker->end_run (lilv_instance_get_handle (instance));
}
