#pragma once

#include <cstdio>
#include <string>

/**
    The large states the bank benchmarks restore and save: count programs as small as a project
    file can make them (a name and a Balance), whose default is the one in the middle. As bank
    text for the product core.
*/
namespace LargeState
{
    inline float balanceOf (int program)
    {
        return static_cast<float> (program % 100) / 100.0f;
    }

    inline std::string programName (int program)
    {
        return "Program " + std::to_string (program);
    }

    inline std::string text (int count)
    {
        std::string text = "{ \"Name\" : \"Default\", \"Application\" : { \"Name\" : \"Velto\" }, \"Programs\" : [ ";
        char value[32];
        for (int i = 0; i < count; ++i)
        {
            std::snprintf (value, sizeof (value), "%f", static_cast<double> (balanceOf (i)));
            text += (i == 0 ? "{ \"Name\" : \"" : ", { \"Name\" : \"") + programName (i)
                    + "\", \"Parameters\" : [ { \"Balance\" : " + value + " } ] }";
        }
        return text + " ], \"Default Program\" : " + std::to_string (count / 2) + " }";
    }
}
