#pragma once

#include "containers/Uncopyable.h"
#include "foundation/data/Result.h"
#include "framework/programs/Program.h"

/**
    Gives an object a parameter set of its own: a current program and a stored reference copy
    to revert to.

    Every change goes check, store, hook: checkParameter or checkMetadata may refuse a value,
    which then changes nothing; an accepted value is stored in the current program and then
    handed to parameterChanged or metadataChanged, which the owner overrides to act on it.

    @code
    class Reverb : public ProgrammableComponent
    {
    public:
        Reverb() : ProgrammableComponent ("Reverb", 1)
        {
            declareParameter (0, "Size", { 0.0f, 1.0f, 0, true, true }, 0.5f);
            applyProgram();   // the hooks see every starting value once
        }
    protected:
        void parameterChanged (int index, float value) override;
    };
    @endcode

    Threads: parameter setters may run on the audio thread (host automation) while the main
    thread reads values; a value is one float stored and loaded atomically. Metadata,
    declarations, program loads and storing run on the main thread only. Indices must be below
    the parameter count.
*/
class ProgrammableComponent : private Uncopyable
{
public:
    /** count placeholder parameters on 0..1 at 0.5, in a program named "Default" of model name. */
    ProgrammableComponent (const String& name, int count);
    virtual ~ProgrammableComponent() = default;

    virtual Result setParameter (int index, float value);
    /** Stores the value and runs the hook, as setParameter does after its check, and builds no
        Result: for owners that refuse no value, on the audio thread, where a copy of the shared
        "OK" would touch a reference count that every thread's Strings share. */
    void storeAndApplyParameter (int index, float value);
    /** The plain value's position on the parameter's range, clamped to 0..1, through setParameter. */
    virtual Result setParameterPlain (int index, float plainValue);
    /** Checked as a value; a read-only program keeps its default, but the hook runs either way. */
    virtual Result setParameterDefault (int index, float value);
    virtual Result setMetadata (const String& key, const Variant& value);

    virtual ParametricComponent::Parameter* getParameter (int index) const;
    virtual float getParameterDefault (int index) const;
    virtual float getParameterValue (int index) const;
    virtual float getParameterPlainValue (int index) const;
    virtual const ParameterRange& getParameterRange (int index) const;
    virtual const ParametricComponent::MetadataMap& getMetadataMap() const;
    /** The value of a declared key; the void Variant for any other. */
    virtual const Variant& getMetadata (const String& key) const;

    /** Current values become the defaults (unless read-only) and the stored copy. */
    virtual void storeProgram();
    /** Re-sends every parameter, then every metadata entry, to the hooks; checks nothing. */
    virtual void applyProgram();
    /** Brings back the stored copy and re-sends it. */
    virtual void revertProgram();
    /** The current program becomes a copy of program, then is re-sent. */
    virtual void loadProgram (const Program& program);

    virtual void setParameterRange (int index, const ParameterRange& range);
    virtual void declareParameter (int index, const String& name, const ParameterRange& range, float defaultValue);
    virtual void declareMetadata (const String& key, const Variant& defaultValue);

protected:
    virtual Result checkParameter (int index, float value);
    virtual Result checkMetadata (const String& key, const Variant& value);
    virtual void parameterChanged (int index, float value);
    virtual void parameterDefaultChanged (int index, float value);
    virtual void parameterRangeChanged (int index, const ParameterRange& range);
    virtual void programStored();
    virtual void metadataChanged (const String& key, const Variant& value);

public:
    const Program& getProgram() const { return currentProgram; }
    /** What the checks answer, without storing anything. */
    Result canSetParameter (int index, float value) { return checkParameter (index, value); }
    Result canSetMetadata (const String& key, const Variant& value) { return checkMetadata (key, value); }
    int getParameterCount() const { return currentProgram.getParameterCount(); }

private:
    Program currentProgram;
    Program storedProgram;
};
