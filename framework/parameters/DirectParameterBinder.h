#pragma once

#include "containers/Singleton.h"
#include "framework/parameters/ParameterBinder.h"

/**
    The binder for two components that number their settings the same way: every index and
    every key is bound to itself, whatever was bound.
*/
class DirectParameterBinder : public ParameterBinder, public Singleton<DirectParameterBinder>
{
public:
    int getTarget (int source) const override;
    int getSource (int target) const override;
    bool hasTarget (int source) const override;
    bool hasSource (int target) const override;
    int getTargetOr (int source, int fallback) const override;
    int getSourceOr (int target, int fallback) const override;
    String getTargetKey (const String& sourceKey) const override;
    String getSourceKey (const String& targetKey) const override;
    String getTargetKeyOr (const String& sourceKey, const String& fallback) const override;
    String getSourceKeyOr (const String& targetKey, const String& fallback) const override;
    bool hasTargetKey (const String& sourceKey) const override;
    bool hasSourceKey (const String& targetKey) const override;
};
