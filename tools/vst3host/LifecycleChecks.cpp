/*
 * Exercises an instance's lifecycle. It does a terminate and initialize, then four rounds of
 * setup, activate, one block, stop and re-initialize. It follows with three suspend-and-resume
 * rounds on one prepared instance. Last, for each release order, it runs 500 fresh instances that
 * are created, connected and destroyed. Each loop stops at its first failing round and reports
 * that round's results.
 */
#include "BlockRunner.h"
#include "HostSession.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

void runLifecycleChecks (HostSession& session, PluginInstance& instance)
{
    CheckReport& report = session.report;

    std::string error = instance.reinitialize();
    report.check ("Lifecycle: terminate and initialize", error.empty(), "both sides back", error.empty() ? "both sides back" : error);

    std::string cycles;
    for (int round = 0; round < 4 && cycles.empty(); ++round)
    {
        const tresult prepared = instance.prepare (kSample32, 48000.0, 1024);
        BlockRunner runner (instance);
        // A failed prepare is reported as the block's result too, since no block runs.
        const tresult processed = prepared == kResultOk ? runner.run (256) : prepared;
        instance.stop();
        // Re-initialising after the stop makes each round start from a freshly initialised
        // instance; an error here ends the loop.
        error = instance.reinitialize();
        if (prepared != kResultOk || processed != kResultOk || !error.empty())
            cycles = format ("round %d: setup and activate %s, block %s", round + 1, resultText (prepared).c_str(),
                             resultText (processed).c_str())
                   + (error.empty() ? "" : ", " + error);
    }
    report.check ("Lifecycle: 4 x setup, activate, deactivate, terminate, initialize", cycles.empty(), "every step 0 (ok)",
                  cycles.empty() ? "every step 0 (ok)" : cycles);

    std::string suspends;
    // Prepared once for all rounds; if this fails, the condition below fails the first round,
    // which is reported.
    const tresult prepared = instance.prepare (kSample32, 44100.0, 512);
    for (int round = 0; round < 3 && suspends.empty(); ++round)
    {
        const tresult stopped = instance.processor->setProcessing (false);
        const tresult off = instance.setActive (false);
        const tresult on = instance.setActive (true);
        const tresult started = instance.processor->setProcessing (true);
        BlockRunner runner (instance);
        const tresult processed = runner.run (512);
        // setProcessing may answer not implemented and still pass, while the activation calls must
        // give ok.
        auto fine = [] (tresult result) { return result == kResultOk || result == kNotImplemented; };
        if (prepared != kResultOk || !fine (stopped) || off != kResultOk || on != kResultOk || !fine (started) || processed != kResultOk)
            suspends = format ("round %d: processing off %s, deactivate %s, activate %s, processing on %s, block %s", round + 1,
                               resultText (stopped).c_str(), resultText (off).c_str(), resultText (on).c_str(),
                               resultText (started).c_str(), resultText (processed).c_str());
    }
    instance.stop();
    report.check ("Lifecycle: 3 x suspend and resume", suspends.empty(), "every step 0 (ok)", suspends.empty() ? "every step 0 (ok)" : suspends);

    for (bool controllerFirst : { false, true })
    {
        std::string failed;
        for (int cycle = 0; cycle < 500 && failed.empty(); ++cycle)
        {
            // Built directly rather than through createInstance, so a failure is reported here
            // with its cycle number and not as a separate line.
            PluginInstance another (session.module.factory(), session.processorClass, session.hostContext);
            failed = another.create();
            // A successful create is not enough: both connect results must be ok as well.
            if (failed.empty() && (another.connectedProcessor != kResultOk || another.connectedController != kResultOk))
                failed = "connect gave " + resultText (another.connectedProcessor) + " and " + resultText (another.connectedController);
            if (!failed.empty())
                failed = format ("cycle %d: ", cycle + 1) + failed;
            // Destroyed every cycle, including a failed one, in the order chosen by
            // controllerFirst.
            another.destroy (controllerFirst);
        }
        report.check (controllerFirst ? "Lifecycle: 500 create-connect-release cycles, controller released first"
                                      : "Lifecycle: 500 create-connect-release cycles, processor released first",
                      failed.empty(), "all 500", failed.empty() ? "all 500" : failed);
    }
}
