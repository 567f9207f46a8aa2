#pragma once

#include "engine/VeltoApplicationCore.h"
#include "engine/VeltoParameterBinder.h"
#include "framework/core/RoutingModeTable.h"

#include <cstdio>
#include <string>

/**
    Compares what a product core's processing plays for each of its 21 parameters with what its
    current program, and so a state saved now, holds: one line per parameter that differs, empty
    when they agree. The gains and the balance are compared as the core derives them, the mode as
    the routing mode it selects, a "Solo" as on or off (the engine clears the other slot's value
    outright). Call it only while no block runs.
*/
inline std::string differencesBetweenPlayedAndSaved (VeltoApplicationCore& core)
{
    using Engine = Orlek<float, 2>;
    const Program& program = core.getCurrentProgram();
    VeltoLite<float>& graph = core.getGraph();
    const ParameterBinder& binder = VeltoParameterBinder::getInstance();

    std::string differences;
    auto report = [&] (int index, double saved, double played, const char* player = "plays")
    {
        char line[160];
        std::snprintf (line, sizeof line, "%s: saved %.9g, %s %.9g\n",
                       core.getParameter (index)->getName().toStdString().c_str(), saved, player, played);
        differences += line;
    };

    for (int index = 0; index < VeltoApplicationCore::parameterCount; ++index)
    {
        const float saved = program.getParameterValue (index);
        switch (index)
        {
            case VeltoApplicationCore::inputLevel:
                if (core.getInputGain() != VeltoApplicationCore::gainOf (saved))
                    report (index, VeltoApplicationCore::gainOf (saved), core.getInputGain());
                break;
            case VeltoApplicationCore::outputLevel:
                if (core.getOutputGain() != VeltoApplicationCore::gainOf (saved))
                    report (index, VeltoApplicationCore::gainOf (saved), core.getOutputGain());
                break;
            case VeltoApplicationCore::balance:
                if (graph.getParameterValue (VeltoLite<float>::balance) != 1.0f - saved)
                    report (index, saved, 1.0f - graph.getParameterValue (VeltoLite<float>::balance));
                break;
            case VeltoApplicationCore::mode:
            {
                const auto& offered = core.getAvailableRoutingModes();
                const int chosen = offered[RoutingModeTable::indexForNormalized (offered.getCount(), saved)].mode;
                if (graph.getRoutingMode() != chosen)
                    report (index, chosen, graph.getRoutingMode(), "the graph plays mode");
                if (core.getRoutingMode() != chosen)
                    report (index, chosen, core.getRoutingMode(), "the core routes mode");
                break;
            }
            default:
            {
                const int target = binder.getTarget (index);
                if (target % 8 == VeltoLite<float>::solo)
                {
                    const float played = graph.getEngine().getParameterValue (Engine::slotParameter (target / 8, Engine::solo));
                    if ((played >= 0.5f) != (saved >= 0.5f))
                        report (index, saved, played);
                }
                else if (graph.getParameterValue (target) != saved)
                {
                    report (index, saved, graph.getParameterValue (target));
                }
                break;
            }
        }
    }
    return differences;
}
