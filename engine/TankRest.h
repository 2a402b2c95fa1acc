#pragma once
// A tank at rest, and how to leave it without a trace.
//
// Fed silence long enough, the tank stops changing, or almost: the filters'
// anti-denormal offset holds every stage near a tiny constant and the combs
// near the values it drives them to. Not quite everything stops, though. A
// strongly resonant filter can settle into an exact cycle of a few samples
// (the second timbre filter cycles through 8 states a few float steps apart),
// and where that cycle reaches a comb's input through the rounding, the comb
// writes a repeating pattern instead of one value. So rest is a cycle of P
// samples: every small state (filters, damping states, last reads) comes back
// after P samples, and every comb writes at time t a value that depends only
// on t mod P. A line that has been written that way for a whole loop holds,
// read from its position on, a sequence that repeats every P entries; with
// P = 1 (or a line that holds one value) where the position stands changes
// nothing.
//
// settle() decides whether a tank, between blocks, is at rest for some
// P <= kMaxPeriod, fed +0 from now on: it steps a model of the tank (the
// signal flow, with each comb reading its next entries and writing nowhere)
// until the small state comes back, checks that what the combs would write
// is what their lines already hold P entries earlier, and only then compares
// each line with itself P entries on, which proves that the cycle goes on
// for good.
//
// While at rest the tank is left untouched and the skipped samples are
// counted; each answers the output of its phase of the cycle. wake() brings
// the tank to the state the skipped samples would have left: the small state
// by stepping the model (skipped mod P) times, each position advanced by
// skipped mod its loop, and each line that does not hold one value written
// out again with the pattern at its new phase.
//
// The model is the signal flow the reference engine runs (SignalFlow.h), so
// it gives the same bits; the equivalence tests check the whole over long
// silences.
#include "engine/SpringTank.h"

#include <array>
#include <cstdint>

class TankRest {
public:
    // Longest cycle recognised as rest; a longer one, or none, keeps the tank
    // running.
    static constexpr std::int32_t kMaxPeriod = 64;

    // Starts resting if the tank, built and between blocks, is at rest as
    // described above. Reads the tank only; no allocation.
    bool settle(const SpringTank& tank);
    bool resting() const { return period > 0; }

    // While resting: the outputs of `frames` samples of silence, counted as
    // skipped.
    void fill(float* out, std::int32_t frames);

    // Leaves rest: the tank gets the state the skipped samples would have
    // left it in. Nothing happens when not resting.
    void wake(SpringTank& tank);
    // The same catch-up on a copy of the state (EngineState), leaving the
    // rest as it is.
    template <typename State>
    void catchUp(State& state) const {
        if (!resting())
            return;
        Units units{};
        Lines lines{};
        for (int k = 0; k < kUnits; ++k) {
            auto& unit = state.delayUnits[k];
            units[k] = &unit;
            if constexpr (requires { unit.samples.data(); })
                lines[k] = unit.samples.data();
            else
                lines[k] = unit.samples.get();
        }
        catchUp(state, units, lines);
    }

    // Samples of silence between two attempts to settle on a tank: an attempt
    // that gets as far as comparing the lines reads every entry once, so the
    // longer the lines, the rarer the attempts.
    static std::int32_t checkInterval(const SpringTank& tank);

private:
    static constexpr int kUnits = SpringTank::kNumUnits;
    using Units = std::array<DelayUnitState*, kUnits>;
    using Lines = std::array<float*, kUnits>;
    // One value per unit: what each reads, or writes, in one sample.
    using Row = std::array<float, kUnits>;
    // The part of a tank that moves at rest besides the lines: the filters'
    // stages and the combs' damping states and last reads, in a copy that
    // the model steps.
    struct Moving {
        SpringTankState tank;
        std::array<DelayUnitState, kUnits> units;
    };

    // One sample of +0 input on the model; returns the output.
    static float step(SpringTankState& tank, const Units& units, const Row& reads, Row& writes);
    // What unit k reads t samples from now, t below its loop length.
    static Row readsAt(const Units& units, const Lines& lines, std::int32_t t);
    void catchUp(SpringTankState& tank, const Units& units, const Lines& lines) const;
    static bool sameMoving(const Moving& a, const Moving& b);

    // 0 when not resting.
    std::int32_t period = 0;
    bool uniformOutput = false;
    std::int64_t skipped = 0;
    std::array<float, kMaxPeriod> outputs{};
};
