/*
 * Compares two EngineStates field by field, with floats compared by bits, and keeps only a
 * description of the first mismatch as a gtest assertion result. Each delay unit is checked by its
 * DelayUnitState fields, then its buffer size, then its first differing sample, and the tank-wide
 * SpringTankState fields come last. The template field overload recurses through any struct whose
 * fields() returns member pointers paired with names.
 */
#include "tests/engine/support/StateComparison.h"

#include "engine/reference/EngineScript.h"

#include <string>

namespace {

// Walks the fields the state structs list (StateFields.h), so that a new
// field is compared without a line here.
struct Differences {
    std::string first;

    // Only the first failing check is kept, so later ones cannot hide where the states first
    // diverge.
    void check(bool same, const std::string& what) {
        if (!same && first.empty())
            first = what;
    }
    void field(float a, float b, const std::string& what) {
        // Comparing bits makes 0.0 and -0.0 differ and makes two NaNs equal only when their bits
        // match.
        check(bitsOf(a) == bitsOf(b), what + " " + std::to_string(a) + " vs " + std::to_string(b));
    }
    void field(std::int32_t a, std::int32_t b, const std::string& what) {
        check(a == b, what + " " + std::to_string(a) + " vs " + std::to_string(b));
    }
    void field(bool a, bool b, const std::string& what) { check(a == b, what); }
    template <typename S>
    void field(const S& a, const S& b, const std::string& what) {
        // A name is joined with a dot unless the prefix is empty or ends in a space, so "unit 3 "
        // is followed directly by the field name.
        const std::string prefix = what.empty() || what.back() == ' ' ? what : what + ".";
        // The fold calls field on each member pair in order, recursing into nested structs through
        // this same template.
        std::apply([&](auto... f) { (field(a.*f.member, b.*f.member, prefix + f.name), ...); }, S::fields());
    }
};

}  // namespace

testing::AssertionResult sameState(const EngineState& expected, const EngineState& actual) {
    Differences d;
    for (std::size_t k = 0; k < expected.delayUnits.size(); ++k) {
        const EngineState::Unit& a = expected.delayUnits[k];
        const EngineState::Unit& b = actual.delayUnits[k];
        const std::string unit = "unit " + std::to_string(k) + " ";
        d.field<DelayUnitState>(a, b, unit);
        d.field(static_cast<std::int32_t>(a.samples.size()), static_cast<std::int32_t>(b.samples.size()),
                unit + "buffer size");
        // Samples are compared only up to the shorter buffer; a size difference is already
        // recorded above.
        for (std::size_t i = 0; i < a.samples.size() && i < b.samples.size(); ++i)
            if (bitsOf(a.samples[i]) != bitsOf(b.samples[i])) {
                d.field(a.samples[i], b.samples[i], unit + "sample " + std::to_string(i));
                // Only the first differing sample of a unit is reported.
                break;
            }
    }
    // An empty prefix leaves the tank-wide field names bare.
    d.field<SpringTankState>(expected, actual, "");
    if (d.first.empty())
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "first difference: " << d.first;
}
