/*
 * Runs a background thread, started by the constructor, that feeds silent blocks through a plugin
 * instance at the pace real audio would arrive and counts the blocks in an atomic. stop, also
 * called by the destructor, sets a flag that the loop checks once per block, then joins the
 * thread.
 */
#include "tools/host/SilenceThread.h"

#include "tools/host/ChannelBuffers.h"
#include "tools/host/PluginInstance.h"

#include <chrono>

SilenceThread::SilenceThread(const PluginInstance& plugin, int blockSize)
    : thread_([this, &plugin, blockSize] { run(plugin, blockSize); }) {}

SilenceThread::~SilenceThread() {
    stop();
}

void SilenceThread::stop() {
    stopping_.store(true, std::memory_order_relaxed);
    if (thread_.joinable())
        thread_.join();
}

void SilenceThread::run(const PluginInstance& plugin, int blockSize) {
    ChannelBuffers buffers(plugin.numInputs(), plugin.numOutputs(), blockSize);
    buffers.fillSilence();
    // One block lasts blockSize divided by the sample rate: 512 frames at 44100 Hz give about 11.6
    // ms.
    const auto period = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(static_cast<double>(blockSize) / plugin.sampleRate()));
    auto next = std::chrono::steady_clock::now();
    while (!stopping_.load(std::memory_order_relaxed)) {
        plugin.process(buffers.inputs(), buffers.outputs(), blockSize);
        blocks_.fetch_add(1, std::memory_order_relaxed);
        // Each deadline advances from the previous deadline rather than from now, so time spent in
        // process does not make the pace drift.
        next += period;
        std::this_thread::sleep_until(next);
    }
}
