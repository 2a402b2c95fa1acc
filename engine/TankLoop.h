#pragma once
// The tank's sample loop for one chunk, written once for any lane type and
// built by each kernel translation unit for its own (TankKernel.h). The
// reference model runs the same flow one unit at a time; this loop keeps
// every stored value and every double operation, in the same order, so the
// result is the same bit for bit.
//
// Sub-blocks. The chunk runs in sub-blocks in which no unit of banks B to D
// wraps: those units then read and write consecutive entries, and nothing
// read in a sub-block was written in it. Bank A's loops are short (a few
// samples at the tightest tension); they wrap inside the sample loop, so
// that sub-blocks end only where one of the longer units wraps.
//
// Passes. Within a sub-block everything banks B to D read is known at its
// start, so a sub-block runs in three passes:
//  - bank sums: the sums of banks B, C and D for every sample, several
//    samples per vector, straight from the buffers;
//  - the serial pass, one sample at a time: the four resonant filters and
//    bank A. Its cost is the latency of the filters' recursion: the two
//    timbre filters form one pair of lanes, one sample ahead, and the input
//    high-pass and output low-pass another, two independent chains that the
//    processor overlaps. The input high-pass depends on the input alone, so
//    it runs two samples ahead of the low-pass in its pair: bank A's writes
//    then find its output ready instead of waiting at the end of the chain;
//  - the combs of banks B to D: their inputs several samples per vector, then
//    Lanes::kWidth units of one bank per vector, four samples at a time
//    (moved between buffers and vectors with transposes), the groups of
//    units side by side.
// Kept apart, the serial pass is short enough for the processor to run its
// chains at their latency, and the combs run at the rate their own damping
// recursion allows. (Interleaving the two measured slower.)
#include "engine/DelayUnit.h"
#include "engine/ResonantFilter.h"
#include "engine/SpringTank.h"
#include "engine/TankKernel.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <type_traits>
#include <utility>

namespace {

// f(std::integral_constant<int, 0>) ... f(std::integral_constant<int, N - 1>):
// a loop over groups with constant indices, so that the vectors it touches
// stay in registers.
template <int N, typename F>
[[gnu::always_inline]] inline void unrolled(F&& f) {
    [&]<int... I>(std::integer_sequence<int, I...>) {
        (f(std::integral_constant<int, I>{}), ...);
    }
    (std::make_integer_sequence<int, N>{});
}

// The signed sums of the banks: A to C alternate their signs, bank D adds
// its first two units and subtracts the other two.
template <typename V>
[[gnu::always_inline]] inline V alternatingSum(V y0, V y1, V y2, V y3) {
    return ((y0 - y1) + y2) - y3;
}
template <typename V>
[[gnu::always_inline]] inline V bankDSum(V y12, V y13, V y14, V y15) {
    return ((y13 + y12) - y14) - y15;
}

template <typename Lanes, typename Pair>
class TankLoop {
public:
    explicit TankLoop(SpringTank& t) : tank(t) {}

    void run(const TankChunk& chunk) {
        State state;
        load(state);
        for (std::int32_t j = 0; j < std::min(kHighPassLead, chunk.frames); ++j)
            highPassAlone(state, chunk, j);
        for (std::int32_t done = 0; done < chunk.frames;) {
            const std::int32_t n = planSubBlock(chunk.frames - done);
            sumBanks(n);
            if (done + n == chunk.frames)
                recordLastOutputs(n - 1);
            runSerial(state, chunk, done, n);
            runCombs(state, chunk, done, n);
            for (int k = kBankA; k < kUnits; ++k)
                at[k] = next[k];
            done += n;
        }
        commit(state);
    }

private:
    static constexpr int kUnits = SpringTank::kNumUnits;
    static constexpr int kPerBank = SpringTank::kUnitsPerBank;
    static constexpr int kBankA = kPerBank;  // units below are bank A's
    static constexpr int kWidth = Lanes::kWidth;
    // Groups of kWidth units: bank A's, and those of banks B to D.
    static constexpr int kAGroups = kPerBank / kWidth;
    static constexpr int kCombGroups = (kUnits - kBankA) / kWidth;
    static constexpr std::int32_t kMaxFrames = TankChunk::kMaxFrames;
    enum { kB, kC, kD, kCombBanks };
    enum { kMA, kT1, kT2, kSerialOutputs };
    // How many samples the input high-pass runs ahead of the output
    // low-pass that shares its vector.
    static constexpr std::int32_t kHighPassLead = 2;

