#pragma once
// The tank's sample loop for one chunk, written once for any lane type and
// built by each kernel translation unit for its own (TankKernel.h). The
// reference model runs the same flow one unit at a time; this loop keeps
// every stored value and every double operation, in the same order, so the
// result is the same bit for bit.
//
// Lanes. The sixteen combs run side by side in groups of Lanes::kWidth units,
// one vector per group. A group holds the same member of kWidth consecutive
// banks, so that each bank sum is a plain vertical operation: with four lanes
// the lanes are banks A to D and group q holds member q of each; with two,
// groups 0-3 hold banks A and B and groups 4-7 banks C and D; with one, every
// group is a single unit. Bank D's members sit in the order 13, 12, 14, 15,
// whose signs (+ + - -) line up with the other banks' (+ - + -) once the
// middle two are negated for the sum. Decay and Damp set every member of a
// bank alike, so one vector of coefficients serves all groups of a bank set.
//
// Sub-blocks. The loop runs in sub-blocks in which no unit of banks B to D
// wraps: those units then read and write consecutive entries, and nothing
// read in a sub-block was written in it. Bank A's loops are short (a few
// samples at the tightest tension); they wrap inside the sample loop, so
// that sub-blocks end only where one of the longer units wraps.
//
// Rows. A sub-block starts by moving the entries its samples read from
// banks B-D into sample rows, one row of sixteen floats per sample, laid out
// by groups, and ends by moving the rows (by then holding what the samples
// wrote) back: four samples at a time with transposes, so that each sample
// loads and stores whole groups. Bank A's lanes come from and go to its
// buffers directly, since its loops wrap within a sub-block.
//
// Look-ahead. The reads of a sample, the bank sums and the two timbre
// filters depend on nothing computed in the same sample, so they run one
// sample ahead of the rest: the timbre filters' serial recursion overlaps the
// work of the sample before. The look-ahead is valid while every loop is at
// least two samples long (the next read is never the entry written now);
// otherwise every sub-block is one sample long and its look-ahead is
// discarded and redone once the sample is written. The input high-pass and
// the output low-pass form a second pair of lanes, so a sample's serial
// work is two filter updates on pairs.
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
// a loop over groups or bank sets with constant indices, so that the
// vectors it touches stay in registers.
template <int N, typename F>
[[gnu::always_inline]] inline void unrolled(F&& f) {
    [&]<int... I>(std::integer_sequence<int, I...>) {
        (f(std::integral_constant<int, I>{}), ...);
    }
    (std::make_integer_sequence<int, N>{});
}

template <typename Lanes, typename Pair>
class TankLoop {
public:
    explicit TankLoop(SpringTank& t) : tank(t) {}

    // The sample loop over one chunk: reads the tank's state, runs the
    // sub-blocks and writes the state back.
    void run(const TankChunk& chunk) {
        State state;
        load(state);
        bool primed = false;
        for (std::int32_t done = 0; done < chunk.frames;) {
            float* next[kUnits];
            const std::int32_t n = planSubBlock(chunk.frames - done, next);
            gatherRows(n);
            if (!primed)
                readAhead<kFromRows>(state, nullptr, 0, state.ring, state.now);
            primed = true;
            for (std::int32_t i = 0; i + 1 < n; ++i)
                step<kFromRows>(state, chunk, done + i, i, nullptr, i + 1);
            // What the sub-block wrote goes back before its last sample reads
            // ahead where the units continue: a unit that wraps there may
            // continue at an entry written in this sub-block. Without a valid
            // look-ahead, the last sample reads its own entries again, and
            // that look-ahead is dropped below.
            scatterRows(0, n - 1);
            if (done + n == chunk.frames)
                recordLastOutputs(state, n - 1);
            step<kFromBuffers>(state, chunk, done + n - 1, n - 1, aheadValid ? next : at, aheadValid ? 0 : n - 1);
            scatterRows(n - 1, 1);
            if (!aheadValid) {
                state.timbreStage1 = state.committedStage1;
                state.timbreStage2 = state.committedStage2;
                primed = false;
            }
            std::copy(next + kBankA, next + kUnits, at + kBankA);
            done += n;
        }
        // The look-ahead past the chunk's end is dropped.
        state.timbreStage1 = state.committedStage1;
        state.timbreStage2 = state.committedStage2;
        commit(state);
    }

private:
    static constexpr int kUnits = SpringTank::kNumUnits;
    static constexpr int kPerBank = SpringTank::kUnitsPerBank;
    static constexpr int kBanks = kUnits / kPerBank;
    static constexpr int kBankA = kPerBank;  // units below are bank A's
    static constexpr int kWidth = Lanes::kWidth;
    static constexpr int kGroups = kUnits / kWidth;
    static constexpr int kBankSets = kBanks / kWidth;
    static constexpr int kRow = kUnits;  // floats per sample row
    enum Bank { kA, kB, kC, kD };
    enum Source { kFromRows, kFromBuffers };

