#include "engine/TankRest.h"

#include "engine/SignalFlow.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

// Below this many samples between attempts, the attempts that get as far as
// reading the lines would cost a noticeable part of a busy tank.
constexpr std::int32_t kBaseInterval = 8192;

bool sameBits(float a, float b) {
    return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

// The entries a unit steps through: a unit of active length 0 reads and
// writes its first entry every sample.
std::int32_t loopLength(const DelayUnitState& unit) {
    return std::max(unit.activeLength, std::int32_t{1});
}

// The entry unit reads `age` samples from now (0 <= age < its loop length).
std::int32_t entryAt(const DelayUnitState& unit, std::int64_t age) {
    return static_cast<std::int32_t>((unit.position + age) % loopLength(unit));
}

// Whether the line, read in order from its position, repeats every `period`
// entries: compared with itself shifted, in at most three runs that do not
// wrap.
bool lineRepeats(const DelayUnitState& unit, const float* line, std::int32_t period) {
    const std::int32_t length = loopLength(unit);
    for (std::int32_t age = 0; age < length - period;) {
        const std::int32_t a = entryAt(unit, age);
        const std::int32_t b = entryAt(unit, age + period);
        const std::int32_t run = std::min({length - period - age, length - a, length - b});
        if (std::memcmp(line + a, line + b, sizeof(float) * static_cast<std::size_t>(run)) != 0)
            return false;
        age += run;
    }
    return true;
}

// The value a line at rest with this period gets at write times t with
// t mod period == phase: the one it holds `period - phase` entries before its
// position.
float patternAt(const DelayUnitState& unit, const float* line, std::int32_t period, std::int32_t phase) {
    return line[entryAt(unit, loopLength(unit) - period + phase)];
}

}  // namespace

bool TankRest::settle(const SpringTank& tank) {
    period = 0;
    skipped = 0;
    if (!tank.built || tank.kickIsPlaying() || !tank.loopStateIsFinite())
        return false;
    Moving start{tank, {}};
    Lines lines{};
    // The model reads lines as they are, so a cycle can be no longer than
    // the shortest loop.
    std::int32_t longest = kMaxPeriod;
    for (int k = 0; k < kUnits; ++k) {
        const DelayUnit& unit = tank.delayUnits[k];
        // A position stranded past its loop by a shortening has one more
        // read outside it to come.
        if (!unit.samples || unit.position >= loopLength(unit))
            return false;
        start.units[k] = unit;
        lines[k] = unit.samples.get();
        longest = std::min(longest, loopLength(unit));
    }
    Moving now = start;
    Units units{};
    for (int k = 0; k < kUnits; ++k)
        units[k] = &now.units[k];
    Units startUnits{};
    for (int k = 0; k < kUnits; ++k)
        startUnits[k] = &start.units[k];

    std::array<Row, kMaxPeriod> writes;
    for (std::int32_t t = 0; t < longest; ++t) {
        outputs[t] = SpringTank::sanitized(step(now.tank, units, readsAt(startUnits, lines, t), writes[t]));
        if (!sameMoving(now, start))
            continue;
        const std::int32_t p = t + 1;
        bool repeats = true;
        for (int k = 0; k < kUnits && repeats; ++k)
            for (std::int32_t phase = 0; phase < p && repeats; ++phase)
                repeats = sameBits(writes[phase][k], patternAt(start.units[k], lines[k], p, phase));
        for (int k = 0; k < kUnits && repeats; ++k)
            repeats = lineRepeats(start.units[k], lines[k], p);
        if (repeats) {
            period = p;
            uniformOutput =
                std::all_of(outputs.begin(), outputs.begin() + p, [&](float v) { return sameBits(v, outputs[0]); });
            return true;
        }
    }
    return false;
}

void TankRest::fill(float* out, std::int32_t frames) {
    if (uniformOutput) {
        std::fill(out, out + frames, outputs[0]);
    } else {
        std::int32_t phase = static_cast<std::int32_t>(skipped % period);
        for (std::int32_t i = 0; i < frames; ++i) {
            out[i] = outputs[phase];
            phase = phase + 1 == period ? 0 : phase + 1;
        }
    }
    skipped += frames;
}

void TankRest::wake(SpringTank& tank) {
    catchUp(tank);
    period = 0;
    skipped = 0;
}

void TankRest::catchUp(SpringTankState& tank, const Units& units, const Lines& lines) const {
    // The small state: the model from where the rest began; it reads the
    // lines, which are still as they were then.
    Row writes;
    for (std::int64_t t = 0; t < skipped % period; ++t)
        step(tank, units, readsAt(units, lines, static_cast<std::int32_t>(t)), writes);
    for (int k = 0; k < kUnits; ++k) {
        DelayUnitState& unit = *units[k];
        float* const line = lines[k];
        const std::int32_t length = loopLength(unit);
        std::array<float, kMaxPeriod> pattern;
        bool oneValue = true;
        for (std::int32_t phase = 0; phase < period; ++phase) {
            pattern[phase] = patternAt(unit, line, period, phase);
            oneValue = oneValue && sameBits(pattern[phase], pattern[0]);
        }
        unit.position = entryAt(unit, skipped % length);
        if (oneValue)
            continue;
        // Read from the new position, the oldest entry was written `length`
        // samples before the end of the rest.
        std::int32_t phase = static_cast<std::int32_t>(((skipped - length) % period + period) % period);
        for (std::int32_t age = 0; age < length; ++age) {
            line[entryAt(unit, age)] = pattern[phase];
            phase = phase + 1 == period ? 0 : phase + 1;
        }
    }
}

TankRest::Row TankRest::readsAt(const Units& units, const Lines& lines, std::int32_t t) {
    Row reads;
    for (int k = 0; k < kUnits; ++k)
        reads[k] = lines[k][entryAt(*units[k], t)];
    return reads;
}

float TankRest::step(SpringTankState& tank, const Units& units, const Row& reads, Row& writes) {
    return signalFlow::step(tank, 0.0f, [&](int k, float input) {
        writes[k] = DelayUnit::loop(*units[k], reads[k], input);
        return double(reads[k]);
    });
}

bool TankRest::sameMoving(const Moving& a, const Moving& b) {
    const auto fa = a.tank.filters();
    const auto fb = b.tank.filters();
    for (std::size_t f = 0; f < fa.size(); ++f)
        if (!sameBits(fa[f]->stage1, fb[f]->stage1) || !sameBits(fa[f]->stage2, fb[f]->stage2))
            return false;
    for (int k = 0; k < kUnits; ++k)
        if (!sameBits(a.units[k].dampState, b.units[k].dampState) ||
            !sameBits(a.units[k].lastOutput, b.units[k].lastOutput))
            return false;
    return true;
}

std::int32_t TankRest::checkInterval(const SpringTank& tank) {
    std::int64_t entries = 0;
    for (const DelayUnit& unit : tank.delayUnits)
        entries += unit.allocatedLength;
    return static_cast<std::int32_t>(std::min<std::int64_t>(kBaseInterval + entries, INT32_MAX));
}