    static constexpr int firstUnitOfCombGroup(int g) { return kBankA + g * kWidth; }
    static constexpr int bankOfCombGroup(int g) { return firstUnitOfCombGroup(g) / kPerBank - 1; }

    // Lanes whose lane l is f(first + l).
    template <int First, typename F>
    static Lanes perUnit(F&& f) {
        return [&]<int... L>(std::integer_sequence<int, L...>) {
            return Lanes::of(f(First + L)...);
        }
        (std::make_integer_sequence<int, kWidth>{});
    }

    // What the loop works on, a local of run() that nothing else sees, so
    // that it can live in registers.
    struct State {
        Lanes damp[kAGroups + kCombGroups];
        Lanes complement[kAGroups + kCombGroups], pole[kAGroups + kCombGroups], feedback[kAGroups + kCombGroups];
        // Lane 0 timbreFilter1, lane 1 timbreFilter2.
        Pair timbreStage1, timbreStage2, timbreCutoff, timbreFeedback;
        // Lane 0 inputHighPass, lane 1 outputLowPass.
        Pair edgeStage1, edgeStage2, edgeCutoff, edgeFeedback;
        double dispersionDepth;
        // Bank A: the entry of the next step, and each buffer's bounds.
        float* ring[kBankA];
        float* ringStart[kBankA];
        float* ringEnd[kBankA];
    };

    void load(State& state) {
        const auto& units = tank.delayUnits;
        for (int k = 0; k < kUnits; ++k) {
            const DelayUnit& unit = units[k];
            base[k] = unit.samples.get();
            activeLength[k] = unit.activeLength;
            // A stranded position (at or past the active length, after a
            // shortening) is used once and wraps.
            left[k] = unit.position < unit.activeLength ? unit.activeLength - unit.position : 1;
            at[k] = base[k] + unit.position;
        }
        for (int k = 0; k < kBankA; ++k) {
            state.ring[k] = at[k];
            state.ringStart[k] = base[k];
            state.ringEnd[k] = base[k] + activeLength[k];
        }
        unrolled<kAGroups + kCombGroups>([&](auto g) {
            constexpr int first = g * kWidth;
            state.damp[g] = perUnit<first>([&](int k) { return double(units[k].dampState); });
            state.complement[g] = perUnit<first>([&](int k) { return double(units[k].dampingComplement); });
            state.pole[g] = perUnit<first>([&](int k) { return double(units[k].damping); });
            state.feedback[g] = perUnit<first>([&](int k) { return double(units[k].feedback); });
        });
        loadFilters(tank.timbreFilter1, tank.timbreFilter2, state.timbreStage1, state.timbreStage2, state.timbreCutoff,
                    state.timbreFeedback);
        loadFilters(tank.inputHighPass, tank.outputLowPass, state.edgeStage1, state.edgeStage2, state.edgeCutoff,
                    state.edgeFeedback);
        state.dispersionDepth = tank.dispersionDepth;
    }

    void commit(const State& state) {
        for (int k = 0; k < kUnits; ++k)
            tank.delayUnits[k].position = static_cast<std::int32_t>((k < kBankA ? state.ring[k] : at[k]) - base[k]);
        unrolled<kAGroups + kCombGroups>([&](auto g) {
            unrolled<kWidth>([&](auto l) {
                tank.delayUnits[g * kWidth + l].dampState = static_cast<float>(state.damp[g].template lane<l>());
            });
        });
        storeFilters(tank.timbreFilter1, tank.timbreFilter2, state.timbreStage1, state.timbreStage2);
        storeFilters(tank.inputHighPass, tank.outputLowPass, state.edgeStage1, state.edgeStage2);
    }

