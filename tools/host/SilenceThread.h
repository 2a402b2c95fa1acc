#pragma once
// An audio thread as a DAW runs one while an editor is open: processes
// blocks of silence through the effect in real time until stopped.
#include <atomic>
#include <cstdint>
#include <thread>

class PluginInstance;

class SilenceThread {
public:
    // The instance must be resumed and outlive the thread.
    SilenceThread(const PluginInstance& plugin, int blockSize);
    ~SilenceThread();
    SilenceThread(const SilenceThread&) = delete;
    SilenceThread& operator=(const SilenceThread&) = delete;

    void stop();
    std::uint64_t blocksProcessed() const { return blocks_.load(std::memory_order_relaxed); }

private:
    void run(const PluginInstance& plugin, int blockSize);

    std::atomic<bool> stopping_{false};
    std::atomic<std::uint64_t> blocks_{0};
    std::thread thread_;
};
