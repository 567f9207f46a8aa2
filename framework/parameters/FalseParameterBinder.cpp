/*
 * No index or key has a partner here. Each has-query says false, the plain lookups give -1 or the
 * empty string, and the Or variants give back the fallback they were handed. These are the same
 * answers a ParameterBinder gives for anything unbound, only here they hold for every argument.
 */
#include "framework/parameters/FalseParameterBinder.h"

int FalseParameterBinder::getTarget (int) const                         { return -1; }
int FalseParameterBinder::getSource (int) const                         { return -1; }
bool FalseParameterBinder::hasTarget (int) const                        { return false; }
bool FalseParameterBinder::hasSource (int) const                        { return false; }
int FalseParameterBinder::getTargetOr (int, int fallback) const         { return fallback; }
int FalseParameterBinder::getSourceOr (int, int fallback) const         { return fallback; }
String FalseParameterBinder::getTargetKey (const String&) const         { return String::emptyString; }
String FalseParameterBinder::getSourceKey (const String&) const         { return String::emptyString; }
String FalseParameterBinder::getTargetKeyOr (const String&, const String& fallback) const  { return fallback; }
String FalseParameterBinder::getSourceKeyOr (const String&, const String& fallback) const  { return fallback; }
bool FalseParameterBinder::hasTargetKey (const String&) const           { return false; }
bool FalseParameterBinder::hasSourceKey (const String&) const           { return false; }