    // Member q of a bank: bank D's members in the order 13, 12, 14, 15.
    static constexpr int unitOfMember(int bank, int q) { return bank * kPerBank + (bank == kD && q < 2 ? 1 - q : q); }
    // Group g lane l holds member g % 4 of bank g / 4 * kWidth + l.
    static constexpr int bankOf(int g, int l) { return g / kPerBank * kWidth + l; }
    static constexpr int unitOf(int g, int l) { return unitOfMember(bankOf(g, l), g % kPerBank); }
    // Where group g starts in a sample row: member-major, so each group's
    // lanes are consecutive whatever the width.
    static constexpr int slotOf(int g) { return g % kPerBank * kBanks + bankOf(g, 0); }
    static constexpr bool hasBankA(int g) { return bankOf(g, 0) == kA; }
    // The lane of bank D in a bank set, as a mask for negated().
    static constexpr unsigned bankDLane(int set) { return set == kD / kWidth ? 1u << (kD % kWidth) : 0u; }

    // Lanes whose lane l is f(unit in lane l of group G).
    template <int G, typename F>
    static Lanes perUnit(F&& f) {
        return [&]<int... L>(std::integer_sequence<int, L...>) {
            return Lanes::of(f(unitOf(G, L))...);
        }
        (std::make_integer_sequence<int, kWidth>{});
    }
    // Lanes whose lane l is values[bank of lane l] in bank set Set.
    template <int Set>
    static Lanes perBank(const double (&values)[kBanks]) {
        return [&]<int... L>(std::integer_sequence<int, L...>) {
            return Lanes::of(values[Set * kWidth + L]...);
        }
        (std::make_integer_sequence<int, kWidth>{});
    }

    // A sample's bank sums as stored: mA (bank A's sum weighted by the
    // dispersion depth), sB, sC and sD.
    struct Sums {
        Lanes banks[kBankSets];
        template <int B>
        double bank() const {
            return banks[B / kWidth].template lane<B % kWidth>();
        }
    };

    // What the sample loop works on, a local of run() that nothing else
    // sees, so that it can live in registers.
    struct State {
        Lanes damp[kGroups];
        Sums now;
        // Lane 0 timbreFilter1, lane 1 timbreFilter2: one sample ahead, and
        // as of the last sample done.
        Pair timbreStage1, timbreStage2, committedStage1, committedStage2;
        // Lane 0 inputHighPass, lane 1 outputLowPass.
        Pair edgeStage1, edgeStage2;
        Lanes complement[kBankSets], pole[kBankSets], feedback[kBankSets], sumScale[kBankSets];
        Pair timbreCutoff, timbreFeedback, edgeCutoff, edgeFeedback;
        // Bank A: the entry of the next step, and each buffer's bounds.
        float* ring[kBankA];
        float* ringStart[kBankA];
        float* ringEnd[kBankA];
    };

