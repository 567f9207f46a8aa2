/*
 * Answers every lookup with its own argument: indices and keys map to themselves, each has-query
 * says true, and the Or variants never return their fallback. None of these overrides reads the
 * maps that the base class fills, so bindings made on this binder change none of its answers.
 */
#include "framework/parameters/DirectParameterBinder.h"

int DirectParameterBinder::getTarget (int source) const                 { return source; }
int DirectParameterBinder::getSource (int target) const                 { return target; }
bool DirectParameterBinder::hasTarget (int) const                       { return true; }
bool DirectParameterBinder::hasSource (int) const                       { return true; }
int DirectParameterBinder::getTargetOr (int source, int) const          { return source; }
int DirectParameterBinder::getSourceOr (int target, int) const          { return target; }
String DirectParameterBinder::getTargetKey (const String& sourceKey) const  { return sourceKey; }
String DirectParameterBinder::getSourceKey (const String& targetKey) const  { return targetKey; }
String DirectParameterBinder::getTargetKeyOr (const String& sourceKey, const String&) const  { return sourceKey; }
String DirectParameterBinder::getSourceKeyOr (const String& targetKey, const String&) const  { return targetKey; }
bool DirectParameterBinder::hasTargetKey (const String&) const          { return true; }
bool DirectParameterBinder::hasSourceKey (const String&) const          { return true; }
