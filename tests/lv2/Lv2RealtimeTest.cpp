// run() allocates nothing, whatever it is given: control changes (the
// SpringTension and Kick ones included), MIDI that moves and learns, the
// panel's messages and the reports they cause. Every operator new of this
// program is counted, the plug-in's included (it is loaded into it).
#include <gtest/gtest.h>

#include "tests/lv2/Lv2TestHost.h"
#include "tests/support/CountedAllocations.h"

TEST(Lv2RealtimeTest, RunAllocatesNothing) {
    Lv2TestHost host(48000.0);
    ASSERT_TRUE(host.ok());
    host.activate();
    const Lv2Urids& ids = host.urids();
    host.run(512);

    const long before = countedAllocations();
    for (std::int32_t run = 0; run < 200; ++run) {
        host.control(run % kNumParams) = static_cast<float>(run % 7) / 7.0f;
        host.addMidi(0xB0, static_cast<std::uint8_t>(20 + run % 9), static_cast<std::uint8_t>(run % 128));
        if (run % 10 == 0) {
            host.addMessage(ids.learnStart, kTimbre);
            host.addMidi(0xB0, 90, 64);
            host.addMessage(ids.bindingClear, kHiPass);
            host.addMessage(ids.stateRequest);
        }
        host.run(512);
    }
    EXPECT_EQ(countedAllocations() - before, 0);
}