    void load(State& state) {
        for (int k = 0; k < kUnits; ++k) {
            const DelayUnit& unit = tank.delayUnits[k];
            base[k] = unit.samples.get();
            activeLength[k] = unit.activeLength;
            // A stranded position (at or past the active length, after a
            // shortening) is used once and wraps.
            left[k] = unit.position < unit.activeLength ? unit.activeLength - unit.position : 1;
            aheadValid = aheadValid && unit.activeLength >= 2;
            if (k < kBankA) {
                state.ring[k] = base[k] + unit.position;
                state.ringStart[k] = base[k];
                state.ringEnd[k] = base[k] + unit.activeLength;
            } else {
                at[k] = base[k] + unit.position;
            }
        }
        unrolled<kGroups>(
            [&](auto g) { state.damp[g] = perUnit<g>([&](int k) { return double(tank.delayUnits[k].dampState); }); });
        unrolled<kBankSets>([&](auto s) {
            const auto& units = tank.delayUnits;
            constexpr int g = s * kPerBank;
            state.complement[s] = perUnit<g>([&](int k) { return double(units[k].dampingComplement); });
            state.pole[s] = perUnit<g>([&](int k) { return double(units[k].damping); });
            state.feedback[s] = perUnit<g>([&](int k) { return double(units[k].feedback); });
            // Bank A's sum is weighted; the others pass unscaled (x 1 is exact).
            state.sumScale[s] = perUnit<g>([&](int k) { return k < kBankA ? double(tank.dispersionDepth) : 1.0; });
        });
        loadFilters(tank.timbreFilter1, tank.timbreFilter2, state.timbreStage1, state.timbreStage2, state.timbreCutoff,
                    state.timbreFeedback);
        loadFilters(tank.inputHighPass, tank.outputLowPass, state.edgeStage1, state.edgeStage2, state.edgeCutoff,
                    state.edgeFeedback);
        state.committedStage1 = state.timbreStage1;
        state.committedStage2 = state.timbreStage2;
    }