    static void loadFilters(const ResonantFilter& a, const ResonantFilter& b, Pair& stage1, Pair& stage2, Pair& cutoff,
                            Pair& feedbackAmount) {
        stage1 = Pair::of(a.stage1, b.stage1);
        stage2 = Pair::of(a.stage2, b.stage2);
        cutoff = Pair::of(a.cutoff, b.cutoff);
        feedbackAmount = Pair::of(a.feedbackAmount, b.feedbackAmount);
    }
    static void storeFilters(ResonantFilter& a, ResonantFilter& b, const Pair& stage1, const Pair& stage2) {
        a.stage1 = static_cast<float>(stage1.template lane<0>());
        b.stage1 = static_cast<float>(stage1.template lane<1>());
        a.stage2 = static_cast<float>(stage2.template lane<0>());
        b.stage2 = static_cast<float>(stage2.template lane<1>());
    }

    // The length of the next sub-block (at most `remaining`), and where each
    // unit of banks B-D continues after it.
    std::int32_t planSubBlock(std::int32_t remaining) {
        std::int32_t n = remaining;
        for (int k = kBankA; k < kUnits; ++k)
            n = std::min(n, left[k]);
        for (int k = kBankA; k < kUnits; ++k) {
            const bool wraps = left[k] == n;
            next[k] = wraps ? base[k] : at[k] + n;
            left[k] = wraps ? std::max(activeLength[k], std::int32_t{1}) : left[k] - n;
        }
        return n;
    }

    // The sums of banks B, C and D for the sub-block's n samples.
    void sumBanks(std::int32_t n) {
        const auto sums = [&](auto read, auto write, std::int32_t i) {
            // The write rounds to float.
            write(bankSums[kB] + i, alternatingSum(read(4, i), read(5, i), read(6, i), read(7, i)));
            write(bankSums[kC] + i, alternatingSum(read(8, i), read(9, i), read(10, i), read(11, i)));
            write(bankSums[kD] + i, bankDSum(read(12, i), read(13, i), read(14, i), read(15, i)));
        };
        std::int32_t i = 0;
        for (; i + kWidth <= n; i += kWidth)
            sums([&](int k, std::int32_t s) { return Lanes::loadSpan(at[k] + s); },
                 [](float* p, const Lanes& v) { v.storeSpan(p); }, i);
        for (; i < n; ++i)
            sums([&](int k, std::int32_t s) { return double(at[k][s]); },
                 [](float* p, double v) { *p = static_cast<float>(v); }, i);
    }

    // Bank A's reads of a sample, unit k in lane k % kWidth of group k / kWidth.
    template <int G>
    [[gnu::always_inline]] static std::array<float*, kWidth> ringOf(const State& state) {
        return [&]<int... L>(std::integer_sequence<int, L...>) {
            return std::array<float*, kWidth>{state.ring[G * kWidth + L]...};
        }
        (std::make_integer_sequence<int, kWidth>{});
    }
    template <int K>
    [[gnu::always_inline]] static double laneOfUnit(const Lanes (&groups)[kAGroups]) {
        return groups[K / kWidth].template lane<K % kWidth>();
    }

    // The serial pass over the sub-block's n samples (n >= 1). The timbre
    // filters run one sample ahead of the rest, so that their recursion does
    // not wait in line behind the work of the sample before.
    void runSerial(State& state, const TankChunk& chunk, std::int32_t done, std::int32_t n) {
        advanceTimbre(state, 0);
        // The high-pass leads in the steps before leadEnd, until it reaches
        // the end of the chunk.
        const std::int32_t leadEnd = chunk.frames - kHighPassLead - done;
        const std::int32_t leading = std::clamp(leadEnd, std::int32_t{0}, n - 1);
        std::int32_t i = 0;
        for (; i < leading; ++i)
            serialStep<true, true>(state, chunk, done, i);
        for (; i + 1 < n; ++i)
            serialStep<true, false>(state, chunk, done, i);
        // Every unit steps once per sample, so the reads of a chunk's last
        // sample are the units' last outputs.
        if (done + n == chunk.frames)
            for (int k = 0; k < kBankA; ++k)
                tank.delayUnits[k].lastOutput = *state.ring[k];
        if (n - 1 < leadEnd)
            serialStep<false, true>(state, chunk, done, n - 1);
        else
            serialStep<false, false>(state, chunk, done, n - 1);
    }

