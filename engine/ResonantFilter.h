#pragma once
// A two-stage resonant filter with feedback from the difference of its stages;
// one state update gives both a low-pass and a high-pass output.
#include "engine/StateFields.h"
#include "engine/Stored.h"

struct ResonantFilter {
    // A tiny offset on the input keeps the stages away from denormals.
    static constexpr double kOffset = double(1e-8f);

    // A zero denominator (f == 1) or a non-finite result leaves no resonance,
    // so out-of-range values stay finite.
    void setCoefficients(float f, float r) {
        cutoff = f;
        const double denominator = 1.0 - double(f);
        const float fb = denominator != 0.0 ? static_cast<float>(double(r) / denominator + double(r)) : 0.0f;
        feedbackAmount = fb - fb == 0.0f ? fb : 0.0f;
    }

    float lowPass(float x) {
        update(x);
        return stage2;
    }

    float highPass(float x) {
        update(x);
        return static_cast<float>(highPassOutput(double(x), double(stage2)));
    }

    void update(float x) {
        double s1 = stage1;
        double s2 = stage2;
        advance(s1, s2, double(x), double(cutoff), double(feedbackAmount));
        stage1 = static_cast<float>(s1);
        stage2 = static_cast<float>(s2);
    }

    // The state update in any arithmetic type (see Stored.h): the stages as
    // stored values, the input without the offset.
    template <typename V>
    static void advance(V& stage1, V& stage2, V x, V cutoff, V feedbackAmount) {
        stage1 = stored(((stage1 - stage2) * feedbackAmount + ((x + V(kOffset)) - stage1)) * cutoff + stage1);
        stage2 = stored((stage1 - stage2) * cutoff + stage2);
    }
    // The high-pass output for input x after advance.
    template <typename V>
    static V highPassOutput(V x, V stage2) {
        return stored(x - stage2);
    }

    float cutoff = 0.0f;
    float feedbackAmount = 0.0f;
    float stage1 = 0.0f;
    float stage2 = 0.0f;

    static constexpr auto fields() {
        using S = ResonantFilter;
        return std::tuple{StateField{"cutoff", &S::cutoff}, StateField{"feedbackAmount", &S::feedbackAmount},
                          StateField{"stage1", &S::stage1}, StateField{"stage2", &S::stage2}};
    }
};
static_assert(listsEveryField<ResonantFilter>());
