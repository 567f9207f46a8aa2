#pragma once

#include <string>

/**
    The state a host restores for Velto playing two response files: a bank of one program with
    every slot setting neutral (0 dB levels, high-pass and low-pass sections left out, no
    resonance, delay or phase inversion), the first slot panned left and the second right, in
    Stereo, with the given Room Level (0..1). As bank text for the product core; a VST3 state is
    the bypass byte "0" followed by it.
*/
inline std::string veltoBankText (const std::string& first, const std::string& second, float roomLevel = 0.0f)
{
    const auto quoted = [] (const std::string& text)
    {
        std::string out = "\"";
        for (char c : text)
        {
            if (c == '"' || c == '\\')
                out += '\\';
            out += c;
        }
        return out + "\"";
    };

    std::string parameters;
    for (int slot = 0; slot < 2; ++slot)
    {
        const std::string n = std::to_string (slot);
        parameters += "{ \"In Level" + n + "\" : 0.5 }, { \"HPF" + n + "\" : 0 }, { \"LPF" + n + "\" : 1 }, { \"Resonance" + n
                    + "\" : 0 }, { \"Delay" + n + "\" : 0 }, { \"Panning" + n + "\" : " + (slot == 0 ? "0" : "1") + " }, { \"Phase" + n
                    + "\" : 0 }, { \"Solo" + n + "\" : 0 }, ";
    }
    parameters += "{ \"Input level\" : 0.5 }, { \"Balance\" : 0 }, { \"Room Level\" : " + std::to_string (roomLevel)
                + " }, { \"Output level\" : 0.5 }, { \"Mode\" : 1 }";

    return "{ \"Name\" : \"Bench\", \"Application\" : { \"Name\" : \"Velto\", \"Vendor\" : \"Marlo Tones\", \"Version\" : \"2.0.0\" }, "
           "\"Attributes\" : { \"Read Only\" : false }, \"Programs\" : [ { \"Model\" : \"Velto\", \"Name\" : \"Bench\", "
           "\"Attributes\" : { \"Read Only\" : false, \"Bank\" : \"Bench\" }, \"Parameters\" : [ " + parameters + " ], "
           "\"Metadata\" : { \"IRPath0\" : " + quoted (first) + ", \"IRPath1\" : " + quoted (second) + " } } ], \"Default Program\" : 0 }";
}