    // The input high-pass alone at sample j of the chunk: the samples it
    // leads by at the start of a chunk.
    void highPassAlone(State& state, const TankChunk& chunk, std::int32_t j) {
        double stage1 = state.edgeStage1.template lane<0>();
        double stage2 = state.edgeStage2.template lane<0>();
        const double in = chunk.highPassIn[j];
        ResonantFilter::advance(stage1, stage2, in, state.edgeCutoff.template lane<0>(),
                                state.edgeFeedback.template lane<0>());
        state.edgeStage1 = Pair::of(stage1, state.edgeStage1.template lane<1>());
        state.edgeStage2 = Pair::of(stage2, state.edgeStage2.template lane<1>());
        highPassOut[j] = ResonantFilter::highPassOutput(in, stage2);
    }

    [[gnu::always_inline]] void advanceTimbre(State& state, std::int32_t i) {
        ResonantFilter::advance(state.timbreStage1, state.timbreStage2, Pair::of(bankSums[kB][i], bankSums[kC][i]),
                                state.timbreCutoff, state.timbreFeedback);
    }

    // Sample i of the sub-block (j of the chunk): the filters and bank A;
    // with Ahead, the timbre filters at sample i + 1 too; with HighPassLeads,
    // the input high-pass at sample j + kHighPassLead (else it stays).
    template <bool Ahead, bool HighPassLeads>
    [[gnu::always_inline]] void serialStep(State& state, const TankChunk& chunk, std::int32_t done, std::int32_t i) {
        const std::int32_t j = done + i;
        const double t1 = state.timbreStage2.template lane<0>();
        const double t2 = state.timbreStage2.template lane<1>();
        if constexpr (Ahead)
            advanceTimbre(state, i + 1);

        Lanes y[kAGroups];
        unrolled<kAGroups>([&](auto g) { y[g] = Lanes::load(ringOf<g>(state)); });
        const double mA =
            stored(alternatingSum(laneOfUnit<0>(y), laneOfUnit<1>(y), laneOfUnit<2>(y), laneOfUnit<3>(y)) *
                   state.dispersionDepth);
        const double w = stored((0.5 * t2 + (mA + 0.5 * t1)) + double(bankSums[kD][i]));

        const double in = HighPassLeads ? double(chunk.highPassIn[j + kHighPassLead]) : 0.0;
        const Pair stage1 = state.edgeStage1;
        const Pair stage2 = state.edgeStage2;
        ResonantFilter::advance(state.edgeStage1, state.edgeStage2, Pair::of(in, w), state.edgeCutoff,
                                state.edgeFeedback);
        chunk.lowPassOut[j] = static_cast<float>(state.edgeStage2.template lane<1>());
        if constexpr (HighPassLeads) {
            highPassOut[j + kHighPassLead] = ResonantFilter::highPassOutput(in, state.edgeStage2.template lane<0>());
        } else {
            state.edgeStage1 = Pair::of(stage1.template lane<0>(), state.edgeStage1.template lane<1>());
            state.edgeStage2 = Pair::of(stage2.template lane<0>(), state.edgeStage2.template lane<1>());
        }
        const double h = highPassOut[j];

        unrolled<kAGroups>([&](auto g) {
            state.damp[g] = DelayUnit::damped(y[g], state.damp[g], state.complement[g], state.pole[g]);
            DelayUnit::recirculated(state.damp[g], state.feedback[g], Lanes(h)).store(ringOf<g>(state));
        });
        for (int k = 0; k < kBankA; ++k)
            state.ring[k] = state.ring[k] + 1 >= state.ringEnd[k] ? state.ringStart[k] : state.ring[k] + 1;

        serialOut[kMA][i] = mA;
        serialOut[kT1][i] = t1;
        serialOut[kT2][i] = t2;
    }

    // The inputs of banks B, C and D from the serial pass's values and the
    // kick, in any arithmetic type.
    template <typename V>
    [[gnu::always_inline]] static void bankInputs(V h, V mA, V t1, V t2, V kick, V (&x)[kCombBanks]) {
        x[kB] = stored(h * (mA + V(1.0)));
        x[kC] = stored(stored(x[kB] + kick) * (t1 + V(1.0)));
        x[kD] = stored(x[kC] + ((t1 + mA) + t2));
    }

