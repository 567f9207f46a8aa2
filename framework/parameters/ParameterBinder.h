#pragma once

#include "containers/DefaultHashGenerator.h"
#include "containers/HashMap.h"
#include "foundation/text/String.h"

/**
    A two-way mapping between two numberings of the same settings: parameter indices from a
    source to a target and back, and metadata keys likewise. The application core's parameter
    16 may be an editor's control 0:

        binder.bind (16, 0);
        binder.getTarget (16);          // 0
        binder.getSource (0);           // 16
        binder.getTargetOr (7, -1);     // -1: 7 is not bound

    bind and bindMetadata keep both directions together; binding a second source to a target
    leaves the later source in the reverse direction. The safe... forms accept a missing binder.
*/
class ParameterBinder
{
public:
    ParameterBinder() = default;
    virtual ~ParameterBinder() = default;

    /** Maps source to target and back, replacing earlier mappings of either. */
    virtual void bind (int source, int target);

    /** Removes the mapping source to target and the one back, each only if it pairs those two. */
    virtual void unbind (int source, int target);

    /** The target of a bound source; -1 for an unbound one. */
    virtual int getTarget (int source) const;

    /** The source of a bound target; -1 for an unbound one. */
    virtual int getSource (int target) const;

    virtual bool hasTarget (int source) const;
    virtual bool hasSource (int target) const;
    virtual int getTargetOr (int source, int fallback) const;
    virtual int getSourceOr (int target, int fallback) const;
    virtual int getBindingCount() const;

    virtual void bindMetadata (const String& sourceKey, const String& targetKey);
    virtual void unbindMetadata (const String& sourceKey, const String& targetKey);

    /** The target key of a bound source key; the empty String for an unbound one. */
    virtual String getTargetKey (const String& sourceKey) const;

    /** The source key of a bound target key; the empty String for an unbound one. */
    virtual String getSourceKey (const String& targetKey) const;

    virtual String getTargetKeyOr (const String& sourceKey, const String& fallback) const;
    virtual String getSourceKeyOr (const String& targetKey, const String& fallback) const;
    virtual bool hasTargetKey (const String& sourceKey) const;
    virtual bool hasSourceKey (const String& targetKey) const;
    virtual int getMetadataBindingCount() const;

    static int safeGetTargetOr (const ParameterBinder* binder, int source, int fallback);
    static int safeGetSourceOr (const ParameterBinder* binder, int target, int fallback);
    static String safeGetTargetKeyOr (const ParameterBinder* binder, const String& sourceKey, const String& fallback);
    static String safeGetSourceKeyOr (const ParameterBinder* binder, const String& targetKey, const String& fallback);
    static bool safeHasTarget (const ParameterBinder* binder, int source);
    static bool safeHasSource (const ParameterBinder* binder, int target);
    static bool safeHasTargetKey (const ParameterBinder* binder, const String& sourceKey);
    static bool safeHasSourceKey (const ParameterBinder* binder, const String& targetKey);

private:
    // HashMap's lookup is not const (it keeps a scratch value for absent keys); every query
    // here tests for presence first, so that scratch value is never read.
    mutable HashMap<int, int, DefaultHashGenerator> targets;
    mutable HashMap<int, int, DefaultHashGenerator> sources;
    mutable HashMap<String, String, DefaultHashGenerator> targetKeys;
    mutable HashMap<String, String, DefaultHashGenerator> sourceKeys;
};
