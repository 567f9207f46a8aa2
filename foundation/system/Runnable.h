#pragma once

/** The work a Thread runs when it is not subclassed. The system supplies no implementation. */
class Runnable
{
public:
    virtual ~Runnable() = default;
    virtual void run() = 0;
};
