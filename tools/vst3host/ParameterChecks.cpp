/*
 * Checks a controller's parameter list. Every index must answer and out-of-range indices must be
 * refused. IDs must be unique and below 0x80000000. Titles, defaults, step counts and flags must
 * be sane, with at most one bypass, which must be automatable. Every value's text must read back
 * under two locales. Last, the check re-initialises the component alone. The controller's list
 * must then be unchanged, and every writable parameter must still be settable and be restored.
 */
#include "HostSession.h"

#include "pluginterfaces/base/ustring.h"
#include "support/CommaLocale.h"

#include <clocale>
#include <cmath>
#include <set>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace
{
std::string title (const ParameterInfo& info)
{
    char text[128];
    // Used for the bypass listing and to compare titles before and after the component's
    // re-initialisation.
    UString (const_cast<char16*> (info.title), 128).toAscii (text, sizeof text);
    return text;
}

/** The parameters a rule names, or "none". */
std::string listOrNone (const std::string& list)
{
    return list.empty() ? "none" : list;
}

std::string ascii (const String128 text)
{
    char converted[128];
    UString (const_cast<char16*> (text), 128).toAscii (converted, sizeof converted);
    return converted;
}

/** Every text the controller shows for a value reads back through getParamValueByString to a
    value it shows the same way, at both ends and inside, under the C locale and a comma-decimal
    one: what a host shows, a user may type back. */
void checkTextsReadBack (CheckReport& report, IEditController* controller, const std::vector<ParameterInfo>& infos)
{
    CommaLocale comma;
    // A comma locale that could not be built gives an empty name, which is reported below as
    // unavailable rather than set.
    for (const char* locale : { "C", comma.isBuilt() ? comma.name() : "" })
    {
        const std::string name = format ("Parameters: every value text reads back under the %s locale", *locale != 0 ? locale : "comma-decimal");
        // A locale that cannot be set is a failing line, and its pass is skipped.
        if (*locale == 0 || std::setlocale (LC_ALL, locale) == nullptr)
        {
            report.check (name, false, "the locale", "not available");
            continue;
        }
        std::string unread;
        for (const ParameterInfo& info : infos)
            for (ParamValue value : { 0.0, 0.1, 0.25, 0.5, 0.75, 0.9, 1.0 })
            {
                String128 shown {}, again {};
                ParamValue read = -1.0;
                // Round trip from value to text to value to text, comparing the two texts rather
                // than the two values. A stepped parameter that snaps 0.1 to its nearest step
                // therefore still passes as long as both texts agree.
                if (controller->getParamStringByValue (info.id, value, shown) != kResultOk
                    || controller->getParamValueByString (info.id, shown, read) != kResultOk
                    || controller->getParamStringByValue (info.id, read, again) != kResultOk || ascii (shown) != ascii (again))
                    unread += format ("%u at %.2f \"%s\" ", unsigned (info.id), value, ascii (shown).c_str());
            }
        report.check (name, unread.empty(), "every text read back", "not read back: " + listOrNone (unread));
    }
    // The C locale is restored after both passes, so later formatting uses a point again.
    std::setlocale (LC_ALL, "C");
}
}