    template <int G>
    [[gnu::always_inline]] std::array<float*, kWidth> columnsOf(std::int32_t i) const {
        return [&]<int... L>(std::integer_sequence<int, L...>) {
            return std::array<float*, kWidth>{at[firstUnitOfCombGroup(G) + L] + i...};
        }
        (std::make_integer_sequence<int, kWidth>{});
    }

    // The combs of banks B to D over the sub-block's n samples.
    void runCombs(State& state, const TankChunk& chunk, std::int32_t done, std::int32_t n) {
        std::int32_t i = 0;
        for (; i + 4 <= n; i += 4)
            combBlock(state, chunk, done, i);
        for (; i < n; ++i)
            combSample(state, chunk, done, i);
    }

    // The combs of banks B to D at samples i..i + 3 of the sub-block.
    [[gnu::always_inline]] void combBlock(State& state, const TankChunk& chunk, std::int32_t done, std::int32_t i) {
        double input[kCombBanks][4];
        for (int r = 0; r < 4; r += kWidth) {
            Lanes x[kCombBanks];
            bankInputs(Lanes::loadDoubles(highPassOut + done + i + r), Lanes::loadDoubles(serialOut[kMA] + i + r),
                       Lanes::loadDoubles(serialOut[kT1] + i + r), Lanes::loadDoubles(serialOut[kT2] + i + r),
                       Lanes::loadDoubles(chunk.kick + done + i + r), x);
            for (int b = 0; b < kCombBanks; ++b)
                x[b].storeDoubles(input[b] + r);
        }
        // Sample by sample, each group in turn: the groups' damping
        // recursions are independent, and side by side they overlap.
        Lanes rows[kCombGroups][4];
        unrolled<kCombGroups>([&](auto g) { Lanes::loadRows4(columnsOf<g>(i), rows[g]); });
        for (int r = 0; r < 4; ++r) {
            unrolled<kCombGroups>([&](auto g) {
                constexpr int s = kAGroups + g;
                state.damp[s] = DelayUnit::damped(rows[g][r], state.damp[s], state.complement[s], state.pole[s]);
                rows[g][r] =
                    DelayUnit::recirculated(state.damp[s], state.feedback[s], Lanes(input[bankOfCombGroup(g)][r]));
            });
        }
        unrolled<kCombGroups>([&](auto g) { Lanes::storeRows4(rows[g], columnsOf<g>(i)); });
    }
    // The same at sample i alone.
    void combSample(State& state, const TankChunk& chunk, std::int32_t done, std::int32_t i) {
        double input[kCombBanks];
        bankInputs(highPassOut[done + i], serialOut[kMA][i], serialOut[kT1][i], serialOut[kT2][i], chunk.kick[done + i],
                   input);
        unrolled<kCombGroups>([&](auto g) {
            constexpr int s = kAGroups + g;
            const Lanes y = Lanes::load(columnsOf<g>(i));
            state.damp[s] = DelayUnit::damped(y, state.damp[s], state.complement[s], state.pole[s]);
            DelayUnit::recirculated(state.damp[s], state.feedback[s], Lanes(input[bankOfCombGroup(g)]))
                .store(columnsOf<g>(i));
        });
    }

    // The reads of banks B-D at sample i of the sub-block, before it is
    // written.
    void recordLastOutputs(std::int32_t i) {
        for (int k = kBankA; k < kUnits; ++k)
            tank.delayUnits[k].lastOutput = at[k][i];
    }

    SpringTank& tank;
    float* base[kUnits];
    std::int32_t activeLength[kUnits];
    // Banks B-D: the sub-block's first entry, where the next one starts, and
    // the steps left before the unit wraps.
    float* at[kUnits];
    float* next[kUnits];
    std::int32_t left[kUnits];
    // Per sample of a sub-block: the sums of banks B-D, and what the serial
    // pass hands to the combs.
    float bankSums[kCombBanks][kMaxFrames];
    double serialOut[kSerialOutputs][kMaxFrames];
    // The input high-pass's output per sample of the chunk.
    double highPassOut[kMaxFrames];
};

}  // namespace
