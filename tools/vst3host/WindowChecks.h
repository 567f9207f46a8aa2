#pragma once

#include <string>

/** Where the window checks act in a plug-in's editor (window coordinates). */
struct WindowPlan
{
    std::string bundle;
    /** A saved state the instance is given before its editor opens. */
    std::string stateFile;
    /** The editor as it must look with that state, drawn offscreen by the plug-in's own tool. */
    std::string referenceImage;
    /** A button that adds a program, so the host is asked to restart with flag 4. */
    int addX = 0, addY = 0;
    /** A knob dragged upwards by dragDistance pixels. */
    int knobX = 0, knobY = 0, dragDistance = 0;
    /** The value label the drag shows and the timer fades out again. */
    int labelX = 0, labelY = 0, labelWidth = 0, labelHeight = 0;

    /** Reads "check-window <bundle> <state> <png> <x,y> <x,y,distance> <x,y,w,h>"' operands; false
        when they do not parse. */
    bool parse (char** operands);
};

/** The host's checks of a plug-in's editor in a real window on the X server in DISPLAY, driven
    by the host's run loop and by XTest input: the view's window types and size, the window's
    picture against the reference, a knob drag reaching the next block, the value label fading
    on timer ticks, a click that adds a program, removal, repeated opening and closing, and the
    processor released while the view is attached. The process exit code: 0 when all pass. */
int runWindowChecks (const WindowPlan& plan);
