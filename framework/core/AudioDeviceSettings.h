#pragma once

/** The audio device settings a standalone host and the audio settings view exchange. */
struct AudioDeviceSettings
{
    float sampleRate = 44100.0f;
    int bufferSize = 256;
    int inputChannelCount = 2;
    int outputChannelCount = 2;
    int inputChannel = 0;
    int firstOutputChannel = 0;
    int secondOutputChannel = 1;
};