    void commit(const State& state) {
        for (int k = 0; k < kUnits; ++k)
            tank.delayUnits[k].position = static_cast<std::int32_t>((k < kBankA ? state.ring[k] : at[k]) - base[k]);
        unrolled<kGroups>([&](auto g) {
            unrolled<kWidth>([&](auto l) {
                tank.delayUnits[unitOf(g, l)].dampState = static_cast<float>(state.damp[g].template lane<l>());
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
    std::int32_t planSubBlock(std::int32_t remaining, float** next) {
        std::int32_t n = aheadValid ? remaining : 1;
        for (int k = kBankA; k < kUnits; ++k)
            n = std::min(n, left[k]);
        for (int k = kBankA; k < kUnits; ++k) {
            const bool wraps = left[k] == n;
            next[k] = wraps ? base[k] : at[k] + n;
            left[k] = wraps ? std::max(activeLength[k], std::int32_t{1}) : left[k] - n;
        }
        return n;
    }

    // Banks B-D's entries of the sub-block's samples into the rows, and
    // rows [first, first + count) back.
    void gatherRows(std::int32_t n) {
        for (int q = 0; q < kPerBank; ++q) {
            const float* const columns[3] = {at[unitOfMember(kB, q)], at[unitOfMember(kC, q)], at[unitOfMember(kD, q)]};
            Lanes::Transpose::toRows(columns, rows + q * kBanks, n);
        }
    }
    void scatterRows(std::int32_t first, std::int32_t count) {
        for (int q = 0; q < kPerBank; ++q) {
            float* const columns[3] = {at[unitOfMember(kB, q)] + first, at[unitOfMember(kC, q)] + first,
                                       at[unitOfMember(kD, q)] + first};
            Lanes::Transpose::fromRows(rows + first * kRow + q * kBanks, columns, count);
        }
    }

    // Group G's reads: bank A's lane at its ring position, the others from
    // row i, or (kFromBuffers) from from[k] + i.
    template <Source S, int G>
    [[gnu::always_inline]] Lanes readGroup(float* const* from, std::int32_t i, float* const* ringAt) const {
        if constexpr (S == kFromBuffers) {
            return [&]<int... L>(std::integer_sequence<int, L...>) {
                return Lanes::load(std::array<float*, kWidth>{
                    (unitOf(G, L) < kBankA ? ringAt[unitOf(G, L)] : from[unitOf(G, L)] + i)...});
            }
            (std::make_integer_sequence<int, kWidth>{});
        } else if constexpr (hasBankA(G)) {
            return Lanes::loadRow(rows + i * kRow + slotOf(G), ringAt[unitOf(G, 0)]);
        } else {
            return Lanes::loadRow(rows + i * kRow + slotOf(G));
        }
    }

    // The bank sums of one sample, and the timbre filters advanced by it.
    template <Source S>
    [[gnu::always_inline]] void readAhead(State& state, float* const* from, std::int32_t i, float* const* ringAt,
                                          Sums& r) const {
        unrolled<kBankSets>([&](auto s) {
            constexpr int g = s * kPerBank;
            constexpr unsigned d = bankDLane(s);
            const Lanes y0 = readGroup<S, g>(from, i, ringAt);
            const Lanes y1 = readGroup<S, g + 1>(from, i, ringAt);
            const Lanes y2 = readGroup<S, g + 2>(from, i, ringAt);
            const Lanes y3 = readGroup<S, g + 3>(from, i, ringAt);
            const Lanes sum = ((y0 - y1.template negated<d>()) + y2.template negated<d>()) - y3;
            r.banks[s] = stored(sum * state.sumScale[s]);
        });
        ResonantFilter::advance(state.timbreStage1, state.timbreStage2,
                                Pair::of(r.template bank<kB>(), r.template bank<kC>()), state.timbreCutoff,
                                state.timbreFeedback);
    }

    // Sample j of the chunk, i of the sub-block: reads the next sample
    // ahead (row i + 1, or from[k] + aheadIndex), then does sample i and
    // writes it to row i and bank A's buffers.
    template <Source S>
    [[gnu::always_inline]] void step(State& state, const TankChunk& chunk, std::int32_t j, std::int32_t i,
                                     float* const* from, std::int32_t aheadIndex) {
        state.committedStage1 = state.timbreStage1;
        state.committedStage2 = state.timbreStage2;
        float* ringNext[kBankA];
        for (int k = 0; k < kBankA; ++k)
            ringNext[k] = state.ring[k] + 1 >= state.ringEnd[k] ? state.ringStart[k] : state.ring[k] + 1;
        Sums ahead;
        readAhead<S>(state, from, aheadIndex, ringNext, ahead);

        // The per-sample values below are single numbers, computed in both
        // lanes of a pair: packed roundings are quicker than scalar ones on
        // this long dependent chain.
        const Sums& now = state.now;
        const Pair mA(now.template bank<kA>());
        const Pair t1 = state.committedStage2.template splat<0>();
        const Pair t2 = state.committedStage2.template splat<1>();
        const Pair half(0.5);
        const Pair one(1.0);
        const Pair w = stored((half * t2 + (mA + half * t1)) + Pair(now.template bank<kD>()));
        const Pair edgeIn = Pair::of(chunk.highPassIn[j], w.template lane<0>());
        ResonantFilter::advance(state.edgeStage1, state.edgeStage2, edgeIn, state.edgeCutoff, state.edgeFeedback);
        chunk.lowPassOut[j] = static_cast<float>(state.edgeStage2.template lane<1>());
        const Pair h = ResonantFilter::highPassOutput(edgeIn, state.edgeStage2).template splat<0>();

        const Pair xB = stored(h * (mA + one));
        const Pair xC = stored(stored(xB + Pair(chunk.kick[j])) * (t1 + one));
        const Pair xD = stored(xC + ((t1 + mA) + t2));
        const double bankInput[kBanks] = {h.template lane<0>(), xB.template lane<0>(), xC.template lane<0>(),
                                          xD.template lane<0>()};
        unrolled<kGroups>([&](auto g) {
            constexpr int s = g / kPerBank;
            // Read again rather than kept from the look-ahead: fewer live
            // registers. Bank A's entry is not yet overwritten.
            const Lanes y = readGroup<kFromRows, g>(nullptr, i, state.ring);
            state.damp[g] = DelayUnit::damped(y, state.damp[g], state.complement[s], state.pole[s]);
            const Lanes written = DelayUnit::recirculated(state.damp[g], state.feedback[s], perBank<s>(bankInput));
            if constexpr (hasBankA(g))
                written.storeRow(rows + i * kRow + slotOf(g), state.ring[unitOf(g, 0)]);
            else
                written.storeRow(rows + i * kRow + slotOf(g));
        });
        state.now = ahead;
        std::copy(ringNext, ringNext + kBankA, state.ring);
    }

    // Every unit steps once per sample, so the reads of a chunk's last sample
    // (row i, before it is written) are the units' last outputs.
    void recordLastOutputs(const State& state, std::int32_t i) {
        unrolled<kGroups>([&](auto g) {
            const Lanes y = readGroup<kFromRows, g>(nullptr, i, state.ring);
            unrolled<kWidth>(
                [&](auto l) { tank.delayUnits[unitOf(g, l)].lastOutput = static_cast<float>(y.template lane<l>()); });
        });
    }

    SpringTank& tank;
    float* base[kUnits];
    std::int32_t activeLength[kUnits];
    // Banks B-D: the sub-block's first entry, and the steps left before the
    // unit wraps.
    float* at[kUnits];
    std::int32_t left[kUnits];
    bool aheadValid = true;
    alignas(64) float rows[TankChunk::kMaxFrames * kRow];
};

}  // namespace
