/*
 * Keeps two pairs of hash maps, source to target and back: one pair for indices and one for
 * metadata keys. bind writes both directions, and unbind removes each direction only where it
 * still names the given partner. Queries read a single map and answer -1, the empty string or the
 * given fallback for anything unbound. The static safe helpers accept a null binder and answer the
 * fallback or false for it.
 */
#include "framework/parameters/ParameterBinder.h"

namespace
{
template <typename K, typename V>
V lookUp (HashMap<K, V, DefaultHashGenerator>& map, const K& key, const V& fallback)
{
    // A stored value equal to the fallback cannot be told from a missing key: after bind(3, -1),
    // getTarget(3) gives -1 either way.
    return map.contains (key) ? map.get (key) : fallback;
}

// Removes key only while it still maps to value, so that unbinding a pair that is not bound
// leaves other bindings alone.
template <typename K>
void removePair (HashMap<K, K, DefaultHashGenerator>& map, const K& key, const K& value)
{
    if (map.contains (key) && map.get (key) == value)
        map.remove (key);
}
}

void ParameterBinder::bind (int source, int target)
{
    // Rebinding a source keeps the reverse entry of its old target: bind(1, 5) then bind(1, 6)
    // leaves targets 1 to 6, and sources both 5 to 1 and 6 to 1.
    targets.set (source, target);
    sources.set (target, source);
}

void ParameterBinder::unbind (int source, int target)
{
    // Each side is checked on its own. After the binds above, unbind(1, 5) keeps targets 1 to 6,
    // which does not name 5, and removes sources 5 to 1.
    removePair (targets, source, target);
    removePair (sources, target, source);
}

int ParameterBinder::getTarget (int source) const                   { return lookUp (targets, source, -1); }
int ParameterBinder::getSource (int target) const                   { return lookUp (sources, target, -1); }
bool ParameterBinder::hasTarget (int source) const                  { return targets.contains (source); }
bool ParameterBinder::hasSource (int target) const                  { return sources.contains (target); }
int ParameterBinder::getTargetOr (int source, int fallback) const   { return lookUp (targets, source, fallback); }
int ParameterBinder::getSourceOr (int target, int fallback) const   { return lookUp (sources, target, fallback); }
// Only the source-to-target map is counted, so the reverse map can hold more entries than this
// reports.
int ParameterBinder::getBindingCount() const                        { return targets.size(); }

void ParameterBinder::bindMetadata (const String& sourceKey, const String& targetKey)
{
    // Keys follow the same rules as indices but live in their own maps, so index bindings and key
    // bindings never affect each other.
    targetKeys.set (sourceKey, targetKey);
    sourceKeys.set (targetKey, sourceKey);
}

void ParameterBinder::unbindMetadata (const String& sourceKey, const String& targetKey)
{
    removePair (targetKeys, sourceKey, targetKey);
    removePair (sourceKeys, targetKey, sourceKey);
}

String ParameterBinder::getTargetKey (const String& sourceKey) const
{
    return lookUp (targetKeys, sourceKey, String::emptyString);
}

String ParameterBinder::getSourceKey (const String& targetKey) const
{
    return lookUp (sourceKeys, targetKey, String::emptyString);
}

String ParameterBinder::getTargetKeyOr (const String& sourceKey, const String& fallback) const
{
    return lookUp (targetKeys, sourceKey, fallback);
}

String ParameterBinder::getSourceKeyOr (const String& targetKey, const String& fallback) const
{
    return lookUp (sourceKeys, targetKey, fallback);
}

bool ParameterBinder::hasTargetKey (const String& sourceKey) const  { return targetKeys.contains (sourceKey); }
bool ParameterBinder::hasSourceKey (const String& targetKey) const  { return sourceKeys.contains (targetKey); }
int ParameterBinder::getMetadataBindingCount() const                { return targetKeys.size(); }

// These helpers let a caller hold an optional binder; a null binder answers like one with nothing
// bound.
int ParameterBinder::safeGetTargetOr (const ParameterBinder* binder, int source, int fallback)
{
    return binder != nullptr ? binder->getTargetOr (source, fallback) : fallback;
}

int ParameterBinder::safeGetSourceOr (const ParameterBinder* binder, int target, int fallback)
{
    return binder != nullptr ? binder->getSourceOr (target, fallback) : fallback;
}

String ParameterBinder::safeGetTargetKeyOr (const ParameterBinder* binder, const String& sourceKey, const String& fallback)
{
    return binder != nullptr ? binder->getTargetKeyOr (sourceKey, fallback) : fallback;
}

String ParameterBinder::safeGetSourceKeyOr (const ParameterBinder* binder, const String& targetKey, const String& fallback)
{
    return binder != nullptr ? binder->getSourceKeyOr (targetKey, fallback) : fallback;
}

// A null binder gives false without any call. Otherwise the virtual call lets a subclass such as
// the direct binder give its own answer.
bool ParameterBinder::safeHasTarget (const ParameterBinder* binder, int source)
{
    return binder != nullptr && binder->hasTarget (source);
}

bool ParameterBinder::safeHasSource (const ParameterBinder* binder, int target)
{
    return binder != nullptr && binder->hasSource (target);
}

bool ParameterBinder::safeHasTargetKey (const ParameterBinder* binder, const String& sourceKey)
{
    return binder != nullptr && binder->hasTargetKey (sourceKey);
}

bool ParameterBinder::safeHasSourceKey (const ParameterBinder* binder, const String& targetKey)
{
    return binder != nullptr && binder->hasSourceKey (targetKey);
}
