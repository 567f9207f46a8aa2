/*
 * Checks what a factory says of itself and of its classes. The factory info must carry a vendor.
 * Every class index must answer through each factory interface version the factory supports, and
 * the index past the end must be refused. The controller class the processor names must exist in
 * this factory with the controller category. Last, createInstance must refuse an unknown class ID
 * and an unknown interface ID, and null its output when it does.
 */
#include "HostSession.h"

#include <cstring>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace
{
bool hasCategory (const PClassInfo& info, const char* category)
{
    // Bounded by the field size, so a category that fills the whole field without a NUL is still
    // compared.
    return std::strncmp (info.category, category, PClassInfo::kCategorySize) == 0;
}

int classIndex (IPluginFactory* factory, const TUID cid)
{
    // Linear scan returning the first index whose record answers with this ID, or -1 when none
    // does.
    for (int32 i = 0; i < factory->countClasses(); ++i)
    {
        PClassInfo info {};
        if (factory->getClassInfo (i, &info) == kResultOk && std::memcmp (info.cid, cid, sizeof (TUID)) == 0)
            return i;
    }
    return -1;
}
}

void runFactoryChecks (HostSession& session, PluginInstance& instance)
{
    CheckReport& report = session.report;
    IPluginFactory* factory = session.module.factory();

    PFactoryInfo info {};
    const tresult infoResult = factory->getFactoryInfo (&info);
    // The vendor is cut by strnlen because the field may be full with no NUL.
    report.check ("Factory: factory info", infoResult == kResultOk && info.vendor[0] != 0,
                  "0 (ok) and a vendor", resultText (infoResult) + ", vendor \"" + std::string (info.vendor, strnlen (info.vendor, sizeof info.vendor)) + "\"");

    const int32 count = factory->countClasses();
    int failures = 0;
    FUnknownPtr<IPluginFactory2> factory2 (factory);
    FUnknownPtr<IPluginFactory3> factory3 (factory);
    for (int32 i = 0; i < count; ++i)
    {
        PClassInfo classInfo {};
        PClassInfo2 classInfo2 {};
        PClassInfoW classInfoW {};
        failures += factory->getClassInfo (i, &classInfo) == kResultOk ? 0 : 1;
        // Each failing interface version adds one, so a single index can add up to 3 failures;
        // versions the factory does not support add nothing.
        failures += factory2 && factory2->getClassInfo2 (i, &classInfo2) != kResultOk ? 1 : 0;
        failures += factory3 && factory3->getClassInfoUnicode (i, &classInfoW) != kResultOk ? 1 : 0;
    }
    PClassInfo pastEnd {};
    // The index equal to the count is the first one past the end.
    const tresult pastEndResult = factory->getClassInfo (count, &pastEnd);
    report.check ("Factory: class records", count >= 1 && failures == 0 && pastEndResult != kResultOk,
                  "every record answers, the one past the end is refused",
                  format ("%d classes, %d failing, past the end %s", int (count), failures, resultText (pastEndResult).c_str()));

    TUID controllerClass {};
    const tresult named = instance.component->getControllerClassId (controllerClass);
    // -1 both when the processor names no controller and when the named ID is not among the
    // factory's classes; the report then shows getControllerClassId's result to tell the two
    // apart.
    const int controllerIndex = named == kResultOk ? classIndex (factory, controllerClass) : -1;
    PClassInfo controllerInfo {};
    if (controllerIndex >= 0)
        factory->getClassInfo (controllerIndex, &controllerInfo);
    report.check ("Factory: the controller class the processor names",
                  controllerIndex >= 0 && hasCategory (controllerInfo, kVstComponentControllerClass),
                  "a \"Component Controller Class\" of this factory",
                  controllerIndex >= 0 ? format ("class %d, category \"%s\"", controllerIndex, controllerInfo.category)
                                       : "no such class (" + resultText (named) + ")");

    TUID unknownClass {};
    // Starts as a non-null sentinel, so the check can see whether createInstance actually clears
    // the output when it refuses.
    void* object = reinterpret_cast<void*> (1);
    const tresult unknownResult = factory->createInstance (unknownClass, IComponent::iid, &object);
    report.check ("Factory: unknown class ID", unknownResult != kResultOk && object == nullptr, "no object",
                  resultText (unknownResult) + (object == nullptr ? ", no object" : ", an object"));

    const TUID unknownInterface = INLINE_UID (0x01234567, 0x89ABCDEF, 0x01234567, 0x89ABCDEF);
    // Reset to the sentinel, since the previous call may already have nulled it.
    object = reinterpret_cast<void*> (1);
    const tresult interfaceResult = factory->createInstance (session.processorClass, unknownInterface, &object);
    report.check ("Factory: unknown interface ID", interfaceResult != kResultOk && object == nullptr, "no object",
                  resultText (interfaceResult) + (object == nullptr ? ", no object" : ", an object"));
}