void runParameterChecks (HostSession& session, PluginInstance& instance)
{
    CheckReport& report = session.report;
    IEditController* controller = instance.controller;
    const int32 count = controller->getParameterCount();

    std::vector<ParameterInfo> infos;
    std::string silent;
    for (int32 i = 0; i < count; ++i)
    {
        ParameterInfo info {};
        // A failing index is left out of infos and listed by its index.
        if (controller->getParameterInfo (i, info) == kResultOk)
            infos.push_back (info);
        else
            silent += format ("%s%d", silent.empty() ? "" : ", ", int (i));
    }
    ParameterInfo ignored {};
    // The count and -1 lie just outside the valid range 0 to count - 1.
    const tresult pastEnd = controller->getParameterInfo (count, ignored);
    const tresult negative = controller->getParameterInfo (-1, ignored);
    report.check ("Parameters: every index answers", silent.empty(), "all of " + format ("%d", int (count)),
                  "not answering: " + listOrNone (silent));
    report.check ("Parameters: an index past the end is refused", pastEnd != kResultOk && negative != kResultOk,
                  "refused at -1 and at the count", resultText (negative) + " and " + resultText (pastEnd));

    std::set<ParamID> seen;
    std::string repeated, tooLarge, untitled, badDefault, badSteps, readOnlyAutomatable, bypasses;
    int bypassCount = 0;
    bool bypassAutomatable = true;
    for (const ParameterInfo& info : infos)
    {
        const std::string name = format ("%u", unsigned (info.id));
        if (!seen.insert (info.id).second)
            repeated += name + " ";
        // Any ID with the top bit set is listed.
        if (info.id >= 0x80000000u)
            tooLarge += name + " ";
        if (info.title[0] == 0)
            untitled += name + " ";
        // Written as a negated range so that a NaN default, which fails both comparisons, is
        // flagged too.
        if (!(info.defaultNormalizedValue >= 0.0 && info.defaultNormalizedValue <= 1.0))
            badDefault += name + " ";
        if (info.stepCount < 0)
            badSteps += name + " ";
        if ((info.flags & ParameterInfo::kIsReadOnly) != 0 && (info.flags & ParameterInfo::kCanAutomate) != 0)
            readOnlyAutomatable += name + " ";
        if ((info.flags & ParameterInfo::kIsBypass) != 0)
        {
            ++bypassCount;
            bypasses += name + " (\"" + title (info) + "\") ";
            // Stays true when there is no bypass, so 0 bypasses passes; a single non-automatable
            // bypass makes it false.
            bypassAutomatable = bypassAutomatable && (info.flags & ParameterInfo::kCanAutomate) != 0;
        }
    }
    report.check ("Parameters: IDs are unique", repeated.empty(), "no repeated ID", "repeated: " + listOrNone (repeated));
    report.check ("Parameters: IDs below 0x80000000", tooLarge.empty(), "all below", "above: " + listOrNone (tooLarge));
    report.check ("Parameters: titles are not empty", untitled.empty(), "all titled", "untitled: " + listOrNone (untitled));
    report.check ("Parameters: defaults lie in 0..1", badDefault.empty(), "all in 0..1", "outside: " + listOrNone (badDefault));
    report.check ("Parameters: step counts are at least 0", badSteps.empty(), "all >= 0", "negative: " + listOrNone (badSteps));
    report.check ("Parameters: none read-only and automatable", readOnlyAutomatable.empty(), "none",
                  listOrNone (readOnlyAutomatable));
    report.check ("Parameters: at most one bypass, automatable", bypassCount <= 1 && bypassAutomatable,
                  "0 or 1 automatable bypass", format ("%d: ", bypassCount) + listOrNone (bypasses)
                                                   + (bypassAutomatable ? "" : " not automatable"));
    checkTextsReadBack (report, controller, infos);

    // The validator terminates and initialises the component alone: the controller's list and
    // values must stay usable as before.
    const std::string error = instance.reinitializeComponent();
    std::string changed, unsettable;
    if (controller->getParameterCount() != count)
        changed = format ("count %d, was %d", int (controller->getParameterCount()), int (count));
    // Compares index by index with the list read before and stops at the first difference, naming
    // that parameter's ID.
    for (size_t i = 0; i < infos.size() && changed.empty(); ++i)
    {
        ParameterInfo now {};
        if (controller->getParameterInfo (int32 (i), now) != kResultOk || now.id != infos[i].id || now.flags != infos[i].flags
            || now.stepCount != infos[i].stepCount || title (now) != title (infos[i]))
            changed = format ("%u", unsigned (infos[i].id));
    }
    for (const ParameterInfo& info : infos)
    {
        if ((info.flags & ParameterInfo::kIsReadOnly) != 0)
            continue;
        const ParamValue before = controller->getParamNormalized (info.id);
        // A stepped parameter is set to 1.0, the top step, which any step count reaches exactly; a
        // continuous one is set to 0.375. A read-back more than 1e-6 away counts as not settable.
        const ParamValue wanted = info.stepCount > 0 ? 1.0 : 0.375;
        controller->setParamNormalized (info.id, wanted);
        if (std::fabs (controller->getParamNormalized (info.id) - wanted) > 1e-6)
            unsettable += format ("%u ", unsigned (info.id));
        // The old value is put back so later groups see the parameters as they were.
        controller->setParamNormalized (info.id, before);
    }
    // When re-initialisation failed, its error alone is reported.
    report.check ("Parameters: after the component's terminate and initialize, the same list, each value settable",
                  error.empty() && changed.empty() && unsettable.empty(), "the same list, every value set",
                  !error.empty() ? error
                                 : "changed: " + listOrNone (changed) + ", not settable: " + listOrNone (unsettable));
}
